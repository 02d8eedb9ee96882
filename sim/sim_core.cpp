// The datacenter's side of the message catalogue: parameter words, names, scenes,
// scene transfers and the panel acknowledgement.
#include <cstdio>
#include <cstring>

#include "app/protocol/frame.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/preset.h"
#include "sim/sim.h"
#include "sim/sim_control.h"
#include "sim/sim_effects.h"
#include "sim/sim_reports.h"
#include "sim/sim_settings.h"
#include "sim/sim_groups.h"
#include "sim/sim_panel.h"
#include "sim/sim_media.h"

namespace {

// Builds one frame and sends it to the one client. Nothing is sent if frame_build fails.
void reply(sim_state *sim, int client, uint8_t code, const uint8_t *payload, int length)
{
    uint8_t frame[FRAME_BUFFER_SIZE + 8];
    int n = frame_build(frame, sizeof frame, code, payload, length);
    if (n > 0)
        sim_send(sim, client, frame, n);
}

// Name bytes of a frame: `count` bytes from `p`, cut to 31, kept terminated.
void take_name(char *slot, const uint8_t *p, int count)
{
    // A negative count stores an empty name, and a longer count such as 40 keeps only the first 31
    // bytes.
    if (count < 0)
        count = 0;
    if (count > SIM_NAME_LEN - 1)
        count = SIM_NAME_LEN - 1;
    memcpy(slot, p, (size_t)count);
    slot[count] = 0;
}

// Reply with a prefix of `head_len` bytes followed by a name without terminator.
void reply_name(sim_state *sim, int client, uint8_t code, const uint8_t *head, int head_len,
                const char *name)
{
    uint8_t payload[8 + SIM_NAME_LEN];
    // The payload leaves 8 bytes for head_len, and the caller here passes 1, the channel index.
    memcpy(payload, head, (size_t)head_len);
    int n = (int)strnlen(name, SIM_NAME_LEN - 1);
    memcpy(payload + head_len, name, (size_t)n);
    reply(sim, client, code, payload, head_len + n);
}

void send_ident(sim_state *sim, int client)
{
    // The payload is a zero byte, the 16-bit device code, the variant and the byte 0x01, then up
    // to 63 bytes of device name without terminator.
    uint8_t payload[5 + 64];
    payload[0] = 0;
    frame_put16(payload + 1, sim->opt.device_code);
    payload[3] = sim->opt.device_variant;
    payload[4] = 0x01;
    int n = (int)sim->devname.size();
    if (n > 63)
        n = 63;
    memcpy(payload + 5, sim->devname.data(), (size_t)n);
    reply(sim, client, MSG_IDENT, payload, 5 + n);
}

void answer_reads(sim_state *sim, int client, const uint8_t *ids, int count)
{
    uint8_t payload[240];
    int pairs = 0;
    // Ids past ID_LAST are dropped without an answer. The answers go out 60 pairs (240 bytes) per
    // frame, so 130 valid ids give frames of 60, 60 and 10 pairs.
    for (int i = 0; i < count; i++) {
        uint16_t id = frame_get16(ids + 2 * i);
        if (id > ID_LAST)
            continue;
        frame_put16(payload + 4 * pairs, id);
        frame_put16(payload + 4 * pairs + 2, sim->words[id]);
        if (++pairs == 60) {
            reply(sim, client, MSG_READ, payload, 4 * pairs);
            pairs = 0;
        }
    }
    if (pairs)
        reply(sim, client, MSG_READ, payload, 4 * pairs);
}

void take_writes(sim_state *sim, int client, const uint8_t *frame, int length)
{
    // While the groups ignore writes, the frame is not even echoed.
    if (sim_groups_writes_ignored())
        return;
    // Only whole 4-byte pairs count, and stray trailing bytes are ignored.
    int count = (length - 5) / 4;
    const uint8_t *p = frame + 3;
    bool reset = false;
    uint8_t report[240];
    int reported = 0;
    for (int i = 0; i < count; i++, p += 4) {
        uint16_t id = frame_get16(p), value = frame_get16(p + 2);
        if (id > ID_LAST)
            continue;
        sim->stats.writes_in++;
        sim->write_hits[id]++;
        // Word 55 carrying the configured reset word, sent alone, is a reset request. It is
        // counted but neither stored nor reported. In a frame with other pairs it is an ordinary
        // write.
        if (id == 55 && value == sim->opt.reset_word && count == 1) {
            reset = true;
            continue;
        }
        sim->words[id] = value;
        memcpy(report + 4 * reported++, p, 4);
    }
    // The echo is the acknowledgement; the other clients learn of the change.
    sim_send(sim, client, frame, length);
    if (reported)
        sim_report(sim, client, report, reported);
    // What the effect processors changed in consequence, every client learns.
    uint8_t fx_pairs[240];
    int fx_count = 0;
    // Room is counted in pairs: fx_pairs holds 60, the same 240 bytes as the report.
    for (int i = 0; i < reported; i++)
        fx_count += sim_effects_written(sim, frame_get16(report + 4 * i), fx_pairs + 4 * fx_count,
                                        60 - fx_count);
    if (fx_count)
        sim_report(sim, -1, fx_pairs, fx_count);
    sim_groups_after_write(sim, report, reported);
    // The reset runs last, after the echo has gone back to the client that asked for it.
    if (reset)
        sim_settings_reset(sim, client);
}

void send_wifi_list(sim_state *sim, int client) { sim_settings_wifi_list(sim, client); }

void text(sim_state *sim, int client, uint8_t code, const uint8_t *pl, int n)
{
    char buf[FRAME_MAX_PAYLOAD + 1];
    // Terminated so that the text handlers and the strstr below can treat the payload as a C
    // string.
    memcpy(buf, pl, (size_t)n);
    buf[n] = 0;
    std::string answer;
    if (code == MSG_TEXT_QUERY)
        sim_text_query(sim, buf, &answer);
    else
        sim_text_set(sim, client, buf, &answer);
    // Longer answers travel in several frames, cut at line ends.
    size_t pos = 0;
    while (pos < answer.size()) {
        size_t len = answer.size() - pos;
        // Beyond 251 bytes, a piece ends after the last newline at or before pos+250, or is cut at
        // 251 bytes if there is none. A 400-byte answer whose first newline is at index 200 goes
        // out as 201 bytes and then 199.
        if (len > 251) {
            size_t cut = answer.rfind('\n', pos + 250);
            len = (cut == std::string::npos || cut < pos) ? 251 : cut + 1 - pos;
        }
        reply(sim, client, code, (const uint8_t *)answer.data() + pos, (int)len);
        pos += len;
    }
    // The wireless list follows a query for the station network.
    if (code == MSG_TEXT_QUERY && strstr(buf, "STA_SSID="))
        send_wifi_list(sim, client);
}

} // namespace

void sim_factory_reset(sim_state *sim)
{
    fill_defaults(sim->words, PARAM_COUNT);
    memset(sim->chan_names, 0, sizeof sim->chan_names);
    memset(sim->scene_names, 0, sizeof sim->scene_names);
    // Every scene is marked stored and gets the defaults just filled in, so recalling any scene
    // afterwards gives the factory state.
    for (auto &s : sim->scenes) {
        s.stored = true;
        memcpy(s.words, sim->words, sizeof s.words);
        memset(s.chan_names, 0, sizeof s.chan_names);
    }
    sim_scenes_reset();
    sim_effects_reset();
    sim->devname = sim->opt.name;
    sim->password = sim->opt.password;
    sim_net_defaults(sim);
}

void sim_handle_frame(sim_state *sim, int client, const uint8_t *frame, int length)
{
    if (length < 5)
        return;
    sim->stats.frames_in++;
    // Runs before any handler, so the log and the read counts see every frame, including those the
    // scene and media handlers take.
    sim_control_frame_in(sim, client, frame, length);
    uint8_t code = frame[2];
    const uint8_t *pl = frame + 3;
    int n = length - 5;
    // The scene and media handlers get the first claim, and the switch below sees only the frames
    // they leave.
    if (sim_scene_frame(sim, client, code, pl, n))
        return;
    if (sim_media_frame(sim, client, code, pl, n))
        return;
    switch (code) {
    case MSG_IDENT: send_ident(sim, client); break;
    case MSG_WRITE:
        // A write needs at least one 4-byte pair, that is 5 + 4 bytes.
        if (length >= 9)
            take_writes(sim, client, frame, length);
        break;
    case MSG_READ: answer_reads(sim, client, pl, n / 2); break;
    case MSG_CHANGE: // a client's echo of our report
        sim->stats.echoes_in++;
        if (client >= 0 && client < SIM_MAX_CLIENTS)
            sim->clients[client].echoes++;
        sim_reports_echo(sim, client, frame, length);
        break;
    case MSG_CHAN_NAME:
        if (n >= 1 && pl[0] < SIM_CHAN_NAMES)
            reply_name(sim, client, code, pl, 1, sim->chan_names[pl[0]]);
        break;
    case MSG_CHAN_RENAME:
        if (n >= 1 && pl[0] < SIM_CHAN_NAMES) {
            take_name(sim->chan_names[pl[0]], pl + 1, n - 1);
            // The rename is acknowledged with the index byte alone.
            reply(sim, client, code, pl, 1);
        }
        break;
    case MSG_WIFI_LIST: send_wifi_list(sim, client); break;
    case MSG_TEXT_QUERY:
    case MSG_TEXT_SET: text(sim, client, code, pl, n); break;
    case MSG_PANEL_VALUES: sim_panel_values(sim, client, frame, length); break;
    default: break;
    }
}

// Meters and spectrum move like a live mix while the animation is on.
void sim_animate(sim_state *sim, uint32_t now)
{
    sim_meters_animate(sim, now);
    // The effect return meters follow the meter switch, while the settings tick runs either way.
    if (sim_meters_on())
        sim_effects_animate(sim);
    sim_settings_tick(sim, now);
}
