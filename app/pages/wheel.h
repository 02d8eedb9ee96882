// The window's wheel: over a fader, a pan slider or a value box it steps that
// control, as a user of a desktop expects; over anything else it is the
// panel's encoder 2, which steps the control selected on the page.
#pragma once

namespace gui {
struct obj;
}

// One notch of the wheel at the pointer's place (direction +1 up, -1 down):
// declared for the shell in app/pending.h.
void wheel_turned(int direction);
// The same with the pointer at (x, y) of the window.
void wheel_turned_at(int x, int y, int direction);
// The control the wheel steps at point (x, y) of the active screen, or null
// when the pointer is over nothing that steps (tests).
gui::obj *wheel_control_at(int x, int y);
