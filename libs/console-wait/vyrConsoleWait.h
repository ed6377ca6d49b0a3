#ifndef VYRCONSOLEWAIT_H
#define VYRCONSOLEWAIT_H

// The one switch behind every "press Enter" pause of the libraries.
//
// A library never blocks on its own: where it used to stop for the user after
// a message, it calls waitForEnter(), which reads from standard input only
// when a program has turned waiting on and standard input is a terminal.
// Waiting is off unless a program turns it on, so tests, the demo, services
// and batch runs never stop there.
class vyrConsoleWait
{
public:
    // Turns the pauses on or off for the whole process.
    static void setEnabled(bool on);
    static bool enabled();

    // Flushes the standard output stream, then, when waiting is on and
    // standard input is a terminal, waits until one character can be read
    // from it. Returns whether it read from standard input.
    static bool waitForEnter();
};

#endif
