// The aux volume link page's tiles (aux outputs 1..6) and close button, for
// the tests.
#pragma once

#include "app/protocol/param_id.h"

namespace gui {
struct obj;
}

constexpr int OUTLINK_TILES = 6;
// Bit i set: aux output i + 1 follows the main output's volume.
constexpr param_id ID_AUX_LINK = 5277;

gui::obj *outlink_tile(gui::obj *view, int i);
gui::obj *outlink_close_button(gui::obj *view);
