/*
 * Measures how deeply XML, JSON and YAML texts nest by scanning them once with counters, so that
 * the depth of the input never costs stack. The XML scan jumps from one '<' to the next and leaves
 * it to the small helpers to find where each construct ends; a construct that is never closed runs
 * to the end of the text. The scans stop early once the limit is passed, so a result above
 * maxDepth means "too deep" and not the exact depth.
 */
#include "vyrNestingDepth.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vyrNestingDepth
{

namespace
{

constexpr std::size_t npos = std::string_view::npos;

// Position just past the first `end` at or after `from`; the end of the text
// when there is none.
std::size_t after(std::string_view text, std::size_t from, std::string_view end)
{
    const std::size_t at = text.find(end, from);
    return at == npos ? text.size() : at + end.size();
}

// Position just past the quoted value that starts at `from` (its quote).
std::size_t afterQuoted(std::string_view text, std::size_t from)
{
    const std::size_t at = text.find(text[from], from + 1);
    return at == npos ? text.size() : at + 1;
}

// Position just past the '>' that ends the tag whose name starts at `from`,
// quoted attribute values skipped; `empty` tells whether it was "/>".
std::size_t afterTag(std::string_view text, std::size_t from, bool& empty)
{
    empty = false;
    std::size_t i = from;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = afterQuoted(text, i);
        } else if (c == '>') {
            // For "<b/>" the scan starts at 'b' and finds the slash just before '>'. Without a
            // character in between, as in "<>", there is nothing to look back at.
            empty = i > from && text[i - 1] == '/';
            return i + 1;
        } else {
            ++i;
        }
    }
    return i;
}

// Position just past a declaration ("<!DOCTYPE ...>" with its internal
// subset in brackets) whose text starts at `from`.
std::size_t afterDeclaration(std::string_view text, std::size_t from)
{
    // A '>' inside the internal subset does not end the declaration: in "<!DOCTYPE a [ <!ELEMENT a
    // ANY> ]>" the first one is met with one bracket open, the last with none.
    int brackets = 0;
    std::size_t i = from;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = afterQuoted(text, i);
        } else if (text.compare(i, 4, "<!--") == 0) {
            // Comments are skipped whole, as an apostrophe or a bracket in one would upset the
            // quotes and the count.
            i = after(text, i + 4, "-->");
        } else {
            if (c == '[')
                ++brackets;
            else if (c == ']' && brackets > 0)
                --brackets;
            else if (c == '>' && brackets == 0)
                return i + 1;
            ++i;
        }
    }
    return i;
}

} // namespace

int xml(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    while (deepest <= maxDepth) {
        const std::size_t open = text.find('<', i);
        if (open == npos)
            break;
        i = open + 1;
        // These comparisons are valid even when '<' is the last character, since compare accepts a
        // position equal to the size; indexing text[i] needs the checks below. Comments and CDATA
        // must be tested before the general '!' case, which would read them as declarations.
        if (text.compare(i, 3, "!--") == 0) {
            i = after(text, i + 3, "-->");
        } else if (text.compare(i, 8, "![CDATA[") == 0) {
            i = after(text, i + 8, "]]>");
        } else if (i < text.size() && text[i] == '?') {
            i = after(text, i + 1, "?>");
        } else if (i < text.size() && text[i] == '!') {
            i = afterDeclaration(text, i + 1);
        } else if (i < text.size() && text[i] == '/') {
            bool empty = false;
            i = afterTag(text, i + 1, empty);
            // Names are not matched, and a stray closing tag cannot take the depth below zero.
            if (depth > 0)
                --depth;
        } else {
            bool empty = false;
            i = afterTag(text, i, empty);
            // An empty element counts as a level but opens none: in "<a><b/><c>t</c></a>" both b
            // and c reach 2.
            deepest = std::max(deepest, depth + 1);
            if (!empty)
                ++depth;
        }
    }
    return deepest;
}

int json(std::string_view text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            if (deepest > maxDepth)
                break;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

int yaml(std::string_view text)
{
    const std::size_t n = text.size();
    std::vector<std::size_t> indents; // columns of the open block levels
    int flow = 0;
    int deepest = 0;
    std::size_t i = 0;
    while (i < n && deepest <= maxDepth) {
        std::size_t column = 0;
        while (i < n && text[i] == ' ') {
            ++i;
            ++column;
        }
        if (i >= n)
            break;
        int entries = 0;
        // Blank lines, comment lines and lines inside an open flow collection leave the block
        // levels as they are.
        if (flow == 0 && text[i] != '\n' && text[i] != '\r' && text[i] != '#') {
            while (!indents.empty() && indents.back() >= column)
                indents.pop_back();
            // The columns stay strictly increasing, as those at or right of this one were just
            // dropped. Lines at columns 0, 2 and 4 give three levels; a "- " on the last makes
            // four, and "[2, {" after it six.
            indents.push_back(column);
            // Entries of sequences begun on the same line ("- - x").
            while (i < n && text[i] == '-' &&
                   (i + 1 >= n || text[i + 1] == ' ' || text[i + 1] == '\n' || text[i + 1] == '\r')) {
                ++entries;
                ++i;
                while (i < n && text[i] == ' ')
                    ++i;
            }
        }
        const int block = static_cast<int>(indents.size()) + entries;
        deepest = std::max(deepest, block + flow);
        for (; i < n && text[i] != '\n'; ++i) {
            const char c = text[i];
            if (c == '"' || c == '\'') { // a quoted scalar, to the end of its line at most
                for (++i; i < n && text[i] != '\n' && text[i] != c; ++i)
                    if (c == '"' && text[i] == '\\')
                        ++i;
                // Stays on the line break, which the step after the loop passes.
                if (i >= n || text[i] == '\n')
                    break;
            } else if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n')) {
                // A '#' directly after other text, as in "a#b", belongs to the value and does not
                // get here.
                while (i < n && text[i] != '\n')
                    ++i;
                break;
            } else if (c == '[' || c == '{') {
                // The limit is checked between lines only, so a single long line can return a
                // depth far above it.
                deepest = std::max(deepest, block + ++flow);
            } else if ((c == ']' || c == '}') && flow > 0) {
                --flow;
            }
        }
        ++i;
    }
    return deepest;
}

int storage(std::string_view text)
{
    std::size_t start = 0;
    // Looks past at most 64 blanks; a text with more of them is measured as YAML. The cast is
    // needed because isspace is undefined for negative char values.
    while (start < text.size() && start < 64 && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    if (start < text.size() && text[start] == '<')
        return xml(text);
    if (start < text.size() && text[start] == '{')
        return json(text);
    return yaml(text);
}

std::string tooDeepMessage(const std::string& fileName)
{
    return fileName + ": nested deeper than " + std::to_string(maxDepth) + " levels; not read";
}

} // namespace vyrNestingDepth
