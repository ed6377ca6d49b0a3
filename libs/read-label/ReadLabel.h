#pragma once

// Label check of the label/value parameter files.
//
// Such a file is a sequence of white-space-separated words in a fixed order:
// a label (with its trailing colon, e.g. "serverPort:") followed by its value.
// The reader that owns the file calls ReadLabel with the label it expects and
// then extracts the value itself from the same stream:
//
//     std::ifstream in(path);
//     ReadLabel(in, "serverAddress:");
//     in >> address;
//
// The files are strict: when the next word is not exactly the expected label
// (another word, another letter case, a missing colon, the end of the input
// or a stream that could not be opened), ReadLabel prints on standard output
// a line break, "Error reading parameter: " word " : " label, a line break
// and "str size: " with the word's length, and ends the program with exit
// status 1. White space after the last value of a file is never read.

#include <cstdlib>
#include <iostream>
#include <string>

namespace vyr {

// Prints the wrong-label message for `word` and `label` on standard output.
inline void printWrongLabel(const std::string& word, const char* label)
{
    std::cout << std::endl
              << "Error reading parameter: " << word << " : " << (label ? label : "") << std::endl
              << "str size: " << word.size();
    std::cout.flush();
}

// Prints the wrong-label message and ends the program with exit status 1.
[[noreturn]] inline void reportWrongLabel(const std::string& word, const char* label)
{
    printWrongLabel(word, label);
    std::exit(1);
}

// The same check as ReadLabel for readers that must not end the program:
// true when the next word equals `label`; otherwise the wrong-label message
// is printed and the result is false.
template <typename Stream>
bool checkLabel(Stream& in, const char* label)
{
    std::string word;
    in >> word; // nothing is extracted from a failed stream or at the end
    if (label != nullptr && word == label)
        return true;
    printWrongLabel(word, label);
    return false;
}

} // namespace vyr

// Reads the next white-space-separated word of `in` and returns when it
// equals `label`; the stream then stands right behind the label. Works with
// any input stream (std::ifstream, std::fstream, std::istringstream...).
template <typename Stream>
void ReadLabel(Stream& in, const char* label)
{
    if (!vyr::checkLabel(in, label))
        std::exit(1);
}
