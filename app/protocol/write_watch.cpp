/*
 * Keeps two bitsets indexed by parameter id: the parameters written while recording, and those
 * whose latest value has been acknowledged. A write clears the acknowledged bit and an
 * acknowledgement sets it. The count walks the watched bits and sorts each unacknowledged id by
 * whether the send or readback queue still holds it.
 */
#include "app/protocol/write_watch.h"

#include <cstdint>
#include <cstring>

#include "app/protocol/sync_queues.h"

namespace {

// Bits are packed 32 to a word, rounded up; bit id & 31 of word id >> 5 belongs to id.
constexpr int WORDS = (PARAM_COUNT + 31) / 32;

uint32_t watched[WORDS];
uint32_t acked[WORDS];
bool recording;
bool any_watched;

bool has(const uint32_t *bits, int id) { return (bits[id >> 5] >> (id & 31)) & 1u; }
void put(uint32_t *bits, int id, bool on)
{
    uint32_t m = 1u << (id & 31);
    bits[id >> 5] = on ? bits[id >> 5] | m : bits[id >> 5] & ~m;
}

} // namespace

void write_watch_reset()
{
    std::memset(watched, 0, sizeof watched);
    std::memset(acked, 0, sizeof acked);
    recording = false;
    any_watched = false;
}

void write_watch_start()
{
    write_watch_reset();
    recording = true;
}

void write_watch_stop_recording() { recording = false; }

void write_watch_written(param_id id)
{
    // Outside recording, only ids already watched are tracked, so with nothing watched a write
    // returns at once.
    if (id > ID_LAST || (!recording && !any_watched))
        return;
    if (recording) {
        put(watched, id, true);
        any_watched = true;
    }
    // A newer value needs an acknowledgement of its own.
    if (has(watched, id))
        put(acked, id, false);
}

void write_watch_acked(param_id id)
{
    if (id <= ID_LAST && any_watched && has(watched, id))
        put(acked, id, true);
}

write_watch_counts write_watch_count()
{
    write_watch_counts c {};
    if (!any_watched)
        return c;
    for (int w = 0; w < WORDS; w++) {
        uint32_t word = watched[w];
        while (word) {
            // __builtin_ctz finds the lowest set bit and word &= word - 1 clears it, so each
            // watched id is visited exactly once.
            int id = w * 32 + __builtin_ctz(word);
            word &= word - 1;
            c.total++;
            if (has(acked, id))
                c.acked++;
            else if (queue_has(&send_pending, id) || queue_has(&readback_pending, id))
                c.waiting++;
            else
                c.failed++;
        }
    }
    return c;
}
