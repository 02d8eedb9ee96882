// The mixer widget screen: every widget of the mixer's widget set in its states on one
// 1280 x 800 screen. Drawn by the golden test and shown in a window by kl57-widgets.
#pragma once

namespace gui {
struct obj;
}

namespace widget_screen {

// Builds the screen on `scr` (the screen's text font is set to the application's 16 px
// font). Every value is fixed, so the picture is the same on every run.
void build(gui::obj *scr);

} // namespace widget_screen
