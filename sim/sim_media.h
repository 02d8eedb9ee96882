// The simulated mixer's USB media module over a real folder of the host: it
// answers the code-43 commands with code-42 reports (status, progress, and the
// item records of the folder walk sent as data chunks), plays with a clock that
// advances, pauses, records (a new file appears in the folder), switches between
// the disk player, the recorder, Bluetooth, USB audio and the digital inputs, and
// can have its disk pulled and plugged. The core below works without sockets: its
// frames go to an output function, so that tests drive it in-process.
#pragma once

#include <cstdint>
#include <string>

struct sim_media;

// A module serving `dir` (the disk is plugged when dir is not empty).
sim_media *sim_media_create(const char *dir);
void sim_media_free(sim_media *m);
// Where frames go: to_all true for status and progress (every client), false for
// the answers to a walk request (the asking client).
using sim_media_emit = void (*)(void *user, bool to_all, const uint8_t *frame, int length);
void sim_media_set_output(sim_media *m, sim_media_emit emit, void *user);
// One code-43 payload.
void sim_media_command(sim_media *m, const uint8_t *payload, int length, uint32_t now);
// Advances the clocks, sends the status every 500 ms and the progress every second.
void sim_media_tick(sim_media *m, uint32_t now);
// Control commands ("media plug", "media unplug", "media quiet on|off", "media bt
// on|off", "media usb-audio on|off", "media state"); false for an unknown one.
bool sim_media_control(sim_media *m, const char *args, std::string *reply);
// Music files found on the disk (what the module reports as its total).
int sim_media_total(const sim_media *m);
const char *sim_media_usage();

// Glue for the simulator program (sim_media_glue in sim_media.cpp): the module of
// --media DIR, its frames, control commands and the player claim (5282..5290).
struct sim_state;
bool sim_media_open(const char *dir);
void sim_media_close();
bool sim_media_frame(sim_state *sim, int client, uint8_t code, const uint8_t *payload, int length);
void sim_media_step(sim_state *sim, uint32_t now);
bool sim_media_run(sim_state *sim, const char *args, std::string *reply);
