// The option box: a parameter tile with a title band and three rows, each one
// value of a multi-value object (an EQ band's frequency, gain and Q; a cut
// filter's frequency and type), each with an optional thin position bar. A touch
// selects a row; a tap checks the box like a value box.
#pragma once

#include "gui/area.h"
#include "gui/obj.h"

constexpr int OPTION_BOX_TEXT_MAX = 15; // bytes of title and row texts kept
constexpr int OPTION_BOX_ROWS = 3;

gui::obj *option_box_create(gui::obj *parent);
void option_box_set_title(gui::obj *box, const char *text);
// Rows other than 0..2 are ignored.
void option_box_set_text(gui::obj *box, int row, const char *text);
// 0..100 (above counts as 100); -1 or below hides the row's bar.
void option_box_set_position(gui::obj *box, int row, int percent);
// Reversed bars fill from the right.
void option_box_set_reversed(gui::obj *box, int row, bool reversed);
int option_box_get_selected(const gui::obj *box);
// Below 0 clears the selection, above 2 selects row 2.
void option_box_set_selected(gui::obj *box, int row);
// Screen area of the row at the last draw (empty before it).
gui::area option_box_get_row_area(const gui::obj *box, int row);

// Read back (pages and tests).
const char *option_box_get_title(const gui::obj *box);
const char *option_box_get_text(const gui::obj *box, int row);
bool option_box_is(const gui::obj *o);
