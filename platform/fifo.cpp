/*
 * Keeps bytes in a ring indexed by two positions that each wrap from size - 1 back to 0. The ring
 * is empty when the positions are equal and full when advancing write would reach read.
 * Single-byte push and pop and the bulk write and read all derive the used count the same way.
 * They differ only in moving one byte or copying a span, which may wrap once, before publishing
 * the new position with release.
 */
#include "platform/fifo.h"

#include <cstring>

void fifo_init(byte_fifo *fifo, uint8_t *storage, int size)
{
    fifo->data = storage;
    fifo->size = size;
    // Both positions start at 0, which is the empty state.
    fifo->read.store(0, std::memory_order_relaxed);
    fifo->write.store(0, std::memory_order_release);
}

int fifo_count(const byte_fifo *fifo)
{
    int w = fifo->write.load(std::memory_order_acquire);
    int r = fifo->read.load(std::memory_order_acquire);
    int n = w - r;
    // Positions wrap, so write may sit behind read: with size 8, write 2 and read 6, 2 - 6 = -4
    // becomes 4 bytes held.
    return n < 0 ? n + fifo->size : n;
}

bool fifo_push(byte_fifo *fifo, uint8_t byte)
{
    // A ring of fewer than two places can hold nothing, since one place always stays free.
    if (fifo->size < 2)
        return false;
    int w = fifo->write.load(std::memory_order_relaxed);
    int next = w + 1 == fifo->size ? 0 : w + 1;
    // The acquire pairs with the consumer's release of read, so a place it has freed is no longer
    // being copied when it is overwritten here.
    if (next == fifo->read.load(std::memory_order_acquire))
        return false;
    // The byte is stored before write is released, so a consumer that sees the new write also sees
    // the byte.
    fifo->data[w] = byte;
    fifo->write.store(next, std::memory_order_release);
    return true;
}

bool fifo_pop(byte_fifo *fifo, uint8_t *out)
{
    int r = fifo->read.load(std::memory_order_relaxed);
    // Equal positions mean empty; the acquire of write makes the producer's byte at r visible
    // before it is copied.
    if (r == fifo->write.load(std::memory_order_acquire))
        return false;
    *out = fifo->data[r];
    fifo->read.store(r + 1 == fifo->size ? 0 : r + 1, std::memory_order_release);
    return true;
}

// Copies `n` bytes between a linear buffer and the FIFO's storage from `at`,
// wrapping once at the end; returns the position after them.
static int copy_in(byte_fifo *fifo, int at, const uint8_t *bytes, int n)
{
    // first is what fits before the end; e.g. size 8, at 6, n 5: 2 bytes go to places 6..7, the
    // other 3 to 0..2, and the returned position is 11 - 8 = 3.
    int first = fifo->size - at < n ? fifo->size - at : n;
    std::memcpy(fifo->data + at, bytes, size_t(first));
    std::memcpy(fifo->data, bytes + first, size_t(n - first));
    at += n;
    return at >= fifo->size ? at - fifo->size : at;
}

static int copy_out(const byte_fifo *fifo, int at, uint8_t *out, int n)
{
    int first = fifo->size - at < n ? fifo->size - at : n;
    std::memcpy(out, fifo->data + at, size_t(first));
    std::memcpy(out + first, fifo->data, size_t(n - first));
    at += n;
    return at >= fifo->size ? at - fifo->size : at;
}

int fifo_write(byte_fifo *fifo, const uint8_t *bytes, int length)
{
    if (fifo->size < 2 || length <= 0)
        return 0;
    int w = fifo->write.load(std::memory_order_relaxed);
    int r = fifo->read.load(std::memory_order_acquire);
    int used = w - r < 0 ? w - r + fifo->size : w - r;
    // One place is kept free so full and empty differ: size 8 with 3 used leaves room for 4.
    int room = fifo->size - 1 - used;
    int n = length < room ? length : room;
    if (n <= 0)
        return 0;
    fifo->write.store(copy_in(fifo, w, bytes, n), std::memory_order_release);
    return n;
}

int fifo_read(byte_fifo *fifo, uint8_t *out, int max)
{
    int r = fifo->read.load(std::memory_order_relaxed);
    int w = fifo->write.load(std::memory_order_acquire);
    int used = w - r < 0 ? w - r + fifo->size : w - r;
    int n = max < used ? max : used;
    if (n <= 0)
        return 0;
    fifo->read.store(copy_out(fifo, r, out, n), std::memory_order_release);
    return n;
}
