#ifndef DEPTH_IO_CONSOLE_H
#define DEPTH_IO_CONSOLE_H

// Console pause used after the library's error messages.  It goes through
// vyrConsoleWait: only a program that turns pauses on, and only at a
// terminal, ever stops here.
void depth_io_WaitForEnter();

#endif
