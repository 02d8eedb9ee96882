// The simulator's control interface and its music-like meters.
#include "sim/sim_control.h"
#include "sim/sim_effects.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "app/protocol/frame.h"
#include "app/protocol/param_meta.h"
#include "sim/sim.h"
#include "sim/sim_settings.h"
#include "sim/sim_groups.h"
#include "sim/sim_panel.h"
#include "sim/sim_media.h"

sim_control_options sim_control_opts;

namespace {

// The stdin thread, the socket thread and the callers of sim_meters_on, sim_meters_set and
// sim_control_stop all read or set these flags without sharing a lock, so they are atomics.
std::atomic<bool> meters_on {true};
std::atomic<bool> log_on {false};
std::atomic<bool> stopping {false};
// Per-parameter count of the ids seen in read requests, indexed by id. sim_control_frame_in
// increments it, and the reads command shows it.
uint32_t read_hits[PARAM_COUNT];
std::thread stdin_thread, socket_thread;
int listen_fd = -1;
// Both reader loops poll this pipe beside their input, and sim_control_stop writes one byte into
// it. Nothing reads that byte back, so the pipe stays readable and wakes every loop.
int wake_pipe[2] = {-1, -1};

// Parses the whole word as a number in lo..hi. Base 0 accepts decimal, 0x hex or leading-0 octal,
// so "0x2000" and "8192" both give 8192. Trailing characters, an errno from strtol or a value out
// of range give false and leave *out untouched.
bool take_number(const char *text, long lo, long hi, long *out)
{
    if (!text || !*text)
        return false;
    char *end = nullptr;
    errno = 0;
    long v = strtol(text, &end, 0);
    if (errno || *end || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// The next blank-separated word of *p (copied to `word`), or false at the end.
bool next_word(const char **p, char *word, size_t size)
{
    const char *s = *p;
    while (*s == ' ' || *s == '\t')
        s++;
    if (!*s)
        return false;
    size_t n = 0;
    while (*s && *s != ' ' && *s != '\t') {
        // A word longer than size-1 bytes is cut short in `word` but still consumed whole, so the
        // next call starts after it.
        if (n + 1 < size)
            word[n++] = *s;
        s++;
    }
    word[n] = 0;
    *p = s;
    return true;
}

// Builds the frame once and sends the same bytes to each used slot. If frame_build returns 0 or
// less, no client gets anything.
void send_all(sim_state *sim, uint8_t code, const uint8_t *payload, int length)
{
    uint8_t frame[FRAME_BUFFER_SIZE + 8];
    int n = frame_build(frame, sizeof frame, code, payload, length);
    if (n <= 0)
        return;
    for (int i = 0; i < SIM_MAX_CLIENTS; i++)
        if (sim->clients[i].used)
            sim_send(sim, i, frame, n);
}

int client_count(const sim_state *sim)
{
    int n = 0;
    for (const sim_client &c : sim->clients)
        n += c.used ? 1 : 0;
    return n;
}

const char help_text[] =
    "set ID VALUE [ID VALUE ...]  change parameter words as on the mixer; every\n"
    "                             client gets them in one change report (code 37)\n"
    "get ID                       the word of a parameter\n"
    "name INDEX [TEXT]            channel name 0..63 (empty: no name), sent to every\n"
    "                             client as a name message (code 46)\n"
    "getname INDEX                the stored name of channel 0..63, in quotes\n"
    "meters on|off                meter animation (off: the meter words stay put)\n"
    "log on|off                   print every frame received\n"
    "writes ID                    write pairs taken for a parameter since start\n"
    "reads ID                     read requests for a parameter since start\n"
    "clients                      number of connected clients\n"
    "help                         this text\n";

bool cmd_set(sim_state *sim, const char *args, std::string *reply)
{
    // Room for 240 four-byte (id, value) pairs, including those the effect processors add below.
    uint8_t pairs[4 * 240];
    int count = 0;
    char a[32], b[32];
    // Words are taken two at a time. A missing VALUE, an out-of-range id or value, or a 241st pair
    // fails the whole command before any word is changed.
    while (next_word(&args, a, sizeof a)) {
        long id, value;
        if (!next_word(&args, b, sizeof b) || !take_number(a, 0, ID_LAST, &id) ||
            !take_number(b, -32768, 0xFFFF, &value) || count == 240) {
            *reply = "error: set ID VALUE [ID VALUE ...] with ID 0..5940, VALUE 16 bits\n";
            return false;
        }
        // VALUE may be negative: -1 cast to uint16_t is stored as 0xFFFF, the same as 65535.
        frame_put16(pairs + 4 * count, uint16_t(id));
        frame_put16(pairs + 4 * count + 2, uint16_t(value));
        count++;
    }
    if (!count) {
        *reply = "error: set needs ID VALUE\n";
        return false;
    }
    for (int i = 0; i < count; i++)
        sim->words[frame_get16(pairs + 4 * i)] = frame_get16(pairs + 4 * i + 2);
    // As if set on the mixer: the effect processors follow.
    int given = count;
    // The effect processors' pairs are appended after the given ones, and each call is told how
    // much room remains. Only the given pairs are fed in, not the appended ones.
    for (int i = 0; i < given && count < 240; i++)
        count +=
            sim_effects_written(sim, frame_get16(pairs + 4 * i), pairs + 4 * count, 240 - count);
    // With -1 no client counts as the sender, so every client gets the report. The groups then see
    // the given pairs and the effect pairs together.
    sim_report(sim, -1, pairs, count);
    sim_groups_after_write(sim, pairs, count);
    *reply = "ok\n";
    return true;
}

bool cmd_name(sim_state *sim, const char *args, std::string *reply)
{
    char a[16];
    long index;
    if (!next_word(&args, a, sizeof a) || !take_number(a, 0, SIM_CHAN_NAMES - 1, &index)) {
        *reply = "error: name INDEX [TEXT] with INDEX 0..63\n";
        return false;
    }
    // The name is the rest of the line after INDEX, with inner spaces kept. An empty rest clears
    // the name.
    while (*args == ' ' || *args == '\t')
        args++;
    size_t n = strnlen(args, SIM_NAME_LEN - 1);
    char *slot = sim->chan_names[index];
    memcpy(slot, args, n);
    slot[n] = 0;
    // The message is the index byte plus the name without terminator, so an empty name is a
    // one-byte payload.
    uint8_t payload[1 + SIM_NAME_LEN];
    payload[0] = uint8_t(index);
    memcpy(payload + 1, slot, n);
    send_all(sim, MSG_CHAN_NAME, payload, int(1 + n));
    *reply = "ok\n";
    return true;
}

bool on_off(const char *args, bool *out)
{
    char a[8];
    if (!next_word(&args, a, sizeof a))
        return false;
    if (!strcmp(a, "on"))
        *out = true;
    else if (!strcmp(a, "off"))
        *out = false;
    else
        return false;
    return true;
}

// Serves one reader (a file descriptor) line by line until it ends.
void serve_lines(sim_state *sim, int in_fd, int out_fd)
{
    std::string buffer;
    char chunk[512];
    // Each pass waits for input or the wake pipe, reads up to 512 bytes and runs every complete
    // line gathered so far. A partial line stays in `buffer` until the next read.
    while (!stopping.load()) {
        pollfd fds[2] = {{in_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is checked first, so a stop ends the loop even when input is also ready.
        if (fds[1].revents)
            return;
        ssize_t n = read(in_fd, chunk, sizeof chunk);
        if (n <= 0)
            return;
        buffer.append(chunk, size_t(n));
        size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            // A trailing CR is dropped, so lines ending in CR LF parse the same as those ending in
            // LF.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::string reply;
            {
                // The lock covers only the command, as sim_control_run requires. The reply is
                // written after the lock is released.
                std::lock_guard<std::mutex> g(sim->lock);
                sim_control_run(sim, line.c_str(), &reply);
            }
            if (!reply.empty() && write(out_fd, reply.data(), reply.size()) < 0)
                return;
        }
    }
}

void socket_loop(sim_state *sim)
{
    while (!stopping.load()) {
        pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // One controller at a time: scripts connect, send, read and leave.
        serve_lines(sim, fd, fd);
        // The connection is closed once serve_lines returns, which happens at its end of input, on
        // a write error or on a stop. Further connections wait in the backlog of 4 meanwhile.
        close(fd);
    }
}

// Scrambles x with shifts and multiplications, so music_level gets a fixed, repeatable
// pseudo-random value for each source and each 50 ms step.
uint32_t mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    x ^= x >> 16;
    return x;
}

// The level in dB of one meter byte at time t (seconds): every source has its
// own loudness, a phrase that swells and ebbs, and a part of the groove (on the
// beat, off the beat or sustained) at 120 beats a minute, with a little grain.
int music_level(int source, double t)
{
    // Every trait of a source comes from a different bit field of this one hash. That keeps its
    // loudness, phrase speed, role and rests the same on every call.
    uint32_t h = mix(uint32_t(source) * 2654435761u + 17);
    double base = -34.0 + double(h % 22); // -34 .. -13 dB
    double phase = double((h >> 8) % 628) / 100.0;
    // The phrase swings by ±7 dB. With an angular speed of 0.21..0.39 per second, one cycle takes
    // about 16 to 30 seconds.
    double phrase = 7.0 * std::sin(t * (0.21 + double((h >> 4) % 7) * 0.03) + phase);
    double level = base + phrase;
    const double beat = 0.5;
    int role = int((h >> 12) % 3);
    // Role 0 is hit on each 0.5 s beat, and role 1 half a beat later. Role 2 gets no hits.
    if (role < 2) {
        double offset = role == 0 ? 0.0 : beat / 2;
        double since = std::fmod(t + offset + double((h >> 20) % 5) * 0.01, beat);
        // Right on the hit this adds 14-5 = +9 dB, 0.12 s later about +0.15 dB, and near the end
        // of the beat about -4.8 dB.
        level += 14.0 * std::exp(-since / 0.12) - 5.0;
    }
    uint32_t step = uint32_t(t * 20.0); // grain changes every 50 ms
    // Grain adds between -3.00 and +2.99 dB and stays fixed for each 50 ms step.
    level += double(mix(h ^ step) % 600) / 100.0 - 3.0;
    // A silent source now and then, as when a musician rests.
    if (((h >> 16) & 7) == 0 && std::fmod(t + phase, 24.0) < 6.0)
        level = -90.0;
    // The level is kept within -90..+3 dB, so it fits the signed meter byte it becomes.
    if (level > 3.0)
        level = 3.0;
    if (level < -90.0)
        level = -90.0;
    return int(std::lround(level));
}

} // namespace

// The group options are checked first, and a nonzero answer from sim_groups_option is passed on
// unchanged.
int sim_control_option(const char *arg, const char *value)
{
    if (int c = sim_groups_option(arg))
        return c;
    if (!strcmp(arg, "--control")) {
        sim_control_opts.from_stdin = true;
        return 1;
    }
    if (!strcmp(arg, "--no-meters")) {
        sim_control_opts.meters = false;
        return 1;
    }
    if (!strcmp(arg, "--log-frames")) {
        sim_control_opts.log_frames = true;
        return 1;
    }
    if (!strcmp(arg, "--control-socket")) {
        // The path plus its terminator must fit sun_path, because sim_control_start copies
        // path.size()+1 bytes into it.
        if (!value || !*value || strlen(value) >= sizeof(sockaddr_un {}.sun_path))
            return -1;
        sim_control_opts.socket_path = value;
        return 2;
    }
    return 0;
}

void sim_control_usage()
{
    printf("\nControl (as if on the mixer; for scripts and people):\n"
           "  --control            read commands from standard input, one per line\n"
           "  --control-socket P   also take commands on the local socket P\n"
           "  --send P COMMAND...  (alone) send each COMMAND to the simulator listening on\n"
           "                       P, print the answers and exit, e.g.\n"
           "                       kl57-sim --send /tmp/sim.sock 'set 312 0x2000' 'meters off'\n"
           "  --no-meters          start with the meter animation off\n"
           "  --log-frames         print every frame received\n"
           "Commands:\n%s%s",
           help_text, sim_panel_help);
    sim_groups_usage();
    fputs(sim_media_usage(), stdout);
}

bool sim_control_start(sim_state *sim)
{
    // Cleared here so that the readers can run again after an earlier sim_control_stop.
    stopping.store(false);
    meters_on.store(sim_control_opts.meters);
    log_on.store(sim_control_opts.log_frames);
    // When neither reader is asked for, no pipe, socket or thread is made.
    if (!sim_control_opts.from_stdin && sim_control_opts.socket_path.empty())
        return true;
    // The pipe is made only once and is kept across stop and start.
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC) != 0)
        return false;
    if (!sim_control_opts.socket_path.empty()) {
        const std::string &path = sim_control_opts.socket_path;
        listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        memcpy(a.sun_path, path.c_str(), path.size() + 1);
        // A socket file left behind would make bind fail, so it is removed first. sim_control_stop
        // removes it again.
        unlink(path.c_str());
        if (listen_fd < 0 || bind(listen_fd, (const sockaddr *)&a, sizeof a) != 0 ||
            listen(listen_fd, 4) != 0) {
            fprintf(stderr, "kl57-sim: cannot listen on %s: %s\n", path.c_str(), strerror(errno));
            if (listen_fd >= 0)
                close(listen_fd);
            listen_fd = -1;
            return false;
        }
        socket_thread = std::thread(socket_loop, sim);
    }
    if (sim_control_opts.from_stdin)
        stdin_thread = std::thread(serve_lines, sim, 0, 1);
    return true;
}

void sim_control_stop()
{
    // stopping is set before the wake byte is written, so a loop that gets back to its while
    // condition also ends.
    stopping.store(true);
    if (wake_pipe[1] >= 0) {
        char c = 0;
        (void)!write(wake_pipe[1], &c, 1);
    }
    if (socket_thread.joinable())
        socket_thread.join();
    if (stdin_thread.joinable())
        stdin_thread.join();
    // The listening socket is closed only after both threads have joined, because socket_loop
    // polls and accepts on it.
    if (listen_fd >= 0) {
        close(listen_fd);
        unlink(sim_control_opts.socket_path.c_str());
        listen_fd = -1;
    }
}

int sim_control_send(const char *path, int count, char **commands)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    if (fd < 0 || strlen(path) >= sizeof a.sun_path) {
        fprintf(stderr, "kl57-sim: bad socket path %s\n", path);
        return 2;
    }
    memcpy(a.sun_path, path, strlen(path) + 1);
    if (connect(fd, (const sockaddr *)&a, sizeof a) != 0) {
        fprintf(stderr, "kl57-sim: cannot connect to %s: %s\n", path, strerror(errno));
        close(fd);
        return 1;
    }
    std::string text;
    for (int i = 0; i < count; i++) {
        text += commands[i];
        text += '\n';
    }
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
    // Shutting down the sending half gives the simulator end of input after the last line.
    // serve_lines then returns, the connection closes and the read loop below ends.
    shutdown(fd, SHUT_WR);
    char buf[1024];
    ssize_t n;
    bool failed = false;
    std::string answer;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        answer.append(buf, size_t(n));
    close(fd);
    fwrite(answer.data(), 1, answer.size(), stdout);
    // The status is 1 after a short write or when any reply contains "error:", and 0 otherwise. A
    // bad path gives 2, and a failed connect gives 1.
    failed = answer.find("error:") != std::string::npos;
    return ok && !failed ? 0 : 1;
}

bool sim_control_run(sim_state *sim, const char *line, std::string *reply)
{
    reply->clear();
    const char *args = line;
    char cmd[16];
    // A blank line, or one whose first word starts with #, leaves the reply empty, so serve_lines
    // writes nothing for it.
    if (!next_word(&args, cmd, sizeof cmd) || cmd[0] == '#')
        return true; // blank lines and comments
    char buf[64];
    long id;
    bool on;
    if (!strcmp(cmd, "set"))
        return cmd_set(sim, args, reply);
    if (!strcmp(cmd, "name"))
        return cmd_name(sim, args, reply);
    if (!strcmp(cmd, "getname")) {
        char a[16];
        if (!next_word(&args, a, sizeof a) || !take_number(a, 0, SIM_CHAN_NAMES - 1, &id)) {
            *reply = "error: getname INDEX with INDEX 0..63\n";
            return false;
        }
        *reply = std::string("\"") + sim->chan_names[id] + "\"\n";
        return true;
    }
    if (!strcmp(cmd, "get") || !strcmp(cmd, "writes") || !strcmp(cmd, "reads")) {
        char a[32];
        if (!next_word(&args, a, sizeof a) || !take_number(a, 0, ID_LAST, &id)) {
            *reply = "error: ID 0..5940 expected\n";
            return false;
        }
        // The first letter tells the three commands apart. get shows the word in hex ("0x2000"),
        // while writes and reads show counts in decimal.
        uint32_t v = cmd[0] == 'g'   ? sim->words[id]
                     : cmd[0] == 'w' ? sim->write_hits[id]
                                     : read_hits[id];
        snprintf(buf, sizeof buf, cmd[0] == 'g' ? "0x%04x\n" : "%u\n", v);
        *reply = buf;
        return true;
    }
    if (!strcmp(cmd, "meters") || !strcmp(cmd, "log")) {
        if (!on_off(args, &on)) {
            *reply = "error: on or off expected\n";
            return false;
        }
        (cmd[0] == 'm' ? meters_on : log_on).store(on);
        *reply = "ok\n";
        return true;
    }
    if (!strcmp(cmd, "clients")) {
        snprintf(buf, sizeof buf, "%d\n", client_count(sim));
        *reply = buf;
        return true;
    }
    if (!strcmp(cmd, "help")) {
        *reply = help_text;
        *reply += sim_settings_help();
        *reply += sim_groups_help();
        *reply += sim_panel_help;
        *reply += sim_media_usage();
        return true;
    }
    if (!strcmp(cmd, "media"))
        return sim_media_run(sim, args, reply);
    // The handlers are tried in turn, each with its own convention. settings gives -1 for a
    // command it does not know and 1 for success. groups gives 0 for unknown and a positive value
    // for success. panel returns true when it took the command and reports success through `on`.
    if (int r = sim_settings_command(sim, cmd, args, reply); r >= 0)
        return r == 1;
    if (int r = sim_groups_command(cmd, args, reply))
        return r > 0;
    if (sim_panel_command(sim, cmd, args, reply, &on))
        return on;
    *reply = "error: unknown command (try help)\n";
    return false;
}

void sim_control_frame_in(sim_state *, int client, const uint8_t *frame, int length)
{
    // The code sits at byte 2 and the payload starts at byte 3, with 2 more bytes after it. That
    // makes the payload length-5 bytes, and sim_handle_frame has already dropped frames shorter
    // than 5.
    uint8_t code = frame[2];
    const uint8_t *pl = frame + 3;
    int n = length - 5;
    if (code == MSG_READ)
        for (int i = 0; i + 1 < n; i += 2) {
            uint16_t id = frame_get16(pl + i);
            if (id <= ID_LAST)
                read_hits[id]++;
        }
    if (!log_on.load())
        return;
    // One line per frame; writes and reads decoded, everything else in hex.
    std::string out;
    char item[32];
    snprintf(item, sizeof item, "rx %d code %u", client, unsigned(code));
    out = item;
    if (code == MSG_WRITE) {
        out += " write";
        for (int i = 0; i + 3 < n; i += 4) {
            snprintf(item, sizeof item, " %u=0x%04x", frame_get16(pl + i), frame_get16(pl + i + 2));
            out += item;
        }
    } else if (code == MSG_READ) {
        out += " read";
        for (int i = 0; i + 1 < n; i += 2) {
            snprintf(item, sizeof item, " %u", frame_get16(pl + i));
            out += item;
        }
    } else {
        out += " bytes";
        for (int i = 0; i < n; i++) {
            snprintf(item, sizeof item, " %02x", pl[i]);
            out += item;
        }
    }
    out += '\n';
    fwrite(out.data(), 1, out.size(), stdout);
    // Flushed after each frame, so the log keeps pace even when stdout is a pipe or a file.
    fflush(stdout);
}

uint32_t sim_control_reads(int id) { return id >= 0 && id <= ID_LAST ? read_hits[id] : 0; }

bool sim_meters_on() { return meters_on.load(); }

void sim_meters_set(bool on) { meters_on.store(on); }

void sim_meters_animate(sim_state *sim, uint32_t now)
{
    if (!meters_on.load())
        return;
    double t = (now - sim->start_ms) / 1000.0;
    for (int id = 0; id <= ID_LAST; id++) {
        // Only spectrum words move, and every other word keeps its value.
        if (!is_spectrum_id(param_id(id)))
            continue;
        int lo = music_level(2 * id, t), hi = music_level(2 * id + 1, t);
        // Each word packs two levels as signed bytes: source 2*id in the low byte and 2*id+1 in
        // the high byte. For lo = -20 and hi = 3 the bytes are 0xEC and 0x03, giving 0x03EC.
        sim->words[id] = uint16_t(uint8_t(int8_t(hi)) << 8 | uint8_t(int8_t(lo)));
    }
}
