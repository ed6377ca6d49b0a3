#ifndef DEPTH_IO_CONSOLE_H
#define DEPTH_IO_CONSOLE_H

// Console pause used after the library's error messages.  The pause only
// happens when standard input is a terminal, so batch runs, tests and
// services never block on it.
void depth_io_WaitForEnter();

#endif
