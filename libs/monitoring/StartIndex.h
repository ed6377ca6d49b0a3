#pragma once

#include <cstddef>
#include <string>

// A start index given on a command line, read as a base-10 integer up to its
// first non-digit after optional blanks and sign: text without digits gives
// 0, an index beyond the entries is kept (the run then processes nothing).
// False for a negative index, and the caller then prints its usage text.
bool parseStartIndex(const std::string& text, std::size_t& index);
