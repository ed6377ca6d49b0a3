#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vyrTest
{

// What a piece of code printed on the standard output and error streams.
struct ConsoleOutput
{
    std::string out;
    std::string err;

    // Runs f and returns what it printed.
    template <typename F>
    static ConsoleOutput of(F&& f)
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        f();
        ConsoleOutput printed;
        printed.err = testing::internal::GetCapturedStderr();
        printed.out = testing::internal::GetCapturedStdout();
        return printed;
    }
};

} // namespace vyrTest
