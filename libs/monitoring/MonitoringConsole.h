#pragma once

class QDateTime;

// Console lines shared by the frame loops of the monitoring programs.

// A line break, 84 full stops, "FRAME:", the frame counter and a line break.
void printFrameLine(unsigned int frame);
// "\nStart time:" + start + ", End time:" + now (Qt's text date form) and a
// line break.
void printStartEndLine(const QDateTime& start);
// "\n Chain computation:" and the start/end line.
void printChainComputation(const QDateTime& start);
