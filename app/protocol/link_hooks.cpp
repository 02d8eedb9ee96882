#include "app/protocol/link_hooks.h"

link_hooks g_link = {};

int link_hook_send(const uint8_t *bytes, int length)
{
    if (!g_link.send || !bytes || length <= 0)
        return 0;
    return g_link.send(bytes, length);
}

int link_hook_type()
{
    return g_link.type ? g_link.type() : 0;
}
