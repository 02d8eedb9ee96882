// The EQ graph: the summed frequency response of a channel's low cut, high cut
// and peaking bands over a logarithmic frequency axis, with a handle per filter
// that the user drags. The page feeds the values in and turns the change
// callback into parameter writes; the graph knows no parameters.
#pragma once

#include <cstdint>

#include "app/widgets/eq_math.h"
#include "app/widgets/graph_common.h"
#include "gui/color.h"

namespace gui {
struct obj;
}

// Axis entries (value in Hz, label, position) are eq_axis_entry of graph_common.h.

// One filter, owned by its graph.
struct eq_band {
    uint16_t id; // low cut 0, high cut 1, bands 1, 2, 3 ... in creation order
    gui::obj *graph;
    int kind; // eq_kind
    double freq, gain, q;
    int type;          // cut filters: family and slope code
    int16_t *response; // 0.01 dB per plot column
    int count;
    int freq100, gain100, q100; // the values in hundredths, to see real changes
    uint8_t dirty;
};

// Callback codes: a handle was pressed (its filter is now selected), a drag
// changed the filter's frequency or gain.
enum { EQ_EVENT_PRESSED = 1, EQ_EVENT_CHANGED = 2 };
struct eq_graph_event {
    int code;
    eq_band *band;
};
using eq_graph_cb = void (*)(gui::obj *graph, eq_graph_event *event, void *user_data);

// Null tables (or tables of fewer than two entries) give the default axes:
// 14 Hz .. 24 kHz and -12 .. +12 dB. The tables are copied.
gui::obj *eq_graph_create(gui::obj *parent, const eq_axis_entry *freq_axis, int freq_count,
                          const eq_axis_entry *gain_axis, int gain_count);
void eq_graph_set_change_cb(gui::obj *graph, eq_graph_cb cb, void *user_data);
void eq_graph_set_curve_color(gui::obj *graph, gui::color c);

// Each graph has at most one low cut and one high cut: -1 when it already has one.
int eq_graph_add_low_cut(gui::obj *graph, double freq, int type);
int eq_graph_add_high_cut(gui::obj *graph, double freq, int type);
// The new band's id.
int eq_graph_add_band(gui::obj *graph, double freq, double gain, double q);

eq_band *eq_graph_get_low_cut(gui::obj *graph);
eq_band *eq_graph_get_high_cut(gui::obj *graph);
eq_band *eq_graph_get_band(gui::obj *graph, int index); // null beyond the count
int eq_graph_get_band_count(gui::obj *graph);

// A value equal to the stored one in hundredths changes nothing; others are
// stored and the graph recomputes within 100 ms. NaN and infinities are ignored;
// the frequency, gain and Q are kept inside the limits of eq_math.h.
void eq_band_set_freq(eq_band *band, double freq);
void eq_band_set_gain(eq_band *band, double gain);
void eq_band_set_q(eq_band *band, double q);
// Codes outside the cut type table are ignored.
void eq_band_set_type(eq_band *band, int code);
double eq_band_get_freq(const eq_band *band);
double eq_band_get_gain(const eq_band *band);

// Runs a scheduled recomputation now instead of at the timer's next run.
void eq_graph_update_now(gui::obj *graph);

// Inspection (pages placing editors, tests).
struct eq_graph_plot {
    int x0, y0, n, height, zero_row; // relative to the graph
};
eq_graph_plot eq_graph_get_plot(gui::obj *graph);
// The centre of the filter's handle in screen coordinates.
void eq_graph_handle_centre(gui::obj *graph, const eq_band *band, int32_t *x, int32_t *y);
// The summed response in 0.01 dB at a plot column (0 outside).
int eq_graph_sum_at(gui::obj *graph, int column);
eq_band *eq_graph_get_selected(gui::obj *graph);
// The info box text of a filter.
void eq_band_info_text(const eq_band *band, char *buf, int size);
