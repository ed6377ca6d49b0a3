#ifndef VYRCONSOLEWAIT_H
#define VYRCONSOLEWAIT_H

// Every "press Enter" pause of the libraries and the programs.
//
// A library never blocks on its own: where it used to stop for the user after
// a message, it calls waitForEnter(), which reads from standard input only
// when a program has turned waiting on and standard input is a terminal.
// Waiting is off unless a program turns it on, so tests, the demo, services
// and batch runs never stop there. A program's own pauses, where the program
// itself stops for its user, do not depend on that switch; they too wait
// only when standard input is a terminal.
class vyrConsoleWait
{
public:
    // Whose pause it is: a library's, which waits only when waiting is on, or
    // a program's own.
    enum class Pause
    {
        Library,
        Program
    };

    // Turns the libraries' pauses on or off for the whole process.
    static void setEnabled(bool on);
    static bool enabled();

    // True when standard input is a terminal, so that somebody can answer.
    static bool inputIsTerminal();

    // Flushes the standard output stream, then, when standard input is a
    // terminal (and, for a library's pause, waiting is on), waits until one
    // character can be read from it. Returns whether it read from standard
    // input.
    static bool waitForEnter(Pause pause = Pause::Library);
};

#endif
