/*
 * Keeps the scene and channel name tables and moves names between the pages and the request and
 * rename queues. A local edit is cut to fit its slot, stored at once and queued for sending. A
 * received name answers its queued request; scene names go to the pages at once, while channel
 * names are only marked changed. chan_names_deliver_due then delivers them together once 100 ms
 * have passed since the first change. store_names_init resets both tables and the batch state.
 */
#include "app/protocol/store_names.h"

#include <cstdio>
#include <cstring>

#include "app/protocol/lang.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/sync_queues.h"

char scene_names[16][NAME_SLOT];
char chan_names[STRIP_COUNT][NAME_SLOT];

// One flag per strip, set on receipt and cleared on delivery, so each changed name reaches the
// pages once per batch however often it arrived.
static bool chan_name_changed[STRIP_COUNT];
static bool name_timer_running;
// Time of the first change in the current batch; later changes do not move it, so a steady stream
// of names cannot postpone delivery.
static uint32_t name_timer_start;
constexpr uint32_t NAME_BATCH_MS = 100;

const char *scene_name(int n) { return n >= 1 && n <= 16 ? scene_names[n - 1] : ""; }

const char *chan_name(strip_no s) { return s < STRIP_COUNT ? chan_names[s] : ""; }

void name_copy(char *slot, const char *text)
{
    size_t n = text ? std::strlen(text) : 0;
    if (n > NAME_SLOT - 1) {
        n = NAME_SLOT - 1;
        // When the text is cut, this steps back over UTF-8 continuation bytes (10xxxxxx) so the
        // cut lands on a character start; e.g. a 3-byte character at bytes 30..32 leaves 30 bytes
        // copied.
        while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80)
            n--;
    }
    if (n)
        std::memcpy(slot, text, n);
    slot[n] = '\0';
}

// Received bytes are copied as they are, without the character-boundary check, cut to 31 bytes; a
// negative length reads as empty.
static void copy_received(char *slot, const uint8_t *bytes, int length)
{
    if (length < 0)
        length = 0;
    if (length > NAME_SLOT - 1)
        length = NAME_SLOT - 1;
    if (length)
        std::memcpy(slot, bytes, static_cast<size_t>(length));
    slot[length] = '\0';
}

void scene_rename(int n, const char *text)
{
    if (n < 1 || n > 16)
        return;
    name_copy(scene_names[n - 1], text);
    queue_add(&scene_rename_q, n - 1);
}

void chan_rename(strip_no s, const char *text)
{
    if (s >= STRIP_COUNT)
        return;
    name_copy(chan_names[s], text);
    queue_add(&chan_rename_q, static_cast<int>(s));
}

void chan_rename_notify(strip_no s, const char *text)
{
    if (s >= STRIP_COUNT)
        return;
    chan_rename(s, text);
    if (g_store_hooks.page_name)
        g_store_hooks.page_name(s, chan_names[s]);
}

void scene_names_request_all()
{
    for (int i = 0; i < SCENE_SLOTS; i++)
        queue_add(&scene_name_req, i);
}

void chan_names_request_all()
{
    for (int i = 0; i < static_cast<int>(STRIP_COUNT); i++)
        queue_add(&chan_name_req, i);
}

static void default_scene_name(int n)
{
    std::snprintf(scene_names[n - 1], NAME_SLOT, lang_text("模式%d"), n);
}

void scene_names_default()
{
    for (int n = 1; n <= 16; n++)
        default_scene_name(n);
}

void store_names_init()
{
    scene_names_default();
    std::memset(chan_names, 0, sizeof chan_names);
    std::memset(chan_name_changed, 0, sizeof chan_name_changed);
    name_timer_running = false;
}

void scene_name_received(int n, const uint8_t *bytes, int length)
{
    if (n < 1 || n > 16)
        return;
    queue_answer(&scene_name_req, n - 1);
    copy_received(scene_names[n - 1], bytes, length);
    // An empty received scene name falls back to the default name, so a scene never shows blank.
    if (scene_names[n - 1][0] == '\0')
        default_scene_name(n);
    if (g_store_hooks.page_mode_name)
        g_store_hooks.page_mode_name(n, scene_names[n - 1]);
}

void chan_name_received(int index, const uint8_t *bytes, int length)
{
    if (index < 0 || index >= static_cast<int>(STRIP_COUNT))
        return;
    queue_answer(&chan_name_req, index);
    copy_received(chan_names[index], bytes, length);
    chan_name_changed[index] = true;
    // Only the first change of a batch starts the timer.
    if (!name_timer_running) {
        name_timer_running = true;
        name_timer_start = hook_now();
    }
}

bool chan_names_pending() { return name_timer_running; }

void chan_names_deliver_due(uint32_t now)
{
    // The unsigned subtraction keeps the 100 ms test right across a wrap of the millisecond clock.
    if (!name_timer_running || now - name_timer_start < NAME_BATCH_MS)
        return;
    // The batch ends before delivery, so a name received during a page_name call starts a new
    // batch.
    name_timer_running = false;
    for (strip_no s = 0; s < STRIP_COUNT; s++) {
        if (!chan_name_changed[s])
            continue;
        chan_name_changed[s] = false;
        if (g_store_hooks.page_name)
            g_store_hooks.page_name(s, chan_names[s]);
    }
}
