/*
 * Runs the per-item retry rule and the bitmap queues built on it, and holds the static storage
 * behind each queue. A scan walks the set bits from lowest to highest and runs each item through
 * the pass. It collects the due items and drops each one whose last attempt just went out, since
 * that attempt has already set the state to answered. Each queue's bits and states live in static
 * arrays sized to it, and sync_queues_init zeroes them all.
 */
#include "app/protocol/sync_queues.h"

#include <cstring>

sync_pass_result sync_pass(sync_state *s)
{
    // Worked example: 0x20 gives PASS_DUE and becomes 0x1D (attempts 3, countdown 5). Five waiting
    // passes and then one due pass follow for each retry. The fourth send leaves attempts 0 and
    // returns PASS_DUE_LAST.
    int attempts = sync_attempts(*s);
    if (attempts == 0)
        return PASS_SKIPPED;
    // While the countdown in bits 0..2 is nonzero, only the countdown moves and the attempts stay
    // as they are.
    int countdown = *s & 7;
    if (countdown != 0) {
        *s = static_cast<sync_state>((*s & ~7) | (countdown - 1));
        return PASS_WAITING;
    }
    attempts--;
    if (attempts > 0) {
        *s = static_cast<sync_state>((*s & SYNC_KEEP) | (attempts << 3) | SYNC_RESTART);
        return PASS_DUE;
    }
    *s = sync_answered(*s);
    return PASS_DUE_LAST;
}

sync_pass_result sync_pass_between(sync_state *s)
{
    // Only an exact 0x20 in bits 0..5 counts as never sent. Any other queued state only reports
    // whether attempts are left.
    if ((*s & 0x3F) != SYNC_QUEUED)
        return sync_attempts(*s) == 0 ? PASS_SKIPPED : PASS_WAITING;
    *s = static_cast<sync_state>((*s & SYNC_KEEP) | (3 << 3) | SYNC_RESTART_BETWEEN);
    return PASS_DUE;
}

// Rounds up to whole 32-bit words, e.g. size 64 gives 2 words and 5952 gives 186.
static int words_of(const bit_queue *q) { return (q->size + 31) / 32; }

void queue_add(bit_queue *q, int i)
{
    if (i < 0 || i >= q->size)
        return;
    q->bits[i >> 5] |= 1u << (i & 31);
    q->state[i] = sync_queued(q->state[i]);
    q->active = true;
}

void queue_remove(bit_queue *q, int i)
{
    if (i < 0 || i >= q->size)
        return;
    q->bits[i >> 5] &= ~(1u << (i & 31));
}

void queue_answer(bit_queue *q, int i)
{
    if (i < 0 || i >= q->size)
        return;
    q->bits[i >> 5] &= ~(1u << (i & 31));
    q->state[i] = sync_answered(q->state[i]);
}

bool queue_has(const bit_queue *q, int i)
{
    if (i < 0 || i >= q->size)
        return false;
    return (q->bits[i >> 5] >> (i & 31)) & 1;
}

bool queue_empty(const bit_queue *q)
{
    for (int w = 0; w < words_of(q); w++)
        if (q->bits[w])
            return false;
    return true;
}

void queue_clear_range(bit_queue *q, int first, int last)
{
    if (first < 0)
        first = 0;
    if (last >= q->size)
        last = q->size - 1;
    for (int i = first; i <= last; i++)
        q->bits[i >> 5] &= ~(1u << (i & 31));
}

int queue_scan(bit_queue *q, queue_due *due, int max_due, int max_items, bool *seen, bool counted)
{
    int n = 0;
    int items = 0;
    bool any = false;
    for (int w = 0; w < words_of(q) && items < max_items && n < max_due; w++) {
        uint32_t word = q->bits[w];
        while (word && items < max_items && n < max_due) {
            // Takes the lowest set bit and clears it from the local copy, so bits removed from the
            // queue during the scan do not disturb the walk.
            int bit = __builtin_ctz(word);
            word &= word - 1;
            int i = w * 32 + bit;
            any = true;
            sync_pass_result r =
                counted ? sync_pass(&q->state[i]) : sync_pass_between(&q->state[i]);
            // An item with no attempts left does not count toward max_items.
            if (r == PASS_SKIPPED)
                continue;
            // Waiting items do count, so a run of waiting items can end the scan with no due item
            // collected.
            items++;
            if (r == PASS_WAITING)
                continue;
            // The state was already set to answered by sync_pass, so only the bit is left to clear
            // here.
            if (r == PASS_DUE_LAST)
                queue_remove(q, i);
            due[n].index = static_cast<uint16_t>(i);
            due[n].last = r == PASS_DUE_LAST;
            n++;
        }
    }
    // True as soon as any bit was met, even if every item was skipped.
    if (seen)
        *seen = any;
    return n;
}

// ---- storage ----------------------------------------------------------------

static uint32_t send_bits[SEND_WORDS];
static sync_state send_states[SEND_WORDS * 32];
static uint32_t read_bits[SEND_WORDS];
static sync_state read_states[SEND_WORDS * 32];
static uint32_t readback_bits[SEND_WORDS];
static sync_state readback_states[SEND_WORDS * 32];
static uint32_t full_read_bits[SEND_WORDS];
static uint32_t panel_bits[2];
static sync_state panel_states[64];
static uint32_t scene_name_bits[1];
static sync_state scene_name_states[SCENE_QUEUE_SIZE];
static uint32_t scene_rename_bits[1];
static sync_state scene_rename_states[SCENE_QUEUE_SIZE];
static uint32_t chan_name_bits[3];
static sync_state chan_name_states[CHAN_NAME_QUEUE_SIZE];
static uint32_t chan_rename_bits[3];
static sync_state chan_rename_states[CHAN_NAME_QUEUE_SIZE];

bit_queue send_pending = {send_bits, send_states, SEND_WORDS * 32, false};
bit_queue read_pending = {read_bits, read_states, SEND_WORDS * 32, false};
bit_queue readback_pending = {readback_bits, readback_states, SEND_WORDS * 32, false};
// This queue has no state array, so only the bit operations that leave states alone suit it; reset
// skips the state clear when state is null.
bit_queue full_read_left = {full_read_bits, nullptr, SEND_WORDS * 32, false};
bit_queue panel_pending = {panel_bits, panel_states, 64, false};
bit_queue scene_name_req = {scene_name_bits, scene_name_states, SCENE_QUEUE_SIZE, false};
bit_queue scene_rename_q = {scene_rename_bits, scene_rename_states, SCENE_QUEUE_SIZE, false};
bit_queue chan_name_req = {chan_name_bits, chan_name_states, CHAN_NAME_QUEUE_SIZE, false};
bit_queue chan_rename_q = {chan_rename_bits, chan_rename_states, CHAN_NAME_QUEUE_SIZE, false};

scene_request scene_call_req;
scene_request scene_save_req;

static void reset(bit_queue *q)
{
    // Clears only the words that cover `size`, not the whole backing array.
    std::memset(q->bits, 0, sizeof(uint32_t) * static_cast<size_t>(words_of(q)));
    if (q->state)
        std::memset(q->state, 0, static_cast<size_t>(q->size));
    q->active = false;
}

void sync_queues_init()
{
    bit_queue *all[] = {&send_pending,  &read_pending,   &readback_pending,
                        &panel_pending, &scene_name_req, &scene_rename_q,
                        &chan_name_req, &chan_rename_q,  &full_read_left};
    for (bit_queue *q : all)
        reset(q);
    // Scene 0 means no request, so the zeroed structs disable both scene tasks.
    scene_call_req = {};
    scene_save_req = {};
}
