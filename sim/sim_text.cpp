// The datacenter's side of the KEY=VALUE text messages: queries (code 57),
// settings and commands (code 58). Passwords and network keys are never printed.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/protocol/frame.h"
#include "app/protocol/param_id.h"
#include "app/protocol/text_msg.h"
#include "sim/sim.h"

namespace {

struct line {
    std::string key, value;
};

// The callback captures nothing, so the output array, its size and the running count reach it
// through the user pointer.
struct split_job {
    line *out;
    int max;
    int n;
};

// Splits "KEY=VALUE" lines the way the program reads them; lines without '=' are
// skipped.
int split(const char *text, line *out, int max)
{
    split_job job = {out, max, 0};
    text_each_line(
        text,
        [](const char *key, const char *value, void *user) {
            auto *j = (split_job *)user;
            // Lines past max are dropped without notice; with the 32 that the callers pass, a 33rd
            // line is ignored.
            if (j->n < j->max) {
                j->out[j->n].key = key;
                j->out[j->n].value = value;
                j->n++;
            }
        },
        &job);
    return job.n;
}

// The first line with the key wins, so when a key is repeated its first value counts.
const std::string *find(const line *lines, int n, const char *key)
{
    for (int i = 0; i < n; i++)
        if (lines[i].key == key)
            return &lines[i].value;
    return nullptr;
}

// A slot with an empty key is free. Without create, only an existing key is found; with create, a
// missing key takes the first free slot, and the result is null when no slot is free.
std::string *net_value(sim_state *sim, const std::string &key, bool create)
{
    for (auto &kv : sim->net)
        if (!kv[0].empty() && kv[0] == key)
            return &kv[1];
    if (!create)
        return nullptr;
    for (auto &kv : sim->net)
        if (kv[0].empty()) {
            kv[0] = key;
            return &kv[1];
        }
    return nullptr;
}

} // namespace

void sim_net_defaults(sim_state *sim)
{
    static const char *const defaults[][2] = {{"ETH_DHCP", "on"},
                                              {"ETH_IP", "192.168.1.57"},
                                              {"ETH_NETMASK", "255.255.255.0"},
                                              {"ETH_GATEWAY", "192.168.1.1"},
                                              {"ETH_DNS", "192.168.1.1"},
                                              {"WIFI_MODE", "ap"},
                                              {"AP_SSID", "KL57"},
                                              {"AP_KEY", ""},
                                              {"STA_SSID", ""},
                                              {"STA_KEY", ""},
                                              {"WIFI_DHCP", "on"},
                                              {"WIFI_IP", "0.0.0.0"},
                                              {"WIFI_NETMASK", "255.255.255.0"},
                                              {"WIFI_GATEWAY", "0.0.0.0"},
                                              {"WIFI_DNS", "0.0.0.0"},
                                              {"WIFI_STATE", "down"},
                                              {"APIP", "192.168.4.1"},
                                              {"DOMAIN", "kl57.local"}};
    // Every slot is cleared before refilling, so no value set earlier survives; the defaults then
    // take free slots in order.
    for (auto &kv : sim->net)
        kv[0].clear(), kv[1].clear();
    for (auto &d : defaults)
        *net_value(sim, d[0], true) = d[1];
}

void sim_text_query(sim_state *sim, const char *text, std::string *reply)
{
    line lines[32];
    int n = split(text, lines, 32);
    // Each known key is answered in the order asked, as one "KEY=VALUE" line appended to reply; a
    // repeated key is answered again.
    for (int i = 0; i < n; i++) {
        const std::string &k = lines[i].key;
        std::string v;
        if (k == "CMD") {
            v = lines[i].value;
        } else if (k == "DEVNAME") {
            v = sim->devname;
        } else if (k == "FW_VER") {
            v = sim->opt.fw_ver;
        } else if (k == "FW_BUILD") {
            // The compile date of the simulator itself.
            v = __DATE__;
        } else if (k == "LAYER") {
            v = "0";
        } else if (k == "SCENEKEYLOCK") {
            v = sim->words[ID_PANEL_LOCK] ? "ON" : "OFF";
        } else if (const std::string *nv = net_value(sim, k, false)) {
            v = *nv;
        } else {
            continue; // not a key of ours
        }
        *reply += k + "=" + v + "\n";
    }
}

void sim_text_set(sim_state *sim, int client, const char *text, std::string *reply)
{
    line lines[32];
    int n = split(text, lines, 32);
    const std::string *cmd = find(lines, n, "CMD");
    // A CMD line anywhere in the text makes the whole message a command, and none of its other
    // keys are applied as settings.
    if (cmd) {
        const std::string *pwd = find(lines, n, "PWD");
        bool ok = false;
        if (*cmd == "CHGPWD") {
            const std::string *np = find(lines, n, "NEWPWD");
            // Changing the password needs the current one in PWD and a non-empty NEWPWD; otherwise
            // the result is FAIL and the password is kept.
            ok = pwd && np && *pwd == sim->password && !np->empty();
            if (ok)
                sim->password = *np;
        } else if (*cmd == "CHGLOCK") {
            const std::string *lock = find(lines, n, "LOCK");
            // LOCK must be exactly ON or OFF. On success the new value is also reported as a
            // change of the panel-lock parameter.
            ok = pwd && lock && *pwd == sim->password && (*lock == "ON" || *lock == "OFF");
            if (ok) {
                uint16_t v = *lock == "ON" ? 1 : 0;
                sim->words[ID_PANEL_LOCK] = v;
                uint8_t pair[4];
                frame_put16(pair, ID_PANEL_LOCK);
                frame_put16(pair + 2, v);
                sim_report(sim, client, pair, 1);
            }
        } else if (*cmd == "SCENEKEYLOCK") {
            *reply = "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=";
            *reply += sim->words[ID_PANEL_LOCK] ? "ON" : "OFF";
            return;
        }
        *reply = "CMD=" + *cmd + "\nRESULT=" + (ok ? "OK" : "FAIL");
        if (sim->opt.verbose)
            printf("sim: %s %s\n", cmd->c_str(), ok ? "OK" : "FAIL");
        return;
    }
    // DEVNAME is cut to 32 bytes, and other keys are applied only when they already exist in the
    // network table; unknown keys are ignored, yet the answer is still RESULT=OK. Which answer
    // goes out depends only on whether the text starts with DEVNAME.
    for (int i = 0; i < n; i++) {
        if (lines[i].key == "DEVNAME")
            sim->devname = lines[i].value.substr(0, 32); // the UI allows 32 bytes
        else if (std::string *v = net_value(sim, lines[i].key, false))
            *v = lines[i].value;
    }
    // Joining a station network succeeds at once here.
    if (const std::string *ssid = find(lines, n, "STA_SSID"); ssid && !ssid->empty())
        *net_value(sim, "WIFI_STATE", true) = "up";
    // Confirmed without repeating the values (they may hold network keys).
    if (strncmp(text, "DEVNAME", 7) == 0)
        *reply = "DEVNAME=" + sim->devname;
    else
        *reply = "RESULT=OK";
}
