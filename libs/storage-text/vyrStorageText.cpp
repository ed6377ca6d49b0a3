/*
 * Judges a text by its bytes and keeps nothing between calls. The search for a NUL covers the
 * whole text and comes first; then the first character that is not blank picks the form. A "<"
 * leads to a full pugixml parse, a "{" is accepted at once, and anything else is scanned line by
 * line as YAML.
 */
#include "vyrStorageText.h"

#include <pugixml.hpp>

namespace vyrStorageText
{

namespace
{

// The '\r' makes an empty line of a CRLF text count as empty, not as a node in the first column.
bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// True when a document of a YAML text starts with an indented node or with
// content on its "---" line.
bool indentedDocumentStart(std::string_view text)
{
    // True until the first node of the current document is seen; later nodes may be indented
    // freely.
    bool documentStart = true;
    for (std::size_t line = 0; line < text.size();) {
        std::size_t end = text.find('\n', line);
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t first = line;
        while (first < end && blank(text[first]))
            ++first;
        const bool empty = first == end || text[first] == '#';
        const bool marker = end - line >= 3 && (text[line] == '-' || text[line] == '.') &&
                            text[line + 1] == text[line] && text[line + 2] == text[line];
        // "..." also starts a new document here, but only "---" is checked for content after it.
        if (marker) {
            std::size_t rest = line + 3;
            while (rest < end && blank(text[rest]))
                ++rest;
            if (text[line] == '-' && rest < end && text[rest] != '#')
                return true; // content on the "---" line
            documentStart = true;
        } else if (!empty && text[line] != '%' && documentStart) {
            if (first != line)
                return true;
            documentStart = false;
        }
        // For a last line without '\n', end is the text's size, so this steps past it and ends the
        // loop.
        line = end + 1;
    }
    return false;
}

} // namespace

std::string refusal(std::string_view text)
{
    if (text.find('\0') != std::string_view::npos)
        return "it holds a NUL byte";
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return "";
    if (text[first] == '<') {
        pugi::xml_document document;
        if (!document.load_buffer(text.data(), text.size()))
            return "not a well-formed XML document";
        return "";
    }
    if (text[first] == '{')
        return "";
    if (indentedDocumentStart(text))
        return "a YAML document starts indented";
    return "";
}

} // namespace vyrStorageText
