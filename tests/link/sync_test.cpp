// The parameter store over the real link against the simulated datacenter.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/link/link_start.h"
#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/store_names.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/text_msg.h"
#include "platform/link.h"
#include "tests/link/link_fixture.h"

namespace {

class SyncTest : public ::testing::Test {
protected:
    sim_thread sim;
    // Stays null until connect() runs, so TearDown can delete it even when a test fails before
    // connecting.
    ui_loop *ui = nullptr;

    void SetUp() override { link_reset(); }
    // The UI loop is deleted before the simulator stops, and the link globals are reset last, so
    // the next test starts with no transport open.
    void TearDown() override
    {
        delete ui;
        sim.stop();
        link_reset();
    }
    // The simulator on free ports and the UI's UDP link aimed at it.
    void connect(sim_options o = {})
    {
        // Port 0 lets the simulator choose a free port, which sim.udp_port() then reads back. TCP
        // is switched off because these tests only use the UDP link.
        o.udp_port = 0;
        o.tcp = false;
        ASSERT_TRUE(sim.start(o));
        ui = new ui_loop;
        link_udp_port = sim.udp_port();
        // target_ip holds the address in network byte order. While it is 0 the link sends nothing,
        // as the transport tests show, so it must be set before any traffic is expected.
        target_ip.store(htonl(INADDR_LOOPBACK));
        ASSERT_TRUE(link_start());
    }
    // The simulator runs on its own thread, so its words and stats are read only under its lock.
    uint16_t sim_word(param_id id)
    {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        return sim.sim->words[id];
    }
    sim_stats sim_stats_now()
    {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        return sim.sim->stats;
    }
    // Tests with faults wait on all three conditions, not only on send_active(). A write that
    // exhausts its sends is followed by a read of the id, and the mirror is only final once that
    // readback has also drained.
    bool settled() { return !send_active() && !read_active() && queue_empty(&readback_pending); }
};

TEST_F(SyncTest, FullSyncMirrorsWordsAndNames)
{
    connect();
    {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        // This changes ids 60, 67, 74 and so on up to ID_LAST, so the store and the simulator
        // differ before the sync and only a real read can make them equal again.
        for (int id = 60; id <= ID_LAST; id += 7)
            sim.sim->words[id] ^= 0x0101;
        strcpy(sim.sim->chan_names[0], "Kick");
        strcpy(sim.sim->chan_names[63], "Lead vox");
        strcpy(sim.sim->scene_names[0], "Matinee");
        strcpy(sim.sim->scene_names[15], "Encore");
    }
    // The latch marks the end of the word read. The test also waits for the channel and scene name
    // request queues to empty before it compares any names.
    full_sync();
    ASSERT_TRUE(ui->run_until([] { return read_finished_latch; }, 15000));
    ASSERT_TRUE(ui->run_until(
        [] { return queue_empty(&chan_name_req) && queue_empty(&scene_name_req); }, 15000));
    std::lock_guard<std::mutex> g(sim.sim->lock);
    std::string differ;
    // Differing ids are gathered into a string so that a failure lists them all. Spectrum ids are
    // left out of the comparison.
    for (int id = 0; id <= ID_LAST; id++)
        if (!is_spectrum_id((param_id)id) && param_store[id] != sim.sim->words[id])
            differ += " " + std::to_string(id);
    EXPECT_EQ(differ, "");
    EXPECT_EQ(status_table[STATUS_READ_COMPLETE], 1);
    // chan_name takes a zero-based strip number, while scene_name counts from 1. Scene slot 0
    // therefore shows as scene 1, and slot 15 as scene 16.
    for (int s = 0; s < 64; s++)
        EXPECT_STREQ(chan_name((strip_no)s), sim.sim->chan_names[s]) << s;
    EXPECT_STREQ(scene_name(1), "Matinee");
    EXPECT_STREQ(scene_name(16), "Encore");
}

// Every word of the full read arrives through a link that loses a fifth of the
// datagrams in each direction: nothing is given up silently.
TEST_F(SyncTest, FullReadThroughLossMirrorsEveryWord)
{
    sim_options o;
    o.seed = 58;
    o.loss = 0.2;
    connect(o);
    {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        // XOR with 0x0420 changes every third id, starting at 0. Each of them has to come through
        // the lossy link for differ to stay 0.
        for (int id = 0; id <= ID_LAST; id += 3)
            sim.sim->words[id] ^= 0x0420;
    }
    full_reread();
    // The timeout is 60 s, against 15 s without loss, because lost requests must be sent again
    // before the latch can be set.
    ASSERT_TRUE(ui->run_until([] { return read_finished_latch; }, 60000));
    std::lock_guard<std::mutex> g(sim.sim->lock);
    int differ = 0;
    for (int id = 0; id <= ID_LAST; id++)
        if (!is_spectrum_id((param_id)id) && param_store[id] != sim.sim->words[id])
            differ++;
    EXPECT_EQ(differ, 0);
    // Both loss counters must be non-zero, or the test would pass without the link ever having to
    // repeat anything.
    EXPECT_GT(sim.sim->stats.lost_in, 0u);
    EXPECT_GT(sim.sim->stats.lost_out, 0u);
}

TEST_F(SyncTest, WriteIsAcknowledgedAndLeavesTheQueue)
{
    connect();
    const param_id id = 5300;
    // The uint16_t cast wraps the sum, so a word near 65535 still gets a value that differs from
    // the current one.
    uint16_t value = (uint16_t)(param_get(id) + 77);
    ui->record = true;
    param_set(id, value);
    // param_set only queues the write. The id is in send_pending before any pass has run.
    EXPECT_TRUE(queue_has(&send_pending, id));
    ASSERT_TRUE(ui->run_until([&] { return !send_active(); }, 6000));
    EXPECT_FALSE(queue_has(&send_pending, id));
    EXPECT_EQ(sim_word(id), value);
    int writes = 0;
    // f[2] is the message code of a recorded frame. This counts write frames among everything
    // handed to the link.
    for (auto &f : ui->sent)
        writes += f[2] == MSG_WRITE;
    EXPECT_EQ(writes, 1) << "an acknowledged write is not sent again";
}

TEST_F(SyncTest, AnotherClientsChangeArrivesAsAReportAndIsEchoed)
{
    connect();
    // Let the simulator know the UI as a client.
    request_read(1);
    // The simulator sends reports only to clients it has heard from. Finishing this read ensures
    // it has seen the UI's address.
    ASSERT_TRUE(ui->run_until([&] { return !read_active(); }, 6000));

    // A second, unbound UDP socket acts as another client. Its port is assigned on the first
    // sendto.
    int other = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(sim.udp_port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const param_id id = 5400;
    uint16_t value = (uint16_t)(param_get(id) ^ 0x1234);
    // The payload is the id and then the value, each with the high byte first.
    auto write = make_frame(
        MSG_WRITE, {(uint8_t)(id >> 8), (uint8_t)id, (uint8_t)(value >> 8), (uint8_t)value});
    sendto(other, write.data(), write.size(), 0, (sockaddr *)&to, sizeof to);
    // The writer gets its acknowledgement...
    pollfd p = {other, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 1000), 0);
    uint8_t ack[64];
    // The acknowledgement is the write frame returned byte for byte: the same length and the same
    // contents.
    EXPECT_EQ(recv(other, ack, sizeof ack, 0), (ssize_t)write.size());
    EXPECT_EQ(0, memcmp(ack, write.data(), write.size()));
    // ...and the UI the report, which it stores and echoes.
    ASSERT_TRUE(ui->run_until([&] { return param_get(id) == value; }, 6000));
    ASSERT_TRUE(ui->run_until([&] { return sim_stats_now().echoes_in >= 1; }, 6000));
    // The echo must not be treated as a local change, or the value would be queued back to the
    // mixer.
    EXPECT_FALSE(queue_has(&send_pending, id)) << "a report is not written back as a change";
    close(other);
}

TEST_F(SyncTest, AnotherVariantStopsTheLink)
{
    sim_options o;
    o.device_variant = 0x3B;
    connect(o);
    // The counter is static so the captureless lambda can reach it. It is zeroed each run because
    // statics outlive a single test.
    static int incompatible;
    incompatible = 0;
    g_store_hooks.incompatible_device = [] { incompatible++; };
    send_ident_request();
    ASSERT_TRUE(ui->run_until([] { return link_type == LINK_STOPPED; }, 6000));
    EXPECT_EQ(incompatible, 1);
    // Stopping the link also clears the target, as link_stop() does in the transport tests.
    EXPECT_EQ(target_ip.load(), 0u);
    // Nothing goes out any more.
    request_read(1);
    ui->record = true;
    // The first 100 ms let anything already in flight land. The frame count taken afterwards must
    // then stay unchanged for another 100 ms.
    ui->run_for(100);
    uint32_t frames = sim_stats_now().frames_in;
    ui->run_for(100);
    EXPECT_EQ(sim_stats_now().frames_in, frames);
}

// 500 writes through a link that loses, duplicates and corrupts in both ways.
TEST_F(SyncTest, BurstOfWritesThroughFaults)
{
    sim_options o;
    o.seed = 57;
    o.loss = 0.2;
    o.dup = 0.1;
    o.corrupt = 0.1;
    connect(o);
    const int first = 5296, count = 500; // raw words: nothing propagates
    std::map<int, uint16_t> want;
    ui->record = true;
    // Ten new writes on every pass, so that they travel in many frames.
    for (int i = 0; i < count; i++) {
        param_id id = (param_id)(first + i);
        // The mask 0x5A00 + i is never zero (from 0x5A00 at i = 0 to 0x5BF3 at i = 499), so every
        // wanted value differs from the current word.
        want[id] = (uint16_t)(param_get(id) ^ (0x5A00 + i));
        param_set(id, want[id]);
        // A pass follows every tenth write (i = 9, 19, …), giving 50 passes. The writes are
        // therefore spread across many frames rather than gathered into one.
        if (i % 10 == 9)
            ui->pass();
    }
    ASSERT_TRUE(ui->run_until([&] { return settled(); }, 20000));

    // Sends per id, and whether a read of the id followed its fourth send.
    std::map<int, int> sends;
    std::map<int, bool> read_after_fourth;
    // A write frame has three bytes before its payload and two after it, and carries 4-byte
    // entries of id and value. With ten entries the frame is 45 bytes, and k runs 3, 7, …, 39,
    // stopping before the trailing two bytes.
    for (auto &f : ui->sent) {
        if (f[2] == MSG_WRITE)
            for (size_t k = 3; k + 4 <= f.size() - 2; k += 4)
                sends[f[k] << 8 | f[k + 1]]++;
        // Read entries are 2-byte ids. Frames are walked in send order, so sends[id] == 4 at this
        // point means the read came after the fourth write.
        if (f[2] == MSG_READ)
            for (size_t k = 3; k + 2 <= f.size() - 2; k += 2) {
                int id = f[k] << 8 | f[k + 1];
                if (sends[id] == 4)
                    read_after_fourth[id] = true;
            }
    }
    std::lock_guard<std::mutex> g(sim.sim->lock);
    int exhausted = 0, never_arrived = 0;
    for (auto &[id, value] : want) {
        EXPECT_LE(sends[id], 4) << id;
        EXPECT_GE(sends[id], 1) << id;
        uint16_t at_sim = sim.sim->words[id];
        // write_hits counts arrivals at the simulator. If any write arrived, the simulator must
        // hold exactly the wanted value. If none did, the id is counted as never arrived.
        if (sim.sim->write_hits[id] > 0)
            EXPECT_EQ(at_sim, value) << "write " << id << " arrived with another value";
        else
            never_arrived++;
        // The mirror ends at the mixer's value in every case.
        EXPECT_EQ(param_store[id], at_sim) << id;
        // An id whose four sends were all used up must either have been read back afterwards or
        // already show the wanted value in the mirror.
        if (sends[id] == 4) {
            exhausted++;
            EXPECT_TRUE(read_after_fourth[id] || param_store[id] == value) << id;
        }
    }
    // Nothing outside the burst changed at the simulator.
    uint16_t defaults[PARAM_COUNT];
    // Every id outside the burst, spectrum ids excepted, must still equal the defaults from
    // fill_defaults(). This catches writes that land on the wrong id after corruption.
    fill_defaults(defaults, PARAM_COUNT);
    for (int id = 0; id <= ID_LAST; id++) {
        if (!want.count(id) && !is_spectrum_id((param_id)id)) {
            EXPECT_EQ(sim.sim->words[id], defaults[id]) << id;
        }
    }
    const sim_stats &st = sim.sim->stats;
    // Each kind of fault must have happened at least once in some direction, or the run would
    // prove nothing about it.
    EXPECT_GT(st.lost_in + st.lost_out, 0u);
    EXPECT_GT(st.dup_in + st.dup_out, 0u);
    EXPECT_GT(st.corrupt_in + st.corrupt_out, 0u);
    // Counts above 5 fall into slot 5, but only slots 1 to 4 are printed. EXPECT_LE above already
    // fails any id sent more than four times.
    int histogram[6] = {};
    for (auto &[id, n] : sends)
        histogram[n > 5 ? 5 : n]++;
    printf("burst: sends per write 1:%d 2:%d 3:%d 4:%d; %d never reached the simulator; "
           "lost %u/%u, duplicated %u/%u, corrupted %u/%u (in/out)\n",
           histogram[1], histogram[2], histogram[3], histogram[4], never_arrived, st.lost_in,
           st.lost_out, st.dup_in, st.dup_out, st.corrupt_in, st.corrupt_out);
}

// A scene saved at the simulator and called back restores the words; the UI
// reads everything again after the call.
TEST_F(SyncTest, SceneSaveAndCall)
{
    connect();
    const param_id id = 5600;
    const uint16_t saved = (uint16_t)(param_get(id) + 11);
    param_set(id, saved);
    // The write must reach the simulator before the save, so that scene 3 holds the saved value.
    ASSERT_TRUE(ui->run_until([&] { return !send_active(); }, 6000));
    scene_save_start(3);
    ASSERT_TRUE(ui->run_until([] { return status_table[STATUS_SAVE_DONE] == 1; }, 6000));
    param_set(id, (uint16_t)(saved + 1));
    ASSERT_TRUE(ui->run_until([&] { return !send_active(); }, 6000));
    // This checks that the simulator really took saved + 1, so that the later call makes a visible
    // change back to saved.
    ASSERT_EQ(sim_word(id), saved + 1);

    scene_call_start(3);
    ASSERT_TRUE(ui->run_until([] { return status_table[STATUS_CALL_DONE] == 1; }, 6000));
    // The UI reads everything again after the call. Only after that read can the store show the
    // restored word and the current scene.
    ASSERT_TRUE(ui->run_until([] { return read_finished_latch; }, 15000));
    EXPECT_EQ(sim_word(id), saved);
    EXPECT_EQ(param_get(id), saved);
    EXPECT_EQ(param_get(ID_CUR_SCENE), 3);
}

// Text messages: device name, password, panel lock, wireless list, factory reset.
struct text_log {
    std::string device_name;
    std::vector<std::string> toasts, ssids;
    // The hooks are captureless lambdas, so they record into this global, which is cleared with tl
    // = {} at the start of the test.
    int password_ok = 0, reset_done = 0;
} tl;

TEST_F(SyncTest, TextMessagesWithTheSimulator)
{
    sim_options o;
    o.password = "old-pass";
    connect(o);
    tl = {};
    g_store_hooks.show_device_name = [](const char *name) { tl.device_name = name; };
    g_store_hooks.toast = [](const char *text, uint16_t, int, bool) { tl.toasts.push_back(text); };
    g_store_hooks.password_changed = [] { tl.password_ok++; };
    g_store_hooks.reset_done = [] { tl.reset_done++; };
    g_store_hooks.network_add_ssids = [](const char *names, int count) {
        // names holds count strings packed back to back, each ending in a NUL. Stepping past
        // strlen + 1 moves to the next string, so "A\0BC\0" with count 2 gives "A" and "BC".
        for (int i = 0; i < count; i++, names += strlen(names) + 1)
            tl.ssids.push_back(names);
    };
    // Takes a pointer to a std::string member of sim_state and returns a copy of it, read under
    // the simulator's lock.
    auto sim_text = [&](std::string sim_state::*field) {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        return sim.sim->*field;
    };

    // A mixer still called "unnamed" is named after the model.
    text_query_read_finished();
    ASSERT_TRUE(ui->run_until([&] { return !tl.device_name.empty(); }, 6000));
    EXPECT_EQ(tl.device_name, "KL57");
    // The chosen name is written to the simulator as well, not only shown.
    ASSERT_TRUE(ui->run_until([&] { return sim_text(&sim_state::devname) == "KL57"; }, 6000));

    // With a wrong old password, the only result is a toast; password_ok stays 0.
    text_change_password("wrong", "new-pass");
    ASSERT_TRUE(ui->run_until([&] { return tl.toasts.size() == 1; }, 6000));
    EXPECT_EQ(tl.toasts[0], "CHANGE PASSWORD FAIL!");
    text_change_password("old-pass", "new-pass");
    ASSERT_TRUE(ui->run_until([&] { return tl.password_ok == 1; }, 6000));
    EXPECT_EQ(sim_text(&sim_state::password), "new-pass");

    // The lock request is sent with the new password. The panel lock word then becomes 1 in both
    // the store and the simulator.
    text_set_lock("new-pass", true);
    ASSERT_TRUE(ui->run_until([&] { return param_get(ID_PANEL_LOCK) == 1; }, 6000));
    EXPECT_EQ(sim_word(ID_PANEL_LOCK), 1);

    text_request_wifi_list();
    ASSERT_TRUE(ui->run_until([&] { return tl.ssids.size() == 2; }, 6000));
    EXPECT_EQ(tl.ssids[0], "KL57-Stage");

    // After the reset, the simulator is back at its start options: the password it was given and
    // an unlocked panel.
    send_factory_reset();
    ASSERT_TRUE(ui->run_until([&] { return tl.reset_done == 1; }, 6000));
    EXPECT_EQ(sim_text(&sim_state::password), "old-pass");
    EXPECT_EQ(sim_word(ID_PANEL_LOCK), 0);
}

// Hex of a text, as the traces print it.
std::string hex_of(const std::string &text)
{
    std::string s;
    char b[3];
    for (unsigned char c : text) {
        snprintf(b, sizeof b, "%02X", c);
        s += b;
    }
    return s;
}

// The network page's exchange with the traces on: keys and passwords go out in
// code 58 and come back in code 57; neither direction prints them.
TEST_F(SyncTest, NetworkSettingsTraceShowsNoSecret)
{
    connect();
    // The map is static so the captureless hook can fill it, and it is cleared each run.
    static std::map<std::string, std::string> seen;
    seen.clear();
    g_store_hooks.network_value = [](const char *k, const char *v) { seen[k] = v; };
    trace_tx = trace_rx = true;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(text_set_access_point("Stage", "ap-secret-1"));
    ASSERT_TRUE(text_join_network("Hall", "sta-secret-2"));
    text_change_password("pw-secret-3", "pw-secret-4");
    // All three writes must be sent before the query goes out, so that its answer reflects them.
    ASSERT_TRUE(ui->run_until([] { return !send_active(); }, 6000));
    text_query_network();
    // The result is kept instead of being asserted at once, so that stdout capture ends and
    // tracing is switched off even when the wait fails.
    bool answered = ui->run_until(
        [] { return seen["AP_KEY"] == "ap-secret-1" && seen["STA_KEY"] == "sta-secret-2"; }, 6000);
    std::string trace = testing::internal::GetCapturedStdout();
    trace_tx = trace_rx = false;
    ASSERT_TRUE(answered) << "the simulator keeps the keys and answers them";
    // The hex of "AP_KEY=" must be present, which shows the traces really printed the exchange.
    // This gives weight to the absence checks below. The bare "secret" also catches any partial
    // leak of the keys.
    EXPECT_NE(trace.find(hex_of("AP_KEY=")), std::string::npos);
    for (const char *secret :
         {"ap-secret-1", "sta-secret-2", "pw-secret-3", "pw-secret-4", "secret"})
        EXPECT_EQ(trace.find(hex_of(secret)), std::string::npos) << secret;
}

// A write whose four sends are all lost is read back, so the mirror returns to
// the mixer's value.
TEST_F(SyncTest, WriteLostFourTimesIsReadBack)
{
    connect();
    const param_id id = 5500;
    const uint16_t before = param_get(id);
    // Counts how often id occurs in recorded frames with the given code. Write entries are 4 bytes
    // apart and read entries 2 bytes apart, with the same three leading and two trailing bytes as
    // in the burst test.
    auto sends_of = [&](uint8_t code) {
        int n = 0;
        for (auto &f : ui->sent)
            if (f[2] == code)
                for (size_t k = 3; k + 2 <= f.size() - 2; k += code == MSG_WRITE ? 4 : 2)
                    n += (f[k] << 8 | f[k + 1]) == id;
        return n;
    };
    {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        // Loss 1 drops every datagram, so none of the four write sends can arrive.
        sim.sim->opt.loss = 1;
    }
    ui->record = true;
    param_set(id, (uint16_t)(before + 1));
    ASSERT_TRUE(ui->run_until([&] { return sends_of(MSG_WRITE) == 4 && !send_active(); }, 15000));
    // The fourth datagram may still be on its way into the simulator.
    ASSERT_TRUE(ui->run_until([&] { return sim_stats_now().lost_in >= 4; }, 6000));
    {
        std::lock_guard<std::mutex> g(sim.sim->lock);
        // Loss goes back to 0 only after all four sends are lost, so that only the readback gets
        // through.
        sim.sim->opt.loss = 0;
    }
    ASSERT_TRUE(ui->run_until([&] { return settled(); }, 15000));
    // Running another 300 ms shows that no fifth write goes out later.
    ui->run_for(300);
    EXPECT_EQ(sends_of(MSG_WRITE), 4);
    EXPECT_GE(sends_of(MSG_READ), 1);
    // No write ever arrived, so the simulator keeps before, and the readback returns the store to
    // it as well.
    EXPECT_EQ(sim_word(id), before);
    EXPECT_EQ(param_get(id), before);
}

} // namespace
