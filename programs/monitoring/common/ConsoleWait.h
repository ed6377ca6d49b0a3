#pragma once

#include <string>

// The console waits of the monitoring programs. A wait reads one character
// from standard input, so the user presses Enter; when standard input is not
// a terminal (a pipe, a file, a test or a service) nobody can answer and the
// wait returns at once.
bool standardInputIsTerminal();
void waitForEnter();

// A start index given on a command line: a base-10 integer, every character
// a digit, that names an existing entry (0 to count - 1). False for
// anything else (negative, beyond the entries, not a number), and the
// caller then prints its usage text.
bool parseStartIndex(const std::string& text, std::size_t count, std::size_t& index);
