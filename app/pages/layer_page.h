// The layer page (page 4): the mixing console view, one sideways-scrolling panel
// of full channel strips per fader layer, of which one is shown.
#pragma once

#include "app/protocol/param_id.h"

namespace gui {
struct obj;
}

// The control surface's layer key: the first press brings the layer page up on
// the current layer, each further press while it is shown steps to the next
// layer. The current layer, the panel shown, the panel faders and the LEDs
// always move together.
void next_layer();

// ---- inspection (tests, benchmarks)
// The layer whose panel is shown, -1 when none is (or the page does not exist).
int layer_page_shown();
// The panel of a layer and the strip of a strip number (null when it has none).
gui::obj *layer_page_panel(int layer);
gui::obj *layer_page_strip(strip_no s);
// The arrows over the panel: 0 left, 1 right.
gui::obj *layer_page_arrow(int side);
// The link images of a layer's panel that are shown now, and the i-th of them.
int layer_page_links_shown(int layer);
gui::obj *layer_page_link(int layer, int i);
