// The simulator's settings module: the wireless network list, the factory reset
// with its delayed (or missing) answer, and their options and control commands.
#pragma once

#include <cstdint>
#include <string>

struct sim_state;

// A command-line option of the module: 0 when `arg` is none of them, 2 when it
// took `value`, -1 on a bad value.
int sim_settings_option(const char *arg, const char *value);
void sim_settings_usage();
// Control commands: -1 when `cmd` is none of them, 0 on an error, 1 when done;
// the answer goes to `reply`. The help lines of the commands.
int sim_settings_command(sim_state *sim, const char *cmd, const char *args, std::string *reply);
const char *sim_settings_help();

// Code 56 to one client: the list as configured.
void sim_settings_wifi_list(sim_state *sim, int client);
// The reset word arrived from `client`: reset and answer now, later or never.
void sim_settings_reset(sim_state *sim, int client);
// Every animation step: a delayed reset answer that is due goes out.
void sim_settings_tick(sim_state *sim, uint32_t now);
