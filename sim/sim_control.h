// The simulator's control interface: line commands that act as if made on the
// mixer itself (parameter and name changes reported to every client), switch
// the meter animation, and log every frame received. Commands come from
// standard input or from a local (Unix-domain) socket, one per line.
#pragma once

#include <string>

struct sim_state;
struct sim_options;

// Control settings of the command line.
struct sim_control_options {
    bool from_stdin = false; // --control
    std::string socket_path; // --control-socket PATH
    bool meters = true;      // --no-meters starts with the meters at rest
    bool log_frames = false; // --log-frames
};
extern sim_control_options sim_control_opts;

// Takes one control option of the command line. Returns 0 when `arg` is none of
// them, 1 when taken alone, 2 when it also took `value`, -1 on a bad value.
int sim_control_option(const char *arg, const char *value);
void sim_control_usage();

// Starts the readers the options ask for (after sim_open); false when the
// socket cannot be made.
bool sim_control_start(sim_state *sim);
void sim_control_stop();

// Client side: sends the commands to a simulator's control socket, prints the
// answers; the exit status is 0 when every command was taken.
int sim_control_send(const char *path, int count, char **commands);

// Runs one command line; the answer (one or more lines) goes to `reply`. The
// caller holds sim->lock. Returns false for an unknown or malformed command.
bool sim_control_run(sim_state *sim, const char *line, std::string *reply);

// Called for every checked frame a client sends: counts reads and writes per
// parameter and prints the frame while logging is on.
void sim_control_frame_in(sim_state *sim, int client, const uint8_t *frame, int length);
// How often a parameter was asked for in read requests since start.
uint32_t sim_control_reads(int id);

// Meter animation: moves the meter words like a live mix while it is on.
bool sim_meters_on();
void sim_meters_set(bool on);
void sim_meters_animate(sim_state *sim, uint32_t now);
