// The mirror, the local write primitive and read queueing.
#include "app/protocol/param_store.h"

#include <cstring>

#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/write_watch.h"
#include "app/protocol/xfer.h"

uint16_t param_store[PARAM_COUNT];
uint8_t status_table[STATUS_TABLE_SIZE];
uint16_t panel_values[PANEL_VALUE_COUNT];
bool read_finished_latch;

// Readback states: bit 7 marks a read that a readback queued, so that a newer
// local write can cancel it before its stale answer overwrites the new value.
constexpr sync_state READBACK_READING = 0x80;

uint16_t param_get(param_id id) { return id <= ID_LAST ? param_store[id] : 0; }

void panel_value_queue(int p, uint16_t value)
{
    if (p < 0 || p >= PANEL_VALUE_COUNT)
        return;
    panel_values[p] = value & 0x3FFF;
    queue_add(&panel_pending, p);
}

void param_write(param_id id, uint16_t value)
{
    if (id > ID_LAST)
        return;
    param_store[id] = value;
    if (g_store_hooks.led_notify)
        g_store_hooks.led_notify(id);
    queue_add(&send_pending, id);
    write_watch_written(id);
    // A newer local value replaces an unacknowledged one: no readback for it.
    queue_remove(&readback_pending, id);
    if (readback_pending.state[id] & READBACK_READING) {
        readback_pending.state[id] = 0;
        queue_remove(&read_pending, id);
    }
    if (g_store_options.take_over_panel && g_store_hooks.panel_position) {
        int p = g_store_hooks.panel_position(id);
        if (p >= 0 && p < PANEL_VALUE_COUNT)
            panel_value_queue(p, value);
    }
}

void send_pair_now(param_id id, uint16_t value)
{
    uint8_t pair[4];
    frame_put16(pair, id);
    frame_put16(pair + 2, value);
    link_hook_send_frame(MSG_WRITE, pair, 4);
}

bool scene_call_pending() { return scene_call_req.scene != 0; }

bool scene_save_pending() { return scene_save_req.scene != 0; }

static bool spectrum_held_back()
{
    return g_store_options.disable_spectrum ||
           (g_store_hooks.lock_dialog_active && g_store_hooks.lock_dialog_active()) ||
           scene_call_pending();
}

// Queues one id by the spectrum rule; the state is set in every case.
static void queue_read(param_id id, bool hold_spectrum)
{
    if (hold_spectrum && is_spectrum_id(id)) {
        read_pending.state[id] = sync_queued(read_pending.state[id]);
        return;
    }
    queue_add(&read_pending, id);
}

void request_read(param_id id)
{
    if (id > ID_LAST)
        return;
    queue_read(id, spectrum_held_back());
}

void request_read_run(param_id first, int count)
{
    for (int i = 0; i < count; i++)
        request_read(static_cast<param_id>(first + i));
}

void request_read_range(param_id first, param_id last)
{
    for (int id = first; id <= last && id <= ID_LAST; id++)
        request_read(static_cast<param_id>(id));
}

// Marks a readback's read so that param_write can cancel it (see above).
void readback_request_read(param_id id)
{
    if (id > ID_LAST)
        return;
    request_read(id);
    if (queue_has(&read_pending, id))
        readback_pending.state[id] = READBACK_READING;
}

// A value arrived. A readback still waiting keeps waiting: the value may predate
// the last send, which can still land.
void readback_answered(param_id id)
{
    if (id <= ID_LAST && (readback_pending.state[id] & READBACK_READING))
        readback_pending.state[id] = 0;
}

void full_reread()
{
    status_table[STATUS_READ_COMPLETE] = 0;
    read_finished_latch = false;
    bool hold = spectrum_held_back();
    for (int id = 0; id <= ID_LAST; id++) {
        queue_remove(&send_pending, id);
        read_pending.state[id] &= static_cast<sync_state>(~SYNC_KEEP); // no rounds used yet
        queue_read(static_cast<param_id>(id), hold);
    }
    // The words asked for (the spectrum may be held back) must all arrive.
    std::memcpy(full_read_left.bits, read_pending.bits, sizeof(uint32_t) * SEND_WORDS);
    full_read_left.active = true;
    // Everything is read anyway.
    queue_clear_range(&readback_pending, 0, ID_LAST);
    std::memset(readback_pending.state, 0, static_cast<size_t>(readback_pending.size));
}

void full_sync()
{
    full_reread();
    scene_names_request_all();
    chan_names_request_all();
}

void sync_reset()
{
    queue_clear_range(&send_pending, 0, ID_LAST - 1);
    queue_clear_range(&read_pending, 0, ID_LAST - 1);
    queue_clear_range(&readback_pending, 0, ID_LAST);
    queue_clear_range(&full_read_left, 0, ID_LAST);
    full_read_left.active = false;
    send_pending.active = false;
    read_pending.active = false;
    readback_pending.active = false;
    queue_clear_range(&scene_name_req, 0, SCENE_SLOTS - 1);
    queue_clear_range(&scene_rename_q, 0, SCENE_SLOTS - 1);
    scene_name_req.active = false;
    scene_rename_q.active = false;
    queue_clear_range(&chan_name_req, 0, STRIP_COUNT - 1);
    queue_clear_range(&chan_rename_q, 0, STRIP_COUNT - 1);
    chan_name_req.active = false;
    chan_rename_q.active = false;
}

void param_store_init()
{
    sync_queues_init();
    sync_tasks_init();
    std::memset(status_table, 0, sizeof status_table);
    std::memset(panel_values, 0, sizeof panel_values);
    read_finished_latch = false;
    store_names_init();
    xfer_init();
    strip_hook.chan_name = chan_name;
}
