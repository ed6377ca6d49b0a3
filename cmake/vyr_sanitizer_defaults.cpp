// Linked into every program of a sanitizer build (tests, the programs they
// run, tools): the sanitizers' settings that hold for the whole tree.
//
// Leaks inside third-party libraries are theirs, not ours:
// - the font configuration behind Qt's text, OpenNI and the USB library
//   under it;
// - Qt's offscreen platform (the tests' and the headless runs' display),
//   which never frees its screen and cursor;
// - libpqxx, which loses a libpq result when the connection breaks during a
//   statement (a database server cut off or frozen).
// Allocation stacks stop at the first frame of a library built without
// frame pointers, so some entries name the Qt functions that allocate the
// screen's parts (a QObject's private part, a guarded pointer's count). A
// leak of an object of our own is still reported: its allocation has a
// frame of ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libusb-1.0.so\n"
           "leak:libOpenNI.so\n"
           "leak:libqoffscreen.so\n"
           "leak:QScreen::QScreen\n"
           "leak:QPlatformScreen::QPlatformScreen\n"
           "leak:QWindowSystemInterface::handleScreenAdded\n"
           "leak:QObject::QObject\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"
           "leak:libpqxx-6.4.so\n";
}

// The list of suppressions used is not printed at exit: it would end up in
// the programs' recorded output.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0:alloc_dealloc_mismatch=0";
}
#endif
