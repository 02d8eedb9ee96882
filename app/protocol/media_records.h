// The media module's item stream: records cut out of the 512-byte item ring that
// the code-42 data chunks fill, their fields, and the conversion of UTF-16 names.
// Free of the toolkit and the link, so that it is tested and fuzzed on its own.
//
//   0xAA | N (2, big-endian) | type | index (2) | flags | location (4) | 2 unused |
//   name, zero-terminated (two zero bytes when UTF-16) | 8-bit sum of all before
//
// A record is N + 3 bytes long, at most 256.
#pragma once

#include <cstddef>
#include <cstdint>

struct stream_ring;

constexpr int MEDIA_RING_SIZE = 512;
constexpr int MEDIA_CHUNK_BYTES = 10; // item bytes in one code-42 data chunk
constexpr uint8_t MEDIA_RECORD_START = 0xAA;
constexpr int MEDIA_RECORD_MAX = 256;  // whole record, start to check byte
constexpr int MEDIA_RECORD_KEPT = 139; // bytes of a record that are looked at
constexpr int MEDIA_NAME_MAX = 126;    // name bytes kept (UTF-8), terminator apart

enum media_record_type : uint8_t {
    MEDIA_REC_PLAYING = 0,    // the file being played
    MEDIA_REC_END_FOLDER = 2, // the folder has no further item
};

enum media_item_flag : uint8_t {
    MEDIA_ITEM_FILE = 0x01,
    MEDIA_ITEM_LAST = 0x40,
    MEDIA_ITEM_UTF16 = 0x80,
};

struct media_record {
    uint8_t type;
    uint16_t index;
    uint8_t flags;
    uint8_t loc[4]; // as received
    char name[MEDIA_NAME_MAX + 1];
};

// Allocations of the walk (folder nodes, conversion buffers): every one counts up,
// every free counts down, so the count is 0 whenever no walk holds memory.
extern int scan_alloc_count;
void *scan_alloc(size_t size);
void scan_free(void *p);
// Tests: allocations fail while `limit` are outstanding (negative: no limit).
void scan_alloc_set_limit(int limit);

// Takes the next valid record off the ring into `out`; false when none is complete
// yet. Bytes before a start byte are dropped; a start byte whose length is
// impossible (above 256 or too short for a type and a check byte) or whose check
// byte does not match is dropped alone, and the search goes on from the next byte.
bool media_take_record(stream_ring *ring, media_record *out);

// The location bytes as one number, first byte highest.
inline uint32_t media_loc_u32(const uint8_t loc[4])
{
    return (uint32_t(loc[0]) << 24) | (uint32_t(loc[1]) << 16) | (uint32_t(loc[2]) << 8) | loc[3];
}

// UTF-16LE units (up to `bytes` bytes or the first zero unit) to UTF-8 in `out`
// (room for out_size bytes, terminator included). Pairs become one four-byte
// character, lone surrogates U+FFFD; the text is cut before a character that does
// not fit, never inside one. Returns the bytes written, terminator apart.
int media_utf16_to_utf8(const uint8_t *units, int bytes, char *out, int out_size);
// Copies up to `bytes` bytes of an 8-bit name (stops at a zero) into `out`, cut
// so that no UTF-8 sequence is left incomplete at the end. Returns the bytes written.
int media_copy_name(const uint8_t *name, int bytes, char *out, int out_size);

// Builds a record (for the simulated module and tests) into `out` (room for
// MEDIA_RECORD_MAX); the name is `name_bytes` bytes as they travel (terminator
// added: two zero bytes when flags has MEDIA_ITEM_UTF16). Returns the record's
// length, 0 when it would exceed 256 bytes.
int media_build_record(uint8_t *out, uint8_t type, uint16_t index, uint8_t flags,
                       const uint8_t loc[4], const uint8_t *name_bytes, int name_len);
// UTF-8 to UTF-16LE (four-byte characters as surrogate pairs; invalid bytes as
// U+FFFD); at most out_size bytes of whole units. Returns the bytes written.
int media_utf8_to_utf16(const char *text, uint8_t *out, int out_size);
