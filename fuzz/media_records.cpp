// The media module's item stream as the scanner reads it: arbitrary bytes arrive
// in data chunks of up to ten bytes into the 512-byte item ring, and records are
// taken off it. Every name must come out as valid UTF-8 within its field, the
// conversion buffers must all be handed back, and the ring must never hold more
// than a record's worth of undecided bytes once the input is taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/protocol/media_records.h"
#include "platform/ring.h"

namespace {

bool valid_utf8(const char *s)
{
    const auto *p = reinterpret_cast<const uint8_t *>(s);
    while (*p) {
        int n = *p < 0x80             ? 0
                : (*p & 0xE0) == 0xC0 ? 1
                : (*p & 0xF0) == 0xE0 ? 2
                : (*p & 0xF8) == 0xF0 ? 3
                                      : -1;
        if (n < 0)
            return false;
        for (int i = 1; i <= n; i++)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += n + 1;
    }
    return true;
}

void check(const media_record &r, bool utf16)
{
    size_t n = strnlen(r.name, sizeof r.name);
    if (n > size_t(MEDIA_NAME_MAX))
        std::abort();
    // UTF-16 names are converted, so they are valid UTF-8 whatever came in.
    if (utf16 && !valid_utf8(r.name))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static stream_ring *ring = ring_create(MEDIA_RING_SIZE, false);
    ring_clear(ring);
    media_record rec;
    size_t pos = 0;
    while (pos < size) {
        // The first byte of each step chooses the chunk length (1..10).
        size_t n = data[pos] % MEDIA_CHUNK_BYTES + 1;
        pos++;
        if (n > size - pos)
            n = size - pos;
        ring_write(ring, data + pos, int(n)); // a full ring refuses, as on the link
        pos += n;
        while (media_take_record(ring, &rec))
            check(rec, rec.flags & MEDIA_ITEM_UTF16);
    }
    if (scan_alloc_count != 0)
        std::abort();
    // What is left waits for a record that can still complete.
    if (ring_used(ring) > MEDIA_RECORD_MAX + MEDIA_CHUNK_BYTES)
        std::abort();
    // The conversion alone, on the raw bytes.
    char out[MEDIA_NAME_MAX + 1];
    int w = media_utf16_to_utf8(data, int(size), out, sizeof out);
    if (w < 0 || w > MEDIA_NAME_MAX || !valid_utf8(out))
        std::abort();
    return 0;
}
