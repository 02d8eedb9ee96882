// The frame every message travels in, its checksum, the builder for outgoing
// frames and the stream parser that cuts incoming frames out of the stream ring.
//
//   0x80 | L | code | payload (L - 3 bytes) | CRC high | CRC low
//
// L counts the start byte, itself, the code and the payload; the CRC covers those
// L bytes and is sent high byte first. Numbers inside payloads are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

struct stream_ring;

constexpr uint8_t FRAME_START = 0x80;
constexpr int FRAME_HEADER = 3;        // start, L, code
constexpr int FRAME_OVERHEAD = 5;      // header and CRC
constexpr int FRAME_MAX_PAYLOAD = 252; // L is one byte
constexpr int FRAME_BUFFER_SIZE = 256; // the parser's buffer: largest frame accepted

// The layout above, for code that prefers field names to offsets.
struct mixer_frame {
    uint8_t start;
    uint8_t length;                         // L
    uint8_t code;                           // a msg_code
    uint8_t payload[FRAME_MAX_PAYLOAD + 2]; // payload then the two CRC bytes
};

// Message codes of the catalogue (direction and payload are described where each
// is handled).
enum msg_code : uint8_t {
    MSG_IDENT = 0, // device identification / discovery
    MSG_SCENE_CALL = 1,
    MSG_WRITE = 3, // parameter writes and their acknowledgement
    MSG_SCENE_NAME = 4,
    MSG_READ = 6, // read requests, values read, keep-alive
    MSG_SCENE_RENAME = 16,
    MSG_SCENE_SAVE = 17,
    MSG_CHANGE = 37, // change report from the datacenter
    MSG_MEDIA = 42,  // media scanner
    MSG_MEDIA_43 = 43,
    MSG_CHAN_NAME = 46,
    MSG_CHAN_RENAME = 47,
    MSG_WIFI_LIST = 56,
    MSG_TEXT_QUERY = 57,
    MSG_TEXT_SET = 58,
    MSG_STATUS = 70,
    MSG_XFER_READ = 90, // scene transfers
    MSG_XFER_WRITE = 91,
    MSG_XFER_FINISH = 92,
    MSG_XFER_NAME_READ = 93,
    MSG_XFER_NAME_WRITE = 94,
    MSG_PANEL_EVENT = 96,
    MSG_PANEL_VALUES = 99,
    MSG_XFER_SCENE_NAME = 106,
    MSG_XFER_SCENE_RENAME = 107,
};

// The big-endian 16-bit numbers inside payloads.
inline uint16_t frame_get16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }

inline void frame_put16(uint8_t *p, unsigned v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

// Fixed frames of the link layer.
constexpr int PROBE_FRAME_LEN = 7;
constexpr int PROBE_ANSWER_LEN = 9;
constexpr int DISCOVERY_REQUEST_LEN = 6;
// Code 6 with payload 00 00: asks a local datacenter whether it is there.
extern const uint8_t probe_frame[PROBE_FRAME_LEN];
// Code 6 with payload 00 00 00 00: the answer to a probe arriving on a serial link.
extern const uint8_t probe_answer_frame[PROBE_ANSWER_LEN];
// Code 0 with the single payload byte 00: the LAN discovery broadcast.
extern const uint8_t discovery_request_frame[DISCOVERY_REQUEST_LEN];

// CRC-16/MODBUS (reflected 0xA001, initial 0xFFFF, no final XOR).
uint16_t frame_crc(const uint8_t *bytes, size_t length);

// Writes a frame into `buffer` and returns its total length (payload_length + 5),
// or 0 when it does not fit in buffer_size or the payload is longer than 252.
// `payload` may already sit at buffer + 3 (it is then not copied) or be nullptr
// with payload_length 0.
int frame_build(uint8_t *buffer, int buffer_size, uint8_t code, const uint8_t *payload,
                int payload_length);

// Takes the next complete frame with a good CRC from the ring into `buffer` and
// returns its total length, or 0 when there is none yet. Normal mode drops
// garbage and false start bytes and waits for a frame still arriving; peek mode
// looks past a stalled head for a complete frame further on, and drops the head
// together with the frame when it finds one.
int frame_parse(stream_ring *ring, uint8_t *buffer, int buffer_size, bool peek);

// Hands every complete frame in the ring to fn in normal mode, then, when bytes
// remain after the parser stopped, makes one more round in peek mode: a stalled
// head (a damaged frame) may hide complete frames behind it. Returns the number
// of frames handed over.
int frame_parse_each(stream_ring *ring, void (*fn)(const uint8_t *frame, int length, void *user),
                     void *user);

// True when a single received datagram of `length` bytes holds a valid frame at
// its start. Never reads beyond `length`.
bool datagram_check(const uint8_t *bytes, size_t length);
