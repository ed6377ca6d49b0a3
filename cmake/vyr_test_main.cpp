// Entry point of every test program: tests run headless, in a fixed time
// zone and with a temporary folder of their own, whether started by ctest or
// by hand. ctest runs many test processes at once; a private folder keeps
// them from writing over one another's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

// A fresh folder under the system's temporary folder; empty when none can be
// made (the tests then share the system's folder).
std::string makePrivateTempFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vyr-test-XXXXXX";
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    // A death test's child runs this main again: it keeps its parent's folder.
    const char* inherited = std::getenv("TEST_TMPDIR");
    const std::string tempFolder = inherited && *inherited ? std::string() : makePrivateTempFolder();
    if (!tempFolder.empty())
        ::setenv("TEST_TMPDIR", (tempFolder + "/").c_str(), 1);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!tempFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(tempFolder, ignored);
    }
    return result;
}
