#pragma once

// The end of a run asked for by SIGTERM or SIGINT. The first signal only
// sets the request: the frame loop finishes the frame under way and stops,
// and the run ends as usual (files closed, summary written, database
// connection closed). A second signal ends the program at once, with the
// signal's default action.
class RunStop
{
public:
    // Installs the handlers of both signals (once per program).
    static void install();
    static bool requested();
    // The signal that asked for the end; 0 when none did.
    static int signal();
    // 128 + the signal when one asked for the end, else `status`.
    static int exitStatus(int status);
    // The request forgotten (for tests).
    static void reset();
};
