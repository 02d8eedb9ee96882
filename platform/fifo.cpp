#include "platform/fifo.h"

void fifo_init(byte_fifo *fifo, uint8_t *storage, int size)
{
    fifo->data = storage;
    fifo->size = size;
    fifo->read.store(0, std::memory_order_relaxed);
    fifo->write.store(0, std::memory_order_release);
}

int fifo_count(const byte_fifo *fifo)
{
    int w = fifo->write.load(std::memory_order_acquire);
    int r = fifo->read.load(std::memory_order_acquire);
    int n = w - r;
    return n < 0 ? n + fifo->size : n;
}

bool fifo_push(byte_fifo *fifo, uint8_t byte)
{
    if (fifo->size < 2)
        return false;
    int w = fifo->write.load(std::memory_order_relaxed);
    int next = w + 1 == fifo->size ? 0 : w + 1;
    if (next == fifo->read.load(std::memory_order_acquire))
        return false;
    fifo->data[w] = byte;
    fifo->write.store(next, std::memory_order_release);
    return true;
}

bool fifo_pop(byte_fifo *fifo, uint8_t *out)
{
    int r = fifo->read.load(std::memory_order_relaxed);
    if (r == fifo->write.load(std::memory_order_acquire))
        return false;
    *out = fifo->data[r];
    fifo->read.store(r + 1 == fifo->size ? 0 : r + 1, std::memory_order_release);
    return true;
}
