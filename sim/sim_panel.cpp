#include "sim/sim_panel.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/protocol/frame.h"
#include "sim/sim.h"

const char sim_panel_help[] =
    "key N [long]                 a panel key press (0..32767) sent to every client\n"
    "                             as a code-96 frame; long: a long press (bit 15)\n"
    "fader P VALUE                a panel fader moved by hand to VALUE (position 0..50)\n"
    "encoder I STEPS              encoder 0..50 turned by STEPS (-32768..32767)\n"
    "leds                         the LEDs lit, by number (from the LED words sent)\n"
    "faders                       the motor positions 0..13 (and any other set)\n";

namespace {

// Written by the server's thread under sim->lock, read by the control commands
// under the same lock.
uint16_t positions[SIM_PANEL_POSITIONS];
uint16_t led_words[SIM_PANEL_LED_WORDS];

// Skips leading blanks, parses one base-0 integer within lo..hi and moves *args past it. The
// number must end at whitespace or at the end of the text, so "12x" fails and leaves *args where
// it was.
bool number(const char **args, long lo, long hi, long *out)
{
    while (**args == ' ' || **args == '\t')
        (*args)++;
    if (!**args)
        return false;
    char *end;
    errno = 0;
    long v = std::strtol(*args, &end, 0);
    if (end == *args || errno ||
        (*end && *end != ' ' && *end != '\t' && *end != '\n' && *end != '\r') || v < lo || v > hi)
        return false;
    *args = end;
    *out = v;
    return true;
}

bool rest_empty(const char *args)
{
    while (*args == ' ' || *args == '\t' || *args == '\n' || *args == '\r')
        args++;
    return !*args;
}

// One code-96 pair to every client, as the panel's controller relays it.
void send_event(sim_state *sim, uint16_t id, uint16_t value)
{
    uint8_t payload[4];
    frame_put16(payload, id);
    frame_put16(payload + 2, value);
    uint8_t frame[16];
    int n = frame_build(frame, sizeof frame, MSG_PANEL_EVENT, payload, 4);
    if (n <= 0)
        return;
    for (int c = 0; c < SIM_MAX_CLIENTS; c++)
        if (sim->clients[c].used)
            sim_send(sim, c, frame, n);
}

} // namespace

void sim_panel_values(sim_state *sim, int client, const uint8_t *frame, int length)
{
    // Pairs start after the 3-byte header and leave out the last 2 bytes. For example, length 13
    // holds two pairs, at offsets 3 and 7. Ids outside both ranges are ignored, and the frame goes
    // back unchanged to its sender only.
    for (int i = 3; i + 4 <= length - 2; i += 4) {
        int id = frame_get16(frame + i);
        uint16_t v = frame_get16(frame + i + 2);
        if (id >= 104 && id < 104 + SIM_PANEL_POSITIONS)
            positions[id - 104] = v;
        else if (id >= 157 && id < 157 + SIM_PANEL_LED_WORDS)
            led_words[id - 157] = v;
    }
    sim_send(sim, client, frame, length);
}

bool sim_panel_command(sim_state *sim, const char *cmd, const char *args, std::string *reply,
                       bool *ok)
{
    long a, b;
    char buf[64];
    *ok = false;
    if (!std::strcmp(cmd, "key")) {
        if (!number(&args, 0, 0x7FFF, &a)) {
            *reply = "error: key N [long] with N 0..32767\n";
            return true;
        }
        while (*args == ' ' || *args == '\t')
            args++;
        // "long" sets bit 15, so "key 5 long" sends 0x8005. Any text after it, as in "longer", is
        // rejected by rest_empty.
        bool is_long = !std::strncmp(args, "long", 4);
        if (is_long)
            args += 4;
        if (!rest_empty(args)) {
            *reply = "error: key N [long] with N 0..32767\n";
            return true;
        }
        send_event(sim, 1, uint16_t(a | (is_long ? 0x8000 : 0)));
    } else if (!std::strcmp(cmd, "fader")) {
        if (!number(&args, 0, SIM_PANEL_POSITIONS - 1, &a) || !number(&args, 0, 0xFFFF, &b) ||
            !rest_empty(args)) {
            *reply = "error: fader P VALUE with P 0..50, VALUE 0..65535\n";
            return true;
        }
        // The hand put the fader there: the motor stands where it was moved to.
        positions[a] = uint16_t(b & 0x3FFF);
        send_event(sim, uint16_t(2 + a), uint16_t(b));
    } else if (!std::strcmp(cmd, "encoder")) {
        if (!number(&args, 0, SIM_PANEL_POSITIONS - 1, &a) || !number(&args, -32768, 32767, &b) ||
            !rest_empty(args)) {
            *reply = "error: encoder I STEPS with I 0..50, STEPS -32768..32767\n";
            return true;
        }
        // Steps go out as 16-bit two's complement, so -1 is sent as 0xFFFF.
        send_event(sim, uint16_t(53 + a), uint16_t(int16_t(b)));
    } else if (!std::strcmp(cmd, "leds")) {
        std::string out;
        for (int n = 0; n < SIM_PANEL_LED_WORDS * 16; n++)
            if (sim_panel_led(n)) {
                std::snprintf(buf, sizeof buf, out.empty() ? "%d" : " %d", n);
                out += buf;
            }
        *reply = (out.empty() ? std::string("none") : out) + "\n";
    } else if (!std::strcmp(cmd, "faders")) {
        std::string out;
        for (int p = 0; p < SIM_PANEL_POSITIONS; p++)
            if (p <= 13 || positions[p]) {
                std::snprintf(buf, sizeof buf, p ? " %d=%u" : "%d=%u", p, unsigned(positions[p]));
                out += buf;
            }
        *reply = out + "\n";
    } else {
        return false;
    }
    if (reply->empty())
        *reply = "ok\n";
    *ok = true;
    return true;
}

bool sim_panel_led(int led)
{
    // LED n is bit n%16 of word n/16, so LED 35 is bit 3 of word 2.
    return led >= 0 && led < SIM_PANEL_LED_WORDS * 16 && (led_words[led / 16] >> (led % 16) & 1);
}

uint16_t sim_panel_position(int p) { return p >= 0 && p < SIM_PANEL_POSITIONS ? positions[p] : 0; }

void sim_panel_reset()
{
    std::memset(positions, 0, sizeof positions);
    std::memset(led_words, 0, sizeof led_words);
}
