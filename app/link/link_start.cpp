/*
 * Connects the platform transport to the protocol's link hooks and sets the trace masks, the chunk
 * mask keeping its state across calls until reset, then opens the transport.
 */
#include "app/link/link_start.h"

#include "app/protocol/link_hooks.h"
#include "platform/link.h"

namespace {

trace_mask_state rx_mask;

void mask_chunk(uint8_t *bytes, int length) { trace_mask(&rx_mask, bytes, length); }
void mask_reset() { rx_mask = {}; }
int hook_type() { return link_type; }

} // namespace

bool link_start()
{
    g_link.send = link_send;
    g_link.type = hook_type;
    g_link.stop = link_stop;
    link_set_trace_masks({trace_mask_frame, mask_chunk, mask_reset});
    return link_open();
}
