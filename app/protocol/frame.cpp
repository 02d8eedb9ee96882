/*
 * Builds, checks and cuts out the link's frames. frame_build writes start, L, code and payload,
 * then appends frame_crc of those L bytes high byte first. frame_parse undoes that layout on a
 * stream ring, and datagram_check does the same for one received buffer. frame_parse_each runs
 * frame_parse in normal mode until it stops, then makes one peek round to reach frames behind a
 * stalled head.
 */
#include "app/protocol/frame.h"

#include <cstring>

#include "platform/ring.h"

const uint8_t probe_frame[PROBE_FRAME_LEN] = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
const uint8_t probe_answer_frame[PROBE_ANSWER_LEN] = {0x80, 0x07, 0x06, 0x00, 0x00,
                                                      0x00, 0x00, 0x7F, 0x13};
const uint8_t discovery_request_frame[DISCOVERY_REQUEST_LEN] = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};

uint16_t frame_crc(const uint8_t *bytes, size_t length)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; i++) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; b++)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

int frame_build(uint8_t *buffer, int buffer_size, uint8_t code, const uint8_t *payload,
                int payload_length)
{
    if (payload_length < 0 || payload_length > FRAME_MAX_PAYLOAD)
        return 0;
    int total = payload_length + FRAME_OVERHEAD;
    if (buffer_size < total)
        return 0;
    // Example: a 2-byte payload gives l = 5; the CRC covers buffer[0..4] and lands in buffer[5]
    // and buffer[6], for a total of 7.
    int l = payload_length + FRAME_HEADER;
    buffer[0] = FRAME_START;
    buffer[1] = uint8_t(l);
    buffer[2] = code;
    // memmove because the payload may overlap the buffer; when it already sits at buffer + 3 the
    // copy is skipped.
    if (payload_length > 0 && payload != buffer + FRAME_HEADER)
        std::memmove(buffer + FRAME_HEADER, payload, size_t(payload_length));
    uint16_t crc = frame_crc(buffer, size_t(l));
    buffer[l] = uint8_t(crc >> 8);
    buffer[l + 1] = uint8_t(crc);
    return total;
}

int frame_parse(stream_ring *ring, uint8_t *buffer, int buffer_size, bool peek)
{
    for (;;) {
        int i = 0; // offset of the candidate start byte from the read position
        for (;;) {
            uint8_t b;
            if (peek) {
                while (ring_peek(ring, i, &b) && b != FRAME_START)
                    i++;
            } else {
                while (ring_peek(ring, 0, &b) && b != FRAME_START)
                    ring_discard(ring, 1);
            }

            int used = ring_used(ring);
            // Five bytes is the smallest frame (header and CRC). used <= i means the peek scan ran
            // past the end without finding a start byte.
            if (used < 5 || used <= i)
                return 0;

            uint8_t l = 0;
            ring_peek(ring, i + 1, &l);
            int frame_len = l + 2;
            if (used - i < frame_len) {
                if (!peek)
                    return 0; // the frame is still arriving
                i++;          // this 0x80 heads no complete frame
                continue;
            }

            // A frame too large for the caller's buffer is dropped along with everything before
            // it. The outer loop then restarts the search at offset 0.
            if (frame_len > buffer_size) {
                ring_discard(ring, i + frame_len);
                break;
            }

            ring_copy(ring, buffer, frame_len, i);
            if (frame_crc(buffer, l) == uint16_t((buffer[l] << 8) | buffer[l + 1])) {
                ring_discard(ring, i + frame_len);
                return frame_len;
            }
            if (!peek) {
                ring_discard(ring, 1); // a false start byte
                break;
            }
            i++;
        }
    }
}

int frame_parse_each(stream_ring *ring, void (*fn)(const uint8_t *frame, int length, void *user),
                     void *user)
{
    uint8_t frame[FRAME_BUFFER_SIZE];
    int frames = 0;
    // This loop runs at most twice. The peek round happens only when the normal round left bytes
    // in the ring.
    for (bool peek = false;; peek = true) {
        int n;
        while ((n = frame_parse(ring, frame, sizeof frame, peek)) > 0) {
            fn(frame, n, user);
            frames++;
        }
        if (peek || ring_used(ring) == 0)
            break;
    }
    return frames;
}

bool datagram_check(const uint8_t *bytes, size_t length)
{
    if (length < 2 || bytes[0] != FRAME_START)
        return false;
    size_t span = bytes[1];
    // A frame beginning 0x80 0xFF 0xFF is checked over a fixed span of 262 bytes instead of its
    // length byte.
    if (length >= 3 && bytes[1] == 0xFF && bytes[2] == 0xFF)
        span = 262;
    // Both CRC bytes must lie inside the datagram before they are read.
    if (length < span + 2)
        return false;
    return frame_crc(bytes, span) == uint16_t((bytes[span] << 8) | bytes[span + 1]);
}
