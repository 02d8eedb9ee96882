// Services of the home page for the other pages: re-announcing stored values,
// the ways to the mixer pages and the layer choice. (The shell reaches the home
// page through its own hooks, app/shell_hooks.h, which the home page sets.)
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

namespace gui {
struct obj;
}

// Delivers the stored value of `id` to every shown page (not during a quiet set).
void announce_stored(param_id id);
// Online / offline indicator of the top bar.
void home_set_online(bool online);
// The link's state in words beside the indicator.
void home_set_link_text(const char *text);
// The channel page of (kind, index): input, effect return, output bus or DCA
// page, then the select event to every shown page. Other kinds do nothing.
void show_channel_page(int kind, int index);
// The brief page; -1 names no strip.
void show_brief_page(int strip);
// Layer n on the layer page (ignored outside 0 .. layer_count - 1).
void select_layer(int n);
// Called after every page switch (the channel pages close their popup).
extern void (*home_page_shown_extra)();

// The home page's view (null before it exists), the host of the mixer pages,
// the link icon, the miniature bar of a strip (null when it has none) and the
// number of bars.
gui::obj *home_view();
gui::obj *home_page_host();
gui::obj *home_link_icon();
gui::obj *home_layer_bar(strip_no s);
int home_bar_count();
