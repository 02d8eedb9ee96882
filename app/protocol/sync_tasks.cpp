#include "app/protocol/sync_tasks.h"

#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/store_names.h"
#include "app/protocol/sync_background.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/text_msg.h"

constexpr param_id ID_LOCK_MODE = 5140;
// Passes between the last unacknowledged send of a write and its readback: the
// same interval after which a retry would have gone out.
constexpr int READBACK_WAIT = SYNC_RESTART + 1;

static bool prev_read_active;
static bool prev_send_active;
static uint32_t last_periodic;
static bool periodic_started;
// The time of the loop pass being run, and of the last write frame sent: a write
// queued while the write task has been quiet for a period goes out in the same pass.
static uint32_t pass_now;
static uint32_t last_write_frame;
static bool write_frame_sent;
// Read frames in flight (see sync_read_task).
constexpr int READ_WINDOW = 4;
static uint32_t read_sent_at[READ_WINDOW]; // counted passes so far, at the send
// Counted passes since start: a loop held up (a busy machine) still gets its passes
// to take in the answers that arrived meanwhile before a frame counts as lost.
static uint32_t counted_passes;
constexpr uint32_t READ_SLOT_PASSES = 2;
static int read_in_flight;
// When the last code 6 answer arrived (the pass's time).
static uint32_t last_answer;
static bool answer_heard;

void sync_tasks_init()
{
    prev_read_active = prev_send_active = false;
    periodic_started = false;
    last_periodic = 0;
    write_frame_sent = false;
    pass_now = 0;
    read_in_flight = 0;
    counted_passes = 0;
    answer_heard = false;
    sync_background_init();
}

bool read_active() { return read_pending.active; }

bool send_active() { return send_pending.active; }

static void send_frame(uint8_t code, const uint8_t *payload, int length)
{
    link_hook_send_frame(code, payload, length);
}

// A word of the full read that just used its last send starts another round of
// four while rounds are left (bits 6..7 of its state count them). Its next send
// waits six counted passes, like any retry: the countdown ends at 0x20 in bits
// 0..5, after which the word goes out on the next pass. True when the word stays
// queued.
static bool full_read_next_round(param_id id)
{
    if (!queue_has(&full_read_left, id))
        return false;
    sync_state &s = read_pending.state[id];
    int rounds = s >> 6;
    if (rounds + 1 >= FULL_READ_ROUNDS)
        return false;
    s = static_cast<sync_state>(((rounds + 1) << 6) | SYNC_QUEUED | SYNC_RESTART_BETWEEN);
    read_pending.bits[id >> 5] |= 1u << (id & 31);
    return true;
}

// Read frames in flight, oldest first. A frame's place is freed by an answer (any
// code 6 frame frees the oldest) or after two counted passes without one (lost, or
// a slow peer). First sends go out while a place is free, so a full read is paced
// by the answers, a few frames ahead, and a lost frame holds back the others for
// about two periods at most.

static int read_window_free()
{
    int kept = 0;
    for (int i = 0; i < read_in_flight; i++)
        if (counted_passes - read_sent_at[i] < READ_SLOT_PASSES)
            read_sent_at[kept++] = read_sent_at[i];
    read_in_flight = kept;
    return READ_WINDOW - kept;
}

bool sync_answer_heard(uint32_t now, uint32_t within)
{
    return answer_heard && now - last_answer < within;
}

void sync_read_answered()
{
    answer_heard = true;
    last_answer = pass_now;
    if (read_in_flight == 0)
        return;
    for (int i = 1; i < read_in_flight; i++)
        read_sent_at[i - 1] = read_sent_at[i];
    read_in_flight--;
}

// One queued read through the pass. Counted passes count every waiting retry down,
// side by side; a due item (a first send, or a retry whose six counted passes are
// over) goes through the pass only when `may_send`, and is otherwise left as it is
// for a later pass. Between counted passes only first sends go out.
static sync_pass_result read_item(sync_state *s, bool counted, bool may_send)
{
    if (sync_attempts(*s) == 0)
        return PASS_SKIPPED;
    bool first_send = (*s & 0x3F) == SYNC_QUEUED;
    if (first_send) {
        if (!may_send)
            return PASS_WAITING;
        return counted ? sync_pass(s) : sync_pass_between(s);
    }
    if (!counted || ((*s & 7) == 0 && !may_send))
        return PASS_WAITING;
    return sync_pass(s);
}

void sync_read_task(bool counted)
{
    if (!read_pending.active)
        return;
    int frames = read_window_free();
    if (frames == 0 && !counted)
        return;
    const int room = frames * SYNC_BATCH;
    static uint16_t ids[READ_WINDOW * SYNC_BATCH];
    int n = 0;
    sync_state &lock = read_pending.state[ID_PANEL_LOCK];
    if (sync_attempts(lock) > 0) {
        sync_pass_result r = read_item(&lock, counted, n < room);
        if (r == PASS_DUE_LAST && !full_read_next_round(ID_PANEL_LOCK))
            queue_remove(&read_pending, ID_PANEL_LOCK);
        if (r == PASS_DUE || r == PASS_DUE_LAST)
            ids[n++] = ID_PANEL_LOCK;
    }
    bool seen = false;
    for (int w = 0; w < SEND_WORDS; w++) {
        uint32_t word = read_pending.bits[w];
        if (word)
            seen = true;
        // Between counted passes nothing is counted down: stop once the frames are full.
        if (!counted && n >= room)
            break;
        while (word) {
            int id = w * 32 + __builtin_ctz(word);
            word &= word - 1;
            sync_pass_result r = read_item(&read_pending.state[id], counted, n < room);
            if (r == PASS_SKIPPED || r == PASS_WAITING)
                continue;
            if (r == PASS_DUE_LAST) {
                queue_remove(&read_pending, id);
                full_read_next_round(static_cast<param_id>(id));
            }
            if (id <= ID_LAST)
                ids[n++] = static_cast<uint16_t>(id);
        }
    }
    if (!seen)
        read_pending.active = false;
    for (int first = 0; first < n; first += SYNC_BATCH) {
        int count = n - first < SYNC_BATCH ? n - first : SYNC_BATCH;
        uint8_t payload[2 * SYNC_BATCH];
        for (int i = 0; i < count; i++)
            frame_put16(payload + 2 * i, ids[first + i]);
        send_frame(MSG_READ, payload, 2 * count);
        if (read_in_flight < READ_WINDOW)
            read_sent_at[read_in_flight++] = counted_passes;
    }
}

// Writes that used their fourth send wait one more interval for an
// acknowledgement; without one the parameter is read back so the mirror (and the
// pages) return to the mixer's value.
static void readback_step()
{
    if (!readback_pending.active)
        return;
    bool any = false;
    for (int w = 0; w < SEND_WORDS; w++) {
        uint32_t word = readback_pending.bits[w];
        while (word) {
            int id = w * 32 + __builtin_ctz(word);
            word &= word - 1;
            any = true;
            sync_state &s = readback_pending.state[id];
            if (s > 0)
                s--;
            if (s == 0) {
                queue_remove(&readback_pending, id);
                readback_request_read(static_cast<param_id>(id));
            }
        }
    }
    if (!any)
        readback_pending.active = false;
}

static void readback_start(param_id id)
{
    readback_pending.bits[id >> 5] |= 1u << (id & 31);
    readback_pending.state[id] = READBACK_WAIT;
    readback_pending.active = true;
}

void sync_write_task(bool counted)
{
    if (counted)
        readback_step();
    if (!send_pending.active)
        return;
    queue_due due[SYNC_BATCH];
    int count = queue_scan(&send_pending, due, SYNC_BATCH, SYNC_BATCH, nullptr, counted);
    uint8_t payload[4 * SYNC_BATCH];
    for (int i = 0; i < count; i++) {
        param_id id = due[i].index;
        uint16_t value = param_get(id);
        frame_put16(payload + 4 * i, id);
        frame_put16(payload + 4 * i + 2, value);
        if (g_store_options.print_friendly_writes) {
            if (i == 0)
                hook_print("##");
            hook_print("  %s(%u) --> hex: %04X    dec: %u\n", id_name(id), id, value, value);
        }
        if (due[i].last && id <= ID_LAST)
            readback_start(id);
    }
    if (queue_empty(&send_pending))
        send_pending.active = false;
    if (count > 0) {
        send_frame(MSG_WRITE, payload, 4 * count);
        last_write_frame = pass_now;
        write_frame_sent = true;
    }
}

void sync_panel_task()
{
    if (!panel_pending.active)
        return;
    queue_due due[SYNC_BATCH];
    int count = queue_scan(&panel_pending, due, SYNC_BATCH, SYNC_BATCH, nullptr);
    uint8_t payload[4 * SYNC_BATCH];
    for (int i = 0; i < count; i++) {
        int p = due[i].index;
        frame_put16(payload + 4 * i, 104 + p);
        frame_put16(payload + 4 * i + 2, p < PANEL_VALUE_COUNT ? panel_values[p] : 0);
    }
    if (queue_empty(&panel_pending))
        panel_pending.active = false;
    if (count > 0)
        send_frame(MSG_PANEL_VALUES, payload, 4 * count);
}

static void scene_request_task(scene_request *req, uint8_t code)
{
    if (req->scene == 0 || req->attempts == 0)
        return;
    if (req->countdown) {
        req->countdown--;
        return;
    }
    req->countdown = SCENE_REQ_INTERVAL;
    bool last = req->attempts == 1;
    req->attempts--;
    uint8_t payload[1] = {req->scene};
    if (last)
        *req = {};
    send_frame(code, payload, 1);
}

void sync_scene_call_task() { scene_request_task(&scene_call_req, MSG_SCENE_CALL); }

void sync_scene_save_task() { scene_request_task(&scene_save_req, MSG_SCENE_SAVE); }

void scene_call_start(int n)
{
    if (n < 1 || n > 16)
        return;
    status_table[STATUS_CALL_DONE] = 0;
    scene_call_req = {static_cast<uint8_t>(n), SCENE_REQ_ATTEMPTS, 0};
}

void scene_save_start(int n)
{
    if (n < 1 || n > 16 || scene_save_pending())
        return;
    status_table[STATUS_SAVE_DONE] = 0;
    scene_save_req = {static_cast<uint8_t>(n), SCENE_REQ_ATTEMPTS, 0};
}

// One due item of a name queue per pass; `send` builds its frame.
static void name_task(bit_queue *q, void (*send)(int index))
{
    if (!q->active)
        return;
    queue_due due[1];
    int count = queue_scan(q, due, 1, q->size, nullptr);
    if (queue_empty(q))
        q->active = false;
    if (count > 0)
        send(due[0].index);
}

static void send_name_frame(uint8_t code, int number, const char *name)
{
    uint8_t payload[1 + NAME_SLOT];
    payload[0] = static_cast<uint8_t>(number);
    int n = 0;
    while (name && n < NAME_SLOT - 1 && name[n]) {
        payload[1 + n] = static_cast<uint8_t>(name[n]);
        n++;
    }
    send_frame(code, payload, 1 + n);
}

static void send_scene_name_request(int i)
{
    uint8_t payload[1] = {static_cast<uint8_t>(i + 1)};
    send_frame(MSG_SCENE_NAME, payload, 1);
}

static void send_scene_rename(int i)
{
    send_name_frame(MSG_SCENE_RENAME, i + 1, scene_name(i + 1));
}

static void send_chan_name_request(int i)
{
    uint8_t payload[1] = {static_cast<uint8_t>(i)};
    send_frame(MSG_CHAN_NAME, payload, 1);
}

static void send_chan_rename(int i)
{
    send_name_frame(MSG_CHAN_RENAME, i, chan_name(static_cast<strip_no>(i)));
}

void sync_scene_name_task() { name_task(&scene_name_req, send_scene_name_request); }
void sync_scene_rename_task() { name_task(&scene_rename_q, send_scene_rename); }
void sync_chan_name_task() { name_task(&chan_name_req, send_chan_name_request); }
void sync_chan_rename_task() { name_task(&chan_rename_q, send_chan_rename); }

void sync_periodic_tasks()
{
    sync_write_task();
    sync_panel_task();
    sync_scene_call_task();
    sync_scene_save_task();
    sync_scene_name_task();
    sync_scene_rename_task();
    sync_chan_name_task();
    sync_chan_rename_task();
}

void sync_read_finished()
{
    if (status_table[STATUS_READ_COMPLETE] != 1 || read_finished_latch ||
        !queue_empty(&full_read_left))
        return;
    read_finished_latch = true;
    hook_print("read finished!\n");
    if (g_store_hooks.led_refresh_all)
        g_store_hooks.led_refresh_all();
    if (g_store_hooks.panel_refresh_faders)
        g_store_hooks.panel_refresh_faders();
    text_query_read_finished();
    chan_names_request_all();
    uint16_t m = param_get(ID_LOCK_MODE);
    if (g_store_hooks.lock_mode_apply)
        g_store_hooks.lock_mode_apply(m == 1 || m == 2 ? m : 0);
}

void sync_edge_checks()
{
    bool reading = read_pending.active;
    if (prev_read_active && !reading) {
        // Every round used and still words missing: say so once; the mirror is
        // not complete, so the read-finished step waits (a later answer of the
        // missing words, or the next full read, completes it).
        if (full_read_left.active && !queue_empty(&full_read_left)) {
            full_read_left.active = false;
            int missing = 0;
            for (int id = 0; id <= ID_LAST; id++)
                missing += queue_has(&full_read_left, id);
            hook_print("read incomplete: %d words unanswered\n", missing);
        }
        sync_read_finished();
    }
    prev_read_active = reading;
    bool sending = send_pending.active;
    if (prev_send_active && !sending && g_store_hooks.copy_busy_clear)
        g_store_hooks.copy_busy_clear();
    prev_send_active = sending;
}

void sync_timers(uint32_t now) { chan_names_deliver_due(now); }

void sync_loop_pass(uint32_t now)
{
    pass_now = now;
    sync_edge_checks();
    // The periodic passes are the counted passes of every queue (see sync_queues.h).
    bool counted = !periodic_started || now - last_periodic >= SYNC_PERIOD_MS;
    if (counted) {
        periodic_started = true;
        last_periodic = now;
        counted_passes++;
    }
    sync_read_task(counted);
    if (counted)
        sync_periodic_tasks();
    else if (send_pending.active && (!write_frame_sent || now - last_write_frame >= SYNC_PERIOD_MS))
        // A single touch reaches the wire at once; a drag stays at one frame per
        // period, and retries still wait for the counted passes.
        sync_write_task(false);
    sync_background_step(now);
    sync_timers(now);
}
