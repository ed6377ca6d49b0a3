// Entry point of every test program: tests run headless, in a fixed time
// zone and with a temporary folder of their own, whether started by ctest or
// by hand. ctest runs many test processes at once; a private folder keeps
// them from writing over one another's files, and it goes when the program
// ends or is interrupted (PrivateTempFolder).
#include "PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    // A death test's child runs this main again: it keeps its parent's folder.
    const char* inherited = std::getenv("TEST_TMPDIR");
    const std::string tempFolder = inherited && *inherited ? std::string() : PrivateTempFolder::make("vyr-test");
    if (!tempFolder.empty())
        ::setenv("TEST_TMPDIR", (tempFolder + "/").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
