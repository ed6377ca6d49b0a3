#pragma once

#include <QString>
#include <QtGlobal>

#include <string>

class CSynchronizer;

// An event stamp as the event lines, summaries and walking records write it:
// year-month-dayThour:minute:second.millisecond, unpadded ("2014-3-7T9:5:3.45").
std::string eventStampText(const CSynchronizer& stamp);

// The run stamp: the current local date and time as
// year-month-day_hour-minute-second in plain decimals (2013-6-5_9-3-7).
std::string createStringFromCurrentTime();

// Parses a stamp text YYYY-MM-DDTHH-MM-SS.mmm (the separators are not
// examined; anything after the milliseconds is ignored). Every field the text
// is too short to hold stays 0, and so do the later ones. Always true.
bool reader_GetTimeStampFromString(const std::string& text, int& year, int& month, int& day, int& hour, int& minute,
                                   int& second, int& millisecond);

// The integer value of the text, with an optional leading "-"; the empty text
// gives 0. Any other character prints an error line, waits for Enter (at
// once when standard input is not a terminal) and gives -1.
int reader_GetIntFromString(const std::string& text);

// base to the power exponent, rounded to the nearest integer (halves away
// from zero).
int reader_Power(int base, int exponent);

// The text with every occurrence of the pattern replaced. An empty pattern,
// or a replacement that holds the pattern, leaves the text as it is.
std::string replaceString(std::string text, std::string pattern, std::string replacement);

// A line break, then the text in UTF-8, on standard output.
void print(const QString& text);
// print of the local date-time of the given milliseconds since the epoch.
void printTime(qint64 msecsSinceEpoch);
