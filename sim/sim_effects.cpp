// The simulated mixer's effect processors. Two processors feed the effect
// returns: return 0 runs the program of word 5126, every other return that of
// 5127. Programs 1..16 are the factory programs: choosing one loads its effect
// type (the program number, plus 16 on the second processor) with the type's
// default parameters. Programs 17 and up are user programs: each keeps the
// type and the two parameters last set while it was chosen, and choosing it
// again brings them back. Parameters are kept inside their type's range. The
// returns' meters follow what the inputs send to each effect, with a tail.
#include "sim/sim_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/protocol/frame.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/value_text.h"
#include "sim/sim.h"

namespace {

constexpr int USER_PROGRAMS = 16; // 17..32
constexpr int PROCESSORS = 2;

struct user_program {
    bool stored;
    uint16_t type, param1, param2;
};

user_program user[PROCESSORS][USER_PROGRAMS];
double tail_db[FX_COUNT] = {-128, -128, -128, -128};

param_id program_id(unsigned fx) { return fx == 0 ? param_id(5126) : param_id(5127); }
int processor_of(unsigned fx) { return fx == 0 ? 0 : 1; }

param_id fx_word(unsigned fx, param_code code) { return id_of(CH_FX, fx, code); }

struct pair_out {
    uint8_t *pairs;
    int max, count;
};

void put(sim_state *sim, pair_out *out, param_id id, uint16_t v)
{
    sim->words[id] = v;
    if (out->count >= out->max)
        return;
    frame_put16(out->pairs + 4 * out->count, id);
    frame_put16(out->pairs + 4 * out->count + 2, v);
    out->count++;
}

// The user program slot of a return whose processor runs a user program.
user_program *user_slot(sim_state *sim, unsigned fx)
{
    int prog = sim->words[program_id(fx)];
    if (prog < 17 || prog > 16 + USER_PROGRAMS)
        return nullptr;
    return &user[processor_of(fx)][prog - 17];
}

// Every return that one processor feeds.
template <typename F> void each_return_of(int processor, F f)
{
    for (unsigned fx = 0; fx < FX_COUNT; fx++)
        if (processor_of(fx) == processor)
            f(fx);
}

void load_type(sim_state *sim, unsigned fx, uint16_t type, uint16_t p1, uint16_t p2, pair_out *out)
{
    put(sim, out, fx_word(fx, PC_FX_TYPE), type);
    put(sim, out, fx_word(fx, PC_FX_PARAM), p1);
    put(sim, out, fx_word(fx, PC_FX_PARAM + 1), p2);
}

void program_chosen(sim_state *sim, int processor, pair_out *out)
{
    int prog = sim->words[program_id(processor == 0 ? 0 : 1)];
    each_return_of(processor, [&](unsigned fx) {
        if (prog >= 1 && prog <= 16) {
            int type = prog + (processor == 0 ? 0 : 16), d1 = 0, d2 = 0;
            effect_param_defaults(type, &d1, &d2);
            load_type(sim, fx, uint16_t(type), uint16_t(d1), uint16_t(d2), out);
        } else if (user_program *u = user_slot(sim, fx); u && u->stored) {
            load_type(sim, fx, u->type, u->param1, u->param2, out);
        }
    });
}

// A parameter outside its type's range is brought back into it.
void clamp_param(sim_state *sim, unsigned fx, int which, pair_out *out)
{
    int type = sim->words[fx_word(fx, PC_FX_TYPE)];
    if (type < 1 || type > 32)
        return;
    int max = which == 0 ? effect_param1_max(type) : effect_param2_max(type);
    param_id id = fx_word(fx, PC_FX_PARAM + unsigned(which));
    if (sim->words[id] > max)
        put(sim, out, id, uint16_t(max));
}

void remember_user(sim_state *sim, unsigned fx)
{
    if (user_program *u = user_slot(sim, fx)) {
        u->stored = true;
        u->type = sim->words[fx_word(fx, PC_FX_TYPE)];
        u->param1 = sim->words[fx_word(fx, PC_FX_PARAM)];
        u->param2 = sim->words[fx_word(fx, PC_FX_PARAM + 1)];
    }
}

// The level in dB of a meter byte (signed dB).
double meter_db(uint16_t word, int byte) { return int8_t(byte ? word >> 8 : word & 0xFF); }

} // namespace

void sim_effects_reset()
{
    std::memset(user, 0, sizeof user);
    std::fill(std::begin(tail_db), std::end(tail_db), -128.0);
}

int sim_effects_written(sim_state *sim, param_id id, uint8_t *pairs, int max_pairs)
{
    pair_out out {pairs, max_pairs, 0};
    if (id == 5126 || id == 5127) {
        program_chosen(sim, id == 5126 ? 0 : 1, &out);
        return out.count;
    }
    for (unsigned fx = 0; fx < FX_COUNT; fx++) {
        param_id type = fx_word(fx, PC_FX_TYPE);
        if (id == type) {
            // A new type: its parameters must fit it.
            clamp_param(sim, fx, 0, &out);
            clamp_param(sim, fx, 1, &out);
            remember_user(sim, fx);
        } else if (id == fx_word(fx, PC_FX_PARAM) || id == fx_word(fx, PC_FX_PARAM + 1)) {
            clamp_param(sim, fx, id == fx_word(fx, PC_FX_PARAM) ? 0 : 1, &out);
            remember_user(sim, fx);
        }
    }
    return out.count;
}

void sim_effects_animate(sim_state *sim)
{
    for (unsigned fx = 0; fx < FX_COUNT; fx++) {
        // What reaches the effect: the loudest input after its send.
        double in = -128;
        for (unsigned i = 0; i < INPUT_COUNT; i++) {
            if (sim->words[id_of(CH_INPUT, i, PC_IN_ON)] == 0)
                continue;
            uint16_t send = sim->words[id_of(CH_INPUT, i, PC_IN_SEND_FX + fx)] & 0x3FFF;
            if (send == 0)
                continue;
            double level = meter_db(sim->words[2 + i / 2], int(i % 2)) + raw_to_real(16, send);
            in = std::max(in, level);
        }
        // Reverbs and echoes ring on: the return falls slowly once the input stops.
        tail_db[fx] = std::max(in, tail_db[fx] - 1.5);
        int db = std::clamp(int(std::lround(tail_db[fx])), -128, 20);
        param_id meter = param_id(2864 + fx);
        sim->words[meter] = uint16_t((sim->words[meter] & 0xFF00) | uint8_t(int8_t(db)));
    }
}

void sim_effects_usage()
{
    std::printf("\nEffects: two effect processors. Word 5126 is the program of effect return 1,\n"
                "5127 that of every other return; programs 1..16 load their effect type with\n"
                "its default parameters, programs 17 and up are user programs that keep the\n"
                "type and parameters last set on them. Effect parameters stay inside their\n"
                "type's range. The returns' meters follow what the inputs send to each effect,\n"
                "and every send (inputs and returns to the aux and main outputs and effects)\n"
                "is a word that reads and writes like any other.\n");
}
