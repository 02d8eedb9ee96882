/*
 * Parses and builds the 0xAA media item records and converts names between UTF-16LE and UTF-8.
 * media_take_record resynchronises on the ring, checks the length and the 8-bit sum, then decodes
 * the fields. An 8-bit name goes through media_copy_name; a UTF-16 name goes through
 * media_utf16_to_utf8 using a buffer from scan_alloc. scan_alloc and scan_free keep
 * scan_alloc_count balanced and honour the test limit.
 */
#include "app/protocol/media_records.h"

#include <cstdlib>
#include <cstring>

#include "platform/ring.h"

int scan_alloc_count = 0;

namespace {
// Negative means no limit; scan_alloc_set_limit sets it.
int alloc_limit = -1;

// Bytes of the UTF-8 form of code point `c`.
int utf8_len(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Writes utf8_len(c) bytes; callers check the room before calling.
void utf8_put(uint32_t c, char *out)
{
    auto *o = reinterpret_cast<uint8_t *>(out);
    if (c < 0x80) {
        o[0] = uint8_t(c);
    } else if (c < 0x800) {
        o[0] = uint8_t(0xC0 | (c >> 6));
        o[1] = uint8_t(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        o[0] = uint8_t(0xE0 | (c >> 12));
        o[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
        o[2] = uint8_t(0x80 | (c & 0x3F));
    } else {
        o[0] = uint8_t(0xF0 | (c >> 18));
        o[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
        o[2] = uint8_t(0x80 | ((c >> 6) & 0x3F));
        o[3] = uint8_t(0x80 | (c & 0x3F));
    }
}

// One UTF-8 character at s (n bytes left): its code point and length; invalid
// bytes read as U+FFFD one byte long.
uint32_t utf8_next(const uint8_t *s, int n, int *len)
{
    uint8_t b = s[0];
    // need is the number of continuation bytes the lead byte announces. Stray continuation bytes
    // (0x80 to 0xBF) and bytes from 0xF8 up give -1.
    int need = b < 0x80             ? 0
               : (b & 0xE0) == 0xC0 ? 1
               : (b & 0xF0) == 0xE0 ? 2
               : (b & 0xF8) == 0xF0 ? 3
                                    : -1;
    *len = 1;
    if (need == 0)
        return b;
    // A sequence that would run past the text decodes as U+FFFD one byte long, so decoding resumes
    // at the next byte.
    if (need < 0 || need >= n)
        return 0xFFFD;
    // 0x3F >> need keeps the lead byte's payload bits: need 1 gives 0x1F, need 2 gives 0x0F, need
    // 3 gives 0x07.
    uint32_t c = b & (0x3F >> need);
    for (int i = 1; i <= need; i++) {
        if ((s[i] & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (s[i] & 0x3F);
    }
    static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values above U+10FFFF and surrogate
    // code points.
    if (c < least[need] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000))
        return 0xFFFD;
    *len = need + 1;
    return c;
}
} // namespace

void *scan_alloc(size_t size)
{
    // The limit is compared with the outstanding count, so freeing memory allows allocation again.
    if (alloc_limit >= 0 && scan_alloc_count >= alloc_limit)
        return nullptr;
    void *p = std::calloc(1, size);
    if (p)
        scan_alloc_count++;
    return p;
}

void scan_free(void *p)
{
    if (!p)
        return;
    std::free(p);
    // A null pointer returns before this line, matching scan_alloc, whose null results never
    // counted up.
    scan_alloc_count--;
}

void scan_alloc_set_limit(int limit) { alloc_limit = limit; }

int media_utf16_to_utf8(const uint8_t *units, int bytes, char *out, int out_size)
{
    int n = 0;
    if (out_size < 1)
        return 0;
    for (int i = 0; i + 1 < bytes;) {
        uint32_t c = uint32_t(units[i]) | (uint32_t(units[i + 1]) << 8);
        if (c == 0)
            break;
        i += 2;
        if (c >= 0xD800 && c < 0xDC00) {
            // Example: units D83D then DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, a
            // four-byte UTF-8 character.
            uint32_t low = i + 1 < bytes ? (uint32_t(units[i]) | (uint32_t(units[i + 1]) << 8)) : 0;
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else if (i + 1 >= bytes) {
                break; // the pair was cut off at the end of the stored bytes
            } else {
                // A high surrogate followed by a non-low unit becomes U+FFFD. That unit is then
                // decoded on its own in the next pass.
                c = 0xFFFD;
            }
        } else if (c >= 0xDC00 && c < 0xE000) {
            c = 0xFFFD;
        }
        int len = utf8_len(c);
        // out_size - 1 keeps room for the terminator. Example: with out_size 4, one three-byte
        // character fits but a second does not.
        if (n + len > out_size - 1)
            break;
        utf8_put(c, out + n);
        n += len;
    }
    out[n] = 0;
    return n;
}

int media_copy_name(const uint8_t *name, int bytes, char *out, int out_size)
{
    if (out_size < 1)
        return 0;
    int n = 0;
    while (n < bytes && n < out_size - 1 && name[n])
        n++;
    std::memcpy(out, name, size_t(n));
    // Cut short: a character whose continuation bytes fell off is dropped whole.
    bool cut = n < bytes && name[n] != 0;
    if (cut) {
        int lead = n;
        // Walks back over at most three continuation bytes to the byte that should lead the last
        // character.
        while (lead > 0 && (uint8_t(out[lead - 1]) & 0xC0) == 0x80 && n - lead < 3)
            lead--;
        if (lead > 0) {
            uint8_t b = uint8_t(out[lead - 1]);
            // Here need is the full sequence length (2 to 4). Example: a kept tail E4 B8 has 2
            // bytes of a needed 3, so n drops to before E4.
            int need = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
            if (need && n - (lead - 1) < need)
                n = lead - 1;
        }
    }
    out[n] = 0;
    return n;
}

bool media_take_record(stream_ring *ring, media_record *out)
{
    for (;;) {
        uint8_t b = 0;
        while (ring_peek(ring, 0, &b) && b != MEDIA_RECORD_START)
            ring_discard(ring, 1);
        uint8_t head[3];
        if (ring_used(ring) < 4 || ring_copy(ring, head, 3, 0) != 3)
            return false;
        // N counts the bytes after the three-byte head. Example: N = 0x0010 gives a 19-byte
        // record.
        int total = ((head[1] << 8) | head[2]) + 3;
        // Too long for any record, or too short for a type and a check byte: this
        // start byte is noise. Waiting for such a length would stall the ring.
        if (total > MEDIA_RECORD_MAX || total < 5) {
            ring_discard(ring, 1);
            continue;
        }
        if (ring_used(ring) < total)
            return false;
        uint8_t rec[MEDIA_RECORD_MAX];
        ring_copy(ring, rec, total, 0);
        uint8_t sum = 0;
        for (int i = 0; i < total - 1; i++)
            sum = uint8_t(sum + rec[i]);
        if (sum != rec[total - 1]) {
            ring_discard(ring, 1);
            continue;
        }
        // Only a good record is consumed whole; each failure above drops just its start byte.
        ring_discard(ring, total);

        // Only the first bytes of a record are looked at; fields past the end of a
        // short record read as zero.
        int kept = total - 1 < MEDIA_RECORD_KEPT ? total - 1 : MEDIA_RECORD_KEPT;
        // An 8-bit name is cut to its field knowing whether more of it followed.
        char plain[MEDIA_NAME_MAX + 1];
        // The name starts at offset 13 and runs up to the check byte. plain holds 127 bytes, so at
        // most 126 name bytes survive.
        media_copy_name(rec + 13, total - 1 > 13 ? total - 1 - 13 : 0, plain, sizeof plain);
        std::memset(rec + kept, 0, size_t(MEDIA_RECORD_MAX - kept));
        *out = {};
        out->type = rec[3];
        out->index = uint16_t((rec[4] << 8) | rec[5]);
        out->flags = rec[6];
        std::memcpy(out->loc, rec + 7, 4);
        // With kept at most 139, a UTF-16 name offers at most 126 bytes (63 units) for conversion.
        int name_bytes = kept > 13 ? kept - 13 : 0;
        if (out->flags & MEDIA_ITEM_UTF16) {
            // The conversion buffer is the walk's memory like its nodes.
            auto *buf = static_cast<char *>(scan_alloc(MEDIA_NAME_MAX + 1));
            // When the allocation fails, the name stays empty because *out was zeroed above.
            if (buf) {
                media_utf16_to_utf8(rec + 13, name_bytes, buf, MEDIA_NAME_MAX + 1);
                std::memcpy(out->name, buf, MEDIA_NAME_MAX + 1);
                scan_free(buf);
            }
        } else {
            std::memcpy(out->name, plain, sizeof plain);
        }
        return true;
    }
}

int media_build_record(uint8_t *out, uint8_t type, uint16_t index, uint8_t flags,
                       const uint8_t loc[4], const uint8_t *name_bytes, int name_len)
{
    int term = (flags & MEDIA_ITEM_UTF16) ? 2 : 1;
    // Example: a 5-byte 8-bit name gives 13 + 5 + 1 + 1 = 20 bytes, so N = 17.
    int total = 13 + name_len + term + 1;
    // name_len is checked before any byte of out is written.
    if (name_len < 0 || total > MEDIA_RECORD_MAX)
        return 0;
    int n = total - 3;
    out[0] = MEDIA_RECORD_START;
    out[1] = uint8_t(n >> 8);
    out[2] = uint8_t(n);
    out[3] = type;
    out[4] = uint8_t(index >> 8);
    out[5] = uint8_t(index);
    out[6] = flags;
    std::memcpy(out + 7, loc, 4);
    out[11] = out[12] = 0;
    if (name_len)
        std::memcpy(out + 13, name_bytes, size_t(name_len));
    std::memset(out + 13 + name_len, 0, size_t(term));
    uint8_t sum = 0;
    for (int i = 0; i < total - 1; i++)
        sum = uint8_t(sum + out[i]);
    out[total - 1] = sum;
    return total;
}

int media_utf8_to_utf16(const char *text, uint8_t *out, int out_size)
{
    const auto *s = reinterpret_cast<const uint8_t *>(text);
    int left = int(std::strlen(text));
    int n = 0;
    while (left > 0) {
        int len;
        uint32_t c = utf8_next(s, left, &len);
        s += len;
        left -= len;
        uint16_t u[2];
        int units = 1;
        if (c >= 0x10000) {
            u[0] = uint16_t(0xD800 + ((c - 0x10000) >> 10));
            u[1] = uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            units = 2;
        } else {
            u[0] = uint16_t(c);
        }
        // A character whose units do not all fit ends the output, so a surrogate pair is never
        // split.
        if (n + 2 * units > out_size)
            break;
        for (int k = 0; k < units; k++) {
            out[n++] = uint8_t(u[k]);
            out[n++] = uint8_t(u[k] >> 8);
        }
    }
    return n;
}
