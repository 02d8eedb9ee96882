// Sections: state and log, commands, reports, record intake, walk, step.
#include "app/media/media.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "platform/ring.h"

namespace {

// ---- state and log

enum walk_phase : int { PHASE_FIRST = 0, PHASE_NEXT = 1, PHASE_PAUSED = 2 };

// Module state returned by media_state; source, player and Bluetooth fields change only through
// the set_ helpers, so their callbacks fire on real changes.
media_module_state mod;
media_callbacks cb;
// Payload bytes of DATA reports queue here until media_step cuts at most one record per pass out
// of them.
stream_ring *item_ring;
// The last record taken; query_next and the PHASE_NEXT retry both send its index, so it must
// survive between passes.
media_record rec; // the last record taken

// Depth-first walk: the tree holds only folders (child is the first subfolder, next the following
// sibling), while files are only delivered. Finished folders are freed, so it keeps just the
// pending path and waiting siblings.
struct walk_state {
    bool running;
    media_node *root;
    media_node *current;    // folder being listed
    media_node *last_child; // last folder added to it
    int phase;
    bool first_file;
    uint32_t pause_tick;
    int pass_counter;
    int retries;
    uint32_t request_tick;
    bool hold;
    uint32_t hold_tick;
} walk;

// media_log prints a kind only when log_level is at least that kind; a level of 2 prints errors
// and warnings.
enum log_kind : int { LOG_ERROR = 1, LOG_WARNING = 2, LOG_INFO = 3 };

void media_log(int kind, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void media_log(int kind, const char *fmt, ...)
{
    if (log_level < kind)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

uint16_t le16(const uint8_t *p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t be32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// ---- commands

int send_frame(const uint8_t *payload, int length)
{
    return link_hook_send_frame(MSG_MEDIA_43, payload, length);
}

void send_enter(const uint8_t loc[4])
{
    // Location bytes go out swapped in pairs around fixed bytes: loc {01,02,03,04} becomes 02 01
    // D1 04 03 D2 02 00 D0.
    const uint8_t p[] = {loc[1], loc[0], 0xD1, loc[3], loc[2], 0xD2, 0x02, 0x00, 0xD0};
    send_frame(p, sizeof p);
}

void send_query(uint16_t index)
{
    // Index low byte first: 0x0102 goes out as 02 01 D1 08 00 D0.
    const uint8_t p[] = {uint8_t(index), uint8_t(index >> 8), 0xD1, 0x08, 0x00, 0xD0};
    send_frame(p, sizeof p);
}

void send_source(uint8_t a, uint8_t c)
{
    // Sent through media_send, not send_frame, so a source command also starts a hold.
    const uint8_t p[] = {a, 0x00, c};
    media_send(p, sizeof p);
}

// ---- the tree

void free_tree(media_node *n)
{
    // Iterative: siblings along `next`, children pushed by relinking.
    while (n) {
        if (n->child) {
            media_node *c = n->child;
            n->child = nullptr;
            // Splice the children in front of the remaining siblings.
            media_node *tail = c;
            while (tail->next)
                tail = tail->next;
            tail->next = n->next;
            n->next = c;
        }
        media_node *next = n->next;
        scan_free(n);
        n = next;
    }
}

media_node *new_node(media_node *parent, const media_record &r)
{
    auto *n = static_cast<media_node *>(scan_alloc(sizeof(media_node)));
    if (!n)
        return nullptr;
    n->parent = parent;
    std::memcpy(n->loc, r.loc, 4);
    n->index = r.index;
    std::memcpy(n->name, r.name, sizeof n->name);
    return n;
}

// Frees the tree and empties the item ring so leftover bytes are not read as the next walk's
// answers. walk_finished fires only if a walk was running, so scan_cancel while idle only logs.
void walk_finish(int reason)
{
    bool was_running = walk.running;
    free_tree(walk.root);
    walk.root = walk.current = walk.last_child = nullptr;
    walk.running = false;
    if (item_ring)
        ring_clear(item_ring);
    media_log(LOG_INFO, "[INFO] finished!\n");
    media_log(LOG_INFO, "[INFO] memory leak count: %d\n", scan_alloc_count);
    media_log(LOG_INFO, "[INFO] song count: %d\n", mod.song_count);
    if (was_running && cb.walk_finished)
        cb.walk_finished(mod.song_count, reason);
}

// Clearing last_child makes the new subfolders append from the start; request_tick starts the
// timer media_step retries by.
void enter_folder(media_node *n)
{
    walk.phase = PHASE_FIRST;
    walk.current = n;
    media_log(LOG_INFO, "[INFO] enter folder: %s\n", n->name);
    walk.last_child = nullptr;
    send_enter(n->loc);
    walk.request_tick = tick_ms();
}

// The answer is handled in PHASE_NEXT; on a retry the same index is sent again.
void query_next()
{
    walk.phase = PHASE_NEXT;
    media_log(LOG_INFO, "[INFO] query item: %d\n", rec.index);
    send_query(rec.index);
    walk.request_tick = tick_ms();
}

// Climbs from the finished folder, freeing each folder without a next sibling and clearing its
// parent's child, until one with a sibling is found; that one is freed and its sibling becomes the
// parent's child and is entered. Example: current C, only child of A, A only child of the root: C
// and A are freed, then the root ends the walk with SCAN_DONE.
void leave_folder()
{
    media_node *n = walk.current;
    while (n && !n->next) {
        if (!n->parent) {
            walk_finish(SCAN_DONE);
            return;
        }
        media_log(LOG_INFO, "[INFO] exit folder: %s\n", n->name);
        media_node *parent = n->parent;
        if (walk.root == n)
            walk.root = nullptr;
        scan_free(n);
        parent->child = nullptr;
        n = parent;
    }
    if (!n) {
        walk_finish(SCAN_DONE);
        return;
    }
    media_log(LOG_INFO, "[INFO] exit folder: %s\n", n->name);
    media_node *sibling = n->next;
    media_node *parent = n->parent;
    scan_free(n);
    parent->child = sibling;
    enter_folder(sibling);
}

// A file record: counted and handed to the page. False when the page ended the
// walk from inside its callback (the tree is gone then).
bool deliver_file(bool first)
{
    mod.song_count++;
    if (cb.file_found)
        cb.file_found(walk.current, rec.name, media_loc_u32(rec.loc), rec.index, first);
    return walk.running;
}

// Acts on rec by phase. In PHASE_FIRST an end-of-folder answer means an empty folder and starts a
// pause. Subfolders are entered only after the folder's last item, always through current->child,
// its first subfolder.
void walk_continue()
{
    bool last = rec.flags & MEDIA_ITEM_LAST;
    bool file = rec.flags & MEDIA_ITEM_FILE;
    switch (walk.phase) {
    case PHASE_FIRST:
        if (rec.type == MEDIA_REC_END_FOLDER) {
            // With pass_counter 1, media_step ignores records for one more pass; then any record,
            // or MEDIA_PAUSE_MS of silence, leaves the folder.
            walk.phase = PHASE_PAUSED;
            walk.pause_tick = tick_ms();
            walk.pass_counter = 1;
            return;
        }
        // first_file stays true while only folders were listed, so the folder's first file is
        // delivered with first true.
        walk.first_file = true;
        if (file) {
            media_log(LOG_INFO, "[INFO] got first file: %s\n", rec.name);
            if (!deliver_file(true))
                return;
            walk.first_file = false;
            if (last)
                leave_folder();
            else
                query_next();
        } else {
            media_node *n = new_node(walk.current, rec);
            if (!n) {
                media_log(LOG_ERROR, "[ERROR] alloc node fail!\n");
                walk_finish(SCAN_NO_MEMORY);
                return;
            }
            walk.current->child = n;
            walk.last_child = n;
            media_log(LOG_INFO, "[INFO] got first folder: %s\n", rec.name);
            if (last)
                enter_folder(n);
            else
                query_next();
        }
        return;
    case PHASE_NEXT:
        if (rec.type == MEDIA_REC_END_FOLDER) {
            // The module ran out of items without marking the last one.
            if (walk.current->child)
                enter_folder(walk.current->child);
            else
                leave_folder();
            return;
        }
        if (!file) {
            media_node *n = new_node(walk.current, rec);
            if (!n) {
                media_log(LOG_ERROR, "[ERROR] alloc node fail!\n");
                walk_finish(SCAN_NO_MEMORY);
                return;
            }
            if (walk.last_child)
                walk.last_child->next = n;
            else
                walk.current->child = n;
            walk.last_child = n;
            media_log(LOG_INFO, "[INFO] got next folder: %s\n", rec.name);
            if (!last) {
                query_next();
            } else if (walk.current->child) {
                enter_folder(walk.current->child);
            } else {
                media_log(LOG_INFO, "[INFO] bug!\n");
            }
        } else {
            media_log(LOG_INFO, "[INFO] got next file: %s\n", rec.name);
            if (!deliver_file(walk.first_file))
                return;
            walk.first_file = false;
            // The folder's listing is complete: its subfolders come next, else the walk climbs
            // out.
            if (!last)
                query_next();
            else if (walk.current->child)
                enter_folder(walk.current->child);
            else
                leave_folder();
        }
        return;
    // PHASE_PAUSED: whatever record came, or none, the empty folder is left.
    default: leave_folder(); return;
    }
}

// ---- reports

void set_player_state(uint8_t v)
{
    // The value is stored and its callback called only when it differs from the stored one.
    if (mod.player_state == v)
        return;
    mod.player_state = v;
    if (cb.player_state_changed)
        cb.player_state_changed(v);
}

void set_source(uint8_t v)
{
    if (mod.source == v)
        return;
    mod.source = v;
    if (cb.source_changed)
        cb.source_changed(v);
}

void set_bt(bool connected, bool playing)
{
    if (mod.bt_connected == connected && mod.bt_playing == playing)
        return;
    mod.bt_connected = connected;
    mod.bt_playing = playing;
    if (cb.bt_state_changed)
        cb.bt_state_changed(connected, playing);
}

// Disk and USB audio are edge-detected separately: a value that is neither removes whichever is
// present, and disk to USB audio fires disk_removed then audio_attached.
void device_changed(uint8_t dev)
{
    mod.device_state = dev;
    if (dev == MEDIA_DEV_DISK && !mod.disk_present) {
        media_log(LOG_INFO, "[INFO] u-disk plugged!\n");
        mod.disk_present = true;
        if (cb.disk_attached)
            cb.disk_attached();
    } else if (dev != MEDIA_DEV_DISK && mod.disk_present) {
        media_log(LOG_INFO, "[INFO] u-disk pulled!\n");
        mod.disk_present = false;
        if (cb.disk_removed)
            cb.disk_removed();
    }
    if (dev == MEDIA_DEV_USB_AUDIO && !mod.audio_present) {
        media_log(LOG_INFO, "[INFO] usb audio plugged!\n");
        mod.audio_present = true;
        if (cb.audio_attached)
            cb.audio_attached();
    } else if (dev != MEDIA_DEV_USB_AUDIO && mod.audio_present) {
        media_log(LOG_INFO, "[INFO] usb audio pulled!\n");
        mod.audio_present = false;
        if (cb.audio_removed)
            cb.audio_removed();
    }
}

} // namespace

void media_init()
{
    // Shutting down first lets a second call free the earlier tree and ring.
    media_shutdown();
    item_ring = ring_create(MEDIA_RING_SIZE, false);
}

void media_shutdown()
{
    // The tree is freed before walk is zeroed, which would lose its pointer; zeroing clears
    // running without calling walk_finished, and callbacks are kept.
    if (walk.root)
        free_tree(walk.root);
    walk = {};
    mod = {};
    rec = {};
    ring_free(item_ring);
    item_ring = nullptr;
}

void media_set_callbacks(const media_callbacks *table) { cb = table ? *table : media_callbacks {}; }

const media_module_state *media_state() { return &mod; }

int media_player_state() { return mod.player_state; }

bool scan_running() { return walk.running; }

int media_send(const uint8_t *payload, int length)
{
    // Every command sent here starts a hold: for MEDIA_HOLD_MS media_step does only its silence
    // check while reports keep filling the ring.
    walk.hold = true;
    walk.hold_tick = tick_ms();
    return send_frame(payload, length);
}

void media_cmd_player() { send_source(0x00, 0xA8); }
void media_cmd_recorder() { send_source(0x00, 0xC8); }
void media_cmd_bluetooth() { send_source(0x00, 0xC7); }
void media_cmd_usb_audio() { send_source(0x00, 0xB5); }

void media_cmd_digital_input(int n)
{
    if (n < 0 || n > 2)
        return;
    send_source(uint8_t(n + 1), 0xC3);
}

void media_cmd_play_file(uint32_t location)
{
    // Unpacked most significant byte first, then sent in send_enter's layout: 0x01020304 becomes
    // 02 01 D1 04 03 D2 01 00 D0.
    uint8_t l[4] = {uint8_t(location >> 24), uint8_t(location >> 16), uint8_t(location >> 8),
                    uint8_t(location)};
    const uint8_t p[] = {l[1], l[0], 0xD1, l[3], l[2], 0xD2, 0x01, 0x00, 0xD0};
    media_send(p, sizeof p);
}

void scan_start()
{
    if (walk.running) {
        media_log(LOG_WARNING, "[WARNING] scanner is working!\n");
        return;
    }
    if (!item_ring)
        item_ring = ring_create(MEDIA_RING_SIZE, false);
    // Bytes left from earlier reports must not be taken as the root's answer.
    ring_clear(item_ring);
    auto *root = static_cast<media_node *>(scan_alloc(sizeof(media_node)));
    if (!root) {
        media_log(LOG_ERROR, "[ERROR] alloc node fail!\n");
        // running is set first so that walk_finish calls walk_finished with SCAN_NO_MEMORY.
        walk.running = true;
        walk_finish(SCAN_NO_MEMORY);
        return;
    }
    std::strcpy(root->name, "ROOT");
    walk.root = root;
    walk.running = true;
    walk.retries = 0;
    mod.song_count = 0;
    walk.hold = false;
    walk.pass_counter = 0;
    // Restarting the report clock keeps the silence check from firing at the walk's start.
    mod.last_report = tick_ms();
    walk.first_file = true;
    enter_folder(root);
}

void scan_cancel() { walk_finish(SCAN_CANCELLED); }

void media_on_report(const uint8_t *f, int length)
{
    // Any frame of exactly MEDIA_REPORT_LEN, whatever its kind, refreshes last_report for the
    // silence check.
    if (!f || length != MEDIA_REPORT_LEN)
        return;
    mod.last_report = tick_ms();
    uint8_t kind = f[3];
    if (kind == MEDIA_KIND_DATA) {
        // The count in f[4] is capped at MEDIA_CHUNK_MAX; bytes from f[5] on go to the ring.
        int n = f[4] > MEDIA_CHUNK_MAX ? MEDIA_CHUNK_MAX : f[4];
        if (n > 0 && item_ring)
            ring_write(item_ring, f + 5, n);
        return;
    }
    if (kind == MEDIA_KIND_PROGRESS) {
        if (cb.progress)
            cb.progress(f[4], f[5], f[6], be32(f + 7), be32(f + 11));
        return;
    }
    // Other kinds with the top bit set are ignored; the rest are the device state.
    if (kind & 0x80)
        return;

    if (kind != mod.device_state)
        device_changed(kind);
    set_source(f[4]);
    bool connected = false, playing = false;
    // Bluetooth is connected only with the Bluetooth source and f[13] zero, playing when f[14] is
    // zero too; other sources report both false.
    if (f[4] == MEDIA_SRC_BLUETOOTH && f[13] == 0) {
        connected = true;
        playing = f[14] == 0;
    }
    set_bt(connected, playing);
    set_player_state(f[5]);
    // The low nibble of f[14] being 8 sets media_flag8; its high nibble goes to play_info.
    mod.media_flag8 = (f[14] & 0x0F) == 8;
    if ((mod.source == MEDIA_SRC_RECORDER || mod.source == MEDIA_SRC_DISK) && cb.play_info)
        cb.play_info(le16(f + 8), le16(f + 10), f[12], f[13], f[14] >> 4, mod.media_flag8);
    if (cb.status)
        cb.status(f + 3, &mod);
}

void media_step()
{
    uint32_t now = tick_ms();
    // After MEDIA_SILENCE_MS without a report, state returns to player 1, source 0, no Bluetooth
    // and no device; repeated each pass, but the set_ helpers and the device test keep callbacks
    // from repeating.
    if (now - mod.last_report > MEDIA_SILENCE_MS) {
        set_player_state(1);
        set_source(0);
        set_bt(false, false);
        if (mod.device_state || mod.disk_present || mod.audio_present)
            device_changed(0);
    }
    bool skip_requests = false;
    // During a hold nothing else runs; the pass ending it skips requests and retries but still
    // takes a record.
    if (walk.hold) {
        if (now - walk.hold_tick < MEDIA_HOLD_MS)
            return;
        walk.hold = false;
        skip_requests = true;
    }
    if (!skip_requests && walk.running) {
        // retries counts resends since the last record; reaching MEDIA_RETRIES ends the walk with
        // SCAN_NO_ANSWER.
        if (walk.retries >= MEDIA_RETRIES) {
            walk_finish(SCAN_NO_ANSWER);
            return;
        }
        if (now - walk.request_tick >= MEDIA_RETRY_MS) {
            if (walk.phase == PHASE_NEXT) {
                walk.retries++;
                media_log(LOG_INFO, "[INFO] #### retry read item ####\n");
                send_query(rec.index);
                walk.request_tick = now;
            } else if (walk.phase == PHASE_FIRST) {
                walk.retries++;
                media_log(LOG_INFO, "[INFO] #### retry enter folder ####\n");
                send_enter(walk.current->loc);
                walk.request_tick = now;
            }
        }
    }
    if (item_ring && media_take_record(item_ring, &rec)) {
        // A PLAYING record goes to playing_file without advancing the walk or counting down
        // pass_counter.
        if (rec.type == MEDIA_REC_PLAYING) {
            media_log(LOG_INFO, "[INFO] got playing file: %s\n", rec.name);
            if (cb.playing_file)
                cb.playing_file(rec.name, media_loc_u32(rec.loc), rec.index);
            return;
        }
        if (walk.running) {
            walk.retries = 0;
            // Inside a pause with pass_counter set, the record is dropped; otherwise it drives the
            // walk.
            if (!(walk.phase == PHASE_PAUSED && now - walk.pause_tick < MEDIA_PAUSE_MS &&
                  walk.pass_counter != 0)) {
                walk_continue();
                return;
            }
        }
    } else if (walk.running && walk.phase == PHASE_PAUSED &&
               now - walk.pause_tick >= MEDIA_PAUSE_MS && walk.pass_counter == 0) {
        // Silence ends a pause only once pass_counter is zero and MEDIA_PAUSE_MS have passed.
        walk_continue();
    }
    // Counts down the pass after a pause starts; passes that acted on a record return before this.
    if (walk.pass_counter)
        walk.pass_counter--;
}
