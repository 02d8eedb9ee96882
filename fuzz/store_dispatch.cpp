// Arbitrary received frames through the store's dispatcher (every code, with a
// good CRC so each handler is reached), then through the loop tasks; and the
// same bytes as a KEY=VALUE text and through the trace masker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/text_msg.h"

namespace {

uint32_t clock_ms;

int check_sent(const uint8_t *f, int n)
{
    // Everything the store sends is one whole frame that fits the length byte.
    if (n < 5 || n > 257 || f[0] != FRAME_START || f[1] + 2 != n)
        std::abort();
    return n;
}

void check_masked(const uint8_t *data, size_t size)
{
    uint8_t copy[512];
    size_t n = size < sizeof copy ? size : sizeof copy;
    std::memcpy(copy, data, n);
    trace_mask_state st = {};
    trace_mask(&st, copy, static_cast<int>(n / 2));
    trace_mask(&st, copy + n / 2, static_cast<int>(n - n / 2));
    for (size_t i = 0; i < n; i++)
        if (copy[i] != data[i] && copy[i] != '*')
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        param_meta_init();
        strip_table_ensure();
        g_link.send = check_sent;
        ready = true;
    }
    param_store_init();

    // The input is a run of frames: code, payload length, payload.
    size_t pos = 0;
    while (pos + 2 <= size) {
        uint8_t code = data[pos];
        size_t len = data[pos + 1];
        pos += 2;
        if (len > size - pos)
            len = size - pos;
        if (len > FRAME_MAX_PAYLOAD - 1)
            len = FRAME_MAX_PAYLOAD - 1; // the largest frame the parser delivers
        uint8_t frame[FRAME_BUFFER_SIZE + 8];
        int n = frame_build(frame, sizeof frame, code, data + pos, static_cast<int>(len));
        pos += len;
        if (n <= 0)
            continue;
        store_dispatch(frame, n);
        clock_ms += 20;
        sync_loop_pass(clock_ms);
    }

    char text[300];
    size_t t = size < sizeof text - 1 ? size : sizeof text - 1;
    std::memcpy(text, data, t);
    text[t] = '\0';
    on_text_answer(text);
    on_text_result(text);
    char value[64];
    text_lookup(text, "CMD", value, sizeof value);
    check_masked(data, size);
    return 0;
}
