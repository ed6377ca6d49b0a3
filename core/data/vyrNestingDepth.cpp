/*
 * Measures how deeply XML, JSON and YAML text nests by scanning it once with counters instead of
 * building a tree. storage picks one of the three scanners from the first visible character. Each
 * scanner keeps the current depth and the deepest one seen, and gives up once maxDepth is passed,
 * so a result above maxDepth means too deep rather than an exact depth. The scanners share no
 * state.
 */
#include "vyrNestingDepth.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <vector>

namespace vyrNestingDepth
{

int xml(const QByteArray& text)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    int deepest = 0;
    // atEnd() also turns true on a parse error, which ends the loop with the depth reached so far.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            deepest = std::max(deepest, ++depth);
            if (deepest > maxDepth)
                break;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return deepest;
}

int json(const QByteArray& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that an escaped quote does not end the string.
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
            // The depth test keeps stray closers from going below zero: in ]][ the last bracket
            // still counts as depth 1.
            --depth;
        }
    }
    return deepest;
}

int yaml(const QByteArray& text)
{
    const int n = text.size();
    std::vector<int> indents; // columns of the open block levels
    int flow = 0;
    int deepest = 0;
    int i = 0;
    // Tested between lines only: a single line of 500 opening brackets returns 501, not 101.
    while (i < n && deepest <= maxDepth) {
        int column = 0;
        while (i < n && text[i] == ' ') {
            ++i;
            ++column;
        }
        if (i >= n)
            break;
        int entries = 0;
        // Indentation means nothing inside an open flow collection, and blank or comment lines
        // open no block, so these leave indents as it is.
        if (flow == 0 && text[i] != '\n' && text[i] != '\r' && text[i] != '#') {
            // Columns 0, 2, 4 followed by 2 drop 4 and 2 and push 2 again, leaving a depth of 2.
            while (!indents.empty() && indents.back() >= column)
                indents.pop_back();
            indents.push_back(column);
            // Entries of sequences begun on the same line ("- - x").
            while (i < n && text[i] == '-' && (i + 1 >= n || text[i + 1] == ' ' || text[i + 1] == '\n' ||
                                               text[i + 1] == '\r')) {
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
                if (i >= n || text[i] == '\n')
                    break;
            } else if (c == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t' || text[i - 1] == '\n')) {
                while (i < n && text[i] != '\n')
                    ++i;
                break;
            } else if (c == '[' || c == '{') {
                deepest = std::max(deepest, block + ++flow);
            } else if ((c == ']' || c == '}') && flow > 0) {
                --flow;
            }
        }
        ++i;
    }
    return deepest;
}

int storage(const QByteArray& text)
{
    const QByteArray start = text.left(64).trimmed();
    if (start.startsWith('<'))
        return xml(text);
    if (start.startsWith('{'))
        return json(text);
    return yaml(text);
}

QString tooDeepMessage(const QString& fileName)
{
    return QStringLiteral("%1: nested deeper than %2 levels; not read").arg(fileName).arg(maxDepth);
}

} // namespace vyrNestingDepth
