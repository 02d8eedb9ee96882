// Byte FIFO between one receiver thread (the only pusher) and the main thread
// (the only popper). Each side writes only its own position, so no lock is needed:
// the producer publishes a byte by storing `write` with release, the consumer frees
// a place by storing `read` with release.
#pragma once

#include <atomic>
#include <cstdint>

struct byte_fifo {
    uint8_t *data;
    int size;
    std::atomic<int> read;  // next byte to take (consumer side)
    std::atomic<int> write; // next free place (producer side)
};

// Uses `storage` of `size` bytes; one place stays free, so size - 1 bytes fit.
void fifo_init(byte_fifo *fifo, uint8_t *storage, int size);
int fifo_count(const byte_fifo *fifo);
// False (the byte is dropped) when the FIFO is full.
bool fifo_push(byte_fifo *fifo, uint8_t byte);
// False when the FIFO is empty.
bool fifo_pop(byte_fifo *fifo, uint8_t *out);
// Pushes as many of `length` bytes as fit (the rest are dropped) and returns that
// number; one publication for the lot.
int fifo_write(byte_fifo *fifo, const uint8_t *bytes, int length);
// Pops up to `max` bytes into `out` and returns how many; one release for the lot.
int fifo_read(byte_fifo *fifo, uint8_t *out, int max);
