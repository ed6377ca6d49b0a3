// A shared library that is no plug-in: loading it would run its static
// initialiser, which leaves a mark in the environment.

#include <cstdlib>

namespace {
struct Mark
{
    Mark() { setenv("VYR_PLAIN_LIBRARY_RAN", "1", 1); }
} mark;
} // namespace

extern "C" int plainLibraryValue()
{
    return 42;
}
