// The simulated mixer's effect processors: programs, types and their two
// parameters, and the effect returns' meters (sim_effects.cpp).
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

struct sim_state;

// After a client (or the control interface) stored `id`: the words the
// processors change in consequence (a program's type and parameters, a
// parameter brought into its type's range). They are stored and written as
// pairs (4 bytes each, at most max_pairs) for the report to every client;
// returns how many.
int sim_effects_written(sim_state *sim, param_id id, uint8_t *pairs, int max_pairs);
// Moves the effect returns' meter words (2864..2867, low byte) after the inputs'.
void sim_effects_animate(sim_state *sim);
// Forgets the user programs and the meters' tails (factory reset).
void sim_effects_reset();
// What --help says of the effect processors.
void sim_effects_usage();
