// What the rest of the program asks of the home page: the root of every page
// broadcast and the link indicator.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

namespace gui {
struct obj;
}

// The home page's view, the root of parameter and name broadcasts (null before
// the home page exists).
extern gui::obj *home_root;

// Delivers the stored value of `id` to every shown page (not during a quiet set).
void announce_stored(param_id id);
// Online / offline indicator of the top bar.
void home_set_online(bool online);
