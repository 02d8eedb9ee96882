// The mixer's hardware panel in the simulated datacenter: it relays key presses,
// fader moves and encoder steps typed on the control interface to every client
// as code-96 frames, acknowledges the motor-fader positions a client sends
// (code 99, identifiers 104..154) and keeps the LED words (157..257), so that the
// control interface can say which LEDs are lit and where the motors stand.
#pragma once

#include <cstdint>
#include <string>

struct sim_state;

constexpr int SIM_PANEL_POSITIONS = 51;
constexpr int SIM_PANEL_LED_WORDS = 101;

// A code-99 frame from a client: recorded, then sent back as the acknowledgement.
void sim_panel_values(sim_state *sim, int client, const uint8_t *frame, int length);
// The panel's commands of the control interface (key, fader, encoder, leds,
// faders); false when `cmd` is none of them. *ok says whether it was taken.
bool sim_panel_command(sim_state *sim, const char *cmd, const char *args, std::string *reply,
                       bool *ok);
extern const char sim_panel_help[];
// Inspection (tests): an LED, a motor position; back to dark and zero.
bool sim_panel_led(int led);
uint16_t sim_panel_position(int p);
void sim_panel_reset();
