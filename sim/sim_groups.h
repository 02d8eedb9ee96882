// The simulated mixer's groups: a mute group switched on mutes its members (and
// switched off unmutes those no other group holds muted), as the mixer does
// with the membership words it keeps; DCA membership words are kept as they are
// written. Also the fault of a mixer that stops acknowledging writes: while it
// is on, write frames are ignored (neither taken nor acknowledged), as if every
// one was lost on the way in.
#pragma once

#include <cstdint>
#include <string>

struct sim_state;

// After pairs of a write or of a control `set` are stored: applies the mute
// group rule and reports the members' changes to every client.
void sim_groups_after_write(sim_state *sim, const uint8_t *pairs, int pair_count);

// True while write frames are to be ignored.
bool sim_groups_writes_ignored();
void sim_groups_set_acks(bool on);

// The option --no-acks: 1 when taken, 0 when `arg` is not ours.
int sim_groups_option(const char *arg);
void sim_groups_usage();
// The lines of the control command, for the help command.
const char *sim_groups_help();
// Control command "acks on|off": 1 taken, -1 malformed, 0 not ours.
int sim_groups_command(const char *cmd, const char *args, std::string *reply);
