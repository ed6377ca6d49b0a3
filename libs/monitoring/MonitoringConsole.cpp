/*
 * Writes the frame and timing lines to standard output, flushing at the end of each.
 */
#include "monitoring/MonitoringConsole.h"

#include <QDateTime>

#include <iostream>
#include <string>

void printFrameLine(unsigned int frame)
{
    std::cout << "\n" << std::string(84, '.') << "FRAME:" << frame << std::endl;
}

void printStartEndLine(const QDateTime& start)
{
    // The end time is the moment of this call, so call it when the work is done.
    std::cout << "\nStart time:" << start.toString(Qt::TextDate).toStdString()
              << ", End time:" << QDateTime::currentDateTime().toString(Qt::TextDate).toStdString() << std::endl;
}

void printChainComputation(const QDateTime& start)
{
    std::cout << "\n Chain computation:";
    printStartEndLine(start);
}
