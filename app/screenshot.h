// Pictures of pages without a window: `--screenshot FILE --page NAME
// [--select KIND,INDEX] [--lang en|zh]` renders the named page in the headless
// display, after the full read when a link is given (or at once in demo mode),
// writes it as PNG and ends the program. Without --screenshot, `--page` and
// `--select` choose the page the window starts on.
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
// In a window: shows the page named by --page (with its --select) instead of
// the first page. False when no page was named or no page has that name.
bool start_page_open();
