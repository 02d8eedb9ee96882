// The background re-read. A change report the mixer sent may be lost on the way
// (the mixer sends it again until it is echoed, but a mixer may not), so while the
// link is up and idle the whole mirror is read again slowly, one frame of 60
// identifiers at a time (the whole of it in about eight seconds). It never goes
// while reads or writes are queued, so a user's write and the pages' reads are
// never held up by it. What differs from the mirror is applied as a remote change;
// what agrees is not announced at all.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

constexpr uint32_t BACKGROUND_PERIOD_MS = 80;

// From the loop pass, after the read and periodic tasks.
void sync_background_step(uint32_t now);

// How an answered word is to be handled (asked for each pair of a code 6 frame
// before it is stored, and again when it is delivered).
enum bg_verdict : uint8_t {
    BG_NONE,  // not a background read: as any answer
    BG_SAME,  // the mirror agrees: store, announce nothing
    BG_DRIFT, // the mirror differed: store and announce as a remote change
    BG_HELD,  // a write of the user is pending: the mirror keeps the user's value
};
bg_verdict sync_background_answer(param_id id, uint16_t value, uint16_t stored, bool write_pending);
bg_verdict sync_background_take(param_id id);
// Forget the position and the marks (start-up and tests).
void sync_background_init();
