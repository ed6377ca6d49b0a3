#pragma once

#include <string>

namespace vyrTest
{

// Quotes every character that POSIX extended regular expressions treat
// specially, so that a death test's pattern matches `text` literally.
inline std::string literalRegex(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace vyrTest
