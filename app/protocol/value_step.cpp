// Moving a value one position along its kind's scale (knobs, encoders, +/- keys).
#include <cmath>

#include "app/protocol/param_conv.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/value_text.h"

namespace {

// One position along the kind's table, clamped to its ends.
uint16_t step_table(int kind, uint16_t raw, int dir)
{
    int n;
    const double *p = position_table(kind, &n);
    // Moves one table position from the current value, whatever the size of steps.
    int pos = position_index(p, n, raw_to_real(kind, raw)) + dir;
    // Clamped at both ends; the table does not wrap.
    if (pos < 0)
        pos = 0;
    if (pos > n - 1)
        pos = n - 1;
    return real_to_raw(kind, p[pos]);
}

// Only the 12 dB and 24 dB slopes are steps of the slope control.
bool slope_flagged(int slope) { return slope == 0 || slope == 2; }

uint16_t step_filter(int kind, uint16_t w, int dir, int mode)
{
    if (mode != 0 && mode != 1)
        return w;
    int table = kind == 18 ? 0 : 1;
    int slope, family;
    // An undecodable word becomes the first slope and family.
    if (!filter_decode(table, w, &slope, &family))
        return filter_word(table, 0, 0);
    if (mode == 0) {
        family += dir;
        // Families wrap around in both directions.
        if (family < 0)
            family = FILTER_FAMILIES - 1;
        if (family >= FILTER_FAMILIES)
            family = 0;
    } else if (dir > 0) {
        // Going up from slope 2 finds no further flagged slope and falls back to 0; going down
        // from 0 falls back to 2, so the control alternates between them.
        int next = 0;
        for (int s = slope + 1; s < FILTER_SLOPES; s++)
            if (slope_flagged(s)) {
                next = s;
                break;
            }
        slope = next;
    } else {
        int next = 2;
        for (int s = slope - 1; s >= 0; s--)
            if (slope_flagged(s)) {
                next = s;
                break;
            }
        slope = next;
    }
    return filter_word(table, slope, family);
}

uint16_t step_level(int kind, uint16_t w, int steps, int dir, int mode)
{
    switch (mode) {
    // Mode 0 steps the low 14 bits and keeps both flag bits; modes 1 and 2 set bit 14 or 15 for
    // positive steps and clear it otherwise, zero included.
    case 0: return uint16_t((step_table(kind, w & 0x3FFF, dir) & 0x3FFF) | (w & 0xC000));
    case 1: return steps > 0 ? uint16_t(w | 0x4000) : uint16_t(w & ~0x4000);
    case 2: return steps > 0 ? uint16_t(w | 0x8000) : uint16_t(w & ~0x8000);
    }
    return w;
}

uint16_t clamp_word(long v, long max)
{
    if (v < 0)
        return 0;
    if (v > max)
        return uint16_t(max);
    return uint16_t(v);
}

} // namespace

uint16_t next_value(param_id id, int steps, int mode)
{
    int kind = meta_kind(id);
    uint16_t w = param_get(id);
    // steps 0 counts as upward.
    int dir = steps < 0 ? -1 : 1;
    switch (kind) {
    case 1: return steps >= 0 ? 1 : 0;
    case 10:
    case 12:
    case 20:
    case 21:
    case 22:
    case 25:
    case 23:
    case 26:
    case 24:
    case 27: return step_table(kind, w, dir);
    case 15:
    case 16: return step_level(kind, w, steps, dir, mode);
    case 18:
    case 19: return step_filter(kind, w, dir, mode);
    case 29:
    case 30: {
        int type = param_get(id_of_fx(meta_chan_index(id), PC_FX_TYPE));
        bool valid = type >= 1 && type <= 32;
        // An invalid effect type gives max 0, so the value becomes 0.
        long max = !valid ? 0 : kind == 29 ? effect_param1_max(type) : 100;
        // Here the whole steps count is added, not one position.
        return clamp_word(long(w) + steps, max);
    }
    }
    const kind_desc &d = kind_desc_of(kind);
    double v = raw_to_real(kind, w);
    // Other kinds move by d.step in scaled units, clamped to the kind's range; kind 8 counts by
    // ratio_index.
    long n = kind == 8 ? ratio_index(v) : std::lround(v * d.scale);
    n += long(dir) * d.step;
    if (n < d.min)
        n = d.min;
    if (n > d.max)
        n = d.max;
    return real_to_raw(kind, step_to_real(kind, int(n)));
}

uint16_t step_param(param_id id, int steps, int mode)
{
    // An id past ID_LAST returns 0 and changes nothing.
    if (id > ID_LAST)
        return 0;
    uint16_t v = next_value(id, steps, mode);
    // The store is written only when the value changed.
    if (v != param_get(id))
        param_set(id, v);
    return v;
}
