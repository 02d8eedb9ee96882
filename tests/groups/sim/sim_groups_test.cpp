// The simulated mixer's mute groups (members muted and unmuted as the mixer does,
// reported to the client) and its fault of ignoring writes, seen by the store's
// acknowledgement watch.
#include <arpa/inet.h>

#include <string>

#include "app/link/link_start.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/write_watch.h"
#include "platform/link.h"
#include "sim/sim_control.h"
#include "sim/sim_groups.h"
#include "tests/link/link_fixture.h"

namespace {

constexpr param_id MG1_ON = 5064, MG1_WORD0 = 5065, MG2_ON = 5069, MG2_WORD0 = 5070;

class SimGroups : public ::testing::Test {
protected:
    sim_thread sim;
    ui_loop *ui = nullptr;

    void SetUp() override
    {
        link_reset();
        sim_options o;
        o.udp_port = 0;
        o.tcp = false;
        ASSERT_TRUE(sim.start(o));
        ui = new ui_loop;
        link_udp_port = sim.udp_port();
        target_ip.store(htonl(INADDR_LOOPBACK));
        ASSERT_TRUE(link_start());
        full_reread();
        ASSERT_TRUE(ui->run_until([] { return read_finished_latch; }, 15000));
    }
    void TearDown() override
    {
        sim_groups_set_acks(true);
        write_watch_reset();
        delete ui;
        sim.stop();
        link_reset();
    }
    std::string run(const char *line, bool expect_ok = true)
    {
        std::string reply;
        std::lock_guard<std::mutex> g(sim.sim->lock);
        EXPECT_EQ(sim_control_run(sim.sim, line, &reply), expect_ok) << line << ": " << reply;
        return reply;
    }
    uint16_t word(param_id id)
    {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        return sim.sim->words[id];
    }
};

// Switched on the mixer itself: members muted and the client told; switched off:
// unmuted unless another group that is on holds them.
TEST_F(SimGroups, MuteGroupOnTheMixerMutesItsMembers)
{
    param_id in1 = id_of(CH_INPUT, 0, PCODE_MUTE), in2 = id_of(CH_INPUT, 1, PCODE_MUTE);
    param_id aux1 = id_of(CH_OUTPUT, 0, PCODE_MUTE);
    run("set 5065 3 5067 64 5070 2"); // group 1: inputs 1, 2, aux 1; group 2: input 2
    run("set 5064 1");
    EXPECT_TRUE(ui->run_until(
        [&] { return param_get(in1) == 0 && param_get(in2) == 0 && param_get(aux1) == 0; }, 5000));
    run("set 5069 1");
    run("set 5064 0");
    EXPECT_TRUE(ui->run_until([&] { return param_get(in1) == 1 && param_get(aux1) == 1; }, 5000));
    EXPECT_EQ(word(in2), 0); // held by group 2
    EXPECT_EQ(param_get(in2), 0);
    run("set 5069 0");
    EXPECT_TRUE(ui->run_until([&] { return param_get(in2) == 1; }, 5000));
    (void)MG1_ON, (void)MG1_WORD0, (void)MG2_ON, (void)MG2_WORD0;
}

// A write of the group's switch from the client mutes the members on the mixer
// too (the store mutes them in its mirror by the same rule).
TEST_F(SimGroups, MuteGroupWrittenByTheClientMutesOnTheMixer)
{
    param_id in3 = id_of(CH_INPUT, 2, PCODE_MUTE);
    param_set(MG2_WORD0, 0x0004);
    param_set(MG2_ON, 1);
    EXPECT_TRUE(ui->run_until([&] { return !send_active() && word(in3) == 0; }, 5000));
    EXPECT_EQ(param_get(in3), 0);
    param_set(MG2_ON, 0);
    EXPECT_TRUE(ui->run_until([&] { return !send_active() && word(in3) == 1; }, 5000));
}

TEST_F(SimGroups, IgnoredWritesAreReportedAsNotArrived)
{
    EXPECT_EQ(run("acks off"), "ok\n");
    uint16_t before = word(320);
    write_watch_start();
    param_set(320, uint16_t(before ^ 0x55));
    param_set(321, uint16_t(word(321) ^ 0x55));
    write_watch_stop_recording();
    EXPECT_TRUE(ui->run_until([] { return write_watch_count().waiting == 0; }, 8000));
    write_watch_counts c = write_watch_count();
    EXPECT_EQ(c.total, 2);
    EXPECT_EQ(c.failed, 2);
    EXPECT_EQ(word(320), before);
    // The store reads the mixer's value back.
    EXPECT_TRUE(ui->run_until([&] { return param_get(320) == before; }, 5000));

    EXPECT_EQ(run("acks on"), "ok\n");
    write_watch_start();
    param_set(320, uint16_t(before ^ 0x55));
    write_watch_stop_recording();
    EXPECT_TRUE(ui->run_until([] { return write_watch_count().waiting == 0; }, 5000));
    EXPECT_EQ(write_watch_count().acked, 1);
    EXPECT_EQ(word(320), uint16_t(before ^ 0x55));
    EXPECT_EQ(run("acks maybe", false).rfind("error:", 0), 0u);
}

} // namespace
