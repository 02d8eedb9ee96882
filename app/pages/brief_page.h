// The brief page (page 3): the overview the user sees first. Three rows of
// compact strips (inputs, DCA groups, output buses, effect returns), each with
// its fader, dB label, level meters, name, icon and DCA membership. A fader
// moves the level at once; a tap on a strip opens its channel page.
#pragma once

#include <cstdint>

#include "app/protocol/strips.h"

namespace gui {
struct obj;
}

constexpr int BRIEF_ROWS = 3;
constexpr int BRIEF_METERS = 4;
constexpr int BRIEF_DCA_LABELS = 4;

// The rows' content: items as in the layer table; the row object is filled
// while the page exists.
struct brief_row {
    const layer_item *items;
    int count;
    gui::obj *row;
};
extern brief_row brief_rows[BRIEF_ROWS];

// One strip on the page, attached to its container (freed with it).
struct brief_strip {
    uint8_t kind, index;
    gui::obj *container;
    gui::obj *name_label, *name_bar;
    gui::obj *fader, *db_label;
    gui::obj *meter_row;
    gui::obj *meters[BRIEF_METERS];
    int meter_count; // 0 for DCA groups, 2 for stereo inputs and the main output, else 1
    gui::obj *dca_column;
    gui::obj *dca[BRIEF_DCA_LABELS];
    gui::obj *icon;
};

// Inspection for tests and benchmarks (null or 0 before the page exists).
const brief_strip *brief_find_strip(unsigned kind, unsigned index);
int brief_strip_count();
const brief_strip *brief_strip_at(int n);
gui::obj *brief_arrow(bool right);
// Link images shown now, and the n-th of them.
int brief_links_shown();
gui::obj *brief_link_shown_at(int n);
// Both meter timers exist (they run only while the page is shown).
bool brief_timers_running();
// One pass of the meter display, as its timer runs it.
void brief_meter_tick();
