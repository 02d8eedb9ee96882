// Stream ring: the byte ring the frame parser reads from. Filled by the main loop
// from the link, read and consumed by the parser; one thread only.
#pragma once

#include <cstdint>

struct stream_ring {
    int write; // next free place
    int read;  // next byte to read
    uint8_t *data;
    int capacity;
    uint8_t overwrite; // 1: a write that does not fit drops the oldest bytes
    uint8_t full;      // 1 when write met read after a write
};

// A new empty ring of `capacity` bytes; nullptr for a capacity below 1 or when
// memory runs out.
stream_ring *ring_create(int capacity, bool overwrite);
void ring_free(stream_ring *ring);
void ring_clear(stream_ring *ring);
int ring_used(const stream_ring *ring);
// The byte `offset` places after the read position; false when offset is not
// below the used count.
bool ring_peek(const stream_ring *ring, int offset, uint8_t *out);
// Appends `length` bytes and returns how many were written: 0 for a length of 0
// or less or above the capacity, and, with overwrite off, when they do not fit.
int ring_write(stream_ring *ring, const uint8_t *bytes, int length);
// Copies up to `count` bytes starting `offset` bytes after the read position
// without consuming them; returns the number copied.
int ring_copy(const stream_ring *ring, uint8_t *out, int count, int offset);
// Consumes up to `count` bytes; returns the number consumed.
int ring_discard(stream_ring *ring, int count);
