// The simulated panel: its control commands (key, fader, encoder, leds, faders)
// with their errors, and what a client's code-99 pairs leave in it.
#include <gtest/gtest.h>

#include <string>

#include "app/protocol/frame.h"
#include "sim/sim.h"
#include "sim/sim_panel.h"

namespace {

struct sim_panel_test : ::testing::Test {
    sim_state *sim = new sim_state;
    void SetUp() override
    {
        sim_factory_reset(sim);
        sim_panel_reset();
    }
    void TearDown() override { delete sim; }
    // Runs one command; its answer, with "!" in front when it was refused.
    std::string run(const char *cmd, const char *args)
    {
        std::string reply;
        bool ok = false;
        EXPECT_TRUE(sim_panel_command(sim, cmd, args, &reply, &ok)) << cmd;
        return (ok ? "" : "!") + reply;
    }
    void values(std::initializer_list<std::pair<int, int>> pairs)
    {
        uint8_t payload[256];
        int n = 0;
        for (auto p : pairs) {
            frame_put16(payload + 4 * n, uint16_t(p.first));
            frame_put16(payload + 4 * n + 2, uint16_t(p.second));
            n++;
        }
        uint8_t frame[300];
        int len = frame_build(frame, sizeof frame, MSG_PANEL_VALUES, payload, 4 * n);
        sim_handle_frame(sim, -1, frame, len);
    }
};

TEST_F(sim_panel_test, commands_and_their_errors)
{
    struct row {
        const char *cmd, *args, *reply;
    };
    const row rows[] = {
        {"key", "16", "ok\n"},
        {"key", "57 long", "ok\n"},
        {"key", "32768", "!error: key N [long] with N 0..32767\n"},
        {"key", "", "!error: key N [long] with N 0..32767\n"},
        {"key", "5 short", "!error: key N [long] with N 0..32767\n"},
        {"fader", "2 1000", "ok\n"},
        {"fader", "51 1000", "!error: fader P VALUE with P 0..50, VALUE 0..65535\n"},
        {"fader", "2", "!error: fader P VALUE with P 0..50, VALUE 0..65535\n"},
        {"encoder", "0 -3", "ok\n"},
        {"encoder", "1 40000", "!error: encoder I STEPS with I 0..50, STEPS -32768..32767\n"},
        {"leds", "", "none\n"},
    };
    for (const row &r : rows)
        EXPECT_EQ(run(r.cmd, r.args), r.reply) << r.cmd << " " << r.args;
    std::string reply;
    bool ok;
    EXPECT_FALSE(sim_panel_command(sim, "get", "1", &reply, &ok)) << "not a panel command";
}

TEST_F(sim_panel_test, client_values_light_leds_and_move_motors)
{
    // LED word 1 = 0x0001 (LED 16), word 3 bit 9 (LED 57); motors 0 and 13.
    values({{157 + 1, 0x0001}, {157 + 3, 0x0200}, {104, 900}, {104 + 13, 1200}, {300, 1}});
    EXPECT_TRUE(sim_panel_led(16));
    EXPECT_TRUE(sim_panel_led(57));
    EXPECT_FALSE(sim_panel_led(15));
    EXPECT_EQ(run("leds", ""), "16 57\n");
    EXPECT_EQ(sim_panel_position(0), 900);
    std::string f = run("faders", "");
    EXPECT_NE(f.find("0=900 "), std::string::npos) << f;
    EXPECT_NE(f.find(" 13=1200"), std::string::npos) << f;
    // A hand on fader 2 puts its motor there (top bits are no position).
    run("fader", "2 0x43e8");
    EXPECT_EQ(sim_panel_position(2), 1000);
}

} // namespace
