// The datacenter's settings module beyond the KEY=VALUE texts (sim_text.cpp):
// the list of wireless networks it sees (code 56), the factory reset with its
// answer after a delay (or none at all), and the control commands and options
// for both. The list comes from a file so that tests can hand it hostile names.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/protocol/frame.h"
#include "sim/sim.h"
#include "sim/sim_settings.h"

namespace {

// parse_delay otherwise accepts only 0..600000, so this value cannot come from a number;
// sim_settings_reset tests for it before anything else.
constexpr int NEVER = -1;

// The module's state is one file-scope instance, not part of sim_state, so every simulator in the
// process shares the list, the count override, the delay and any pending reset.
struct settings_module {
    std::vector<std::string> ssids = {"KL57-Stage", "Venue-Guest"};
    int count_override = -1; // the count byte as the list file says, -1: the real count
    int reset_delay_ms = 0;  // NEVER: the reset is taken but never answered
    // These three fields are set together by sim_settings_reset when the delay is positive. A
    // second reset while one is pending overwrites the client and the due time, so only the later
    // request gets its answer.
    bool reset_pending = false;
    int reset_client = -1;
    uint32_t reset_due = 0;
    // Every call to sim_settings_reset counts here, the unanswered and the delayed ones included;
    // the resets command shows it.
    uint32_t resets = 0; // factory resets asked for
};

settings_module mod;

// One name of the list file: \n, \r, \t, \\ and \xNN stand for their bytes.
std::string unescape(const char *s)
{
    std::string out;
    for (; *s; s++) {
        // A backslash as the last character is kept as itself. Otherwise the backslash is dropped
        // and the next character picks the byte; an unknown one stands for itself, so "\q" gives
        // q.
        if (*s != '\\' || !s[1]) {
            out += *s;
            continue;
        }
        s++;
        switch (*s) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            // Two characters must follow the x, and both are consumed even when they are not hex,
            // because strtoul stops at the first non-hex digit: "\x4g" gives byte 4 and "\xzz"
            // gives a zero byte. With fewer than two left, the x is dropped and the rest is read
            // as plain text.
            if (s[1] && s[2]) {
                char hex[3] = {s[1], s[2], 0};
                out += char(strtoul(hex, nullptr, 16));
                s += 2;
            }
            break;
        default: out += *s; break;
        }
    }
    return out;
}

bool load_ssids(const char *path, std::string *error)
{
    FILE *f = path ? fopen(path, "r") : nullptr;
    // When the file cannot be opened, the current list and count are left as they were.
    if (!f) {
        *error = std::string("cannot read ") + (path ? path : "") + ": " + strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    int count = -1;
    char line[1024];
    while (fgets(line, sizeof line, f)) {
        // fgets reads at most 1023 bytes, so a longer line arrives in pieces, and each later piece
        // is taken as a name of its own.
        line[strcspn(line, "\r\n")] = 0;
        // This is tested before the comment and empty-line test, and the last such line wins. The
        // value is masked to one byte: "!count 300" sends 44, and "!count -1" sends 255.
        if (!strncmp(line, "!count ", 7)) {
            count = atoi(line + 7) & 0xFF;
            continue;
        }
        if (line[0] == '#' || !line[0])
            continue;
        names.push_back(unescape(line));
    }
    fclose(f);
    // The list is replaced only once the whole file has been read. A file without a "!count" line
    // sets the override back to -1, so the real count is sent; an empty file gives an empty list.
    mod.ssids = names;
    mod.count_override = count;
    return true;
}

bool parse_delay(const char *v, int *out)
{
    if (!v)
        return false;
    if (!strcmp(v, "never")) {
        *out = NEVER;
        return true;
    }
    char *end = nullptr;
    long n = strtol(v, &end, 10);
    // Only a whole decimal number from 0 to 600000 with nothing after it is accepted: "", "12ms"
    // and "-1" fail, and on failure *out keeps its old value.
    if (end == v || *end || n < 0 || n > 600000)
        return false;
    *out = int(n);
    return true;
}

void answer_reset(sim_state *sim, int client)
{
    // The simulator is reset when the answer goes out, not when the reset is asked for, so with a
    // delay its state is kept until sim_settings_tick sends the answer.
    sim_factory_reset(sim);
    static const char result[] = "CMD=RESET\nRESULT=OK";
    uint8_t frame[FRAME_BUFFER_SIZE + 8];
    int n = frame_build(frame, sizeof frame, MSG_TEXT_SET, (const uint8_t *)result,
                        (int)sizeof result - 1);
    if (n > 0)
        sim_send(sim, client, frame, n);
    sim_log(sim, "sim: factory reset\n");
}

} // namespace

int sim_settings_option(const char *arg, const char *value)
{
    // A list that cannot be read is reported here on stderr. A bad --reset-delay gives -1 without
    // a message and leaves the delay unchanged.
    if (!strcmp(arg, "--ssids")) {
        std::string error;
        if (!load_ssids(value, &error)) {
            fprintf(stderr, "kl57-sim: --ssids: %s\n", error.c_str());
            return -1;
        }
        return 2;
    }
    if (!strcmp(arg, "--reset-delay"))
        return parse_delay(value, &mod.reset_delay_ms) ? 2 : -1;
    return 0;
}

void sim_settings_usage()
{
    printf("\nSettings:\n"
           "  --ssids FILE         the wireless networks the mixer sees (code 56): one\n"
           "                       name a line, \\n \\r \\t \\\\ \\xNN for those bytes, lines\n"
           "                       starting with # skipped, \"!count N\" sends N as the\n"
           "                       count byte whatever the list holds (default: two names)\n"
           "  --reset-delay MS     answer a factory reset MS ms after the request (0);\n"
           "                       \"never\" takes the request and never answers\n"
           "  The mixer answers DEVNAME, FW_VER, FW_BUILD and every network key from its\n"
           "  stored configuration, takes CHGPWD and CHGLOCK against its password\n"
           "  (--password-file, else KL57_SIM_PASSWORD, else PASSWORD of section \"sim\")\n"
           "  and reports the panel lock as parameter 5291.\n"
           "Settings commands:\n%s",
           sim_settings_help());
}

const char *sim_settings_help()
{
    return "ssids FILE                   load the wireless network list (as --ssids)\n"
           "reset-delay MS|never         how long a factory reset takes to answer\n"
           "devname                      the device name, in quotes\n"
           "net KEY                      a network setting (keys are never shown)\n"
           "resets                       factory resets asked for since start\n";
}

int sim_settings_command(sim_state *sim, const char *cmd, const char *args, std::string *reply)
{
    // Leading spaces and trailing spaces, CR and LF are trimmed, so "ssids  list.txt\n" loads
    // list.txt.
    while (*args == ' ')
        args++;
    std::string arg = args;
    while (!arg.empty() && (arg.back() == ' ' || arg.back() == '\n' || arg.back() == '\r'))
        arg.pop_back();
    if (!strcmp(cmd, "ssids")) {
        std::string error;
        if (!load_ssids(arg.c_str(), &error)) {
            *reply = "error: " + error + "\n";
            return 0;
        }
        *reply = "ok " + std::to_string(mod.ssids.size()) + "\n";
        return 1;
    }
    if (!strcmp(cmd, "reset-delay")) {
        if (!parse_delay(arg.c_str(), &mod.reset_delay_ms)) {
            *reply = "error: reset-delay MS (0..600000) or never\n";
            return 0;
        }
        *reply = "ok\n";
        return 1;
    }
    if (!strcmp(cmd, "devname")) {
        *reply = "\"" + sim->devname + "\"\n";
        return 1;
    }
    if (!strcmp(cmd, "net")) {
        // These two keys are refused before the lookup, so their stored values never reach the
        // reply.
        if (arg == "AP_KEY" || arg == "STA_KEY") {
            *reply = "error: keys are not shown\n";
            return 0;
        }
        // Empty slots are skipped, so an empty argument never matches an unused entry.
        for (auto &kv : sim->net)
            if (!kv[0].empty() && kv[0] == arg) {
                *reply = "\"" + kv[1] + "\"\n";
                return 1;
            }
        *reply = "error: no such network key\n";
        return 0;
    }
    if (!strcmp(cmd, "resets")) {
        *reply = std::to_string(mod.resets) + "\n";
        return 1;
    }
    return -1;
}

void sim_settings_wifi_list(sim_state *sim, int client)
{
    uint8_t payload[FRAME_MAX_PAYLOAD];
    int n = 1, count = 0;
    for (const std::string &s : mod.ssids) {
        // The first name that does not fit ends the list; any names after it are dropped, even
        // shorter ones. For example, names of 10 and 11 bytes give n = 1 + 11 + 12 = 24.
        if (n + (int)s.size() + 1 > (int)sizeof payload)
            break; // the rest does not fit one frame
        memcpy(payload + n, s.data(), s.size());
        n += (int)s.size();
        payload[n++] = 0;
        count++;
    }
    // The override is sent as the count even when it disagrees with the number of names sent.
    payload[0] = uint8_t(mod.count_override >= 0 ? mod.count_override : count);
    uint8_t frame[FRAME_BUFFER_SIZE + 8];
    int len = frame_build(frame, sizeof frame, MSG_WIFI_LIST, payload, n);
    if (len > 0)
        sim_send(sim, client, frame, len);
}

void sim_settings_reset(sim_state *sim, int client)
{
    mod.resets++;
    if (mod.reset_delay_ms == NEVER) {
        sim_log(sim, "sim: factory reset asked for, not answering\n");
        return;
    }
    if (mod.reset_delay_ms == 0) {
        answer_reset(sim, client);
        return;
    }
    mod.reset_pending = true;
    mod.reset_client = client;
    // The due time may wrap past 2^32; sim_settings_tick compares by signed difference, so the
    // wrap does no harm.
    mod.reset_due = sim_now() + uint32_t(mod.reset_delay_ms);
}

void sim_settings_tick(sim_state *sim, uint32_t now)
{
    // The signed difference is at least 0 once now has reached the due time, across a wrap too:
    // with due 0x100 and now 0xFFFFFFF0, the difference is negative, so the answer waits.
    if (mod.reset_pending && int32_t(now - mod.reset_due) >= 0) {
        mod.reset_pending = false;
        answer_reset(sim, mod.reset_client);
    }
}
