/*
 * Builds and sends the scene-transfer request frames and checks their replies, keeping the
 * transferred words, strip names and scene-name text in shared buffers. Each request stores its
 * scene in the status table and clears its reply flag. Word requests also remember their start
 * word, and name requests the strip index. xfer_on_reply drops any reply whose scene, start or
 * index differs, and sets the matching flag, which the caller polls after each request.
 */
#include "app/protocol/xfer.h"

#include <cstring>

#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_store.h"

uint16_t xfer_words[PARAM_COUNT];
char xfer_names[STRIP_COUNT][32];
char xfer_text[XFER_TEXT_SIZE];
bool xfer_reply_flag[XFER_REPLY_COUNT];

// Start word of the last read and write request; a reply carrying another start is dropped.
static int expect_read_start;
static int expect_write_start;

// Words per code-91 frame: scene, count and start take 4 of the 252 payload bytes.
constexpr int XFER_MAX_WORDS = 124;

void xfer_init()
{
    std::memset(xfer_words, 0, sizeof xfer_words);
    std::memset(xfer_names, 0, sizeof xfer_names);
    std::memset(xfer_text, 0, sizeof xfer_text);
    std::memset(xfer_reply_flag, 0, sizeof xfer_reply_flag);
    expect_read_start = expect_write_start = 0;
}

static void send(uint8_t code, const uint8_t *payload, int length)
{
    link_hook_send_frame(code, payload, length);
}

static void begin(int scene, xfer_reply reply)
{
    status_table[STATUS_XFER_SCENE] = static_cast<uint8_t>(scene);
    xfer_reply_flag[reply] = false;
}

// Name bytes without the terminator, at most 31.
static int name_length(const char *name, int cap)
{
    int n = 0;
    while (n < cap && name[n])
        n++;
    return n;
}

void xfer_read_words(int scene, int count, int start)
{
    begin(scene, XFER_READ_WORDS);
    // Masked to 16 bits because the reply's start field is 16 bits.
    expect_read_start = start & 0xFFFF;
    uint8_t p[4] = {static_cast<uint8_t>(scene), static_cast<uint8_t>(count),
                    static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start)};
    send(MSG_XFER_READ, p, 4);
}

void xfer_write_words(int scene, int count, int start)
{
    if (count < 0)
        count = 0;
    // Count is clamped to 0..124 so the payload, 4 header bytes plus 2 per word, fits p: 124 words
    // give 4 + 248 = 252 bytes.
    if (count > XFER_MAX_WORDS)
        count = XFER_MAX_WORDS;
    begin(scene, XFER_WRITE_WORDS);
    expect_write_start = start & 0xFFFF;
    uint8_t p[4 + 2 * XFER_MAX_WORDS];
    p[0] = static_cast<uint8_t>(scene);
    p[1] = static_cast<uint8_t>(count);
    frame_put16(p + 2, static_cast<unsigned>(start));
    for (int i = 0; i < count; i++) {
        int idx = start + i;
        // Negative indices or indices past ID_LAST send 0 instead of reading outside xfer_words.
        frame_put16(p + 4 + 2 * i, idx >= 0 && idx <= ID_LAST ? xfer_words[idx] : 0);
    }
    send(MSG_XFER_WRITE, p, 4 + 2 * count);
}

void xfer_finish(int scene)
{
    begin(scene, XFER_FINISH);
    uint8_t p[1] = {static_cast<uint8_t>(scene)};
    send(MSG_XFER_FINISH, p, 1);
}

void xfer_read_name(int scene, int index)
{
    begin(scene, XFER_READ_NAME);
    status_table[STATUS_XFER_NAME] = static_cast<uint8_t>(index);
    uint8_t p[2] = {static_cast<uint8_t>(scene), static_cast<uint8_t>(index)};
    send(MSG_XFER_NAME_READ, p, 2);
}

void xfer_write_name(int scene, int index)
{
    if (index < 0 || index >= static_cast<int>(STRIP_COUNT))
        return;
    begin(scene, XFER_WRITE_NAME);
    status_table[STATUS_XFER_NAME] = static_cast<uint8_t>(index);
    uint8_t p[2 + 31];
    p[0] = static_cast<uint8_t>(scene);
    p[1] = static_cast<uint8_t>(index);
    int n = name_length(xfer_names[index], 31);
    std::memcpy(p + 2, xfer_names[index], static_cast<size_t>(n));
    send(MSG_XFER_NAME_WRITE, p, 2 + n);
}

void xfer_read_scene_name(int scene)
{
    begin(scene, XFER_READ_SCENE_NAME);
    uint8_t p[1] = {static_cast<uint8_t>(scene)};
    send(MSG_XFER_SCENE_NAME, p, 1);
}

void xfer_write_scene_name(int scene)
{
    begin(scene, XFER_WRITE_SCENE_NAME);
    uint8_t p[1 + 31];
    p[0] = static_cast<uint8_t>(scene);
    int n = name_length(xfer_text, 31);
    std::memcpy(p + 1, xfer_text, static_cast<size_t>(n));
    send(MSG_XFER_SCENE_RENAME, p, 1 + n);
}

void xfer_on_reply(const uint8_t *f, int F)
{
    // In a reply, f[2] is the code and f[3] the scene; a reply for another scene, or one shorter
    // than 6 bytes, is dropped.
    if (F < 6 || f[3] != status_table[STATUS_XFER_SCENE])
        return;
    switch (f[2]) {
    case MSG_XFER_READ: {
        if (F < 9)
            return;
        int n = f[4];
        int start = frame_get16(f + 5);
        // Word i sits at offset 7 + 2i, and the frame must hold all n words plus 2 trailing bytes:
        // with n = 3 it needs at least 9 + 6 = 15 bytes.
        if (start != expect_read_start || F < 9 + 2 * n)
            return;
        for (int i = 0; i < n; i++)
            if (start + i <= ID_LAST)
                xfer_words[start + i] = frame_get16(f + 7 + 2 * i);
        xfer_reply_flag[XFER_READ_WORDS] = true;
        break;
    }
    case MSG_XFER_WRITE:
        if (F >= 8 && frame_get16(f + 4) == expect_write_start)
            xfer_reply_flag[XFER_WRITE_WORDS] = true;
        break;
    case MSG_XFER_FINISH: xfer_reply_flag[XFER_FINISH] = true; break;
    case MSG_XFER_SCENE_RENAME: xfer_reply_flag[XFER_WRITE_SCENE_NAME] = true; break;
    case MSG_XFER_NAME_READ: {
        if (F < 7)
            return;
        int index = f[4];
        // A name reply must name the strip last requested; the name is the bytes from offset 5 up
        // to the last 2, cut to 31 and terminated.
        if (index > 63 || index != status_table[STATUS_XFER_NAME])
            return;
        int n = F - 7;
        if (n > 31)
            n = 31;
        std::memcpy(xfer_names[index], f + 5, static_cast<size_t>(n));
        xfer_names[index][n] = '\0';
        xfer_reply_flag[XFER_READ_NAME] = true;
        break;
    }
    case MSG_XFER_NAME_WRITE:
        if (F >= 7 && f[4] == status_table[STATUS_XFER_NAME])
            xfer_reply_flag[XFER_WRITE_NAME] = true;
        break;
    case MSG_XFER_SCENE_NAME: {
        // The scene name runs from offset 4 to 2 bytes before the end; F of at least 6 keeps n
        // from going negative, and the cap leaves room for the terminator.
        int n = F - 6;
        if (n > XFER_TEXT_SIZE - 1)
            n = XFER_TEXT_SIZE - 1;
        std::memcpy(xfer_text, f + 4, static_cast<size_t>(n));
        xfer_text[n] = '\0';
        xfer_reply_flag[XFER_READ_SCENE_NAME] = true;
        break;
    }
    default: break;
    }
}
