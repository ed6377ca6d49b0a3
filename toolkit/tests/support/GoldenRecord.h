#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vyrTest
{

// 64-bit FNV-1a hash of byte sequences, for compact golden records of large
// outputs (masks, label maps, model states).
class Fnv64
{
public:
    void add(const void* data, std::size_t size)
    {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            m_hash ^= p[i];
            m_hash *= 1099511628211ull;
        }
    }
    template <typename T>
    void add(const std::vector<T>& values)
    {
        add(values.data(), values.size() * sizeof(T));
    }
    void add(const std::string& text) { add(text.data(), text.size()); }

    std::string hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_hash));
        return text;
    }

private:
    std::uint64_t m_hash = 14695981039346656037ull;
};

// Compares `actual` with the golden file at `path`. On a difference the
// actual text is left in the working folder as <file name>.actual, ready to
// replace the golden file once the change is understood.
inline void expectGoldenFile(const std::string& path, const std::string& actual)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream golden;
    golden << in.rdbuf();
    if (in && golden.str() == actual)
        return;
    const std::string name = path.substr(path.find_last_of('/') + 1) + ".actual";
    std::ofstream(name, std::ios::binary) << actual;
    // The first differing line says where the outputs part.
    std::istringstream a(golden.str()), b(actual);
    std::string lineA, lineB;
    int line = 1;
    while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB)
        ++line;
    ADD_FAILURE() << (in ? "" : "no golden file; ") << path << " differs from line " << line << ": golden \""
                  << lineA << "\", actual \"" << lineB << "\"; the whole output is in " << name;
}

} // namespace vyrTest
