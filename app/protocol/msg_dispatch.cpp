/*
 * Acts on each received frame by its code byte f[2]. A frame has 3 header bytes, then its body,
 * then 2 CRC bytes; value frames carry 4-byte pairs of a 16-bit identifier and a 16-bit value from
 * offset 3. store_dispatch writes the pairs of read and change frames into param_store before it
 * runs the handler for the code. The handlers answer entries in the shared pending queues, set
 * flags in status_table, clear scene_call_req or scene_save_req, and call whichever g_store_hooks
 * hooks are set.
 */
#include "app/protocol/msg_dispatch.h"

#include <cstring>

#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/store_names.h"
#include "app/protocol/sync_background.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/text_msg.h"
#include "app/protocol/write_watch.h"
#include "app/protocol/xfer.h"

// The link_hook_type() value on which a probe frame gets its answer.
constexpr int LINK_SERIAL = 1;

// Header and CRC take 5 bytes, so (length - 5) / 4 whole pairs remain: length 17 gives 3, and a
// stray byte or two at the end is ignored. Below 9 bytes not even one pair fits.
static int pair_count(int length) { return length >= 9 ? (length - 5) / 4 : 0; }

// Codes 6 and 37, before anything else: store every value and answer its read.
static void store_values(const uint8_t *f, int length)
{
    int pairs = pair_count(length);
    for (int i = 0; i < pairs; i++) {
        int id = frame_get16(f + 3 + 4 * i);
        if (id > ID_LAST)
            continue;
        uint16_t value = frame_get16(f + 5 + 4 * i);
        // For a read answer, sync_background_answer weighs the incoming value against the stored
        // word and whether a write of this id is still queued. On BG_HELD the stored word is kept,
        // but the read is still marked answered so read_pending stops waiting for it.
        if (f[2] == MSG_READ &&
            sync_background_answer(static_cast<param_id>(id), value, param_store[id],
                                   queue_has(&send_pending, id)) == BG_HELD) {
            queue_answer(&read_pending, id);
            continue;
        }
        param_store[id] = value;
        if (g_store_hooks.led_notify)
            g_store_hooks.led_notify(static_cast<param_id>(id));
        queue_answer(&read_pending, id);
        // Taking the value also drops the id from the full re-read still to do and reports it to
        // the read-back check.
        queue_remove(&full_read_left, id);
        readback_answered(static_cast<param_id>(id));
    }
}

void deliver_values(const uint8_t *f, int length, bool remote)
{
    int pairs = pair_count(length);
    for (int i = 0; i < pairs; i++) {
        int id = frame_get16(f + 3 + 4 * i);
        uint16_t value = frame_get16(f + 5 + 4 * i);
        if (id > ID_LAST)
            continue;
        // A background re-read announces only what it found changed, as a remote change.
        bg_verdict bg = remote ? BG_NONE : sync_background_take(static_cast<param_id>(id));
        // BG_SAME means a background re-read found the word unchanged, and BG_HELD means the
        // stored word was kept; neither reaches the pages.
        if (bg == BG_SAME || bg == BG_HELD)
            continue;
        // The pages are told a value came from the mixer for remote change reports and for a
        // background re-read that found the word changed (BG_DRIFT).
        bool from_mixer = remote || bg == BG_DRIFT;
        // The answer for ID_LAST closes a read and marks it complete in status_table; it still
        // reaches page_param below.
        if (id == ID_LAST) {
            status_table[STATUS_READ_COMPLETE] = 1;
        } else {
            // Spectrum identifiers skip every hook below, page_param included.
            if (is_spectrum_id(static_cast<param_id>(id)))
                continue;
            if (id == ID_PANEL_LOCK && g_store_hooks.lock_state_changed)
                g_store_hooks.lock_state_changed(value != 0);
        }
        // The report of our own save changes only the number: the mixer's
        // words are what we have, and a re-read would drop writes still queued.
        if (from_mixer && id == ID_CUR_SCENE &&
            !(scene_save_req.scene && value == scene_save_req.scene)) {
            // Another scene on the mixer makes every held word stale: sync state is reset before
            // the full re-read is queued, and all scene names are requested anew.
            sync_reset();
            full_reread();
            scene_names_request_all();
        }
        // Nothing is reported until status_table shows a completed read, so headphone values
        // arriving during the first full read do not trigger the hook.
        if (from_mixer && id == ID_HEADPHONE && status_table[STATUS_READ_COMPLETE] &&
            g_store_hooks.headphone_changed)
            g_store_hooks.headphone_changed();
        if (g_store_hooks.page_param)
            g_store_hooks.page_param(static_cast<param_id>(id), value, from_mixer);
    }
}

static void on_scene_call_done(const uint8_t *f, int length)
{
    // Byte 3 of the reply is the called scene. A reply without it (length under 6), a reply for
    // scene 0 and a reply for a scene other than the requested one are all ignored.
    if (length < 6 || f[3] == 0 || f[3] != scene_call_req.scene)
        return;
    int scene = f[3];
    scene_call_req = {};
    full_reread(); // also drops every unsent local change
    status_table[STATUS_CALL_DONE] = 1;
    hook_print("call scene %d success!\n", scene);
}

static void on_write_ack(const uint8_t *f, int length)
{
    int pairs = pair_count(length);
    for (int i = 0; i < pairs; i++) {
        int id = frame_get16(f + 3 + 4 * i);
        // A write counts as acknowledged only when the echoed value equals the stored word. If the
        // id was changed again since, the older echo is ignored and the id stays in send_pending.
        if (id > ID_LAST || frame_get16(f + 5 + 4 * i) != param_store[id])
            continue;
        queue_answer(&send_pending, id);
        write_watch_acked(static_cast<param_id>(id));
        queue_remove(&readback_pending, id);
    }
}

static void on_keepalive_frame(const uint8_t *f, int length)
{
    if (g_store_hooks.keepalive)
        g_store_hooks.keepalive();
    // On a serial link, a frame identical to probe_frame only gets probe_answer_frame: no read is
    // counted and no value is delivered. The keepalive hook has already run.
    if (length == PROBE_FRAME_LEN && link_hook_type() == LINK_SERIAL &&
        std::memcmp(f, probe_frame, PROBE_FRAME_LEN) == 0) {
        link_hook_send(probe_answer_frame, PROBE_ANSWER_LEN);
        return;
    }
    sync_read_answered();
    // Read answers go out as not remote, so the background verdict taken in deliver_values decides
    // whether they reach the pages.
    if (length >= 9)
        deliver_values(f, length, false);
    // The wakeup hook runs only when no write, scene call or scene save is still pending.
    if (!send_pending.active && !scene_call_pending() && !scene_save_pending() &&
        g_store_hooks.wakeup)
        g_store_hooks.wakeup();
}

static void on_change_report(const uint8_t *f, int length)
{
    // The echo is the acknowledgement to the datacenter; it goes out first.
    link_hook_send(f, length);
    if (length < 9)
        return;
    deliver_values(f, length, true);
    // With take_over_panel set, each reported id that panel_position places in
    // 0..PANEL_VALUE_COUNT-1 is queued as a panel value; other positions are skipped.
    if (!g_store_options.take_over_panel || !g_store_hooks.panel_position)
        return;
    int pairs = pair_count(length);
    for (int i = 0; i < pairs; i++) {
        int id = frame_get16(f + 3 + 4 * i);
        if (id > ID_LAST)
            continue;
        int p = g_store_hooks.panel_position(static_cast<param_id>(id));
        if (p >= 0 && p < PANEL_VALUE_COUNT)
            panel_value_queue(p, frame_get16(f + 5 + 4 * i));
    }
}

static void on_panel_event(const uint8_t *f, int length)
{
    link_hook_send(f, length);
    int pairs = pair_count(length);
    for (int i = 0; i < pairs; i++) {
        int id = frame_get16(f + 3 + 4 * i);
        uint16_t value = frame_get16(f + 5 + 4 * i);
        // Identifier 1 is a key, 2..52 are faders 0..50 and 53..103 are encoders 0..50, so id 55
        // reaches panel_encoder(2, value). Anything else is dropped.
        if (id == 1) {
            if (g_store_hooks.panel_key)
                g_store_hooks.panel_key(value);
        } else if (id >= 2 && id <= 52) {
            if (g_store_hooks.panel_fader)
                g_store_hooks.panel_fader(id - 2, value);
        } else if (id >= 53 && id <= 103) {
            if (g_store_hooks.panel_encoder)
                g_store_hooks.panel_encoder(id - 53, value);
        }
    }
}

static void on_panel_ack(const uint8_t *f, int length)
{
    int pairs = pair_count(length);
    for (int i = 0; i < pairs; i++) {
        // Panel value positions start at identifier 104. As with write acknowledgements, a
        // position is answered only while the echoed value still equals panel_values[p].
        int p = frame_get16(f + 3 + 4 * i) - 104;
        if (p >= 0 && p < PANEL_VALUE_COUNT && frame_get16(f + 5 + 4 * i) == panel_values[p])
            queue_answer(&panel_pending, p);
    }
}

static void on_status(const uint8_t *f, int length)
{
    if (length < 7)
        return;
    // Byte 3 is the first status_table index and byte 4 the byte count; the bytes follow from
    // offset 5.
    int start = f[3];
    int count = f[4];
    int avail = length - 7; // bytes after start and count, before the CRC
    // The count is clipped to the bytes present: length 10 leaves 3 bytes, so a count of 5 writes
    // only 3.
    if (count > avail)
        count = avail;
    // Each index at or past STATUS_BYTES is dropped on its own, so a run can be written only in
    // part.
    for (int j = 0; j < count; j++)
        if (start + j < STATUS_BYTES)
            status_table[start + j] = f[5 + j];
}

// Codes 57 and 58: the text ends where the CRC begins.
static void on_text(const uint8_t *f, int length)
{
    if (length < 5)
        return;
    char text[FRAME_MAX_PAYLOAD + 1];
    // The text is cut to FRAME_MAX_PAYLOAD so the terminator fits; length 12 gives 7 characters.
    int n = length - 5;
    if (n > FRAME_MAX_PAYLOAD)
        n = FRAME_MAX_PAYLOAD;
    std::memcpy(text, f + 3, static_cast<size_t>(n));
    text[n] = '\0';
    if (f[2] == MSG_TEXT_QUERY)
        on_text_answer(text);
    else
        on_text_result(text);
}

void store_dispatch(const uint8_t *f, int length)
{
    if (!f || length < 5)
        return;
    uint8_t code = f[2];
    // Storing comes before the switch, so the read and change handlers, which call deliver_values,
    // hand the pages words already in param_store.
    if ((code == MSG_READ || code == MSG_CHANGE) && length >= 9)
        store_values(f, length);
    switch (code) {
    case MSG_IDENT:
        // on_ident takes the 16-bit word at offset 4 and byte 6; frames under 10 bytes are
        // ignored.
        if (length >= 10)
            on_ident(frame_get16(f + 4), f[6]);
        break;
    case MSG_SCENE_CALL: on_scene_call_done(f, length); break;
    case MSG_WRITE: on_write_ack(f, length); break;
    case MSG_SCENE_NAME:
        if (length >= 6) {
            // Byte 3 numbers the scene. The name is the bytes from offset 4 up to the CRC, at most
            // 31: length 20 gives 14 bytes.
            int n = (length < 37 ? length : 37) - 6;
            scene_name_received(f[3], f + 4, n);
        }
        break;
    case MSG_READ: on_keepalive_frame(f, length); break;
    case MSG_SCENE_RENAME:
        // Rename acknowledgements number scenes from 1 and the queue from 0, so scene 1 answers
        // entry 0.
        if (length >= 6 && f[3] >= 1 && f[3] <= SCENE_QUEUE_SIZE)
            queue_answer(&scene_rename_q, f[3] - 1);
        break;
    case MSG_SCENE_SAVE:
        // A save acknowledgement clears the request whatever its bytes say, unlike a scene call.
        scene_save_req = {};
        status_table[STATUS_SAVE_DONE] = 1;
        hook_print("save scene success!\n");
        break;
    case MSG_CHANGE: on_change_report(f, length); break;
    case MSG_MEDIA:
        if (g_store_hooks.media_report)
            g_store_hooks.media_report(f, length);
        break;
    case MSG_CHAN_NAME:
        if (length >= 6) {
            int n = (length < 37 ? length : 37) - 6;
            chan_name_received(f[3], f + 4, n);
        }
        break;
    case MSG_CHAN_RENAME:
        if (length >= 6 && f[3] < CHAN_NAME_QUEUE_SIZE)
            queue_answer(&chan_rename_q, f[3]);
        break;
    // The list handler gets only the bytes between header and CRC; length is at least 5 here, so
    // the count is never negative.
    case MSG_WIFI_LIST: on_wifi_list(f + 3, length - 5); break;
    case MSG_TEXT_QUERY:
    case MSG_TEXT_SET: on_text(f, length); break;
    case MSG_STATUS: on_status(f, length); break;
    case MSG_XFER_READ:
    case MSG_XFER_WRITE:
    case MSG_XFER_FINISH:
    case MSG_XFER_NAME_READ:
    case MSG_XFER_NAME_WRITE:
    case MSG_XFER_SCENE_NAME:
    case MSG_XFER_SCENE_RENAME: xfer_on_reply(f, length); break;
    case MSG_PANEL_EVENT: on_panel_event(f, length); break;
    case MSG_PANEL_VALUES: on_panel_ack(f, length); break;
    default: break;
    }
}

int store_dispatch_ring(stream_ring *ring)
{
    return frame_parse_each(
        ring, [](const uint8_t *frame, int length, void *) { store_dispatch(frame, length); },
        nullptr);
}
