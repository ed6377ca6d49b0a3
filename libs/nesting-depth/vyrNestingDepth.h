#pragma once

#include <string>
#include <string_view>

// Bounds on how deeply a text file nests, found in one streaming pass that
// never recurses. The parsers that build trees from these files (Qt's DOM,
// OpenCV's storage reader, Xerces' DOM with the classifier's binding)
// recurse once per level, so a file nested tens of thousands of levels deep
// overflows the stack; every reader of the system refuses such a file before
// a parser sees it. No real file of this system comes near the limit.
//
// Plain C++, no Qt: the people detection's model readers use it too.
namespace vyrNestingDepth
{

// The deepest nesting any file read here may have.
constexpr int maxDepth = 100;

// Deepest element nesting of an XML text, counted from its tags (comments,
// CDATA sections, processing instructions and declarations skipped). Text
// that is no well-formed XML is counted all the same; the count stops soon
// after it passes maxDepth.
int xml(std::string_view text);
// Deepest nesting of arrays and objects of a JSON text.
int json(std::string_view text);
// Deepest nesting of a YAML text: block levels (indentation and "- "
// entries) plus flow collections.
int yaml(std::string_view text);
// Deepest nesting of an OpenCV storage text, read as XML when it starts with
// "<", as JSON when it starts with "{" and as YAML otherwise.
int storage(std::string_view text);

// The same for any buffer of chars with data() and size() (std::string,
// QByteArray, std::vector<char>), read in place.
template <class Bytes>
auto xml(const Bytes& text) -> decltype(text.data(), text.size(), int())
{
    return xml(std::string_view(text.data(), static_cast<std::size_t>(text.size())));
}
template <class Bytes>
auto storage(const Bytes& text) -> decltype(text.data(), text.size(), int())
{
    return storage(std::string_view(text.data(), static_cast<std::size_t>(text.size())));
}

// The message for a file refused for its depth.
std::string tooDeepMessage(const std::string& fileName);

} // namespace vyrNestingDepth
