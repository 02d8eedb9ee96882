// The process: start-up in its binding order, then main-loop passes until the
// window is closed.
#pragma once

// The whole program; returns the exit status (0 normal end, -1 when the window
// cannot be created, 0 after -mkdef or a cancelled start dialog, 1 for an unknown
// option).
int app_run(int argc, char **argv);

// Application initialisation, once the window (or a test display) exists.
// Returns -1 to go on, or the status the process must end with.
int app_init(int argc, char **argv);

// Undoes what start-up made that outlives the window: timers, delayed calls, the
// wheel's focus group, the transport.
void app_shutdown();

// The mouse wheel as encoder 2 of the panel: a hidden object alone in the
// encoder's focus group, in editing mode.
void wheel_attach();
void wheel_detach();
