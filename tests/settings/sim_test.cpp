// The system page's dialogs against the simulated mixer over loopback (inside
// netns-run): renaming the device, changing the password, locking and unlocking
// through parameter 5291, and the factory reset answered late or never.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "app/link/link_start.h"
#include "app/page.h"
#include "app/pages/settings.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/ui_common.h"
#include "gui/display.h"
#include "gui/label.h"
#include "gui/timer.h"
#include "platform/link.h"
#include "sim/sim_control.h"
#include "sim/sim_settings.h"
#include "tests/link/link_fixture.h"
#include "tests/settings/settings_fixture.h"

namespace {

// Returns test_now; TearDown puts it back as the GUI tick source, so tests after this fixture run
// on the test clock again instead of real time.
uint32_t fake_clock() { return test_now; }

// Runs the simulated mixer on its own thread and a real ui_loop over the loopback link. TearDown
// undoes each change SetUp makes: meters back on, reset delay back to 0, and the test clock back
// as tick source.
class SettingsSimTest : public SettingsTest {
protected:
    // Started only by connect() and stopped in TearDown, even when connect() was never called.
    sim_thread sim;
    // Created only in connect(); loop_until dereferences it, so every test calls connect() before
    // waiting on anything.
    ui_loop *ui = nullptr;

    void SetUp() override
    {
        SettingsTest::SetUp();
        gui::tick_set_source(nullptr); // real time: link, simulator and timers together
        // Clears link state left by an earlier test before this one starts its own link.
        link_reset();
        sim_meters_set(false);
        // Default of no reset delay; the factory reset tests raise it through the "reset-delay"
        // control command.
        sim_settings_option("--reset-delay", "0");
    }
    void TearDown() override
    {
        // The loop goes first, then the simulator thread, then the link state.
        delete ui;
        ui = nullptr;
        sim.stop();
        link_reset();
        sim_meters_set(true);
        sim_settings_option("--reset-delay", "0");
        gui::tick_set_source(fake_clock);
        SettingsTest::TearDown();
    }
    void connect()
    {
        // The name "Stage" and password "pw1" are what the rename and password test expects to
        // find at first.
        sim_options o;
        // With port 0 the simulator takes a port of its own; the link is pointed at it through
        // sim.udp_port() below.
        o.udp_port = 0;
        o.tcp = false;
        o.password = "pw1";
        o.name = "Stage";
        ASSERT_TRUE(sim.start(o));
        // The loop starts the store's hooks afresh; the pages' and the toast's come back.
        store_hooks pages = g_store_hooks;
        ui = new ui_loop;
        // Constructing the loop replaces g_store_hooks, so the hooks saved before it are put back
        // with only the clock and wake-up hooks taken from the new loop.
        pages.now_ms = g_store_hooks.now_ms;
        pages.wakeup = g_store_hooks.wakeup;
        g_store_hooks = pages;
        link_udp_port = sim.udp_port();
        // htonl gives the loopback address in network byte order, as target_ip is stored.
        target_ip.store(htonl(INADDR_LOOPBACK));
        // Runs only after the port and target address are set, because the link starts with them.
        ASSERT_TRUE(link_start());
    }
    // Polls pred and, between polls, runs two loop passes and the GUI timers. Time is measured as
    // an unsigned difference of link ticks, so it holds across a wrap. After the timeout pred is
    // asked once more, so a condition met during the last round still counts.
    template <class P> bool loop_until(P pred, uint32_t timeout_ms)
    {
        uint32_t start = link_tick();
        while (!pred()) {
            if (link_tick() - start > timeout_ms)
                return pred();
            ui->pass(2);
            gui::process();
        }
        return true;
    }
    std::string sim_say(const char *command)
    {
        // Control commands read and change simulator state shared with its thread, so they run
        // under its lock. Replies end in a newline, and text values come quoted, as in
        // "\"Balcony\"\n".
        std::lock_guard<std::mutex> g(sim.sim->lock);
        std::string reply;
        sim_control_run(sim.sim, command, &reply);
        return reply;
    }
};

} // namespace

TEST_F(SettingsSimTest, RenamePasswordAndLockAgainstTheMixer)
{
    connect();
    show(PAGE_SET_SYS);
    // The label shows "Stage" only once the page has the simulator's name, so this also waits for
    // the link.
    ASSERT_TRUE(loop_until(
        [] { return std::string(gui::label_text(sys_part_obj(SYS_NAME))) == "Stage"; }, 5000));
    ASSERT_TRUE(sys_take_device_name("Balcony"));
    ASSERT_TRUE(loop_until([this] { return sim_say("devname") == "\"Balcony\"\n"; }, 5000));

    // A wrong current password fails, the right one changes it.
    show_password_dialog();
    password_dialog_take(PWD_CURRENT, "nope");
    password_dialog_take(PWD_NEW, "pw2");
    password_dialog_take(PWD_CONFIRM, "pw2");
    password_dialog_submit();
    ASSERT_TRUE(loop_until([this] { return toast_shown() == "CHANGE PASSWORD FAIL!"; }, 5000));
    // The dialog stays open after the failure, so only the current password is retaken below; the
    // new and confirm fields still hold "pw2".
    EXPECT_TRUE(password_dialog_shown());
    password_dialog_take(PWD_CURRENT, "pw1");
    password_dialog_submit();
    ASSERT_TRUE(loop_until([this] { return toast_shown() == "CHANGE PASSWORD SUCCESS!"; }, 5000));
    EXPECT_FALSE(password_dialog_shown());
    {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        EXPECT_EQ(sim.sim->password, "pw2");
    }

    // Lock with the new password: the mixer reports 5291 = 1 and the window locks.
    click(sys_part_obj(SYS_LOCK));
    lock_dialog_take("pw2");
    click(lock_dialog_part(1));
    ASSERT_TRUE(loop_until([] { return lock_dialog_active(); }, 5000));
    // While the window is locked, part 2 of the lock dialog stays hidden.
    EXPECT_TRUE(gui::obj_has_flag(lock_dialog_part(2), gui::flag_hidden));
    lock_dialog_take("pw2");
    click(lock_dialog_part(1));
    ASSERT_TRUE(loop_until([] { return !lock_dialog_shown(); }, 5000));
    // After the unlock, the mirrored parameter 5291 is back to 0.
    EXPECT_EQ(param_get(ID_PANEL_LOCK), 0);
}

TEST_F(SettingsSimTest, FactoryResetAnsweredLateClosesTheDialog)
{
    connect();
    // The simulator answers the reset 1500 ms after receiving it.
    sim_say("reset-delay 1500");
    show(PAGE_SET_SYS);
    show_reset_dialog(gui::screen_active());
    std::string before = sim_say("resets");
    reset_dialog_confirm();
    // The progress text shows "(0)" while the answer is still outstanding.
    ASSERT_TRUE(loop_until(
        [] { return std::string(reset_dialog_progress()).find("(0)") != std::string::npos; },
        5000));
    EXPECT_TRUE(reset_dialog_shown());
    // Ten seconds leaves room for the 1.5 s answer to arrive and close the dialog.
    ASSERT_TRUE(loop_until([] { return !reset_dialog_shown(); }, 10000));
    EXPECT_FALSE(reset_dialog_running());
    // Exactly one reset request reached the simulator.
    EXPECT_EQ(std::stoi(sim_say("resets")), std::stoi(before) + 1);
}

TEST_F(SettingsSimTest, FactoryResetNeverAnsweredKeepsCountingUntilItsLimit)
{
    connect();
    // With "never", the simulator does not answer resets at all.
    sim_say("reset-delay never");
    show(PAGE_SET_SYS);
    show_reset_dialog(gui::screen_active());
    std::string before = sim_say("resets");
    reset_dialog_confirm();
    ASSERT_TRUE(loop_until(
        [] { return std::string(reset_dialog_progress()).find("(1)") != std::string::npos; },
        5000));
    EXPECT_TRUE(reset_dialog_running());
    // By the time "(1)" is shown, the simulator has still counted only one reset request.
    EXPECT_EQ(std::stoi(sim_say("resets")), std::stoi(before) + 1);
    // The time limit itself is covered with the test clock (settings_test.cpp).
}

TEST_F(SettingsSimTest, HostileHotspotListFromTheMixerChangesNothing)
{
    connect();
    std::string list = make_temp_dir() + "/ssids";
    FILE *f = fopen(list.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Four entries follow the comment line: a plain name, one holding a literal backslash-n and an
    // ETH_IP assignment, a KEY=value line, and a 50-character name. A "!count 9" directive comes
    // last.
    fputs("# one good name, a line break, a key, a long name, and a count of 9\n"
          "Good\nEvil\\nETH_IP=6.6.6.6\nKEY=value\n"
          "LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL\n!count 9\n",
          f);
    fclose(f);
    // The simulator reports that it holds four entries.
    EXPECT_EQ(sim_say(("ssids " + list).c_str()), "ok 4\n");
    // The mixer sends its list after the network query, and again on Refresh.
    show(PAGE_NETWORK);
    ASSERT_TRUE(loop_until([] { return network_list_count() == 4; }, 5000));
    click(network_part(NET_STA));
    click(network_part(NET_STATUS));
    click(network_part(NET_REFRESH));
    // Refresh empties the list at once; the list is filled again only when the mixer resends it.
    EXPECT_EQ(network_list_count(), 0);
    ASSERT_TRUE(loop_until([] { return network_list_count() == 4; }, 5000));
    // Entries 1 to 3 are each confirmed with no key entered, followed by a status query.
    for (int i = 1; i < 4; i++) {
        click(network_list_entry(i));
        click(network_part(NET_HOT_OK));
        click(network_part(NET_STATUS));
    }
    // The condition is never true, so this simply runs the loop for 300 ms to let any resulting
    // frames reach the simulator; the result is ignored.
    loop_until([] { return false; }, 300);
    EXPECT_EQ(sim_say("net ETH_IP"), "\"192.168.1.57\"\n");
    EXPECT_EQ(sim_say("net STA_SSID"), "\"\"\n");
    // The good one joins.
    click(network_list_entry(0));
    network_take_text(NET_HOT_KEY, "k1");
    click(network_part(NET_HOT_OK));
    ASSERT_TRUE(loop_until([this] { return sim_say("net STA_SSID") == "\"Good\"\n"; }, 5000));
    EXPECT_EQ(sim_say("net ETH_IP"), "\"192.168.1.57\"\n");
}
