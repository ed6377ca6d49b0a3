/*
 * Gives tests real files to pass by path, removed when their owner goes out of scope, and reads
 * files back unchanged.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace f2fTest {

// A file in the test's temporary folder, removed again at the end.
class TempFile
{
public:
    TempFile(const std::string& name, const std::string& content) : m_path(::testing::TempDir() + "f2f_" + name)
    {
        // The stream closes when the constructor ends, so the content is complete before path()
        // can be used.
        std::ofstream out(m_path, std::ios::binary);
        out << content;
    }
    ~TempFile() { std::remove(m_path.c_str()); }
    // A copy would remove the same file twice.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

inline std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace f2fTest
