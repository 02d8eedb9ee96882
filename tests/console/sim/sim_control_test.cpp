// The simulator's control interface against the program's store over the link.
#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "app/link/link_start.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/protocol/sync_tasks.h"
#include "platform/link.h"
#include "sim/sim_control.h"
#include "tests/link/link_fixture.h"

namespace {

// Fixture that starts a simulator with UDP port 0 and TCP off, reads back the port it actually
// got, points the program's link at it over loopback, and waits for a full reread before each test
// so the client's store already holds the simulator's words.
class SimControl : public ::testing::Test {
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
        // The port and target address are set first, so that link_start talks to this simulator.
        ASSERT_TRUE(link_start());
        // The simulator learns of the client with its first frame.
        full_reread();
        // run_until drives the UI loop until the latch is set or 15000 ms pass; the ASSERT ends
        // the test if the reread never completes.
        ASSERT_TRUE(ui->run_until([] { return read_finished_latch; }, 15000));
    }
    void TearDown() override
    {
        // sim_meters_set is not tied to this sim object, so the "meters off" left by
        // MetersMoveOnlyWhileAnimated would carry into later tests without this reset.
        sim_meters_set(true);
        delete ui;
        sim.stop();
        link_reset();
    }
    // Runs one control line while holding the simulator's lock, checks that sim_control_run's
    // result matches expect_ok, and returns the reply; on a mismatch the line and reply are
    // printed.
    std::string run(const char *line, bool expect_ok = true)
    {
        std::string reply;
        std::lock_guard<std::mutex> g(sim.sim->lock);
        EXPECT_EQ(sim_control_run(sim.sim, line, &reply), expect_ok) << line << ": " << reply;
        return reply;
    }
};

TEST_F(SimControl, SetAndNameReachTheClientAsMixerChanges)
{
    // One set line may carry several id/value pairs, and it is answered with a single "ok".
    EXPECT_EQ(run("set 312 0x1234 313 77"), "ok\n");
    // The change has to reach the client's store over the link, so the check polls for up to 5000
    // ms instead of reading param_get at once.
    EXPECT_TRUE(
        ui->run_until([] { return param_get(312) == 0x1234 && param_get(313) == 77; }, 5000));
    EXPECT_EQ(run("get 312"), "0x1234\n");

    run("name 3 Kick drum");
    EXPECT_TRUE(ui->run_until([] { return std::strcmp(chan_name(3), "Kick drum") == 0; }, 5000));
    EXPECT_EQ(run("getname 3"), "\"Kick drum\"\n");
    run("name 3"); // an empty name clears it
    EXPECT_EQ(run("getname 3"), "\"\"\n");
    EXPECT_TRUE(ui->run_until([] { return chan_name(3)[0] == 0; }, 5000));
    // The program under test is the one client the simulator has seen.
    EXPECT_EQ(run("clients"), "1\n");
    // The reply is parsed as an integer; after the full reread in SetUp it must be at least 1.
    EXPECT_GE(std::stoi(run("reads 5940")), 1);
}

TEST_F(SimControl, MalformedCommandsChangeNothing)
{
    const char *bad[] = {"set",       "set 5941 1",   "set 12", "set 12 0x10000", "get x",
                         "name 64 X", "meters maybe", "log",    "launch",         "getname 64"};
    // Two of the bad lines target word 12, so it is snapshotted and must still match after every
    // rejection.
    uint16_t before = sim.sim->words[12];
    for (const char *line : bad)
        EXPECT_EQ(run(line, false).rfind("error:", 0), 0u) << line;
    EXPECT_EQ(sim.sim->words[12], before);
    // Empty lines and comment lines succeed with an empty reply.
    EXPECT_EQ(run(""), "");
    EXPECT_EQ(run("# a comment"), "");
}

TEST_F(SimControl, MetersMoveOnlyWhileAnimated)
{
    auto word = [this](param_id id) {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        return sim.sim->words[id];
    };
    // Input meters wander like music: several distinct levels within seconds.
    uint16_t seen[8];
    int distinct = 0;
    // Eight samples, each taken after waiting up to 2000 ms for word 2 to change; a sample counts
    // only if no earlier sample had the same value, so at least 4 of the 8 must be different.
    for (int i = 0; i < 8; i++) {
        uint16_t w = word(2);
        // The result is ignored: if the word stays put, the same value is sampled again and is not
        // counted as fresh.
        ui->run_until([&] { return word(2) != w; }, 2000);
        seen[i] = word(2);
        bool fresh = true;
        for (int k = 0; k < i; k++)
            fresh = fresh && seen[k] != seen[i];
        distinct += fresh;
    }
    EXPECT_GE(distinct, 4);

    run("meters off");
    uint16_t rest = word(2);
    // With meters off, 300 ms of running must leave word 2 unchanged; after "meters on" it must
    // move within 3000 ms.
    ui->run_for(300);
    EXPECT_EQ(word(2), rest);
    run("meters on");
    EXPECT_TRUE(ui->run_until([&] { return word(2) != rest; }, 3000));
}

} // namespace
