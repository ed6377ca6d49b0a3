/*
 * Console helpers for the monitoring programs: a wait that only blocks when a terminal is
 * attached, a check of the chosen form, and a strict parser for start indexes.
 */
#include "ConsoleWait.h"
#include "MonitoringForm.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

MonitoringForm g_monitoringForm = MonitoringForm::FormA;

bool drawsInActorColours(MonitoringForm form)
{
    return form == MonitoringForm::FormB || form == MonitoringForm::FormX;
}

bool standardInputIsTerminal()
{
    return isatty(STDIN_FILENO) == 1;
}

void waitForEnter()
{
    // The flush comes before the terminal check, so pending text also appears when the wait is
    // skipped.
    std::cout.flush();
    if (!standardInputIsTerminal())
        return;
    std::getchar();
}

bool parseStartIndex(const std::string& text, std::size_t count, std::size_t& index)
{
    // At most 18 digits fit a 64-bit value, so the loop below cannot overflow it.
    if (text.empty() || text.size() > 18)
        return false;
    std::size_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + std::size_t(c - '0');
    }
    // With a count of 5, "4" is accepted and "5" refused; index is written only on success.
    if (value >= count)
        return false;
    index = value;
    return true;
}
