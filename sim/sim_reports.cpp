// Change reports (code 37) that a client has not echoed yet. The echo is the
// client's acknowledgement; a report without one is sent again, about 120 ms
// after the previous send and four times in all, as the program does with its
// writes. A report sent again carries the words as they are now, so that an old
// value never overtakes a newer one.
#include <cstring>
#include <map>
#include <mutex>

#include "app/protocol/frame.h"
#include "app/protocol/param_id.h"
#include "sim/sim.h"
#include "sim/sim_reports.h"

namespace {

constexpr int REPORTS_MAX = 64;
constexpr uint32_t RESEND_MS = 120;
constexpr int SENDS = 4;

struct pending_report {
    bool used;
    int client;
    uint32_t addr; // the client it went to (a reused slot is another client)
    uint16_t port;
    int fd;
    uint32_t sent_at;
    int sends;
    int length;
    uint8_t frame[FRAME_BUFFER_SIZE + 8];
};

struct report_table {
    pending_report r[REPORTS_MAX];
};

// One table per simulator (tests run several in one process, each on its own thread).
std::map<const sim_state *, report_table> tables;
std::mutex tables_lock;

bool same_client(const sim_state *sim, const pending_report &p)
{
    const sim_client &c = sim->clients[p.client];
    return c.used && c.addr == p.addr && c.port == p.port && c.fd == p.fd;
}

} // namespace

void sim_reports_track(sim_state *sim, int client, const uint8_t *frame, int length)
{
    if (client < 0 || client >= SIM_MAX_CLIENTS || length > FRAME_BUFFER_SIZE + 8)
        return;
    std::lock_guard<std::mutex> g(tables_lock);
    report_table &t = tables[sim];
    pending_report *slot = &t.r[0];
    for (pending_report &p : t.r) {
        if (!p.used) {
            slot = &p;
            break;
        }
        if ((int32_t)(p.sent_at - slot->sent_at) < 0)
            slot = &p; // full: the oldest gives way
    }
    const sim_client &c = sim->clients[client];
    *slot = {true, client, c.addr, c.port, c.fd, sim_now(), 1, length, {}};
    memcpy(slot->frame, frame, (size_t)length);
}

void sim_reports_echo(sim_state *sim, int client, const uint8_t *frame, int length)
{
    std::lock_guard<std::mutex> g(tables_lock);
    auto it = tables.find(sim);
    if (it == tables.end())
        return;
    for (pending_report &p : it->second.r)
        if (p.used && p.client == client && p.length == length &&
            memcmp(p.frame, frame, (size_t)length) == 0) {
            p.used = false;
            return;
        }
}

void sim_reports_resend(sim_state *sim, uint32_t now)
{
    std::lock_guard<std::mutex> g(tables_lock);
    auto it = tables.find(sim);
    if (it == tables.end())
        return;
    for (pending_report &p : it->second.r) {
        if (!p.used || now - p.sent_at < RESEND_MS)
            continue;
        if (p.sends >= SENDS || !same_client(sim, p)) {
            p.used = false;
            continue;
        }
        uint8_t pairs[FRAME_BUFFER_SIZE];
        int n = (p.length - 5) / 4;
        for (int i = 0; i < n; i++) {
            uint16_t id = frame_get16(p.frame + 3 + 4 * i);
            frame_put16(pairs + 4 * i, id);
            frame_put16(pairs + 4 * i + 2, id <= ID_LAST ? sim->words[id] : 0);
        }
        p.length = frame_build(p.frame, sizeof p.frame, MSG_CHANGE, pairs, 4 * n);
        p.sent_at = now;
        p.sends++;
        sim->stats.reports_out++;
        sim_send(sim, p.client, p.frame, p.length);
    }
}

void sim_reports_forget(const sim_state *sim)
{
    std::lock_guard<std::mutex> g(tables_lock);
    tables.erase(sim);
}
