// Pieces the graphs share: the label font and size, labels, round lettered
// handles, and value-to-pixel conversions that stay finite.
#pragma once

#include <cstdint>
#include <vector>

#include "gui/gui.h"

// A grid line of a graph's axis: value (Hz, dB or time), label ("" = none),
// pixel position (set by the layout).
struct eq_axis_entry {
    double value;
    char label[8];
    int32_t pos;
};

// Copies an axis table; each label ends at its seventh byte at the latest and never
// inside a UTF-8 character, also when the caller filled all eight bytes.
void graph_axis_copy(std::vector<eq_axis_entry> &to, const eq_axis_entry *from, int count);

// The labels' font: the graph's custom part's own font, else the graph's font.
const gui::font *graph_label_font(const gui::obj *graph);
// Size of a sample text ("888") in that font.
gui::point graph_label_size(const gui::obj *graph, const char *sample);

// White text in the label font inside the box, aligned as asked, vertically centred.
void graph_draw_label(gui::draw_ctx *ctx, const gui::obj *graph, const gui::area &box,
                      gui::text_align align, const char *text);
// A filled circle of the given diameter centred on (cx, cy) with an optional
// border and a white centred letter.
void graph_draw_handle(gui::draw_ctx *ctx, const gui::obj *graph, int32_t cx, int32_t cy,
                       int32_t diameter, gui::color fill, gui::opa fill_opa, gui::color border,
                       int32_t border_width, const char *letter);

// A pixel value from a double, kept far inside the coordinate range (NaN gives 0).
int32_t graph_px(double v);
