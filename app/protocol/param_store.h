// The mirror of the mixer's parameter words. Every read and change of a mixer
// value goes through these functions; ids above ID_LAST are ignored (reads give 0).
// Local changes are stored at once and sent in the background with
// acknowledgement and bounded retries (sync_tasks.h); values the datacenter
// reports are stored and announced to the pages (msg_dispatch.h).
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

extern uint16_t param_store[PARAM_COUNT];

uint16_t param_get(param_id id);
// The normal way to change a parameter: applies the propagation rules (linked and
// stereo pairs, mute groups, channel groups) and announces every written
// parameter to the pages.
void param_set(param_id id, uint16_t value);
// The same without any page announcement.
void param_set_quiet(param_id id, uint16_t value);
// True while a param_set_quiet is running (re-announcing must then stay quiet).
bool param_quiet_active();
// The primitive under both: store the word, queue it for sending, tell the LED
// logic and, with take over panel, the panel mirror.
void param_write(param_id id, uint16_t value);
// One code-3 frame with this single pair, sent at once outside the queue; the
// mirror is not changed.
void send_pair_now(param_id id, uint16_t value);

// Queue parameters for reading. Spectrum ids are left out while spectrum display
// is disabled, the lock dialog is active or a scene call is pending.
void request_read(param_id id);
void request_read_run(param_id first, int count);
void request_read_range(param_id first, param_id last); // inclusive
// Every parameter for reading (local unsent changes are dropped).
void full_reread();
// full_reread plus all 16 scene names and all 64 channel names.
void full_sync();
// Empties the parameter and name queues.
void sync_reset();

// Status table: 31 bytes of code 70, then the store's own flags.
constexpr int STATUS_BYTES = 31;
constexpr int STATUS_CALL_DONE = 31;     // scene call confirmed
constexpr int STATUS_SAVE_DONE = 32;     // scene save confirmed
constexpr int STATUS_READ_COMPLETE = 33; // parameter 5940 arrived
constexpr int STATUS_XFER_SCENE = 34;    // scene of the running transfer
constexpr int STATUS_XFER_NAME = 35;     // name index of the running transfer
constexpr int STATUS_TABLE_SIZE = 36;
extern uint8_t status_table[STATUS_TABLE_SIZE];

// Panel fader positions mirrored to the hardware panel (identifiers 104 + p).
constexpr int PANEL_VALUE_COUNT = 51;
extern uint16_t panel_values[PANEL_VALUE_COUNT];
// panel_values[p] = value & 0x3FFF and p queued for sending (p 0..50).
void panel_value_queue(int p, uint16_t value);

// True while a scene call waits for its answer.
bool scene_call_pending();
bool scene_save_pending();

// Set once the read-finished step has run since the last full re-read.
extern bool read_finished_latch;

// Start-up: every queue empty, status table zero, panel values zero, scene names
// "模式%d", channel names empty, and the strip model's name source set. Runs after
// the language is selected; the words themselves are left alone (the defaults go
// in with fill_defaults(param_store, PARAM_COUNT)).
void param_store_init();
