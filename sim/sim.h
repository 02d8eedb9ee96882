// The simulated datacenter: the mixer side of the link for demonstrations and
// tests. It holds the 5941 parameter words, the name tables and 16 scenes, and
// speaks the message catalogue over UDP (discovery, the local probe and clients)
// and TCP, each client on its own. Faults can be injected on the way in and out.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>

#include "app/protocol/param_id.h"

constexpr int SIM_NAME_LEN = 32;
constexpr int SIM_SCENES = 16;
constexpr int SIM_CHAN_NAMES = 64;
constexpr int SIM_MAX_CLIENTS = 32;

struct sim_options {
    uint16_t udp_port = 8086; // discovery, probe and UDP clients
    // A loopback address of its own (network order; 0: every address). Several
    // simulators, each on its own, then share the UDP port: each answers the
    // discovery broadcasts and serves the clients that talk to its address.
    uint32_t address = 0;
    uint16_t tcp_port = 8087; // TCP clients, on 127.0.0.1 only
    bool tcp = true;
    uint16_t device_code = 0xE002;
    uint8_t device_variant = 0x3A;
    std::string name = "unnamed"; // DEVNAME, also in discovery answers
    std::string fw_ver = "1.0.0";
    std::string password;         // panel password; from a setting, never logged
    uint16_t reset_word = 0xA55A; // factory-reset confirmation word
    int meter_ms = 50;            // meter and spectrum animation step
    bool verbose = false;
    // Faults, drawn from one seeded generator. Probabilities are 0..1 per datagram
    // (UDP) or per frame (TCP); `fault_in` / `fault_out` choose the directions.
    uint32_t seed = 1;
    double loss = 0, dup = 0, corrupt = 0;
    int delay_ms = 0;          // every reply is held this long
    int silence_start_ms = -1; // from start: a window with no traffic at all
    int silence_ms = 0;
    bool fault_in = true, fault_out = true;
    std::string media_dir; // --media: the folder the media module serves as its USB disk
};

// Reads the options of the command line; false (with a message) on a bad one.
// Sets *help when --help was given.
bool sim_parse_args(int argc, char **argv, sim_options *opts, bool *help);
void sim_usage(const char *prog);

struct sim_client {
    bool used;
    bool tcp;
    int fd;        // TCP socket
    uint32_t addr; // network order
    uint16_t port; // network order
    uint32_t last_seen_ms;
    struct stream_ring *ring; // TCP byte stream
    uint32_t echoes;          // code-37 echoes received back
};

struct sim_stats {
    uint32_t frames_in, frames_out;
    uint32_t writes_in; // write pairs taken (code 3)
    uint32_t lost_in, lost_out, dup_in, dup_out, corrupt_in, corrupt_out;
    uint32_t reports_out; // code-37 frames sent
    uint32_t echoes_in;   // code-37 frames received back
};

struct sim_scene {
    bool stored;
    uint16_t words[PARAM_COUNT];
    char chan_names[SIM_CHAN_NAMES][SIM_NAME_LEN];
};

struct sim_state {
    sim_options opt;
    std::mutex lock; // held while a step runs; tests read under it
    std::atomic<bool> running {false};
    int udp_fd = -1, tcp_fd = -1;
    int bcast_fd = -1; // with an address of its own: the broadcasts to the UDP port
    uint32_t start_ms = 0;
    uint32_t last_meter_ms = 0;
    uint16_t words[PARAM_COUNT];
    char chan_names[SIM_CHAN_NAMES][SIM_NAME_LEN];
    char scene_names[SIM_SCENES][SIM_NAME_LEN];
    sim_scene scenes[SIM_SCENES];
    std::string devname;
    std::string password;
    std::string net[24][2]; // network settings KEY, VALUE
    sim_client clients[SIM_MAX_CLIENTS];
    sim_stats stats;
    uint32_t write_hits[PARAM_COUNT]; // write pairs taken per parameter
    std::mt19937 rng;
    struct delayed *queue = nullptr;       // replies held by the delay fault
    struct stream_ring *scratch = nullptr; // one UDP datagram being cut into frames
    char open_error[160] = "";             // why sim_open failed
};

// Opens the sockets; false when a port cannot be bound (open_error says which
// and why).
bool sim_open(sim_state *sim, const sim_options &opts);
// Serves until sim_stop (or forever); each step waits at most 10 ms.
void sim_run(sim_state *sim);
// One step: wait up to wait_ms for traffic, handle it, animate meters.
void sim_step(sim_state *sim, int wait_ms);
void sim_stop(sim_state *sim);
void sim_close(sim_state *sim);

// The words, names and settings from the factory defaults.
void sim_factory_reset(sim_state *sim);

// The datacenter's handling of one checked frame from a client. Replies go back to
// that client; reports go to the others. Exposed for tests without sockets.
void sim_handle_frame(sim_state *sim, int client, const uint8_t *frame, int length);
// Sends a frame to one client (faults applied).
void sim_send(sim_state *sim, int client, const uint8_t *frame, int length);
// Sends a code-37 report with the given pairs to every client except `except`.
void sim_report(sim_state *sim, int except, const uint8_t *pairs, int pair_count);
// Code 57/58 texts; the reply text is written into `reply` (may stay empty).
void sim_net_defaults(sim_state *sim);
void sim_text_query(sim_state *sim, const char *text, std::string *reply);
void sim_text_set(sim_state *sim, int client, const char *text, std::string *reply);
uint32_t sim_now();
// Scene messages (codes 1, 4, 16, 17, 90..94, 106, 107; sim_scenes.cpp): true when
// the frame was one of them. sim_scenes_reset forgets repeats and uploads.
bool sim_scene_frame(sim_state *sim, int client, uint8_t code, const uint8_t *payload, int length);
void sim_scenes_reset();
// Moves the meter and spectrum words to their level at `now`.
void sim_animate(sim_state *sim, uint32_t now);

// With --verbose: one flushed line on standard output.
void sim_log(const sim_state *sim, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
// A client came or went ("connected", "disconnected", "forgotten").
void sim_log_client(const sim_state *sim, int client, const char *event);
// Notes in open_error that the `what` ("UDP" or "TCP") port could not be bound.
void sim_bind_failed(sim_state *sim, const char *what, uint16_t port, int err);
