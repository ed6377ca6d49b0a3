/*
 * Converts between time stamps and text, with small helpers for numbers, replacement and console
 * output. The stamp parser cuts fixed positions out of the text and passes each piece to
 * reader_GetIntFromString(), which weighs its digits with reader_Power(). The writers do not pad
 * their numbers, so their text does not in general fit the parser's fixed positions.
 */
#include "monitoring/StampText.h"

#include "vyrConsoleWait.h"

#include <CSynchronizer.h>

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

std::string createStringFromCurrentTime()
{
    // The clock is read once, so that all six numbers belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    std::ostringstream out;
    out << now.date().year() << "-" << now.date().month() << "-" << now.date().day() << "_" << now.time().hour()
        << "-" << now.time().minute() << "-" << now.time().second();
    return out.str();
}

bool reader_GetTimeStampFromString(const std::string& text, int& year, int& month, int& day, int& hour, int& minute,
                                   int& second, int& millisecond)
{
    year = month = day = hour = minute = second = millisecond = 0;
    std::printf("extract stamp param from string '%s'\n", text.c_str());
    struct Field
    {
        std::size_t start, length;
        int* value;
    };
    const Field fields[] = {{0, 4, &year},    {5, 2, &month},  {8, 2, &day},          {11, 2, &hour},
                            {14, 2, &minute}, {17, 2, &second}, {20, 3, &millisecond}};
    // The fields stand in text order, so the first that does not fit ends the parsing:
    // "2014-03-07" has 10 characters and fills the date, but the hour needs 13.
    for (const Field& f : fields) {
        if (text.size() < f.start + f.length)
            break;
        *f.value = reader_GetIntFromString(text.substr(f.start, f.length));
    }
    return true;
}

int reader_GetIntFromString(const std::string& text)
{
    const int length = int(text.size());
    bool negative = false;
    long long value = 0;
    for (int i = 0; i < length; ++i) {
        const char c = text[std::size_t(i)];
        if (i == 0 && c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9' && length - i - 1 < 10) {
            // Each digit is weighed by its place: "305" adds 300, 0 and 5. At most ten digits get
            // here, so the weight stays within 10^9, which an int holds; a longer text takes the
            // error branch.
            value += (long long)(c - '0') * reader_Power(10, length - i - 1);
        } else {
            std::printf(" ---ERROR--- PROBLEM IN GetIntFromString(..) -> NOT A INTEGER IN STRING '%s'\n",
                        text.c_str());
            vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
            return -1;
        }
    }
    // Ten digits can exceed an int: "9999999999" gives 2147483647.
    if (value > 2147483647LL)
        value = 2147483647LL;
    return int(negative ? -value : value);
}

int reader_Power(int base, int exponent)
{
    // pow() may land just below the whole number, and the plain conversion to int would then cut
    // it to one less.
    return int(std::round(std::pow(double(base), double(exponent))));
}

std::string replaceString(std::string text, std::string pattern, std::string replacement)
{
    // A replacement holding the pattern would create a new occurrence each time, and the loop
    // would not end.
    if (pattern.empty() || replacement.find(pattern) != std::string::npos)
        return text;
    // No occurrence lies wholly before the one just replaced, so the next
    // search may start where an occurrence could first overlap it.
    std::size_t from = 0;
    for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
        text.replace(at, pattern.size(), replacement);
        // Replacing "ab" by nothing in "aabb" finds it at 1 and leaves "ab"; `from` is 0, so the
        // pair formed across the join is found too.
        from = at >= pattern.size() - 1 ? at - (pattern.size() - 1) : 0;
    }
    return text;
}

void print(const QString& text)
{
    std::cout << std::endl << text.toUtf8().constData();
}

void printTime(qint64 msecsSinceEpoch)
{
    print(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch).toString(Qt::TextDate));
}

std::string eventStampText(const CSynchronizer& stamp)
{
    // The figure after the point is a count of milliseconds, not a decimal fraction: ".45" means
    // 45 ms.
    std::ostringstream out;
    out << stamp.getYear() << "-" << stamp.getMonth() << "-" << stamp.getDay() << "T" << stamp.getHour() << ":"
        << stamp.getMinute() << ":" << stamp.getSecond() << "." << stamp.getMillisecond();
    return out.str();
}
