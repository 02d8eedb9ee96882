// Per-identifier metadata (which channel, code and kind a parameter is) and the
// kind table that gives every kind its range, step, precision and unit.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

struct param_meta {
    uint8_t chan_index;
    uint8_t chan_type;
    uint8_t param_code;
    uint8_t param_kind;
};

// Inputs, outputs and globals are constant rows; the effect, DCA, mute-group and
// channel-group rows are written by param_meta_init, which runs once at start-up.
extern param_meta param_meta_table[PARAM_COUNT];
void param_meta_init();

// The four bytes of an id's record; 0 for an id without a record.
uint8_t meta_chan_index(param_id id);
uint8_t meta_chan_type(param_id id);
uint8_t meta_param_code(param_id id);
uint8_t meta_kind(param_id id);

// Min and max are the real value times scale; step is in the same units.
struct kind_desc {
    int32_t scale;
    int32_t step;
    int32_t min;
    int32_t max;
    int32_t decimals;
    const char *unit; // nullptr: no unit
    int32_t drag_px;  // vertical drag per step on a value box, 0 = default
    int32_t spare1;
    int32_t spare2;
};

constexpr int KIND_COUNT = 46;
extern const kind_desc kind_table[KIND_COUNT];

// The kind's row; kinds above 45 and kinds without a row of their own use row 0.
const kind_desc &kind_desc_of(int kind);
const kind_desc &id_kind_desc(param_id id);
int drag_px_per_step(param_id id);

bool is_spectrum_id(param_id id);

// Friendly identifier names for write traces, read from the identifier header.
// True when the header gave exactly the expected list.
bool load_id_names(const char *path);
const char *id_name(param_id id);
// Start-up with friendly write traces on: the header in the working directory,
// else in the source tree two levels up; reports whether the names were taken.
void id_names_startup();
