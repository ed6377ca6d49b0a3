#pragma once

#include <string>

// The console waits of the monitoring programs. A wait reads one character
// from standard input, so the user presses Enter; when standard input is not
// a terminal (a pipe, a file, a test or a service) nobody can answer and the
// wait returns at once.
bool standardInputIsTerminal();
void waitForEnter();

// A start index given on a command line, read as a base-10 integer up to its
// first non-digit after optional blanks and sign: text without digits gives
// 0, an index beyond the entries is kept (the run then processes nothing).
// False for a negative index, and the caller then prints its usage text.
bool parseStartIndex(const std::string& text, std::size_t& index);
