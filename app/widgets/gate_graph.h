// The gate envelope graph: the level rises to the threshold during the attack,
// holds, and falls during the release. The handles "D" (end of the attack) and
// "T" (end of the hold) move the threshold and the times; ev_value_changed is
// raised while the user drags.
#pragma once

#include <cstdint>

#include "app/widgets/graph_common.h"

// A null level table (or one of fewer than two entries) gives -80 .. 0 dB in
// steps of 10; a null time table one of as many unlabelled entries over 0 .. 5000.
gui::obj *gate_graph_create(gui::obj *parent, const eq_axis_entry *time_axis, int time_count,
                            const eq_axis_entry *level_axis, int level_count);
// 0: dimmed and read-only.
void gate_graph_set_active(gui::obj *graph, uint8_t active);
// NaN and infinities are ignored.
void gate_graph_set_threshold(gui::obj *graph, float db);
void gate_graph_set_attack(gui::obj *graph, int attack); // tens of time units
void gate_graph_set_hold(gui::obj *graph, int hold);
void gate_graph_set_release(gui::obj *graph, int release);
float gate_graph_get_threshold(gui::obj *graph);
double gate_graph_get_attack(gui::obj *graph);
double gate_graph_get_hold(gui::obj *graph);
// Envelope corners relative to the graph: 0 start, 1 "D", 2 "T", 3 end.
gui::point gate_graph_get_point(gui::obj *graph, int index);
