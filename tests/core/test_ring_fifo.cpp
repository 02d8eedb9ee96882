/*
 * Tests the platform byte ring, the byte FIFO and the thread wrapper. The ring tests write,
 * discard, peek and copy through stream_ring in both refusing and overwriting modes, and
 * contents() reads back everything held. The FIFO tests check transfers of single bytes and of
 * chunks. They then run a producer thread against the consuming test thread, both sharing one
 * stress record that is set up with fifo_init before the start and joined before it leaves scope.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/fifo.h"
#include "platform/ring.h"
#include "platform/thread.h"

namespace {

// Returns n bytes counting up from `from`; uint8_t wraps past 255, so seq(1024) is 0..255 four
// times over.
std::vector<uint8_t> seq(int n, int from = 0)
{
    std::vector<uint8_t> v(static_cast<size_t>(n));
    std::iota(v.begin(), v.end(), uint8_t(from));
    return v;
}

std::vector<uint8_t> contents(const stream_ring *r)
{
    std::vector<uint8_t> v(size_t(ring_used(r)));
    if (!v.empty())
        ring_copy(r, v.data(), int(v.size()), 0);
    return v;
}

} // namespace

TEST(Ring, WriteLimitsWithoutOverwrite)
{
    stream_ring *r = ring_create(1024, false);
    auto one = seq(1), full = seq(1024);
    EXPECT_EQ(ring_write(r, one.data(), 0), 0);
    EXPECT_EQ(ring_write(r, one.data(), -1), 0);
    auto too_big = seq(1025);
    EXPECT_EQ(ring_write(r, too_big.data(), 1025), 0);

    // A chunk of the whole capacity fits only into an empty ring, and fills it.
    EXPECT_EQ(ring_write(r, one.data(), 1), 1);
    // A write that does not fit whole is refused: with one byte held, 1024 more return 0 and used
    // stays 1.
    EXPECT_EQ(ring_write(r, full.data(), 1024), 0);
    EXPECT_EQ(ring_used(r), 1);
    ring_clear(r);
    EXPECT_EQ(ring_write(r, full.data(), 1024), 1024);
    EXPECT_EQ(r->full, 1);
    EXPECT_EQ(ring_used(r), 1024);
    EXPECT_EQ(contents(r), full);
    EXPECT_EQ(ring_write(r, one.data(), 1), 0);
    EXPECT_EQ(ring_discard(r, 1), 1);
    EXPECT_EQ(r->full, 0);
    EXPECT_EQ(ring_used(r), 1023);
    ring_free(r);
}

TEST(Ring, WrapsAndOverwritesOldestBytes)
{
    stream_ring *r = ring_create(8, true);
    auto a = seq(6, 0), b = seq(5, 100);
    ring_write(r, a.data(), 6);
    EXPECT_EQ(ring_discard(r, 4), 4); // read position 4
    ring_write(r, b.data(), 5);       // wraps: holds 4,5,100..104
    EXPECT_EQ(contents(r), (std::vector<uint8_t> {4, 5, 100, 101, 102, 103, 104}));
    // Seven bytes are held; three more make 10 against capacity 8, so two must go.
    auto c = seq(3, 200);
    EXPECT_EQ(ring_write(r, c.data(), 3), 3); // drops the two oldest bytes
    EXPECT_EQ(contents(r), (std::vector<uint8_t> {100, 101, 102, 103, 104, 200, 201, 202}));
    EXPECT_EQ(r->full, 1);

    uint8_t x = 0;
    // Peek and copy offsets count from the oldest held byte, so offset 7 is the newest of the
    // eight.
    EXPECT_TRUE(ring_peek(r, 7, &x));
    EXPECT_EQ(x, 202);
    EXPECT_FALSE(ring_peek(r, 8, &x));
    uint8_t out[8];
    // From offset 6 only two bytes remain, so a request for 8 returns 2.
    EXPECT_EQ(ring_copy(r, out, 8, 6), 2);
    EXPECT_EQ(out[0], 201);
    EXPECT_EQ(ring_copy(r, out, 1, 8), 0);
    EXPECT_EQ(ring_discard(r, 100), 8);
    EXPECT_EQ(ring_used(r), 0);
    EXPECT_FALSE(ring_peek(r, 0, &x));
    ring_free(r);
}

TEST(Fifo, HoldsSizeMinusOneBytes)
{
    uint8_t storage[1024];
    byte_fifo f;
    fifo_init(&f, storage, 1024);
    for (int i = 0; i < 1023; i++)
        ASSERT_TRUE(fifo_push(&f, uint8_t(i)));
    EXPECT_FALSE(fifo_push(&f, 0xEE)); // the 1024th is dropped
    EXPECT_EQ(fifo_count(&f), 1023);
    uint8_t b;
    for (int i = 0; i < 1023; i++) {
        ASSERT_TRUE(fifo_pop(&f, &b));
        ASSERT_EQ(b, uint8_t(i));
    }
    EXPECT_FALSE(fifo_pop(&f, &b));
    EXPECT_EQ(fifo_count(&f), 0);
}

namespace {

// Shared by both threads: the FIFO, its 64 bytes of storage and the number of bytes the producer
// sends.
struct stress {
    byte_fifo fifo;
    uint8_t storage[64];
    int total;
};

void producer(void *arg)
{
    stress *s = static_cast<stress *>(arg);
    // Byte i is i*7 cut to 8 bits; the consumer recomputes it, so a lost or repeated byte shows as
    // a mismatch unless the gap is a multiple of 256.
    for (int i = 0; i < s->total; i++)
        while (!fifo_push(&s->fifo, uint8_t(i * 7)))
            std::this_thread::yield(); // full: the consumer frees space
}

} // namespace

// One producer thread and one consumer thread through a small FIFO: every byte
// arrives once and in order.
TEST(Fifo, TwoThreadStress)
{
    stress s;
    s.total = 500'000;
    fifo_init(&s.fifo, s.storage, sizeof s.storage);
    thread_rec t;
    ASSERT_EQ(thread_start(&t, producer, &s), 0);
    ASSERT_NE(t.id, thread_id());
    int got = 0;
    bool in_order = true;
    while (got < s.total) {
        uint8_t b;
        if (fifo_pop(&s.fifo, &b)) {
            in_order = in_order && b == uint8_t(got * 7);
            got++;
        } else {
            std::this_thread::yield();
        }
        // Sampled while the producer runs, the fill must stay within 0..63 for 64 bytes of
        // storage.
        int c = fifo_count(&s.fifo);
        in_order = in_order && c >= 0 && c < 64;
    }
    thread_join(t.id);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(fifo_count(&s.fifo), 0);
}

// Chunks: what does not fit is dropped and counted out; chunks wrap the storage.
TEST(Fifo, ChunkWriteAndReadWrap)
{
    uint8_t storage[16];
    byte_fifo f;
    fifo_init(&f, storage, sizeof storage);
    uint8_t in[20], out[20];
    for (int i = 0; i < 20; i++)
        in[i] = uint8_t(i + 1);
    // Only 15 of the 20 bytes fit into 16 bytes of storage, and the rest are dropped.
    EXPECT_EQ(fifo_write(&f, in, 20), 15); // size - 1 fit
    EXPECT_EQ(fifo_read(&f, out, 10), 10);
    EXPECT_EQ(fifo_write(&f, in, 8), 8); // wraps the end of the storage
    EXPECT_EQ(fifo_count(&f), 13);
    // Returns 13 of the 20 asked for: first the 5 left from the first write, in[10..14], then the
    // 8 just written.
    EXPECT_EQ(fifo_read(&f, out, 20), 13);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(out[i], in[10 + i]);
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(out[5 + i], in[i]);
    EXPECT_EQ(fifo_read(&f, out, 20), 0);
}

namespace {

void chunk_producer(void *arg)
{
    stress *s = static_cast<stress *>(arg);
    uint8_t chunk[23];
    int sent = 0;
    while (sent < s->total) {
        // Chunk lengths cycle 1..23 with the bytes sent so far, cut to what is left: sent 0 gives
        // 1, sent 1 gives 2, sent 3 gives 4.
        int n = std::min<int>(1 + sent % 23, s->total - sent);
        for (int k = 0; k < n; k++)
            chunk[k] = uint8_t((sent + k) * 7);
        int done = 0;
        while (done < n) {
            // A nearly full FIFO takes part of a chunk, so writing resumes from `done` until all
            // of it is in.
            int w = fifo_write(&s->fifo, chunk + done, n - done);
            if (!w)
                std::this_thread::yield();
            done += w;
        }
        sent += n;
    }
}

} // namespace

TEST(Fifo, TwoThreadChunkStress)
{
    stress s;
    s.total = 500'000;
    fifo_init(&s.fifo, s.storage, sizeof s.storage);
    thread_rec t;
    ASSERT_EQ(thread_start(&t, chunk_producer, &s), 0);
    int got = 0;
    bool in_order = true;
    uint8_t buf[29];
    while (got < s.total) {
        // Read sizes cycle 1..29, a period unlike the producer's 23, so reads straddle chunk
        // boundaries and the end of the storage.
        int n = fifo_read(&s.fifo, buf, 1 + got % 29);
        if (!n)
            std::this_thread::yield();
        for (int k = 0; k < n; k++)
            in_order = in_order && buf[k] == uint8_t((got + k) * 7);
        got += n;
    }
    thread_join(t.id);
    EXPECT_TRUE(in_order);
    EXPECT_EQ(got, s.total);
}

TEST(Thread, StartsRunsAndJoins)
{
    std::atomic<int> ran {0};
    thread_rec t;
    // A lambda without captures converts to the plain function pointer that thread_start takes,
    // and its result comes back through the atomic.
    ASSERT_EQ(thread_start(
                  &t, [](void *p) { static_cast<std::atomic<int> *>(p)->store(42); }, &ran),
              0);
    thread_join(t.id);
    EXPECT_EQ(ran.load(), 42);
    thread_join(thread_id()); // id 0 is ignored
}
