/*
 * Cuts words and parenthesised parts off the front of a text and does small character clean-ups,
 * keeping no state between calls. The cutting functions change the caller's string, while the
 * counting, filtering and number functions only read theirs. getBetweenParentheses leaves the
 * level counting to pastClosingParenthesis and splits the text at the position it gets back.
 */
#include "CParserTool.h"

#include <locale>
#include <sstream>

void removeBeginSpaces(std::string& text)
{
    std::size_t const first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        text.clear();
    else if (first > 0)
        text.erase(0, first);
}

void removeAllSpaces(std::string& text)
{
    // Leading blanks must go first: otherwise the search below would stop at position 0 and " a b"
    // would end up empty instead of "a".
    removeBeginSpaces(text);
    std::size_t const blank = text.find(' ');
    if (blank != std::string::npos)
        text.erase(blank);
}

void removeAllTabulation(std::string& text)
{
    std::size_t const first = text.find_first_not_of('\t');
    if (first == std::string::npos)
        text.clear();
    else if (first > 0)
        text.erase(0, first);
    std::size_t const tab = text.find('\t');
    if (tab != std::string::npos)
        text.erase(tab);
}

std::size_t pastClosingParenthesis(std::string const& text, std::size_t begin, std::size_t end)
{
    // The level the caller already opened counts as 1, so "a(b)c) d" scanned from 0 goes 2, 1, 0
    // and yields 6.
    int depth = 1;
    std::size_t past = begin;
    for (std::size_t i = begin; i < end; ++i) {
        if (text[i] == '(')
            ++depth;
        else if (text[i] == ')')
            --depth;
        else
            continue;
        past = i + 1;
        if (depth <= 0)
            break;
    }
    return past;
}

std::string getBetweenParentheses(std::string& text)
{
    std::size_t const past = pastClosingParenthesis(text, 0, text.size());
    std::string result = text.substr(0, past);
    text.erase(0, past);
    // Drops the closing ")" itself. On unclosed input such as "a(b" there is none to drop: the
    // result is "a(" and "b" stays in text.
    std::size_t const last = result.rfind(')');
    if (last != std::string::npos)
        result.erase(last);
    return result;
}

void blanksForTabs(std::string& text)
{
    for (char& c : text)
        if (c == '\t')
            c = ' ';
}

std::string withoutCharacters(std::string const& text, char const* removed)
{
    std::string const unwanted(removed);
    std::string result;
    for (char c : text)
        if (unwanted.find(c) == std::string::npos)
            result += c;
    return result;
}

int countOf(std::string const& text, char c)
{
    int n = 0;
    for (char x : text)
        if (x == c)
            ++n;
    return n;
}

double decimalValue(std::string const& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // A number too large for a double also sets the fail state and gives 0.
    return in.fail() ? 0.0 : value;
}

void stripLineEnd(std::string& line)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
}
