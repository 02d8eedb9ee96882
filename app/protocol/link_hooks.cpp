/*
 * Wraps g_link's pointers so callers never test them: sends and the type fall back to 0 without a
 * transport. link_hook_send_frame builds its frame on the stack first.
 */
#include "app/protocol/link_hooks.h"

#include "app/protocol/frame.h"

link_hooks g_link = {};

int link_hook_send(const uint8_t *bytes, int length)
{
    if (!g_link.send || !bytes || length <= 0)
        return 0;
    return g_link.send(bytes, length);
}

int link_hook_send_frame(uint8_t code, const uint8_t *payload, int length)
{
    uint8_t frame[FRAME_BUFFER_SIZE + 8];
    int n = frame_build(frame, sizeof frame, code, payload, length);
    return n > 0 ? link_hook_send(frame, n) : 0;
}

int link_hook_type() { return g_link.type ? g_link.type() : 0; }
