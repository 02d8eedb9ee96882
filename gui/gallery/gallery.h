// The gallery scene, shared by the program and the widget tests.
#pragma once
#include "gui/gui.h"
#include "gui/widgets.h"

namespace gallery {

struct fonts {
    const gui::font *text;  // 16 px, with a CJK fallback
    const gui::font *title; // 20 px
};

// Opens DejaVu Sans (and a CJK fallback when installed); false when no font was found.
bool load_fonts(fonts *f);

struct scene {
    gui::obj *screen;
    gui::obj *open_dropdown; // the drop-down shown open
    gui::obj *wheel_label;   // counts mouse-wheel steps
    gui::obj *click_label;   // names the last clicked widget
    gui::obj *spinners[2];
    gui::obj *scroll_row;
    gui::obj *arrow_left;
    gui::obj *arrow_right;
    gui::obj *click_check; // a checkbox and a switch left in their default state for input tests
    gui::obj *click_switch;
    gui::obj *textarea;
    int wheel;
};

// Builds the scene on the display's active screen. still: no animations (spinners stopped,
// steady cursor), so an idle window draws nothing.
void build(gui::display *d, const fonts &f, scene *s, bool still);
// Routes the encoder's wheel to the hidden counter object (as the application does).
void attach_wheel(scene *s, gui::indev *encoder);
// Prints a line for every click and wheel step (stdout), for scripted input tests.
void set_verbose(bool on);

} // namespace gallery
