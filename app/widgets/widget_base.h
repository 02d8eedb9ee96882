// What the mixer's widgets share: the base theme objects of the widget classes receive
// instead of the display theme, the tag that marks parameter boxes, the small fonts, and
// the safe conversions (float to int, cutting UTF-8 text) every widget uses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/obj.h"

namespace gui {
struct font;
struct style;
} // namespace gui

// Tag of a parameter box, in local style property 4094 of its main part. Pages read it
// to recognise the kind of a focused control.
constexpr uint16_t WIDGET_TAG_PROP = 4094;
constexpr int WIDGET_TAG_VALUE_BOX = 100;
constexpr int WIDGET_TAG_OPTION_BOX = 101;
void widget_tag_set(gui::obj *o, int tag);
// The tag, 0 when the object carries none.
int widget_tag_get(const gui::obj *o);

// Display-independent pixels: (n x 130 + 80) / 160, at least 1 for n > 0.
gui::coord widget_dpx(int n);

// Runs class_init_object with the widget base theme in place of the display theme's
// apply step, then restores it.
void widget_init_themed(gui::obj *o);
// class_new_object + widget_init_themed.
gui::obj *widget_create_themed(const gui::obj_class *cls, gui::obj *parent);

// The card style of the fader and the channel strip (radius 8, white, 2 px light grey
// border drawn after the children, padding `pad`, row gap 10, column gap 2); the record
// belongs to the widget and is initialised once.
void widget_card_style_init(gui::style *s, int pad);

// The small built-in font (the theme's text font, 14 px) and the 20 px font of the
// value box's "P" marker.
const gui::font *widget_font_small();
const gui::font *widget_font_marker();

// A float to an int within lo..hi: NaN gives the value in lo..hi nearest to 0, an
// infinity the nearer end. Rounds halves away from zero.
int widget_round_clamp(double v, int lo, int hi);
// Truncating variant of the same.
int widget_trunc_clamp(double v, int lo, int hi);

// Copies at most max_bytes bytes of src (and never more than dst_size - 1) into dst,
// cutting before a UTF-8 character that would not fit whole. Returns the bytes copied.
size_t widget_copy_text(char *dst, size_t dst_size, const char *src, size_t max_bytes);
