// The dynamics graph: a compressor's static transfer curve (output over input
// level) with the threshold handle "T" and the ratio handle "R". It raises
// ev_value_changed while the user drags; the page reads the values back.
#pragma once

#include <cstdint>

#include "app/widgets/graph_common.h"

// Null tables, or tables of fewer than two entries, give -80 .. 20 dB in steps of 20.
gui::obj *dyn_graph_create(gui::obj *parent, const eq_axis_entry *in_axis, int in_count,
                           const eq_axis_entry *out_axis, int out_count);
// 0: dimmed and read-only.
void dyn_graph_set_active(gui::obj *graph, uint8_t active);
// NaN and infinities are ignored; the ratio is kept to 1 .. 20.
void dyn_graph_set_threshold(gui::obj *graph, double db);
void dyn_graph_set_ratio(gui::obj *graph, double ratio);
double dyn_graph_get_threshold(gui::obj *graph);
double dyn_graph_get_ratio(gui::obj *graph);
// Curve corners relative to the graph: 0 start, 1 threshold, 2 end.
gui::point dyn_graph_get_point(gui::obj *graph, int index);
