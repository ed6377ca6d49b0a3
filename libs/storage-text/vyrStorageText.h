#pragma once

#include <string>
#include <string_view>

// OpenCV's storage reader (XML, YAML and JSON files read by cv::FileStorage)
// crashes or never returns on some damaged texts. Every reader of such a
// file asks here first and refuses the file when a reason comes back; sound
// storage files never give one.
//
// Plain C++, no Qt: the people detection's model readers use it too.
namespace vyrStorageText
{

// Why OpenCV's storage reader must not be given `text`, or "" when it may:
//  - "it holds a NUL byte": none of the three forms allows one, and the
//    reader loops for ever on some texts that hold one;
//  - "not a well-formed XML document" (a text starting with "<"): the
//    reader reads past the end of some truncated documents;
//  - "a YAML document starts indented" (or with content on its "---"
//    line): the reader loops for ever on some such documents, and storage
//    files always start each document at the first column.
std::string refusal(std::string_view text);

// The same for any buffer of chars with data() and size() (std::string,
// QByteArray, std::vector<char>), read in place.
template <class Bytes>
auto refusal(const Bytes& text) -> decltype(text.data(), text.size(), std::string())
{
    return refusal(std::string_view(text.data(), static_cast<std::size_t>(text.size())));
}

} // namespace vyrStorageText
