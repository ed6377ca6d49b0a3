// Entry point of every test program: tests run headless and in a fixed time
// zone, whether started by ctest or by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds: leaks and allocator mismatches inside third-party
// libraries (the font configuration behind Qt's text, OpenNI and the USB
// library under it) are theirs, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libusb-1.0.so\n"
           "leak:libOpenNI.so\n";
}

extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:alloc_dealloc_mismatch=0";
}
#endif

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("TZ", "Europe/Paris", 1);
    ::tzset();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
