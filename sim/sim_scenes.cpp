// The datacenter's 16 scenes: calling and saving them (codes 1 and 17), their
// names (codes 4 and 16), and copying a stored scene out and in piece by piece
// (codes 90..94, 106, 107). An upload collects into a copy of the scene that
// only the finish message (92) stores, so a broken upload leaves the scene as it
// was. After a call or save the status bytes (code 70) go to every client.
#include <cstdio>
#include <cstring>

#include "app/protocol/frame.h"
#include "sim/sim.h"

namespace {

// The UI sends a call or save again when it misses the answer; a repeat of the
// same request from the same client within this time, with no parameter written
// in between, is answered, not redone. A write in between means the user has
// moved on, and the request is a new one.
constexpr uint32_t REPEAT_MS = 6000;
constexpr int WORDS_PER_REPLY = (FRAME_MAX_PAYLOAD - 4) / 2;

struct last_request {
    int client = -1;
    uint8_t scene = 0;
    uint32_t at = 0;
    uint32_t writes = 0; // write pairs taken until then
};

struct upload {
    int scene = 0; // 0: none running
    sim_scene data;
    char name[SIM_NAME_LEN];
};

last_request last_call, last_save;
upload staged;

void reply(sim_state *sim, int client, uint8_t code, const uint8_t *payload, int length)
{
    uint8_t frame[FRAME_BUFFER_SIZE + 8];
    int n = frame_build(frame, sizeof frame, code, payload, length);
    if (n > 0)
        sim_send(sim, client, frame, n);
}

// A name without terminator after `head_len` bytes of head.
void reply_name(sim_state *sim, int client, uint8_t code, const uint8_t *head, int head_len,
                const char *name)
{
    uint8_t payload[8 + SIM_NAME_LEN];
    std::memcpy(payload, head, (size_t)head_len);
    int n = (int)strnlen(name, SIM_NAME_LEN - 1);
    std::memcpy(payload + head_len, name, (size_t)n);
    reply(sim, client, code, payload, head_len + n);
}

void take_name(char *slot, const uint8_t *p, int count)
{
    if (count < 0)
        count = 0;
    if (count > SIM_NAME_LEN - 1)
        count = SIM_NAME_LEN - 1;
    std::memcpy(slot, p, (size_t)count);
    slot[count] = 0;
}

bool is_repeat(const sim_state *sim, last_request *last, int client, uint8_t scene)
{
    uint32_t now = sim_now(), writes = sim->stats.writes_in;
    bool repeat = last->client == client && last->scene == scene && now - last->at < REPEAT_MS &&
                  last->writes == writes;
    *last = {client, scene, now, writes};
    return repeat;
}

// Status bytes 0..1: the current scene and how many scenes are stored.
void send_status(sim_state *sim)
{
    int stored = 0;
    for (const sim_scene &s : sim->scenes)
        stored += s.stored;
    uint8_t status[4] = {0, 2, (uint8_t)sim->words[ID_CUR_SCENE], (uint8_t)stored};
    uint8_t frame[16];
    int n = frame_build(frame, sizeof frame, MSG_STATUS, status, 4);
    for (int i = 0; i < SIM_MAX_CLIENTS; i++)
        if (sim->clients[i].used)
            sim_send(sim, i, frame, n);
}

void scene_call(sim_state *sim, int client, uint8_t n)
{
    if (n < 1 || n > SIM_SCENES)
        return;
    if (!is_repeat(sim, &last_call, client, n)) {
        const sim_scene &s = sim->scenes[n - 1];
        std::memcpy(sim->words, s.words, sizeof sim->words);
        std::memcpy(sim->chan_names, s.chan_names, sizeof sim->chan_names);
        sim->words[ID_CUR_SCENE] = n;
        uint8_t pair[4];
        frame_put16(pair, ID_CUR_SCENE);
        frame_put16(pair + 2, n);
        sim_report(sim, client, pair, 1);
        send_status(sim);
        if (sim->opt.verbose)
            std::printf("sim: scene %d called\n", n);
    }
    reply(sim, client, MSG_SCENE_CALL, &n, 1);
}

void scene_save(sim_state *sim, int client, uint8_t n)
{
    if (n < 1 || n > SIM_SCENES)
        return;
    if (!is_repeat(sim, &last_save, client, n)) {
        sim_scene &s = sim->scenes[n - 1];
        sim->words[ID_CUR_SCENE] = n;
        std::memcpy(s.words, sim->words, sizeof s.words);
        std::memcpy(s.chan_names, sim->chan_names, sizeof s.chan_names);
        s.stored = true;
        // The current scene changed for every client, the saving one included:
        // each shows it in its scene page's title.
        uint8_t pair[4];
        frame_put16(pair, ID_CUR_SCENE);
        frame_put16(pair + 2, n);
        sim_report(sim, -1, pair, 1);
        send_status(sim);
        if (sim->opt.verbose)
            std::printf("sim: scene %d saved\n", n);
    }
    reply(sim, client, MSG_SCENE_SAVE, &n, 1);
}

// The upload's copy of scene n, started from the stored scene.
upload *upload_of(sim_state *sim, uint8_t n)
{
    if (staged.scene != n) {
        staged.scene = n;
        staged.data = sim->scenes[n - 1];
        std::memcpy(staged.name, sim->scene_names[n - 1], SIM_NAME_LEN);
    }
    return &staged;
}

void transfer(sim_state *sim, int client, uint8_t code, const uint8_t *pl, int n)
{
    if (n < 1 || pl[0] < 1 || pl[0] > SIM_SCENES)
        return;
    uint8_t scene = pl[0];
    const sim_scene &stored = sim->scenes[scene - 1];
    switch (code) {
    case MSG_XFER_READ: {
        if (n < 4)
            return;
        // Words past the table read as 0: the answer only has to match the request.
        int count = pl[1] < WORDS_PER_REPLY ? pl[1] : WORDS_PER_REPLY;
        int start = frame_get16(pl + 2);
        uint8_t out[FRAME_MAX_PAYLOAD];
        out[0] = scene;
        out[1] = (uint8_t)count;
        frame_put16(out + 2, (unsigned)start);
        for (int i = 0; i < count; i++)
            frame_put16(out + 4 + 2 * i, start + i <= ID_LAST ? stored.words[start + i] : 0);
        reply(sim, client, code, out, 4 + 2 * count);
        break;
    }
    case MSG_XFER_WRITE: {
        if (n < 4)
            return;
        int count = pl[1];
        int start = frame_get16(pl + 2);
        if (4 + 2 * count > n)
            return;
        upload *u = upload_of(sim, scene);
        for (int i = 0; i < count; i++)
            if (start + i <= ID_LAST)
                u->data.words[start + i] = frame_get16(pl + 4 + 2 * i);
        uint8_t out[3] = {scene, pl[2], pl[3]};
        reply(sim, client, code, out, 3);
        break;
    }
    case MSG_XFER_FINISH:
        if (staged.scene == scene) {
            sim_scene &s = sim->scenes[scene - 1];
            s = staged.data;
            s.stored = true;
            std::memcpy(sim->scene_names[scene - 1], staged.name, SIM_NAME_LEN);
            staged.scene = 0;
            if (sim->opt.verbose)
                std::printf("sim: scene %d uploaded\n", scene);
        }
        reply(sim, client, code, pl, 1);
        break;
    case MSG_XFER_NAME_READ:
        if (n >= 2 && pl[1] < SIM_CHAN_NAMES)
            reply_name(sim, client, code, pl, 2, stored.chan_names[pl[1]]);
        break;
    case MSG_XFER_NAME_WRITE:
        if (n >= 2 && pl[1] < SIM_CHAN_NAMES) {
            take_name(upload_of(sim, scene)->data.chan_names[pl[1]], pl + 2, n - 2);
            reply(sim, client, code, pl, 2);
        }
        break;
    case MSG_XFER_SCENE_NAME:
        reply_name(sim, client, code, pl, 1, sim->scene_names[scene - 1]);
        break;
    case MSG_XFER_SCENE_RENAME:
        take_name(upload_of(sim, scene)->name, pl + 1, n - 1);
        reply(sim, client, code, pl, 1);
        break;
    default: break;
    }
}

} // namespace

void sim_scenes_reset()
{
    last_call = last_save = {};
    staged.scene = 0;
}

bool sim_scene_frame(sim_state *sim, int client, uint8_t code, const uint8_t *pl, int n)
{
    switch (code) {
    case MSG_SCENE_CALL:
        if (n >= 1)
            scene_call(sim, client, pl[0]);
        return true;
    case MSG_SCENE_SAVE:
        if (n >= 1)
            scene_save(sim, client, pl[0]);
        return true;
    case MSG_SCENE_NAME:
        if (n >= 1 && pl[0] >= 1 && pl[0] <= SIM_SCENES)
            reply_name(sim, client, code, pl, 1, sim->scene_names[pl[0] - 1]);
        return true;
    case MSG_SCENE_RENAME:
        if (n >= 1 && pl[0] >= 1 && pl[0] <= SIM_SCENES) {
            take_name(sim->scene_names[pl[0] - 1], pl + 1, n - 1);
            reply(sim, client, code, pl, 1);
        }
        return true;
    case MSG_XFER_READ:
    case MSG_XFER_WRITE:
    case MSG_XFER_FINISH:
    case MSG_XFER_NAME_READ:
    case MSG_XFER_NAME_WRITE:
    case MSG_XFER_SCENE_NAME:
    case MSG_XFER_SCENE_RENAME: transfer(sim, client, code, pl, n); return true;
    default: return false;
    }
}
