/*
 * Tests the framing layer: frame_crc, frame_build, datagram_check on single datagrams, and
 * frame_parse, which pulls frames out of a stream_ring. A frame starts with 0x80, then a length
 * byte L that counts every byte after it, then the code, the payload and a two-byte CRC, high byte
 * first, taken over everything before it. frame_parse copies one frame into the caller's buffer
 * and returns its length, or 0 if it has none. Its peek mode may look past a head that is stalled.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/protocol/frame.h"
#include "platform/ring.h"

namespace {

using bytes = std::vector<uint8_t>;

// When frame_build fails it returns 0, and the vector comes back empty.
bytes build(uint8_t code, const bytes &payload)
{
    uint8_t buf[300];
    int n = frame_build(buf, sizeof buf, code, payload.data(), int(payload.size()));
    return bytes(buf, buf + n);
}

struct ring_fixture : ::testing::Test {
    // Each test gets a new 1024-byte ring, which the destructor frees.
    stream_ring *ring = ring_create(1024, false);
    uint8_t buf[FRAME_BUFFER_SIZE];
    ~ring_fixture() override { ring_free(ring); }
    void put(const bytes &b)
    {
        ASSERT_EQ(ring_write(ring, b.data(), int(b.size())), int(b.size()));
    }
    // Returns the frame that frame_parse copied into buf, or an empty vector when it returned 0.
    bytes next(bool peek = false)
    {
        int n = frame_parse(ring, buf, sizeof buf, peek);
        return bytes(buf, buf + n);
    }
};

} // namespace

TEST(Frame, CrcCheckValue)
{
    // "123456789" is the usual CRC check string; an empty input returns the start value 0xFFFF
    // unchanged.
    EXPECT_EQ(frame_crc(reinterpret_cast<const uint8_t *>("123456789"), 9), 0x4B37);
    EXPECT_EQ(frame_crc(nullptr, 0), 0xFFFF);
}

TEST(Frame, FixedFramesAreBuiltFromCodeAndPayload)
{
    // Each fixed frame must equal a fresh build from its code and payload, and must pass
    // datagram_check.
    struct {
        const uint8_t *frame;
        int len;
        uint8_t code;
        bytes payload;
    } cases[] = {
        {probe_frame, PROBE_FRAME_LEN, 6, {0, 0}},
        {probe_answer_frame, PROBE_ANSWER_LEN, 6, {0, 0, 0, 0}},
        {discovery_request_frame, DISCOVERY_REQUEST_LEN, 0, {0}},
    };
    for (auto &c : cases) {
        EXPECT_EQ(build(c.code, c.payload), bytes(c.frame, c.frame + c.len));
        EXPECT_TRUE(datagram_check(c.frame, size_t(c.len)));
    }
    // Traced: 0x80, then L=5 (code, two payload bytes, two CRC bytes), code 6, payload 00 00, CRC
    // 13 C5; the total is L+2 = 7 bytes.
    EXPECT_EQ(bytes(probe_frame, probe_frame + 7),
              (bytes {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5}));
}

TEST(Frame, BuildLimitsAndPayloadInPlace)
{
    uint8_t buf[260];
    bytes payload(252, 0xAB);
    // 252 payload bytes plus the code and two CRC bytes give L=255, the largest value the byte
    // holds, and 257 bytes in all; the buffer must be at least that long.
    EXPECT_EQ(frame_build(buf, 257, 3, payload.data(), 252), 257);
    EXPECT_EQ(buf[1], 255);
    EXPECT_EQ(frame_build(buf, 256, 3, payload.data(), 252), 0); // buffer too small
    EXPECT_EQ(frame_build(buf, 260, 3, payload.data(), 253), 0); // L would overflow

    // Payload already at offset 3 is used as it stands.
    std::memcpy(buf + 3, "\x12\x34\x56\x78", 4);
    // Source and destination overlap at offset 3, and the result must match a build from a
    // separate copy.
    ASSERT_EQ(frame_build(buf, sizeof buf, 37, buf + 3, 4), 9);
    EXPECT_EQ(build(37, {0x12, 0x34, 0x56, 0x78}), bytes(buf, buf + 9));
}

TEST(Frame, DatagramCheck)
{
    bytes f = build(3, {0, 1, 0, 2});
    EXPECT_TRUE(datagram_check(f.data(), f.size()));
    bytes longer = f;
    longer.push_back(0x55); // trailing bytes do not matter
    EXPECT_TRUE(datagram_check(longer.data(), longer.size()));
    EXPECT_FALSE(datagram_check(f.data(), f.size() - 1)); // never reads past the datagram
    bytes bad = f;
    // Flipping one payload bit breaks the CRC, a first byte other than 0x80 is rejected, and a
    // single byte is too short.
    bad[3] ^= 1;
    EXPECT_FALSE(datagram_check(bad.data(), bad.size()));
    bad = f;
    bad[0] = 0x81;
    EXPECT_FALSE(datagram_check(bad.data(), bad.size()));
    EXPECT_FALSE(datagram_check(f.data(), 1));

    // 80 FF FF ...: the checked span is 262 bytes.
    bytes big(264, 0x11);
    big[0] = 0x80;
    big[1] = big[2] = 0xFF;
    // The CRC covers every byte but the last two and is stored high byte first; one byte short of
    // 264 must fail.
    uint16_t crc = frame_crc(big.data(), 262);
    big[262] = uint8_t(crc >> 8);
    big[263] = uint8_t(crc);
    EXPECT_TRUE(datagram_check(big.data(), big.size()));
    EXPECT_FALSE(datagram_check(big.data(), 263));
}

TEST_F(ring_fixture, FourByteFrameWaitsForAFifthByte)
{
    // 80 02 + CRC is a complete 4-byte frame, but while fewer than five bytes wait
    // it is not taken in either mode; one more byte delivers it.
    bytes tiny = {0x80, 0x02};
    uint16_t crc = frame_crc(tiny.data(), 2);
    tiny.push_back(uint8_t(crc >> 8));
    tiny.push_back(uint8_t(crc));
    put(tiny);
    // Neither mode returns anything, and all four bytes stay in the ring.
    EXPECT_EQ(frame_parse(ring, buf, sizeof buf, false), 0);
    EXPECT_EQ(frame_parse(ring, buf, sizeof buf, true), 0);
    EXPECT_EQ(ring_used(ring), 4);
    put({0x80});
    EXPECT_EQ(next(), tiny);
    // The extra 0x80 stays behind as the possible start of a later frame.
    EXPECT_EQ(ring_used(ring), 1);
}

TEST_F(ring_fixture, GarbageBeforeAFrameIsDropped)
{
    bytes f = build(6, {0, 1, 0, 2});
    // The three leading bytes are not 0x80 and are discarded; once the frame is taken the ring is
    // empty.
    put({0x01, 0x02, 0x03});
    put(f);
    EXPECT_EQ(next(), f);
    EXPECT_EQ(ring_used(ring), 0);
}

TEST_F(ring_fixture, StalledHeadIsSkippedByThePeekRound)
{
    bytes f = build(6, {0, 1, 0, 2});
    // 80 FF announces a 257-byte frame, and the normal mode keeps waiting for all of it.
    put({0x80, 0xFF});
    put(f);
    EXPECT_EQ(next(false), bytes()); // waits for 257 bytes
    EXPECT_EQ(ring_used(ring), int(f.size()) + 2);
    // The peek round drops the stalled head and returns the complete frame behind it.
    EXPECT_EQ(next(true), f);
    EXPECT_EQ(ring_used(ring), 0);
}

TEST_F(ring_fixture, FramesBackToBackAndPartialArrival)
{
    bytes a = build(3, {0, 5, 0, 6}), b = build(37, {0, 7, 1, 0});
    put(a);
    put(bytes(b.begin(), b.begin() + 5));
    EXPECT_EQ(next(), a);
    EXPECT_EQ(next(), bytes()); // b still arriving: kept
    EXPECT_EQ(ring_used(ring), 5);
    put(bytes(b.begin() + 5, b.end()));
    EXPECT_EQ(next(), b);
    EXPECT_EQ(next(), bytes());
}

TEST_F(ring_fixture, BadCrcLosesOnlyItsStartByte)
{
    bytes bad = build(3, {0, 1, 0, 2});
    // The changed payload byte fails the CRC; only the leading 0x80 is dropped, and the rest of
    // bad is skipped as garbage up to the start of good.
    bad[4] ^= 0xFF;
    bytes good = build(6, {0x12, 0x34, 0x56, 0x78});
    put(bad);
    put(good);
    EXPECT_EQ(next(), good);
    EXPECT_EQ(ring_used(ring), 0);

    // A damaged frame whose bytes contain the start of a real one.
    bytes inner = build(3, {0x80, 0x80, 0x80, 0x80});
    // 80 07 03 claims a 9-byte frame that ends inside inner; its CRC fails, only its 0x80 is lost,
    // and the rescan finds the start of inner.
    put({0x80, 0x07, 0x03});
    put(inner);
    EXPECT_EQ(next(), inner);
}

TEST_F(ring_fixture, PeekLeavesAnIncompleteHeadWhenNothingFollows)
{
    bytes f = build(6, {0, 1, 0, 2});
    put(bytes(f.begin(), f.end() - 1));
    EXPECT_EQ(next(true), bytes());
    EXPECT_EQ(ring_used(ring), int(f.size()) - 1); // peek discards nothing on failure
    put({f.back()});
    EXPECT_EQ(next(true), f);
}

TEST_F(ring_fixture, FrameLongerThanTheBufferIsDiscarded)
{
    bytes big = build(3, bytes(252, 0x42)); // 257 bytes, buffer holds 256
    bytes small = build(6, {0, 1, 0, 2});
    // After the leading garbage byte, big has a valid header but does not fit the 256-byte buffer,
    // so it is skipped whole and small is delivered.
    put({0x00});
    put(big);
    put(small);
    EXPECT_EQ(next(), small);
    EXPECT_EQ(ring_used(ring), 0);

    bytes fits = build(3, bytes(251, 0x42)); // exactly 256
    put(fits);
    EXPECT_EQ(next(), fits);
}
