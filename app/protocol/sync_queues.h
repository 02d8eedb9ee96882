// The background queues of the store. Every request that needs an answer is a
// bit in a bitmap with a one-byte retry state (`sync_state`) and is sent by a
// periodic task with bounded retries; nothing waits for an answer.
//
// sync_state: bits 0..2 countdown in passes, bits 3..5 attempts left, bits 6..7
// left alone by the queue logic.
//
// A pass counts for the retry countdown only when it begins SYNC_PERIOD_MS or
// more after the previous counted pass. The read queue is also served between
// counted passes (so that a full read runs at the answer rate), but there it may
// only send items never sent before; a retry always waits for six counted passes,
// so it never goes out sooner than about 120 ms after the previous send, however
// fast the loop turns.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

using sync_state = uint8_t;

constexpr sync_state SYNC_KEEP = 0xC0;
constexpr sync_state SYNC_QUEUED = 0x20; // four attempts, due at once
constexpr int SYNC_RESTART = 5;          // countdown after a send that may be retried
// Countdown after a first send between counted passes: the next counted pass may
// follow at once, so it does not count.
constexpr int SYNC_RESTART_BETWEEN = SYNC_RESTART + 1;

// Queuing an item: four attempts, countdown 0.
inline sync_state sync_queued(sync_state s)
{
    return static_cast<sync_state>((s & SYNC_KEEP) | SYNC_QUEUED);
}
// An answer arrived: no attempts, no countdown.
inline sync_state sync_answered(sync_state s) { return static_cast<sync_state>(s & SYNC_KEEP); }
inline int sync_attempts(sync_state s) { return (s >> 3) & 7; }

enum sync_pass_result { PASS_SKIPPED, PASS_WAITING, PASS_DUE, PASS_DUE_LAST };

// The retry rule shared by every queue, for one queued item. PASS_DUE and
// PASS_DUE_LAST mean "send it in this pass"; after PASS_DUE_LAST the item must
// leave its queue.
sync_pass_result sync_pass(sync_state *s);
// The same for a pass between counted passes: only an item never sent (0x20 in
// bits 0..5) is due; nothing else changes.
sync_pass_result sync_pass_between(sync_state *s);

// A bitmap of `size` items with their states and the flag that runs its task.
struct bit_queue {
    uint32_t *bits;
    sync_state *state;
    int size;
    bool active;
};

// Sets the bit, queues the state (0x20) and sets the active flag.
void queue_add(bit_queue *q, int i);
// Clears the bit only.
void queue_remove(bit_queue *q, int i);
// Clears the bit and marks the state answered.
void queue_answer(bit_queue *q, int i);
bool queue_has(const bit_queue *q, int i);
bool queue_empty(const bit_queue *q);
// Clears bits first..last (inclusive), leaving states alone.
void queue_clear_range(bit_queue *q, int first, int last);

// One due item found by a scan; `last` when it used its final attempt (it has
// already been removed from the queue).
struct queue_due {
    uint16_t index;
    bool last;
};

// Scans the queued items from index 0 upward through the queue pass. Items without
// attempts are skipped and not counted. Stops once `max_items` items have gone
// through the pass or `max_due` due items are collected. Returns the number of
// due items; *seen tells whether any queued bit was met at all. With `counted`
// false the scan is a pass between counted passes (sync_pass_between).
int queue_scan(bit_queue *q, queue_due *due, int max_due, int max_items, bool *seen,
               bool counted = true);

// The store's queues (the store owns them; pages never touch them).
constexpr int SEND_WORDS = 186;     // parameters 0..5940
constexpr int PANEL_POSITIONS = 51; // panel fader positions 0..50
constexpr int SCENE_SLOTS = 16;
constexpr int SCENE_QUEUE_SIZE = 32;     // scenes 1..32, bit n - 1
constexpr int CHAN_NAME_QUEUE_SIZE = 96; // names 0..95

extern bit_queue send_pending;   // parameter writes (code 3)
extern bit_queue read_pending;   // read requests (code 6)
extern bit_queue panel_pending;  // panel positions (code 99), 2 words
extern bit_queue scene_name_req; // code 4
extern bit_queue scene_rename_q; // code 16
extern bit_queue chan_name_req;  // code 46
extern bit_queue chan_rename_q;  // code 47

// Parameters whose fourth write went unacknowledged: read back once the last
// send has had its time to be acknowledged (the countdown in passes).
extern bit_queue readback_pending;

// The words of the running full read that have not been answered yet (bits only,
// no states; `active` until a missing word has been reported). The read-finished
// step waits until every word has arrived: a word of the full read that used its
// four sends starts another round of four (after the usual retry interval), up to
// FULL_READ_ROUNDS rounds, counted in bits 6..7 of its read state.
extern bit_queue full_read_left;
constexpr int FULL_READ_ROUNDS = 4;

// A scene call or save: scene 1..16 (0 none), attempts left, countdown in passes.
struct scene_request {
    uint8_t scene;
    uint8_t attempts;
    uint8_t countdown;
};
extern scene_request scene_call_req;
extern scene_request scene_save_req;
constexpr int SCENE_REQ_ATTEMPTS = 3;
constexpr int SCENE_REQ_INTERVAL = 100;

// Readbacks (param_store.cpp): queue the read of a parameter whose write went
// unacknowledged, remembering that it was a readback; forget it when the value
// arrives.
void readback_request_read(param_id id);
void readback_answered(param_id id);

// Empties every queue and clears every state (start-up and tests).
void sync_queues_init();
