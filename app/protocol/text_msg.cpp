// Device text messages (KEY=VALUE lines in codes 56, 57, 58) and the device
// identification check.
#include "app/protocol/text_msg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "platform/ini.h"

// model is the name answer_line gives the device when it reports "unnamed"; device_code and
// device_variant are what on_ident compares with; reset_word is the only field text_settings_load
// can replace.
text_settings g_text_settings = {"KL57", DEVICE_CODE_DEFAULT, DEVICE_VARIANT_DEFAULT,
                                 RESET_WORD_DEFAULT};

// Parameter the factory-reset word is written to.
constexpr param_id ID_FACTORY_RESET = 55;

void text_settings_load(const char *ini_path)
{
    char text[32];
    // Unless ini_get gives a positive result, the current word stays.
    if (ini_get(ini_path, "app", "RESET_WORD", "", text, sizeof text) <= 0)
        return;
    const char *digits = text;
    int base = 10;
    // A "0x" or "0X" prefix switches to base 16 and is skipped, so "0x1234" gives 0x1234 and
    // "4660" gives the same word.
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        digits = text + 2;
        base = 16;
    }
    char *end = nullptr;
    unsigned long v = std::strtoul(digits, &end, base);
    // This rejects an empty number ("0x" alone), trailing text ("12ab" in decimal) and anything
    // above 16 bits ("70000"); the word then keeps its value.
    if (end == digits || *end != '\0' || v > 0xFFFF)
        return;
    g_text_settings.reset_word = static_cast<uint16_t>(v);
}

// ---- line reader ---------------------------------------------------------------

// One line (without its line feed) into key and value; false when it has no "="
// or a part does not fit its buffer.
static bool parse_line(const char *line, size_t len, char *key, size_t key_size, char *value,
                       size_t value_size)
{
    size_t i = 0;
    while (i < len && line[i] == ' ')
        i++;
    // The first "=" splits the line, so a value may itself contain "=".
    const char *eq = static_cast<const char *>(std::memchr(line + i, '=', len - i));
    if (!eq)
        return false;
    size_t k_end = static_cast<size_t>(eq - line);
    while (k_end > i && line[k_end - 1] == ' ')
        k_end--;
    // The key needs one byte to spare for its terminator: with key_size 32, keys of up to 31 bytes
    // fit. An empty key ("=x") is accepted.
    if (k_end - i >= key_size)
        return false;
    size_t v = static_cast<size_t>(eq - line) + 1;
    while (v < len && line[v] == ' ')
        v++;
    size_t v_end = v;
    // The value stops at the first carriage return, so "  DEVNAME = box 1 \r" gives key "DEVNAME"
    // and value "box 1".
    while (v_end < len && line[v_end] != '\r' && line[v_end] != '\n')
        v_end++;
    while (v_end > v && line[v_end - 1] == ' ')
        v_end--;
    if (v_end - v >= value_size)
        return false;
    // Nothing is copied until both parts fit, so a rejected line leaves key and value as the last
    // good line set them.
    std::memcpy(key, line + i, k_end - i);
    key[k_end - i] = '\0';
    std::memcpy(value, line + v, v_end - v);
    value[v_end - v] = '\0';
    return true;
}

// Walks the lines; fn returns true to stop.
template <typename F>
static void each_line(const char *text, size_t key_size, size_t value_size, char *key, char *value,
                      F fn)
{
    if (!text)
        return;
    const char *p = text;
    while (*p) {
        // The last line needs no line feed; text ending in one stops when p reaches the
        // terminator.
        const char *nl = std::strchr(p, '\n');
        size_t len = nl ? static_cast<size_t>(nl - p) : std::strlen(p);
        // fn is called only for lines that parsed; a line without "=" or with an oversized part is
        // skipped.
        if (parse_line(p, len, key, key_size, value, value_size) && fn())
            return;
        if (!nl)
            break;
        p = nl + 1;
    }
}

// "A=1\nnoeq\nB=2" calls fn twice and returns 2; with fn null the good lines are still counted.
int text_each_line(const char *text, void (*fn)(const char *, const char *, void *), void *user)
{
    char key[TEXT_FIELD], value[TEXT_FIELD];
    int n = 0;
    each_line(text, sizeof key, sizeof value, key, value, [&] {
        n++;
        if (fn)
            fn(key, value, user);
        return false;
    });
    return n;
}

bool text_lookup(const char *text, const char *want, char *value, size_t value_size)
{
    // A zero-size buffer cannot even hold the empty result.
    if (!value || value_size == 0)
        return false;
    value[0] = '\0';
    // Keys longer than 31 bytes never parse here, so such a wanted key is never found.
    char key[32];
    bool found = false;
    each_line(text, sizeof key, value_size, key, value, [&] {
        // The first exact, case-sensitive match stops the walk.
        found = std::strcmp(key, want) == 0;
        return found;
    });
    // Without a match, value may still hold the last parsed line's value, so it is cleared.
    if (!found)
        value[0] = '\0';
    return found;
}

// ---- sending --------------------------------------------------------------------

static bool send_text(uint8_t code, const char *text, int max)
{
    if (!text)
        return false;
    size_t n = std::strlen(text);
    // max counts the text without its terminator, and only those n bytes go into the frame.
    if (n > static_cast<size_t>(max))
        return false;
    // Sent or not, the text was good: the link decides the rest.
    link_hook_send_frame(code, reinterpret_cast<const uint8_t *>(text), static_cast<int>(n));
    return true;
}

bool send_text_query(const char *text) { return send_text(TEXT_CODE_QUERY, text, TEXT_QUERY_MAX); }

bool send_text_set(const char *text) { return send_text(TEXT_CODE_SET, text, TEXT_SET_MAX); }

void send_ident_request()
{
    // The identification request carries one zero byte, not an empty payload.
    uint8_t payload[1] = {0};
    link_hook_send_frame(MSG_IDENT, payload, 1);
}

bool text_query_link_up() { return send_text_query("LAYER="); }

void text_query_read_finished()
{
    // Two separate query frames; the second asks for CMD and SCENEKEYLOCK together.
    send_text_query("DEVNAME=");
    send_text_query("CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n");
}

// The last key has no line feed; the line reader still takes it.
bool text_query_system() { return send_text_query("DEVNAME=\nFW_VER=\nFW_BUILD="); }

void text_query_network()
{
    // Three frames, each far under TEXT_QUERY_MAX; answers come back through on_text_answer.
    send_text_query("ETH_DHCP=\nETH_IP=\nETH_NETMASK=\nETH_GATEWAY=\nETH_DNS=\n");
    send_text_query("AP_SSID=\nAP_KEY=\nSTA_SSID=\nSTA_KEY=\nAPIP=\nDOMAIN=\n");
    send_text_query("WIFI_MODE=\nWIFI_DHCP=\nWIFI_IP=\nWIFI_NETMASK=\nWIFI_GATEWAY=\nWIFI_DNS=\n"
                    "WIFI_STATE=\n");
}

// A null payload with length 0: the wireless-list request has no body.
void text_request_wifi_list() { link_hook_send_frame(TEXT_CODE_WIFI, nullptr, 0); }

// A typed value must stay one value: a line break would start a line (a key) of
// its own in the message.
static bool one_line(const char *v) { return v && !std::strpbrk(v, "\r\n"); }

// Formatted into 256 bytes; a text that does not fit is not sent, and one that fits but exceeds
// TEXT_SET_MAX (249) is refused by send_text_set.
template <typename... A> static bool send_set_fmt(const char *fmt, A... args)
{
    char text[256];
    int n = std::snprintf(text, sizeof text, fmt, args...);
    if (n < 0 || n >= static_cast<int>(sizeof text))
        return false;
    return send_text_set(text);
}

bool text_set_device_name(const char *name)
{
    // A name such as "Room\nX" is refused before formatting.
    return one_line(name) && send_set_fmt("DEVNAME=%s", name);
}

bool text_change_password(const char *current, const char *next)
{
    return one_line(current) && one_line(next) &&
           send_set_fmt("CMD=CHGPWD\nPWD=%s\nNEWPWD=%s", current, next);
}

bool text_set_lock(const char *password, bool lock)
{
    bool sent = one_line(password) &&
                send_set_fmt("CMD=CHGLOCK\nPWD=%s\nLOCK=%s", password, lock ? "ON" : "OFF");
    // The panel-lock parameter is queued for reading even when nothing was sent.
    request_read(ID_PANEL_LOCK);
    return sent;
}

bool text_set_wired(bool dhcp, const char *ip, const char *mask, const char *gateway,
                    const char *dns)
{
    // All four addresses are checked before anything is formatted; DHCP goes out as lowercase "on"
    // or "off".
    return one_line(ip) && one_line(mask) && one_line(gateway) && one_line(dns) &&
           send_set_fmt("ETH_DHCP=%s\nETH_IP=%s\nETH_NETMASK=%s\nETH_GATEWAY=%s\nETH_DNS=%s\n",
                        dhcp ? "on" : "off", ip, mask, gateway, dns);
}

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), so "café" (5 bytes) counts 4. s
// must not be null.
static int utf8_chars(const char *s)
{
    int n = 0;
    for (; *s; s++)
        if ((static_cast<uint8_t>(*s) & 0xC0) != 0x80)
            n++;
    return n;
}

bool text_set_access_point(const char *ssid, const char *key)
{
    // one_line runs first, so a null key never reaches utf8_chars; a key like "pässwort" passes
    // with 8 characters in 9 bytes. The SSID has no length rule.
    if (!one_line(ssid) || !one_line(key) || utf8_chars(key) < 8)
        return false;
    return send_set_fmt("WIFI_MODE=ap\nAP_SSID=%s\nAP_KEY=%s\n", ssid, key);
}

bool text_set_station(bool dhcp, const char *ip, const char *mask, const char *gateway,
                      const char *dns)
{
    return one_line(ip) && one_line(mask) && one_line(gateway) && one_line(dns) &&
           send_set_fmt("WIFI_MODE=sta\nWIFI_DHCP=%s\nWIFI_IP=%s\nWIFI_NETMASK=%s\n"
                        "WIFI_GATEWAY=%s\nWIFI_DNS=%s\n",
                        dhcp ? "on" : "off", ip, mask, gateway, dns);
}

bool text_join_network(const char *ssid, const char *key)
{
    return one_line(ssid) && one_line(key) &&
           send_set_fmt("WIFI_MODE=sta\nSTA_SSID=%s\nSTA_KEY=%s\n", ssid, key);
}

void send_factory_reset() { send_pair_now(ID_FACTORY_RESET, g_text_settings.reset_word); }

// ---- receiving ------------------------------------------------------------------

void on_ident(uint16_t code, uint8_t variant)
{
    // Both code and variant must match; any difference reports the device, then stops the link,
    // each only when its hook is set.
    if (code == g_text_settings.device_code && variant == g_text_settings.device_variant)
        return;
    if (g_store_hooks.incompatible_device)
        g_store_hooks.incompatible_device();
    if (g_link.stop)
        g_link.stop();
}

static void answer_line(const char *key, const char *value, void *)
{
    if (std::strcmp(key, "DEVNAME") == 0) {
        const char *model = g_text_settings.model;
        // A device that still reports "unnamed" is given the model name, and the model is shown at
        // once instead of waiting for a new answer; a model that is itself "unnamed" is left
        // alone.
        if (std::strcmp(value, "unnamed") == 0 && std::strcmp(model, "unnamed") != 0) {
            send_set_fmt("DEVNAME=%s", model);
            value = model;
        }
        if (g_store_hooks.show_device_name)
            g_store_hooks.show_device_name(value);
    } else if (std::strcmp(key, "FW_VER") == 0) {
        if (g_store_hooks.show_firmware)
            g_store_hooks.show_firmware(value);
    } else if (std::strcmp(key, "FW_BUILD") == 0 || std::strcmp(key, "SCENEKEYLOCK") == 0 ||
               std::strcmp(key, "LAYER") == 0) {
        // not used
    } else if (g_store_hooks.network_value) {
        // Every key not named above, including unknown ones, goes to the network hook.
        g_store_hooks.network_value(key, value);
    }
}

void on_text_answer(const char *text) { text_each_line(text, answer_line, nullptr); }

static void toast(const char *text, uint16_t colour, int ms)
{
    if (g_store_hooks.toast)
        g_store_hooks.toast(text, colour, ms, true);
}

void on_text_result(const char *text)
{
    if (!text)
        return;
    char cmd[TEXT_FIELD], result[TEXT_FIELD];
    // text_lookup leaves cmd empty when there is no CMD line.
    text_lookup(text, "CMD", cmd, sizeof cmd);
    if (cmd[0] == '\0') {
        // A result without CMD answers a plain setting: texts starting with "DEVNAME" are the
        // device-name setting, everything else counts as a saved network setting.
        if (std::strncmp(text, "DEVNAME", 7) != 0 && g_store_hooks.network_saved)
            g_store_hooks.network_saved();
        return;
    }
    text_lookup(text, "RESULT", result, sizeof result);
    // Only an exact "OK" succeeds; a missing RESULT leaves result empty and counts as failure.
    bool ok = std::strcmp(result, "OK") == 0;
    if (std::strcmp(cmd, "CHGPWD") == 0) {
        if (ok) {
            toast("CHANGE PASSWORD SUCCESS!", 0x07E0, 1500);
            if (g_store_hooks.password_changed)
                g_store_hooks.password_changed();
        } else {
            toast("CHANGE PASSWORD FAIL!", 0xF800, 1500);
        }
    } else if (std::strcmp(cmd, "CHGLOCK") == 0) {
        // A successful lock change shows nothing here.
        if (!ok)
            toast("FAIL!", 0xF800, 1500);
    } else if (std::strcmp(cmd, "RESET") == 0) {
        // A failed reset shows nothing; other commands are ignored.
        if (ok) {
            toast("Factory settings restored successfully!\nThe device will restart automatically.",
                  0x07E0, 5000);
            if (g_store_hooks.reset_done)
                g_store_hooks.reset_done();
        }
    }
    // SCENEKEYLOCK: read and not used.
}

void on_wifi_list(const uint8_t *payload, int length)
{
    if (!payload || length < 1)
        return;
    // The count is one byte, so at most 255 names.
    int count = payload[0];
    const char *names = reinterpret_cast<const char *>(payload + 1);
    int avail = length - 1;
    int complete = 0, pos = 0;
    while (complete < count && pos < avail) {
        const void *nul = std::memchr(names + pos, '\0', static_cast<size_t>(avail - pos));
        if (!nul)
            break; // a cut name is not shown
        // pos moves past the NUL. Example: {2,'a',0,'b','c',0} with length 6 finds NULs at 1 and
        // 4, giving two names; names beyond count are ignored.
        pos = static_cast<int>(static_cast<const char *>(nul) - names) + 1;
        complete++;
    }
    // The hook gets the first name's address and the number of complete names, and is not called
    // when there are none.
    if (complete > 0 && g_store_hooks.network_add_ssids)
        g_store_hooks.network_add_ssids(names, complete);
}

// ---- masking of secrets in traces ------------------------------------------

static bool secret_key(const char *key, int len)
{
    // The masker collects spaces before "=", so "PWD  " is compared as "PWD". The comparison is
    // exact and case-sensitive.
    while (len > 0 && key[len - 1] == ' ')
        len--;
    static const char *const secrets[] = {"PWD", "NEWPWD", "AP_KEY", "STA_KEY"};
    for (const char *k : secrets)
        if (len == static_cast<int>(std::strlen(k)) && std::memcmp(key, k, std::strlen(k)) == 0)
            return true;
    return false;
}

static void mask_text_byte(trace_mask_state *st, uint8_t *b)
{
    // A line feed ends the line: state returns to collecting a key and the byte itself is kept.
    if (*b == '\n') {
        st->key_len = 0;
        st->in_value = 0;
        return;
    }
    // in_value 1 masks a secret value, 2 passes the rest of the line unchanged, 0 still collects
    // the key.
    if (st->in_value == 1) {
        if (*b == '\r')
            st->in_value = 2; // the value ends before a carriage return
        else
            *b = '*';
        return;
    }
    if (st->in_value == 2)
        return;
    if (*b == '=') {
        // key_len keeps counting past the buffer, so a key longer than the buffer is never taken
        // for a secret and its value stays readable.
        bool fits = st->key_len <= sizeof st->key;
        st->in_value = fits && secret_key(st->key, st->key_len) ? 1 : 2;
        return;
    }
    // Spaces inside the key and before "=" are kept; secret_key trims the trailing ones.
    if (*b == ' ' && st->key_len == 0)
        return; // leading spaces are not part of the key
    if (st->key_len < sizeof st->key)
        st->key[st->key_len] = static_cast<char>(*b);
    // Counting stops at 255.
    if (st->key_len < 255)
        st->key_len++;
}

// A text frame (code 57 or 58, either direction) is recognised by its header
// (0x80, L, code) wherever it appears, not
// by following frame lengths from the start: a stray 0x80 in garbage must not make
// the masker skip the frame after it. A header seen inside a frame starts over, as
// the parser does after a damaged frame.
void trace_mask(trace_mask_state *st, uint8_t *bytes, int length)
{
    if (!st || !bytes)
        return;
    for (int i = 0; i < length; i++) {
        // The unmasked byte is kept so a header is still found when the masker has just replaced
        // it with "*".
        uint8_t b = bytes[i]; // as received, for the header check
        // Only the payload bytes of a text frame go through the masker.
        if (st->left > 0) {
            mask_text_byte(st, &bytes[i]);
            st->left--;
        }
        // The two previous bytes must be the start byte and a length of at least FRAME_HEADER, and
        // the current byte a code 57 or 58.
        if (st->prev[0] == FRAME_START && st->prev[1] >= FRAME_HEADER &&
            (b == TEXT_CODE_SET || b == TEXT_CODE_QUERY)) {
            // A length byte of FRAME_HEADER + 10 gives ten bytes to mask.
            st->left = st->prev[1] - FRAME_HEADER;
            st->key_len = 0;
            st->in_value = 0;
        }
        // prev and left live in st, so a frame split across two calls is still found and masked.
        st->prev[0] = st->prev[1];
        st->prev[1] = b;
    }
}

int trace_mask_frame(const uint8_t *frame, int length, uint8_t *out)
{
    if (!frame || !out || length <= 0)
        return 0;
    // memmove allows out to be the same buffer as frame.
    std::memmove(out, frame, static_cast<size_t>(length));
    // A fresh state masks each frame on its own; its header must be inside it. The return is the
    // copied length, 0 for bad input.
    trace_mask_state st = {};
    trace_mask(&st, out, length);
    return length;
}
