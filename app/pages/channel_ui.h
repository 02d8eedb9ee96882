// Pieces the channel pages and the dynamics dialogs share on screen: the adjust
// column ("+", drag pad, "-"), the edit pen that opens text entry over a
// selected value box, and the strip meters.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

namespace gui {
struct obj;
struct timer;
} // namespace gui

// ---- adjust column. Every "+" / "-" click and long-press repeat, and every
// full drag step on the pad (upwards positive), calls step(user, direction).
struct adjust_column {
    gui::obj *plus, *pad, *minus, *arrow_up, *arrow_down;
    void (*step)(void *user, int direction);
    void *user;
    int drag_px; // pad movement per step
    bool pressed;
    int32_t last_y;
};
// Builds the column into `parent` (a column of `width` px, full height).
gui::obj *adjust_column_create(gui::obj *parent, adjust_column *a, int width);

// ---- edit pen over a selected value box. Tapping it opens text entry over the
// box's value area with the parameter's text; the accepted text is parsed for
// the parameter and stored. `owner` ties the request to a page: deleting the
// page (value_edit_forget) cancels whatever is open for it.
void value_edit_attach(gui::obj *box, param_id id, void *owner);
void value_edit_hide(void *owner);
void value_edit_forget(void *owner);
bool value_edit_shown_for(const gui::obj *box);

// ---- text entry over an object for a page: done(user, text) runs only while
// the owner still exists (value_edit_forget cancels it).
void owned_text_entry(gui::obj *over, void *owner, const char *initial,
                      void (*done)(void *owner, uint16_t id, const char *text));

// ---- meters: whether meters run now (the full read of the link now up is
// done); the same flag as meters_live() of the console pages.
bool meters_running();
// The display value 0..120 of a signed dB meter byte plus an offset, falling by
// at most 5 per tick from `current`.
int meter_next(int current, int level_db, double offset_db);
// The post-fader offset of a strip: its own fader and its DCA groups 1..4.
double meter_post_fader_db(unsigned type, unsigned index);
