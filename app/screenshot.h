// Pictures of pages without a window: `--screenshot FILE --page NAME
// [--select KIND,INDEX] [--lang en|zh]` renders the named page in the headless
// display, after the full read when a link is given (or at once in demo mode),
// writes it as PNG and ends the program.
#pragma once

// Takes one screenshot option of the command line in pass 1 or 2. Returns 0
// when `arg` is none of them, 1 when it took `value`, -1 on a bad value.
int screenshot_option(int pass, const char *arg, const char *value);
bool screenshot_requested();
// The headless display that stands in for the window.
bool screenshot_display_open();
// After start-up: waits for the mixer's values, shows the page, writes the
// file. The program's exit status.
int screenshot_take();
