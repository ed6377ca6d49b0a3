#ifndef CPARSERTOOL_H
#define CPARSERTOOL_H

#include <string>

// Cutting helpers shared by the readers of the engine's description files.
// They work on the text in place. Only the blank (code 32) counts as a blank
// here; the readers that accept tabs as white space turn them into blanks
// first (see blanksForTabs).

// Removes blanks from the start of text.
void removeBeginSpaces(std::string& text);

// Removes leading blanks, then cuts text before its first inner blank: the
// result is the first word ("a b" gives "a").
void removeAllSpaces(std::string& text);

// The same as removeAllSpaces with the tab character in place of the blank.
void removeAllTabulation(std::string& text);

// Returns the text up to the ")" matching an opening parenthesis the caller
// has already consumed and leaves in text what follows that ")". A "(" at the
// start of text counts as a further level.
std::string getBetweenParentheses(std::string& text);

// The scan behind getBetweenParentheses on text[begin, end): the position
// just past the ")" that closes the level already open at begin, or, when
// that level is never closed, just past the last parenthesis of the range
// (begin when it holds none).
std::size_t pastClosingParenthesis(std::string const& text, std::size_t begin, std::size_t end);

// Replaces every tab of text by a blank, so that tabs separate words wherever
// the description files allow white space.
void blanksForTabs(std::string& text);

// Returns text without any of the characters of removed ("a b\tc" without
// " \t" gives "abc").
std::string withoutCharacters(std::string const& text, char const* removed);

// The number of times c stands in text.
int countOf(std::string const& text, char c);

// The decimal number that text starts with (leading white space skipped), 0
// when it does not start with one; independent of the process's locale.
double decimalValue(std::string const& text);

// Removes the carriage return that ends a line read from a file written with
// CR LF line ends.
void stripLineEnd(std::string& line);

#endif
