// The DCA page (page 8): which strips belong to one DCA group. One checkable
// tile per strip of the fader layers (inputs, output buses, effect returns;
// never the main output or hidden strips), the kind lock that keeps a group to
// one kind of strip, and CLEAR.
#pragma once

#include "app/protocol/param_id.h"

namespace gui {
struct obj;
}

// The DCA group the page shows (0 before the page exists); read by the panel.
extern int dca_page_index;

// Tiles carry their strip as kind x 256 + index (the mute group page does the
// same).
constexpr int group_tile_tag(unsigned kind, unsigned index) { return int(kind << 8 | index); }

// The DCA group's whole membership emptied: every member word that is not zero
// is written 0, so members without a tile go too.
void dca_members_clear(unsigned d);

// For tests: the page's parts (null before the page exists or for a strip
// without a tile), and the number of tiles in a section (0 inputs, 1 output
// buses, 2 effect returns).
gui::obj *dca_page_tile(strip_no s);
int dca_page_section_count(int section);
gui::obj *dca_page_clear_button();
gui::obj *dca_page_title();
gui::obj *dca_page_back();
