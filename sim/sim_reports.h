// Change reports not yet echoed by their client, sent again (sim_reports.cpp).
#pragma once

#include <cstdint>

struct sim_state;

// A report went to a client: remember it until its echo arrives.
void sim_reports_track(sim_state *sim, int client, const uint8_t *frame, int length);
// The client echoed a frame of code 37: the report with these bytes is acknowledged.
void sim_reports_echo(sim_state *sim, int client, const uint8_t *frame, int length);
// Sends again what is due (every step).
void sim_reports_resend(sim_state *sim, uint32_t now);
// Forgets every report of this simulator (when it closes).
void sim_reports_forget(const sim_state *sim);
