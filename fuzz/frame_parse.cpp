// Feeds arbitrary bytes through the stream parser the way the main loop does:
// chunks into the ring, frames taken in normal mode, then one peek round. Every
// frame returned must be whole and carry a good CRC.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/protocol/frame.h"
#include "platform/ring.h"

namespace {

void check_frame(const uint8_t *f, int n, int buffer_size)
{
    if (n < 4 || n > buffer_size || f[0] != FRAME_START || f[1] + 2 != n)
        std::abort();
    if (frame_crc(f, f[1]) != uint16_t((f[n - 2] << 8) | f[n - 1]))
        std::abort();
}

void drain(stream_ring *ring, uint8_t *buf, int buffer_size, bool peek)
{
    for (;;) {
        int before = ring_used(ring);
        int n = frame_parse(ring, buf, buffer_size, peek);
        if (n == 0)
            return;
        check_frame(buf, n, buffer_size);
        if (ring_used(ring) > before - n)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // First byte: chunk size for the ring writes; second: a smaller parser buffer
    // now and then, to exercise the too-long path.
    int chunk = data[0] % 64 + 1;
    int buffer_size = (data[1] & 0x80) ? FRAME_BUFFER_SIZE : 5 + data[1];
    data += 2;
    size -= 2;

    datagram_check(data, size);

    static uint8_t buf[FRAME_BUFFER_SIZE];
    stream_ring *ring = ring_create(1024, false);
    for (size_t off = 0; off < size; off += size_t(chunk)) {
        int n = int(size - off < size_t(chunk) ? size - off : size_t(chunk));
        ring_write(ring, data + off, n);
        drain(ring, buf, buffer_size, false);
        if (ring_used(ring) > 0)
            drain(ring, buf, buffer_size, true);
    }
    ring_free(ring);
    return 0;
}
