/*
 * Fixed-capacity byte ring. read and write stay in [0, capacity), and when they are equal, the
 * full flag tells a full ring from an empty one. A write either fits, drops the oldest bytes in
 * overwrite mode, or is refused whole. Readers look ahead with ring_peek and ring_copy without
 * consuming, then consume with ring_discard.
 */
#include "platform/ring.h"

#include <cstdlib>
#include <cstring>

stream_ring *ring_create(int capacity, bool overwrite)
{
    if (capacity < 1)
        return nullptr;
    // calloc zeroes read, write and full, so the ring starts empty.
    stream_ring *ring = static_cast<stream_ring *>(std::calloc(1, sizeof(stream_ring)));
    if (!ring)
        return nullptr;
    ring->data = static_cast<uint8_t *>(std::calloc(size_t(capacity), 1));
    if (!ring->data) {
        std::free(ring);
        return nullptr;
    }
    ring->capacity = capacity;
    ring->overwrite = overwrite ? 1 : 0;
    return ring;
}

void ring_free(stream_ring *ring)
{
    if (!ring)
        return;
    std::free(ring->data);
    std::free(ring);
}

// Only the indices are reset; the storage and capacity are kept.
void ring_clear(stream_ring *ring)
{
    ring->read = 0;
    ring->write = 0;
    ring->full = 0;
}

int ring_used(const stream_ring *ring)
{
    if (ring->full)
        return ring->capacity;
    // With capacity 8, read 6 and write 2, n is -4, giving 4 used.
    int n = ring->write - ring->read;
    return n < 0 ? n + ring->capacity : n;
}

bool ring_peek(const stream_ring *ring, int offset, uint8_t *out)
{
    if (offset < 0 || offset >= ring_used(ring))
        return false;
    *out = ring->data[(ring->read + offset) % ring->capacity];
    return true;
}

int ring_discard(stream_ring *ring, int count)
{
    int used = ring_used(ring);
    if (count > used)
        count = used;
    if (count <= 0)
        return 0;
    ring->read = (ring->read + count) % ring->capacity;
    // Consuming at least one byte always leaves room, so full is cleared.
    ring->full = 0;
    return count;
}

int ring_write(stream_ring *ring, const uint8_t *bytes, int length)
{
    // A length above the capacity is refused even in overwrite mode.
    if (length <= 0 || length > ring->capacity)
        return 0;
    int space = ring->capacity - ring_used(ring);
    if (space < length) {
        if (!ring->overwrite)
            return 0;
        // Capacity 8, 6 used, length 4: space is 2, so the 2 oldest bytes are dropped.
        ring_discard(ring, length - space);
    }
    int first = ring->capacity - ring->write;
    if (first > length)
        first = length;
    std::memcpy(ring->data + ring->write, bytes, size_t(first));
    // The write wraps. With write at 6 and length 4, 2 bytes go at the end and 2 at the start;
    // without a wrap, this copy has length 0.
    std::memcpy(ring->data, bytes + first, size_t(length - first));
    ring->write = (ring->write + length) % ring->capacity;
    // Since length is at least 1, write meeting read can only mean the ring is now full.
    ring->full = ring->write == ring->read ? 1 : 0;
    return length;
}

int ring_copy(const stream_ring *ring, uint8_t *out, int count, int offset)
{
    int used = ring_used(ring);
    if (offset < 0 || offset >= used || count <= 0)
        return 0;
    // Capacity 8, 5 used, offset 3, count 10: the count is cut to 2.
    if (count > used - offset)
        count = used - offset;
    int start = (ring->read + offset) % ring->capacity;
    int first = ring->capacity - start;
    if (first > count)
        first = count;
    std::memcpy(out, ring->data + start, size_t(first));
    std::memcpy(out + first, ring->data, size_t(count - first));
    return count;
}
