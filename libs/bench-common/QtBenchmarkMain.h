#pragma once

// The main of a benchmark program that runs the chain's processes: Qt
// widgets off screen, the toolkit logger quiet, then Google Benchmark with
// the remaining command line.

#include "BenchmarkHelp.h"
#include "mroLogger.h"

#include <benchmark/benchmark.h>

#include <QApplication>

inline int runQtBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mroLogger::instance()->setLevel(100);
    return runBenchmarks(argc, argv);
}
