// The simulated mixer's effect processors: programs load their types with the
// defaults, user programs keep what was set on them, parameters stay in their
// type's range, and the returns' meters follow the inputs' sends.
#include <gtest/gtest.h>

#include <memory>

#include "app/protocol/frame.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "sim/sim.h"
#include "sim/sim_effects.h"

namespace {

param_id fx(unsigned index, param_code code) { return id_of(CH_FX, index, code); }

class SimEffects : public ::testing::Test {
protected:
    std::unique_ptr<sim_state> sim;
    uint8_t pairs[4 * 60];
    void SetUp() override
    {
        param_meta_init();
        strip_table_ensure();
        sim = std::make_unique<sim_state>();
        sim_factory_reset(sim.get());
    }
    // A client's write, and the words the processors changed after it.
    int write(param_id id, uint16_t v)
    {
        sim->words[id] = v;
        return sim_effects_written(sim.get(), id, pairs, 60);
    }
    uint16_t pair_value(int n, param_id *id)
    {
        *id = frame_get16(pairs + 4 * n);
        return frame_get16(pairs + 4 * n + 2);
    }
};

} // namespace

TEST_F(SimEffects, FactoryProgramsLoadTheirTypeWithItsDefaultsOnEveryReturnOfTheProcessor)
{
    int d1, d2;
    ASSERT_TRUE(effect_param_defaults(21, &d1, &d2));
    int n = write(5127, 5);
    EXPECT_EQ(n, 9); // returns 1, 2, 3: type and two parameters each
    for (unsigned r = 1; r < FX_COUNT; r++) {
        EXPECT_EQ(sim->words[fx(r, 229)], 21) << r;
        EXPECT_EQ(sim->words[fx(r, 230)], d1) << r;
        EXPECT_EQ(sim->words[fx(r, 231)], d2) << r;
    }
    param_id id;
    EXPECT_EQ(pair_value(0, &id), 21);
    EXPECT_EQ(id, fx(1, 229));
    EXPECT_EQ(sim->words[fx(0, 229)], 1); // the other processor is left alone
    ASSERT_TRUE(effect_param_defaults(9, &d1, &d2));
    EXPECT_EQ(write(5126, 9), 3);
    EXPECT_EQ(sim->words[fx(0, 229)], 9);
    EXPECT_EQ(sim->words[fx(0, 230)], d1);
}

TEST_F(SimEffects, UserProgramsKeepTheTypeAndParametersSetOnThem)
{
    write(5126, 18);
    write(fx(0, 229), 13);
    write(fx(0, 230), 20);
    write(fx(0, 231), 66);
    write(5126, 3); // a factory program in between
    EXPECT_EQ(sim->words[fx(0, 229)], 3);
    write(5126, 18);
    EXPECT_EQ(sim->words[fx(0, 229)], 13);
    EXPECT_EQ(sim->words[fx(0, 230)], 20);
    EXPECT_EQ(sim->words[fx(0, 231)], 66);
    // A user program never set keeps what runs.
    EXPECT_EQ(write(5126, 20), 0);
    EXPECT_EQ(sim->words[fx(0, 229)], 13);
    // A factory reset forgets them.
    sim_factory_reset(sim.get());
    write(5126, 18);
    EXPECT_EQ(sim->words[fx(0, 229)], 1);
}

TEST_F(SimEffects, ParametersStayInTheirTypesRange)
{
    write(fx(1, 229), 17); // hall reverb: parameter 1 at most 30
    EXPECT_EQ(write(fx(1, 230), 200), 1);
    EXPECT_EQ(sim->words[fx(1, 230)], 30);
    EXPECT_EQ(write(fx(1, 231), 101), 1);
    EXPECT_EQ(sim->words[fx(1, 231)], 100);
    EXPECT_EQ(write(fx(1, 230), 12), 0);
    // A type with a smaller range pulls the stored value in.
    write(fx(1, 230), 30);
    write(fx(1, 229), 24); // delay: 135
    EXPECT_EQ(sim->words[fx(1, 230)], 30);
    write(fx(1, 230), 120);
    EXPECT_EQ(write(fx(1, 229), 22), 1); // vocal echo: 68
    EXPECT_EQ(sim->words[fx(1, 230)], 68);
    // Without a valid type nothing is clamped.
    write(fx(1, 229), 0);
    EXPECT_EQ(write(fx(1, 230), 500), 0);
}

TEST_F(SimEffects, ReturnMetersFollowTheInputsSendsWithATail)
{
    auto level = [&](unsigned r) { return int(int8_t(sim->words[2864 + r] & 0xFF)); };
    for (unsigned i = 0; i < INPUT_COUNT; i++)
        for (unsigned e = 0; e < FX_COUNT; e++)
            sim->words[id_of(CH_INPUT, i, PC_IN_SEND_FX + e)] = 0;
    sim->words[2] = uint16_t(uint8_t(int8_t(-20)) | uint8_t(int8_t(-60)) << 8); // inputs 1, 2
    sim->words[id_of(CH_INPUT, 1, PC_IN_SEND_FX + 1)] = 1200;                   // 0 dB to FX2
    sim_effects_animate(sim.get());
    EXPECT_EQ(level(0), -128);
    EXPECT_EQ(level(1), -60);
    sim->words[id_of(CH_INPUT, 0, PC_IN_SEND_FX + 1)] = 1100; // -10 dB
    sim_effects_animate(sim.get());
    EXPECT_EQ(level(1), -30);
    // The input stops: the return rings on and falls.
    sim->words[2] = 0x8080;
    sim_effects_animate(sim.get());
    int after = level(1);
    EXPECT_LT(after, -30);
    EXPECT_GT(after, -40);
    // A muted input feeds nothing.
    sim->words[2] = uint16_t(uint8_t(int8_t(-20)) | 0x8000); // input 2 silent
    sim->words[id_of(CH_INPUT, 0, PC_IN_ON)] = 0;
    for (int i = 0; i < 200; i++)
        sim_effects_animate(sim.get());
    EXPECT_EQ(level(1), -128);
}
