// Strip model: which channel each console strip is, the fader layers and the
// strip table built from them, default names, icons, colours and DCA membership.
// Holds no values: parameters come from the store, names and icons through the
// hooks below.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

// One slot of a fader layer (7 bytes, as the layer tables are laid out).
struct layer_item {
    uint8_t type;   // chan_type; 0 = empty slot
    uint8_t index;  // index within the type
    uint8_t stereo; // 1: this strip and the next index form a stereo pair
    uint8_t zero[3];
    uint8_t hidden; // 1: the strip exists but takes no fader slot
};

struct layer_desc {
    const char *name;
    const layer_item *items;
    int count;
    void *button; // the layer's button on screen, filled by the home page
};

constexpr int LAYER_MAX = 3;
extern layer_desc layer_table[LAYER_MAX];
extern int layer_count;
// The layer shown on the layer page and on the panel.
extern int current_layer;

enum strip_role : uint8_t { ROLE_NONE = 0, ROLE_FIRST = 1, ROLE_SECOND = 2 };
constexpr uint8_t NO_LAYER = 255;
constexpr uint8_t NO_SLOT = 255;

struct strip_rec {
    uint8_t kind; // chan_type, 0 for a strip in no layer
    uint8_t index;
    uint8_t role;     // strip_role
    uint8_t layer;    // NO_LAYER when in no layer
    uint8_t position; // item position in the layer
    uint8_t slot;     // fader slot, NO_SLOT for hidden strips and effect returns
    uint8_t hidden;
};

extern strip_rec strip_table[STRIP_COUNT];

// The main outputs count as one linked pair from start-up on.
extern bool main_pair_linked;

// What the strip model needs from modules above the core. Null members read as
// empty: no stored name, no channel icons. Filled at start-up:
//   chan_name   by the parameter store (the datacenter's name of a strip_no),
//   icon_count  and icon_path by the resource disk (the channel icon list).
struct strip_hooks {
    const char *(*chan_name)(strip_no s);
    int (*icon_count)();
    const char *(*icon_path)(int icon);
};
extern strip_hooks strip_hook;

// The strip number of (kind, index); a number above 63 for an invalid pair.
strip_no strip_no_of(unsigned kind, unsigned index);

// Fills strip_table from layer_table; the defaults depend on it.
void strip_table_build();
// strip_table_build once; later calls do nothing.
void strip_table_ensure();

// Default names in the current language. Each returns one static buffer of its
// own, valid until its next call; an invalid strip gives "".
const char *strip_long_name(unsigned kind, unsigned index);
const char *strip_short_name(unsigned kind, unsigned index);
// The datacenter's name when it is not empty, else the long name.
const char *strip_display_name(unsigned kind, unsigned index);
uint8_t strip_link_role(unsigned kind, unsigned index);

// Icon file and icon colour (RGB565) from the strip's icon and colour parameters.
const char *strip_icon_path(unsigned kind, unsigned index);
uint16_t strip_icon_colour(unsigned kind, unsigned index);
constexpr int ICON_COLOUR_COUNT = 9;
extern const uint16_t icon_colours[ICON_COLOUR_COUNT];

// Strip colour of name bars and fader knobs (RGB565) and the matching knob image
// ("small" for the brief page, "normal" for the layer page).
uint16_t strip_colour(unsigned kind, unsigned index);
const char *strip_knob_image(unsigned kind, unsigned index, bool small);
constexpr uint16_t COLOUR_PALETTE_GREEN = 0x4D6A; // Material green 500 in RGB565

// True when strip s is assigned to DCA group d.
bool strip_in_dca(unsigned d, strip_no s);
