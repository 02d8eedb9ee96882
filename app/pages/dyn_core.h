// What the input dynamics dialog and the output compressor dialog share: the
// dimmed dialog with its round close button, the value boxes in one radio
// group, the selected parameter with its edit pen, and the adjust column.
#pragma once

#include <cstdint>

#include "app/pages/channel_ui.h"
#include "app/protocol/param_id.h"

namespace gui {
struct obj;
}
struct radio_group;

constexpr int DYN_BOXES = 5;

struct dyn_page {
    gui::obj *view, *panel, *close;
    unsigned type, index;
    gui::obj *gate_switch, *gate_graph, *comp_switch, *comp_graph;
    gui::obj *boxes[DYN_BOXES]; // gate threshold (input only), threshold, ratio, attack, release
    radio_group *radio;
    int selected;
    param_code ratio_code; // moves the other way
    adjust_column adjust;
    bool opened;
};

// The dialog frame over the view: black at 60 %, a centred panel, the close
// button. Returns the panel (a row flex) for the page's columns.
dyn_page *dyn_page_create(gui::obj *view, unsigned type);
// The round close button alone, at the top left of a dialog panel (the aux
// volume link dialog has it too); the caller listens for its click.
gui::obj *dialog_close_create(gui::obj *panel);
dyn_page *dyn_page_of(gui::obj *view);
// A value box of the dialog, tagged with its code.
gui::obj *dyn_box(dyn_page *d, gui::obj *parent, const char *title, const char *value,
                  param_code code);
// A title row with an on/off switch; returns the switch.
gui::obj *dyn_header(gui::obj *parent, const char *title, int width_pct);
// After every box is made: the radio group and the adjust column.
void dyn_page_finish(dyn_page *d);
void dyn_page_clear_selection(dyn_page *d);
// The dialog now edits this channel; the selection and the pen are dropped.
void dyn_page_follow(dyn_page *d, unsigned index);
// The parameter of a box code for this dialog's channel.
param_id dyn_id(const dyn_page *d, param_code code);

// Page events they share.
void dyn_page_show(gui::obj *view);
void dyn_page_hide(gui::obj *view);
void dyn_page_step(gui::obj *view, int control, int direction);
// Shows the text and position of a box's parameter.
void dyn_box_show(dyn_page *d, param_code code);
