#pragma once

// Strict reader of the labelled text files of the people detection and its
// support library: white-space-separated words, each label followed by its
// value, in a fixed order.
//
// A reader never ends the program: the first fault (a label that differs
// from the expected one, a number that cannot be read, a count that the rest
// of the file cannot hold, a file that cannot be opened) is kept as a message
// that names the file, and every later read then fails at once. The caller
// decides what to do with the message (the detection refuses to start).
//
//     LabelReader in("paramsNew.txt");
//     int width = 0;
//     in.label("width:") && in.value(width);
//     if (!in.ok()) report(in.error());

#include <fstream>
#include <istream>
#include <string>

class LabelReader
{
public:
    // Reads the file at `path`; a file that cannot be opened is a fault.
    explicit LabelReader(const std::string& path);
    // Reads an open stream; `source` names it in messages.
    LabelReader(std::istream& in, const std::string& source);

    LabelReader(const LabelReader&) = delete;
    LabelReader& operator=(const LabelReader&) = delete;

    // Reads the next word and checks that it equals `expected`.
    bool label(const char* expected);
    // Reads the next word, whatever it is (a label that is not checked).
    bool word(std::string& out);
    // Reads one number; a word that is not a number is a fault.
    bool value(int& out);
    bool value(unsigned long& out);
    bool value(unsigned long long& out);
    bool value(float& out);
    bool value(double& out);
    // Reads a count of items that follow and checks it against what is left
    // of the input: a negative count is read as 0, and a count whose items
    // (each at least `minCharsPerItem` characters, separators included)
    // cannot fit into the rest of the input is a fault. Nothing needs to be
    // allocated before the count is known to be possible.
    bool count(int& out, const char* what, long long minCharsPerItem);
    // Checks that `items` items of at least `minCharsPerItem` characters each
    // can still follow; used for sizes given by two numbers (width, height).
    bool fits(long long items, long long minCharsPerItem, const char* what);

    // Records a fault described by `reason` (the file name is added).
    bool fail(const std::string& reason);

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const std::string& source() const { return m_source; }
    // Characters left from the read position to the end of the input, or -1
    // when the length of the input is not known.
    long long remaining();
    // True when the next character is the end of the input.
    bool atEnd();
    std::istream& stream() { return *m_in; }

private:
    template <typename T>
    bool readNumber(T& out, const char* kind);
    void measure();

    std::ifstream m_file;
    std::istream* m_in;
    std::string m_source;
    std::string m_error;
    long long m_length = -1;
};
