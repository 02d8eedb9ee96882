// Hex traces of the link traffic. Secret values are masked (by the masks set
// from above) before anything is printed.
#include <cstdio>

#include "platform/link.h"
#include "platform/link_internal.h"

static link_trace_masks masks;

void link_set_trace_masks(const link_trace_masks &m) { masks = m; }

void trace_hex(const char *prefix, const uint8_t *bytes, int length)
{
    static const char digits[] = "0123456789ABCDEF";
    if (length < 0)
        length = 0;
    // Built whole and written at once so that lines of the two directions never mix.
    char line[2 * 1024 + 64];
    int n = snprintf(line, 32, "%s", prefix ? prefix : "");
    for (int i = 0; i < length && n < (int)sizeof line - 40; i++) {
        line[n++] = digits[bytes[i] >> 4];
        line[n++] = digits[bytes[i] & 15];
    }
    n += snprintf(line + n, 40, " ts: %u\n", link_tick());
    fwrite(line, 1, (size_t)n, stdout);
    fflush(stdout);
}

void link_trace_tx(const uint8_t *bytes, int length)
{
    if (!trace_tx || !masks.frame || length <= 0 || length > 1024)
        return;
    uint8_t masked[1024];
    masks.frame(bytes, length, masked);
    trace_hex("S: ", masked, length);
}

void link_trace_rx(const uint8_t *bytes, int length)
{
    if (!trace_rx || !masks.chunk || length <= 0 || length > 1024)
        return;
    uint8_t masked[1024];
    for (int i = 0; i < length; i++)
        masked[i] = bytes[i];
    masks.chunk(masked, length);
    trace_hex("R: ", masked, length);
}

void link_trace_rx_dropped(uint32_t count)
{
    if (!trace_rx || count == 0)
        return;
    printf("R: dropped %u datagram(s), receive queue full ts: %u\n", count, link_tick());
    fflush(stdout);
}

void link_trace_reset()
{
    if (masks.reset)
        masks.reset();
}
