// Hex traces of the link traffic. The passwords of code-58 frames are masked
// before anything is printed.
#include <cstdio>

#include "app/protocol/link_hooks.h"
#include "platform/link.h"
#include "platform/link_internal.h"

static trace_mask_state rx_mask;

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
    if (!trace_tx || length <= 0 || length > 1024)
        return;
    uint8_t masked[1024];
    trace_mask_frame(bytes, length, masked);
    trace_hex("S: ", masked, length);
}

void link_trace_rx(const uint8_t *bytes, int length)
{
    if (!trace_rx || length <= 0 || length > 1024)
        return;
    uint8_t masked[1024];
    for (int i = 0; i < length; i++)
        masked[i] = bytes[i];
    trace_mask(&rx_mask, masked, length);
    trace_hex("R: ", masked, length);
}

void link_trace_reset() { rx_mask = {}; }
