// What the dynamics graph and the gate envelope graph share: a square plot with
// two value axes, its grid and labels, filled segments, round handles, the
// 100 ms redraw timer and the scroll switch of a drag.
#pragma once

#include <cstdint>
#include <vector>

#include "app/widgets/graph_common.h"

struct dyn_plot {
    uint8_t active = 1;
    std::vector<eq_axis_entry> x_axis, y_axis;
    int margin_l = 2, margin_t = 2, margin_r = 2, margin_b = 2;
    int centre_l = 0, centre_t = 0, centre_r = 0, centre_b = 0;
    int label_w = 0, label_h = 0, label_gap = 4;
    int x0 = 0, y0 = 0, w = 0, h = 0; // plot relative to the graph; w == h, 0 when none fits
    double x_min = 0, x_max = 1, y_min = 0, y_max = 1;
    uint8_t redraw_pending = 0;
    gui::timer *timer = nullptr;
    int drag = 0;
    uint32_t saved_scroll = 0; // what a drag switched off
};

// Copies a table of at least two entries whose last value lies above the first;
// else the default table. Sets the range from the first and last entries.
void dyn_plot_axis(std::vector<eq_axis_entry> &to, double *lo, double *hi,
                   const eq_axis_entry *from, int count, const eq_axis_entry *def, int def_count);
// The object's look, the listener and the paused redraw timer.
void dyn_plot_setup(gui::obj *graph, dyn_plot *p, gui::event_cb cb, void *state);
// Square plot from the label size of `sample`; bottom_full: a whole label height
// under the plot, else half of one.
void dyn_plot_layout(gui::obj *graph, dyn_plot *p, const char *sample, bool bottom_full);
inline bool dyn_plot_ok(const dyn_plot *p) { return p->w > 0 && p->h > 0; }

// Grid, then labels: y labels right-aligned in the label column and centred on
// their lines (bottom_above: the lowest one sits wholly above its line), x labels
// centred under their lines.
void dyn_plot_draw_axes(gui::draw_ctx *ctx, gui::obj *graph, const dyn_plot *p, bool bottom_above);
// A segment of the curve (points relative to the graph): its line when active,
// and the area below it down to the plot bottom; clipped to the plot.
void dyn_plot_draw_segment(gui::draw_ctx *ctx, gui::obj *graph, const dyn_plot *p, gui::point a,
                           gui::point b);
// Handles: clipped to the plot widened by half a handle.
void dyn_plot_draw_handle(gui::draw_ctx *ctx, gui::obj *graph, const dyn_plot *p, gui::point c,
                          const char *letter);

// The point of a pointer event relative to the graph.
bool dyn_plot_event_point(gui::event *e, gui::obj *graph, gui::point *out);
bool dyn_plot_near(const dyn_plot *p, gui::point a, gui::point b); // within half a label height
void dyn_plot_schedule_redraw(dyn_plot *p);
void dyn_plot_drag_begin(gui::obj *graph, dyn_plot *p, int mode);
void dyn_plot_drag_end(gui::obj *graph, dyn_plot *p);
// The timer's callback: invalidates, clears the pending flag and pauses.
void dyn_plot_redraw_cb(gui::timer *t);
