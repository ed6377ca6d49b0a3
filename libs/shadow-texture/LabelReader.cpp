/*
 * Reads words and numbers in sequence from its own file or a caller's stream, and turns the first
 * failure into a lasting message. The reading methods test ok() before touching the stream, so
 * calls can be chained and checked once at the end. The length measured at construction lets
 * count() and fits() reject sizes that the remaining input cannot hold.
 */
#include "LabelReader.h"

LabelReader::LabelReader(const std::string& path)
    : m_file(path), m_in(&m_file), m_source(path)
{
    if (!m_file.is_open())
        m_error = path + ": cannot open the file";
    else
        measure();
}

// The stream is only pointed to, so it must outlive the reader.
LabelReader::LabelReader(std::istream& in, const std::string& source)
    : m_in(&in), m_source(source)
{
    if (!in)
        m_error = source + ": cannot read the stream";
    else
        measure();
}

void LabelReader::measure()
{
    const std::istream::pos_type here = m_in->tellg();
    // Without a position the length stays -1, and fits() then skips its size check.
    if (here == std::istream::pos_type(-1))
        return;
    m_in->seekg(0, std::ios::end);
    const std::istream::pos_type end = m_in->tellg();
    m_in->seekg(here);
    if (end != std::istream::pos_type(-1))
        m_length = static_cast<long long>(end);
    // Clears the state a failed seek leaves, which would make the first read fail.
    m_in->clear();
}

bool LabelReader::fail(const std::string& reason)
{
    if (m_error.empty())
        m_error = m_source + ": " + reason;
    return false;
}

bool LabelReader::word(std::string& out)
{
    if (!ok())
        return false;
    // At the end of the input, >> can leave the string untouched, so an old value would pass for a
    // word read.
    out.clear();
    *m_in >> out;
    if (out.empty())
        return fail("unexpected end of the file");
    return true;
}

bool LabelReader::label(const char* expected)
{
    if (!ok())
        return false;
    std::string w;
    *m_in >> w;
    const std::string want = expected ? expected : "";
    if (w == want)
        return true;
    return fail("Error reading parameter: " + (w.empty() ? std::string("(end of file)") : w) + " : " + want);
}

template <typename T>
bool LabelReader::readNumber(T& out, const char* kind)
{
    if (!ok())
        return false;
    T v{};
    if (!(*m_in >> v)) {
        // The failed read blocks further extraction until the state is cleared, and the message
        // needs the word that follows.
        m_in->clear();
        std::string w;
        *m_in >> w;
        return fail(std::string("expected ") + kind + ", read " + (w.empty() ? std::string("(end of file)") : w));
    }
    // Assigned only on success, since a failed extraction may overwrite its target; the caller's
    // value then stands.
    out = v;
    return true;
}

// readNumber is defined only in this source file, so a further number type needs its own overload
// here.
bool LabelReader::value(int& out) { return readNumber(out, "an integer"); }
bool LabelReader::value(unsigned long& out) { return readNumber(out, "an unsigned integer"); }
bool LabelReader::value(unsigned long long& out) { return readNumber(out, "an unsigned integer"); }
bool LabelReader::value(float& out) { return readNumber(out, "a number"); }
bool LabelReader::value(double& out) { return readNumber(out, "a number"); }

long long LabelReader::remaining()
{
    if (m_length < 0)
        return -1;
    const std::istream::pos_type here = m_in->tellg();
    // Reading a last word with nothing after it sets the end state, and tellg() then returns -1;
    // that means nothing is left.
    if (here == std::istream::pos_type(-1)) {
        m_in->clear();
        return 0;
    }
    const long long left = m_length - static_cast<long long>(here);
    return left < 0 ? 0 : left;
}

bool LabelReader::atEnd()
{
    return m_in->peek() == std::char_traits<char>::eof();
}

bool LabelReader::fits(long long items, long long minCharsPerItem, const char* what)
{
    if (!ok())
        return false;
    if (items < 0)
        return fail(std::string("negative size of ") + what);
    // Five items of at least 2 characters need 5 * 2 - 1 = 9, as in "1 2 3 4 5". A length of -1
    // lets the count pass.
    const long long left = remaining();
    // The last item needs no separator after it.
    if (left >= 0 && items > 0 && items * minCharsPerItem - 1 > left)
        return fail(std::string("the file is too short for ") + std::to_string(items) + " " + what);
    return true;
}

bool LabelReader::count(int& out, const char* what, long long minCharsPerItem)
{
    int n = 0;
    if (!value(n))
        return false;
    if (n < 0)
        n = 0;
    if (!fits(n, minCharsPerItem, what))
        return false;
    out = n;
    return true;
}
