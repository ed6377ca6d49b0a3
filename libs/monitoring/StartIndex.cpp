/*
 * Reads a start index by hand, one digit at a time, without failing on trailing text or on numbers
 * too large.
 */
#include "monitoring/StartIndex.h"

#include <cctype>
#include <cstdint>

bool parseStartIndex(const std::string& text, std::size_t& index)
{
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::size_t value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        const std::size_t digit = std::size_t(text[at] - '0');
        // Tested before multiplying, so the value stays at SIZE_MAX instead of wrapping to a
        // small, valid index.
        value = value > (SIZE_MAX - digit) / 10 ? SIZE_MAX : value * 10 + digit;
    }
    // "-0" passes as 0; "-5" is refused and leaves `index` untouched.
    if (negative && digits && value > 0)
        return false;
    index = value;
    return true;
}
