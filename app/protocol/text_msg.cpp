// Device text messages (KEY=VALUE lines in codes 56, 57, 58) and the device
// identification check.
#include "app/protocol/text_msg.h"

#include <cstring>

#include "app/protocol/link_hooks.h"

// ---- masking of secrets in traces ------------------------------------------

static bool secret_key(const char *key, int len)
{
    while (len > 0 && key[len - 1] == ' ')
        len--;
    return (len == 3 && std::memcmp(key, "PWD", 3) == 0) ||
           (len == 6 && std::memcmp(key, "NEWPWD", 6) == 0);
}

static void mask_text_byte(trace_mask_state *st, uint8_t *b)
{
    if (*b == '\n') {
        st->key_len = 0;
        st->in_value = 0;
        return;
    }
    if (st->in_value == 1) {
        if (*b == '\r')
            st->in_value = 2;   // the value ends before a carriage return
        else
            *b = '*';
        return;
    }
    if (st->in_value == 2)
        return;
    if (*b == '=') {
        bool fits = st->key_len <= sizeof st->key;
        st->in_value = fits && secret_key(st->key, st->key_len) ? 1 : 2;
        return;
    }
    if (*b == ' ' && st->key_len == 0)
        return;                 // leading spaces are not part of the key
    if (st->key_len < sizeof st->key)
        st->key[st->key_len] = static_cast<char>(*b);
    if (st->key_len < 255)
        st->key_len++;
}

void trace_mask(trace_mask_state *st, uint8_t *bytes, int length)
{
    if (!st || !bytes)
        return;
    for (int i = 0; i < length; i++) {
        uint8_t *b = &bytes[i];
        switch (st->phase) {
        case 0:
            if (*b == 0x80)
                st->phase = 1;
            break;
        case 1:
            if (*b < 3) {       // no valid frame is this short
                st->phase = *b == 0x80 ? 1 : 0;
                break;
            }
            st->left = *b - 3;
            st->phase = 2;
            break;
        case 2:
            st->code = *b;
            st->key_len = 0;
            st->in_value = 0;
            if (st->left > 0) {
                st->phase = 3;
            } else {
                st->phase = 4;
                st->left = 2;
            }
            break;
        case 3:
            if (st->code == TEXT_CODE_SET)
                mask_text_byte(st, b);
            if (--st->left <= 0) {
                st->phase = 4;
                st->left = 2;
            }
            break;
        default:
            if (--st->left <= 0)
                st->phase = 0;
            break;
        }
    }
}

int trace_mask_frame(const uint8_t *frame, int length, uint8_t *out)
{
    if (!frame || !out || length <= 0)
        return 0;
    std::memmove(out, frame, static_cast<size_t>(length));
    trace_mask_state st = {};
    trace_mask(&st, out, length);
    return length;
}
