#pragma once

class QWidget;

// The key wait of the frame loops: the application's windows are serviced
// (drawn, moved, closed) while it waits. Ends when a key is pressed in one
// of the application's windows, when the time is up, or at once when the
// given window is not (or no longer) visible, so that closing the main
// window ends a run without waiting. Returns the key as a character code
// (27 for Esc, the Latin-1 code of a typed character, the toolkit's key code
// otherwise), or -1 when no key was pressed.
int waitKey(int milliseconds, const QWidget* window);
