// Style and layout shorthands. Main thread only.
#pragma once

#include <cstdint>

#include "gui/color.h"
#include "gui/style.h"

namespace gui {
struct obj;
}

// A plain full-size object on `parent` that draws nothing and does not scroll.
gui::obj *bare_layer(gui::obj *parent);

// ---- style shorthands. A negative width or height -n is not a size but the
// flex-grow factor n; padding and radius below 0 are left alone.
void set_box_style(gui::obj *o, int width, int height, int padding, gui::opa bg_opa,
                   uint16_t bg_colour, int radius, int border_width);
// The panel of a dialog: black, with the green glow around it, centred on `parent`,
// not scrollable. Width and height as set_box_style.
gui::obj *dialog_panel_create(gui::obj *parent, int width, int height, int padding, int radius);
void set_flex(gui::obj *o, gui::flex_flow flow, gui::flex_align main_place,
              gui::flex_align cross_place, gui::flex_align track_place, int gap);
