// The value box: the parameter tile of the channel and effect pages. A title band with the
// parameter's name over a value area with the value text, and optionally an icon, a thin
// progress bar and a "P" marker. A tap checks it; the page does the rest.
#pragma once

#include "gui/area.h"
#include "gui/obj.h"

constexpr int VALUE_BOX_TEXT_MAX = 23; // bytes of title and value text kept

gui::obj *value_box_create(gui::obj *parent);
void value_box_set_title(gui::obj *box, const char *text);
void value_box_set_value(gui::obj *box, const char *text);
// Shows the "P" marker, red when on, grey when off.
void value_box_set_marker(gui::obj *box, bool on);
// 0..100 fills the bar (above 100 counts as 100); -1 (or below) hides it.
void value_box_set_progress(gui::obj *box, int percent);
// An image drawn centred in the value area; null or "" removes it.
void value_box_set_icon(gui::obj *box, const char *path);
// Screen area of the value area at the last draw (editors are placed over it).
gui::area value_box_get_value_area(const gui::obj *box);

// Read back (pages and tests).
const char *value_box_get_title(const gui::obj *box);
const char *value_box_get_value(const gui::obj *box);
int value_box_get_progress(const gui::obj *box);
const char *value_box_get_icon(const gui::obj *box);
bool value_box_is(const gui::obj *o);
