// The channel-page core shared by the input, output and effects pages: one page
// object edits one channel (selected by on_select), with the EQ graph, the EQ
// selector boxes, the adjust column, the strip column, RESET and BYPASS, the
// selection of controls, the edit pen, the return target and the sub-page host.
// Each page adds its own middle section and registers its descriptor.
#pragma once

#include <cstdint>

#include "app/pages/channel_ui.h"
#include "app/protocol/param_id.h"

namespace gui {
struct obj;
struct timer;
} // namespace gui
struct radio_group;

constexpr int CHAN_EQ_BOXES = 9; // HP, LP, up to seven bands
constexpr int CHAN_SENDS = 10;

struct chan_page {
    gui::obj *view;
    unsigned type; // CH_INPUT, CH_OUTPUT or CH_FX
    unsigned index;
    int return_origin, return_index;

    gui::obj *graph, *strip, *back, *reset, *bypass, *host;
    gui::obj *eq_box[CHAN_EQ_BOXES];
    int eq_count; // 2 + bands
    // input
    gui::obj *gain, *phase, *rename, *link, *gate;
    gui::obj *sends[CHAN_SENDS];
    // output
    gui::obj *delay, *fbc, *comp, *input_btn, *aux_link;
    gui::obj *band_row, *arrow_left, *arrow_right;
    // effect return: the effect box (program and type) and its two parameters
    gui::obj *fx_box, *fx_param[2];

    // A page's own additions: told after every change of selection, and
    // when the view goes (to free what `extra` holds).
    void (*selection_changed)(chan_page *p);
    void (*deleted)(chan_page *p);
    void *extra;

    radio_group *radio;
    int selected; // parameter, SEL_NONE when nothing is selected
    int step_mode;
    adjust_column adjust;
    gui::timer *meter_req, *meter_show;
    bool opened;
};

// Builds the common layout into the view; `middle` builds the page's own
// controls into the column under the selector row.
chan_page *chan_page_create(gui::obj *view, unsigned type, void (*middle)(chan_page *, gui::obj *));
chan_page *chan_page_of(gui::obj *view);

// Page events shared by both pages.
void chan_page_hide(gui::obj *view);
void chan_page_show(gui::obj *view);
void chan_page_step(gui::obj *view, int control, int direction);
void chan_page_param(gui::obj *view, uint16_t id, uint16_t value, bool remote);
void chan_page_name(gui::obj *view, uint8_t index, const char *text);
int chan_page_child_count(gui::obj *view);
gui::obj *chan_page_child_at(gui::obj *view, int i);

// Opening with a channel: the common steps (return target, texts, strip look,
// timers, selection); the pages add their reads and announcements.
void chan_page_open(chan_page *p, unsigned index);
// Selection of a control (null: none), as a tap on it would.
void chan_page_select(chan_page *p, gui::obj *control);
// Shows the value of one of the page's parameters in its control.
void chan_page_show_value(chan_page *p, param_id id);
// Value boxes: the text and position of a parameter.
void chan_box_show(gui::obj *box, param_id id);
// A value box with the page's look.
gui::obj *chan_value_box(gui::obj *parent, const char *title, const char *value);
gui::obj *chan_button(gui::obj *parent, const char *text);
// Back button: by the return target.
void chan_page_back(chan_page *p);

// The channel each page shows (0 before the page exists); the panel logic reads them.
extern unsigned input_page_index;
extern unsigned output_page_index;
extern unsigned efx_page_index;

// The open-page hook of the tests and the benchmark: the page of a view.
extern chan_page *input_page_state;
extern chan_page *output_page_state;
extern chan_page *efx_page_state;

// The headphone level toast (the store calls it when parameter 4853 arrives).
void show_headphone_toast();
bool headphone_toast_visible();
