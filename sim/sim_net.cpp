// The simulator's sockets: UDP (discovery, the local probe and clients) and TCP
// on 127.0.0.1, one client record each, and the fault injection on both ways.
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/protocol/frame.h"
#include "platform/ring.h"
#include "sim/sim.h"
#include "sim/sim_reports.h"
#include "sim/sim_media.h"

// A reply held back by --delay: one entry of a singly linked FIFO with its own copy of the bytes
// (up to FRAME_BUFFER_SIZE + 8, the limit sim_send checks), the client slot it is for and the
// sim_now() time when it falls due.
struct delayed {
    delayed *next;
    uint32_t due;
    int client;
    int length;
    uint8_t bytes[FRAME_BUFFER_SIZE + 8];
};

namespace {

// A UDP client not heard from for more than 10 s loses its slot the next time find_udp_client
// scans. TCP clients are kept until their connection ends.
constexpr uint32_t UDP_CLIENT_IDLE_MS = 10000;

// True with probability p, drawn from the simulator's single seeded generator, so a given seed
// repeats the same fault pattern. A p of zero or below returns without drawing, so a fault that is
// switched off does not shift the random sequence.
bool chance(sim_state *sim, double p)
{
    if (p <= 0)
        return false;
    return std::uniform_real_distribution<double>(0, 1)(sim->rng) < p;
}

// True inside the --silence window, measured from start_ms; a negative start turns it off.
// Unsigned subtraction keeps this right across the 32-bit millisecond wrap. For example, start
// 2000 and length 500 silence t = 2000..2499.
bool silent(sim_state *sim, uint32_t now)
{
    if (sim->opt.silence_start_ms < 0)
        return false;
    uint32_t t = now - sim->start_ms;
    return t >= (uint32_t)sim->opt.silence_start_ms &&
           t < (uint32_t)sim->opt.silence_start_ms + (uint32_t)sim->opt.silence_ms;
}

// Flips one bit of one byte; the CRC catches every such change.
void corrupt(sim_state *sim, uint8_t *bytes, int length)
{
    int at = std::uniform_int_distribution<int>(0, length - 1)(sim->rng);
    bytes[at] ^= (uint8_t)(1u << std::uniform_int_distribution<int>(0, 7)(sim->rng));
}

// Sends at once, skipping a slot that is out of range or was freed after the frame was queued. TCP
// uses a non-blocking send that raises no SIGPIPE on a closed peer. UDP goes from the shared UDP
// socket to the client's stored address and port.
void transmit(sim_state *sim, int client, const uint8_t *bytes, int length)
{
    if (client < 0 || client >= SIM_MAX_CLIENTS || !sim->clients[client].used)
        return;
    sim_client &c = sim->clients[client];
    sim->stats.frames_out++;
    if (c.tcp) {
        send(c.fd, bytes, (size_t)length, MSG_NOSIGNAL | MSG_DONTWAIT);
        return;
    }
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = c.addr;
    to.sin_port = c.port;
    sendto(sim->udp_fd, bytes, (size_t)length, 0, (const sockaddr *)&to, sizeof to);
}

// With no delay the frame goes straight out. Otherwise a copy is appended at the queue's tail, due
// delay_ms from now. Every entry gets the same opt.delay_ms, so appending keeps the queue ordered
// by due time, which flush_delayed and sim_step's poll timeout rely on.
void emit(sim_state *sim, int client, const uint8_t *bytes, int length)
{
    if (sim->opt.delay_ms <= 0) {
        transmit(sim, client, bytes, length);
        return;
    }
    auto *d = new delayed;
    d->next = nullptr;
    d->due = sim_now() + (uint32_t)sim->opt.delay_ms;
    d->client = client;
    d->length = length;
    memcpy(d->bytes, bytes, (size_t)length);
    delayed **tail = &sim->queue;
    while (*tail)
        tail = &(*tail)->next;
    *tail = d;
}

void flush_delayed(sim_state *sim, uint32_t now)
{
    // Sends each head entry whose time has come. The signed difference survives the clock wrap,
    // and the loop stops at the first entry still pending.
    while (sim->queue && (int32_t)(now - sim->queue->due) >= 0) {
        delayed *d = sim->queue;
        sim->queue = d->next;
        transmit(sim, d->client, d->bytes, d->length);
        delete d;
    }
}

// Maps a datagram's source address and port to a slot in one pass. The pass frees UDP slots idle
// beyond the limit, returns a matching slot after refreshing it, and notes the first free slot and
// the least recently seen UDP client. A new source takes the free slot, or else evicts that oldest
// UDP client; -1 comes back only when every slot holds a TCP client.
int find_udp_client(sim_state *sim, const sockaddr_in &from, uint32_t now)
{
    int free_slot = -1, oldest = -1;
    for (int i = 0; i < SIM_MAX_CLIENTS; i++) {
        sim_client &c = sim->clients[i];
        if (c.used && !c.tcp && now - c.last_seen_ms > UDP_CLIENT_IDLE_MS) {
            sim_log_client(sim, i, "gone quiet, forgotten");
            c.used = false;
        }
        if (!c.used) {
            if (free_slot < 0)
                free_slot = i;
            continue;
        }
        if (!c.tcp && c.addr == from.sin_addr.s_addr && c.port == from.sin_port) {
            c.last_seen_ms = now;
            return i;
        }
        // The signed difference orders last-seen times correctly across the millisecond wrap.
        if (!c.tcp &&
            (oldest < 0 || (int32_t)(c.last_seen_ms - sim->clients[oldest].last_seen_ms) < 0))
            oldest = i;
    }
    int slot = free_slot >= 0 ? free_slot : oldest;
    if (slot < 0)
        return -1;
    // The slot is zeroed first so nothing of a forgotten or evicted client carries over; fd -1
    // marks that it has no socket of its own.
    sim->clients[slot] = {};
    sim_client &c = sim->clients[slot];
    c.used = true;
    c.addr = from.sin_addr.s_addr;
    c.port = from.sin_port;
    c.fd = -1;
    c.last_seen_ms = now;
    sim_log_client(sim, slot, "connected");
    return slot;
}

// Context passed through frame_parse_each's user pointer to take_frame. faults_per_frame is true
// for TCP streams and false for UDP, whose faults were already applied to the whole datagram.
struct drain_job {
    sim_state *sim;
    int client;
    bool faults_per_frame;
};

// One frame cut out of a client's stream: the per-frame faults, then handled.
void take_frame(const uint8_t *frame, int n, void *user)
{
    auto *job = (drain_job *)user;
    sim_state *sim = job->sim;
    int times = 1;
    // On a stream the faults act per frame. Corruption is only counted and the frame dropped,
    // without flipping a bit, while duplication handles the frame twice.
    if (job->faults_per_frame && sim->opt.fault_in) {
        if (chance(sim, sim->opt.loss)) {
            sim->stats.lost_in++;
            return;
        }
        if (chance(sim, sim->opt.corrupt)) {
            sim->stats.corrupt_in++; // a damaged frame fails its CRC: dropped
            return;
        }
        if (chance(sim, sim->opt.dup)) {
            sim->stats.dup_in++;
            times = 2;
        }
    }
    while (times--)
        sim_handle_frame(sim, job->client, frame, n);
}

// Cuts the frames out of a ring and hands them on.
void drain(sim_state *sim, int client, stream_ring *ring, bool faults_per_frame)
{
    drain_job job = {sim, client, faults_per_frame};
    frame_parse_each(ring, take_frame, &job);
}

// One datagram from `fd` (the UDP socket or the broadcast one); answers always go
// out of the UDP socket, so that they come from the simulator's own address.
void udp_input(sim_state *sim, int fd, uint32_t now)
{
    // Reads one datagram without blocking. Faults act on the whole datagram: loss drops it,
    // corruption flips a bit the frame parser then meets, and duplication parses it twice. The
    // shared scratch ring is cleared around each pass, so no leftover of one datagram joins the
    // next or another client's.
    stream_ring *scratch = sim->scratch;
    uint8_t buf[2048];
    sockaddr_in from {};
    socklen_t from_len = sizeof from;
    ssize_t n = recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, (sockaddr *)&from, &from_len);
    // The silence check comes after the read, so datagrams arriving in the window are consumed and
    // discarded, not left queued.
    if (n <= 0 || silent(sim, now))
        return;
    int times = 1;
    if (sim->opt.fault_in) {
        if (chance(sim, sim->opt.loss)) {
            sim->stats.lost_in++;
            return;
        }
        if (chance(sim, sim->opt.corrupt)) {
            sim->stats.corrupt_in++;
            corrupt(sim, buf, (int)n);
        }
        if (chance(sim, sim->opt.dup)) {
            sim->stats.dup_in++;
            times = 2;
        }
    }
    // The client is looked up only after the loss check, so a lost datagram neither creates a slot
    // nor refreshes a client's last-seen time.
    int client = find_udp_client(sim, from, now);
    if (client < 0)
        return;
    while (times--) {
        ring_clear(scratch);
        ring_write(scratch, buf, (int)n);
        drain(sim, client, scratch, false);
    }
    ring_clear(scratch);
}

// Takes one pending connection into the first free slot, with its own 4096-byte receive ring. When
// every slot is used, the connection is logged and closed at once.
void tcp_accept(sim_state *sim, uint32_t now)
{
    int fd = accept4(sim->tcp_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    for (int i = 0; i < SIM_MAX_CLIENTS; i++) {
        if (sim->clients[i].used)
            continue;
        sim->clients[i] = {};
        sim_client &c = sim->clients[i];
        c.used = true;
        c.tcp = true;
        c.fd = fd;
        c.last_seen_ms = now;
        c.ring = ring_create(4096, false);
        sim_log_client(sim, i, "connected");
        return;
    }
    sim_log(sim, "sim: TCP client refused: all %d places taken\n", SIM_MAX_CLIENTS);
    close(fd);
}

// Closes the socket, frees the ring and zeroes the record, which also marks the slot free.
void tcp_drop(sim_client &c)
{
    close(c.fd);
    ring_free(c.ring);
    c = {};
}

void tcp_input(sim_state *sim, int client, uint32_t now)
{
    sim_client &c = sim->clients[client];
    uint8_t buf[1024];
    // Reads no more than the ring still has room for, capped by the 1024-byte buffer, so
    // ring_write never gets more than fits. The rest waits in the kernel for the next poll.
    int room = c.ring->capacity - ring_used(c.ring);
    if (room > (int)sizeof buf)
        room = (int)sizeof buf;
    ssize_t n = recv(c.fd, buf, (size_t)room, 0);
    // Zero bytes (peer closed) or a hard error drop the client; EAGAIN and EINTR just return. Data
    // read during silence is thrown away, not buffered.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        sim_log_client(sim, client, "disconnected");
        tcp_drop(c);
        return;
    }
    if (n < 0 || silent(sim, now))
        return;
    c.last_seen_ms = now;
    ring_write(c.ring, buf, (int)n);
    drain(sim, client, c.ring, true);
}

// Binds (and for TCP listens); port 0 takes a free port, written back.
int listen_socket(int type, uint32_t addr, uint16_t *port, bool shared = false)
{
    int fd = socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    // Only the listening TCP socket may reuse its address (past TIME_WAIT); on UDP
    // the option would let a second simulator share the port unnoticed, unless
    // each has an address of its own (`shared`).
    int on = 1;
    if (type == SOCK_STREAM || shared)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(*port);
    a.sin_addr.s_addr = addr;
    socklen_t len = sizeof a;
    // On any failure the socket is closed with errno kept for the caller's message. getsockname
    // reads back the port the kernel chose when *port was 0.
    if (bind(fd, (const sockaddr *)&a, sizeof a) != 0 ||
        (type == SOCK_STREAM && listen(fd, 8) != 0) || getsockname(fd, (sockaddr *)&a, &len) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

} // namespace

// CLOCK_MONOTONIC in milliseconds, cut to 32 bits. It wraps after about 49.7 days, which is why
// time comparisons here use unsigned or signed differences.
uint32_t sim_now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint32_t)((uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u);
}

// Every outgoing frame passes here. Lengths outside 1..FRAME_BUFFER_SIZE+8 and anything sent
// during silence are dropped. The outgoing faults then act on a local copy, so the caller's buffer
// never gets the flipped bit, and emit sends it now or later.
void sim_send(sim_state *sim, int client, const uint8_t *frame, int length)
{
    if (length <= 0 || length > FRAME_BUFFER_SIZE + 8)
        return;
    if (silent(sim, sim_now()))
        return;
    uint8_t copy[FRAME_BUFFER_SIZE + 8];
    memcpy(copy, frame, (size_t)length);
    int times = 1;
    if (sim->opt.fault_out) {
        if (chance(sim, sim->opt.loss)) {
            sim->stats.lost_out++;
            return;
        }
        if (chance(sim, sim->opt.corrupt)) {
            sim->stats.corrupt_out++;
            corrupt(sim, copy, length);
        }
        if (chance(sim, sim->opt.dup)) {
            sim->stats.dup_out++;
            times = 2;
        }
    }
    while (times--)
        emit(sim, client, copy, length);
}

// Splits the 4-byte (id, value) pairs into change frames of at most 60 pairs; 130 pairs make
// frames of 60, 60 and 10. Each frame goes to every used client except `except`, and each copy is
// handed to sim_reports_track for that client. An `except` outside the slot range reaches all
// clients.
void sim_report(sim_state *sim, int except, const uint8_t *pairs, int pair_count)
{
    uint8_t frame[FRAME_BUFFER_SIZE + 8];
    while (pair_count > 0) {
        int n = pair_count > 60 ? 60 : pair_count;
        int len = frame_build(frame, sizeof frame, MSG_CHANGE, pairs, 4 * n);
        for (int i = 0; i < SIM_MAX_CLIENTS; i++)
            if (i != except && sim->clients[i].used) {
                sim->stats.reports_out++;
                sim_send(sim, i, frame, len);
                sim_reports_track(sim, i, frame, len);
            }
        pairs += 4 * n;
        pair_count -= n;
    }
}

// Resets the options, generator, statistics, clients and factory state before binding, so a reopen
// starts like a fresh run. The chosen ports are written back into sim->opt. A failure closes the
// sockets opened so far; open_error is set only for the media folder, and bind failures go through
// sim_bind_failed.
bool sim_open(sim_state *sim, const sim_options &opts)
{
    sim->opt = opts;
    sim->rng.seed(opts.seed);
    sim->stats = {};
    memset(sim->write_hits, 0, sizeof sim->write_hits);
    for (auto &c : sim->clients)
        c = {};
    sim_factory_reset(sim);
    sim->start_ms = sim_now();
    if (!sim->scratch)
        sim->scratch = ring_create(2048, false);
    sim->open_error[0] = 0;
    if (!opts.media_dir.empty() && !sim_media_open(opts.media_dir.c_str())) {
        snprintf(sim->open_error, sizeof sim->open_error, "--media %s: not a folder",
                 opts.media_dir.c_str());
        return false;
    }
    // With its own loopback address, the UDP socket binds there with SO_REUSEADDR so simulators
    // can share the port. A second socket on INADDR_ANY then catches the broadcasts.
    bool own_address = opts.address != 0;
    sim->udp_fd = listen_socket(SOCK_DGRAM, own_address ? opts.address : htonl(INADDR_ANY),
                                &sim->opt.udp_port, own_address);
    if (sim->udp_fd < 0) {
        sim_bind_failed(sim, "UDP", opts.udp_port, errno);
        return false;
    }
    int on = 1;
    setsockopt(sim->udp_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    if (own_address) {
        // Broadcasts reach every socket bound to the port on any address.
        uint16_t port = sim->opt.udp_port;
        sim->bcast_fd = listen_socket(SOCK_DGRAM, htonl(INADDR_ANY), &port, true);
        if (sim->bcast_fd < 0) {
            sim_bind_failed(sim, "UDP (broadcasts)", port, errno);
            close(sim->udp_fd);
            sim->udp_fd = -1;
            return false;
        }
    }
    if (opts.tcp) {
        sim->tcp_fd = listen_socket(SOCK_STREAM, htonl(INADDR_LOOPBACK), &sim->opt.tcp_port);
        if (sim->tcp_fd < 0) {
            sim_bind_failed(sim, "TCP 127.0.0.1", opts.tcp_port, errno);
            close(sim->udp_fd);
            sim->udp_fd = -1;
            if (sim->bcast_fd >= 0)
                close(sim->bcast_fd);
            sim->bcast_fd = -1;
            return false;
        }
    }
    sim->running.store(true);
    return true;
}

// One turn of the loop. The poll set holds UDP, broadcast, the listener and each TCP client; map
// tags each entry: -1 UDP, -3 broadcast, -2 listener, otherwise the client slot. Clients are
// gathered under the lock, poll runs without it so control commands can take it, and handling runs
// under it again. The wait is cut to the next delayed frame's due time.
void sim_step(sim_state *sim, int wait_ms)
{
    pollfd fds[3 + SIM_MAX_CLIENTS];
    int map[3 + SIM_MAX_CLIENTS];
    int n = 0;
    fds[n] = {sim->udp_fd, POLLIN, 0};
    map[n++] = -1;
    if (sim->bcast_fd >= 0) {
        fds[n] = {sim->bcast_fd, POLLIN, 0};
        map[n++] = -3;
    }
    if (sim->tcp_fd >= 0) {
        fds[n] = {sim->tcp_fd, POLLIN, 0};
        map[n++] = -2;
    }
    {
        std::lock_guard<std::mutex> g(sim->lock);
        for (int i = 0; i < SIM_MAX_CLIENTS; i++)
            if (sim->clients[i].used && sim->clients[i].tcp) {
                fds[n] = {sim->clients[i].fd, POLLIN, 0};
                map[n++] = i;
            }
        if (sim->queue) {
            int32_t until = (int32_t)(sim->queue->due - sim_now());
            if (until < wait_ms)
                wait_ms = until < 0 ? 0 : until;
        }
    }
    int ready = poll(fds, (nfds_t)n, wait_ms);
    std::lock_guard<std::mutex> g(sim->lock);
    uint32_t now = sim_now();
    if (ready > 0) {
        for (int i = 0; i < n; i++) {
            if (!fds[i].revents)
                continue;
            if (map[i] == -1 || map[i] == -3) {
                // Take what queued up, but never starve the rest of the loop.
                for (int k = 0; k < 64; k++) {
                    pollfd p = {fds[i].fd, POLLIN, 0};
                    if (poll(&p, 1, 0) <= 0)
                        break;
                    udp_input(sim, fds[i].fd, now);
                }
            } else if (map[i] == -2) {
                tcp_accept(sim, now);
            } else if (sim->clients[map[i]].used && sim->clients[map[i]].fd == fds[i].fd) {
                tcp_input(sim, map[i], now);
            }
        }
    }
    // After input come the delayed frames that are due, report resends, the media module, and the
    // meter animation once every meter_ms.
    flush_delayed(sim, now);
    sim_reports_resend(sim, now);
    sim_media_step(sim, now);
    if (now - sim->last_meter_ms >= (uint32_t)sim->opt.meter_ms) {
        sim->last_meter_ms = now;
        sim_animate(sim, now);
    }
}

// Steps in 10 ms polls until sim_stop clears running; running is atomic, so sim_stop may come from
// another thread.
void sim_run(sim_state *sim)
{
    while (sim->running.load())
        sim_step(sim, 10);
}

void sim_stop(sim_state *sim) { sim->running.store(false); }

// Under the lock, drops TCP clients with their sockets and rings, clears the others and closes
// every socket, marking each -1. Pending delayed frames are freed unsent, then the scratch ring,
// report and media state go.
void sim_close(sim_state *sim)
{
    std::lock_guard<std::mutex> g(sim->lock);
    for (auto &c : sim->clients)
        if (c.used && c.tcp)
            tcp_drop(c);
        else
            c = {};
    if (sim->udp_fd >= 0)
        close(sim->udp_fd);
    if (sim->tcp_fd >= 0)
        close(sim->tcp_fd);
    if (sim->bcast_fd >= 0)
        close(sim->bcast_fd);
    sim->udp_fd = sim->tcp_fd = sim->bcast_fd = -1;
    while (sim->queue) {
        delayed *d = sim->queue;
        sim->queue = d->next;
        delete d;
    }
    ring_free(sim->scratch);
    sim->scratch = nullptr;
    sim_reports_forget(sim);
    sim_media_close();
}
