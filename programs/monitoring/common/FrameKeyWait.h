#pragma once

class QWidget;

// The key wait at the end of a frame of the monitoring programs: the window
// system runs for up to the given time, and the run ends when Esc is pressed
// in one of the program's windows meanwhile. With standard input not a
// terminal (tests, the demo, batch runs) nobody waits at a keyboard: the
// pending window events are handled and the frame loop goes on at once.
class FrameKeyWait
{
public:
    // True when Esc was pressed (now or since the previous wait).
    static bool escapePressed(int milliseconds);
};
