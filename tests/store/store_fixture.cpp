/*
 * Test support for the store: every link and store hook appends to the global log hl, and helpers
 * build, parse and filter the frames the store sends and receives. SetUp must run before any
 * helper, because it resets hl, the store, options and text settings, then installs the hooks and
 * makes the first sync pass. Frames are read as three header bytes, with the message code at index
 * 2, then a payload, then two trailing bytes. StoreTest::pass moves time forward by whole sync
 * periods, so each of its steps is a counted pass.
 */
#include "store_fixture.h"

#include <cstring>

hook_log hl;

// The frame is built in a 300-byte buffer, and frame_build's returned length decides how many
// bytes are kept.
bytes make_frame(uint8_t code, const bytes &payload)
{
    uint8_t buf[300];
    int n = frame_build(buf, sizeof buf, code, payload.data(), static_cast<int>(payload.size()));
    return bytes(buf, buf + n);
}

// Each pair is packed big-endian as a 16-bit id then a 16-bit value, so {55, 0x1234} gives 00 37
// 12 34.
bytes pairs_frame(uint8_t code, const std::vector<std::pair<int, int>> &pairs)
{
    bytes p;
    for (auto [id, v] : pairs) {
        p.push_back(static_cast<uint8_t>(id >> 8));
        p.push_back(static_cast<uint8_t>(id));
        p.push_back(static_cast<uint8_t>(v >> 8));
        p.push_back(static_cast<uint8_t>(v));
    }
    return make_frame(code, p);
}

void dispatch(const bytes &frame) { store_dispatch(frame.data(), static_cast<int>(frame.size())); }

// Skips the three header bytes and stops before the two trailing bytes. A trailing group shorter
// than four bytes is dropped.
std::vector<std::pair<int, int>> frame_pairs(const bytes &f)
{
    std::vector<std::pair<int, int>> out;
    for (size_t i = 3; i + 4 <= f.size() - 2; i += 4)
        out.push_back({(f[i] << 8) | f[i + 1], (f[i + 2] << 8) | f[i + 3]});
    return out;
}

// Reads 2-byte ids, the payload layout of read requests.
std::vector<int> frame_ids(const bytes &f)
{
    std::vector<int> out;
    for (size_t i = 3; i + 2 <= f.size() - 2; i += 2)
        out.push_back((f[i] << 8) | f[i + 1]);
    return out;
}

std::string frame_text(const bytes &f) { return std::string(f.begin() + 3, f.end() - 2); }

// Keeps frames whose code byte at index 2 matches. Frames under three bytes are skipped.
std::vector<bytes> sent_with(uint8_t code)
{
    std::vector<bytes> out;
    for (const bytes &f : hl.sent)
        if (f.size() >= 3 && f[2] == code)
            out.push_back(f);
    return out;
}

// Both hook sets are emptied first, so any hook not set below is left empty.
static void install_hooks()
{
    g_link = {};
    // The fake link records each frame and reports all n bytes as sent.
    g_link.send = [](const uint8_t *b, int n) {
        hl.sent.emplace_back(b, b + n);
        return n;
    };
    g_link.type = [] { return hl.link_type; };
    g_link.stop = [] { hl.link_stops++; };

    store_hooks &h = g_store_hooks;
    h = {};
    h.now_ms = [] { return hl.now; };
    h.print = [](const char *t) { hl.prints.emplace_back(t); };
    h.wakeup = [] { hl.wakeups++; };
    h.keepalive = [] { hl.keepalives++; };
    h.page_param = [](param_id id, uint16_t v, bool r) { hl.params.push_back({id, v, r}); };
    h.page_name = [](strip_no s, const char *n) { hl.names.emplace_back(s, n); };
    h.page_mode_name = [](int s, const char *n) { hl.mode_names.emplace_back(s, n); };
    h.led_refresh_all = [] { hl.led_refresh++; };
    h.panel_refresh_faders = [] { hl.fader_refresh++; };
    // Only the main output fader (output 16) has a panel position. Every other id reports -1.
    h.panel_position = [](param_id id) {
        return id == id_of(CH_OUTPUT, 16, PC_OUT_FADER) ? 13 : -1;
    };
    h.lock_mode_apply = [](int m) { hl.lock_modes.push_back(m); };
    h.lock_state_changed = [](bool l) { hl.lock_states.push_back(l); };
    h.lock_dialog_active = [] { return hl.lock_dialog; };
    h.headphone_changed = [] { hl.headphone++; };
    h.copy_busy_clear = [] { hl.copy_clear++; };
    h.show_device_name = [](const char *n) { hl.device_name = n; };
    h.show_firmware = [](const char *v) { hl.firmware = v; };
    h.network_value = [](const char *k, const char *v) { hl.network.emplace_back(k, v); };
    // names holds count NUL-terminated strings back to back, and each step moves past one string
    // and its terminator.
    h.network_add_ssids = [](const char *names, int count) {
        for (int i = 0; i < count; i++) {
            hl.ssids.emplace_back(names);
            names += std::strlen(names) + 1;
        }
    };
    h.network_saved = [] { hl.network_saved++; };
    h.toast = [](const char *t, uint16_t c, int ms, bool) { hl.toasts.push_back({t, c, ms}); };
    h.password_changed = [] { hl.password_ok++; };
    h.reset_done = [] { hl.reset_done++; };
    h.incompatible_device = [] { hl.incompatible++; };
}

void StoreTest::SetUp()
{
    // The log is reset before the hooks are installed, so nothing from an earlier test remains.
    hl = hook_log {};
    param_meta_init();
    strip_table_ensure();
    std::memset(param_store, 0, sizeof param_store);
    param_store_init();
    g_store_options = {};
    g_text_settings = {"KL57", DEVICE_CODE_DEFAULT, DEVICE_VARIANT_DEFAULT, RESET_WORD_DEFAULT};
    install_hooks();
    // The first periodic run happens at the first pass; later ones 20 ms apart.
    sync_loop_pass(hl.now);
}

// Clearing the hooks keeps later calls from writing into hl after the test.
void StoreTest::TearDown()
{
    g_link = {};
    g_store_hooks = {};
}

// Each step advances time by one full sync period, so every call makes counted passes rather than
// the fast passes between them.
void StoreTest::pass(int n)
{
    for (int i = 0; i < n; i++) {
        hl.now += SYNC_PERIOD_MS;
        sync_loop_pass(hl.now);
    }
}
