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

// Replaces every tab of text by a blank, so that tabs separate words wherever
// the description files allow white space.
void blanksForTabs(std::string& text);

#endif
