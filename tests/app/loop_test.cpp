// The main loop's parser round and the one-second link watch.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/pages/home.h"
#include "app/pending.h"
#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/store_wiring.h"
#include "app/supervise.h"
#include "app/ui_common.h"
#include "app_fixture.h"
#include "platform/link.h"
#include "platform/ring.h"

namespace {

std::vector<uint8_t> pairs_frame(uint8_t code, std::vector<std::pair<int, int>> pairs)
{
    std::vector<uint8_t> p;
    for (auto [id, v] : pairs) {
        p.push_back(uint8_t(id >> 8));
        p.push_back(uint8_t(id));
        p.push_back(uint8_t(v >> 8));
        p.push_back(uint8_t(v));
    }
    uint8_t buf[300];
    int n = frame_build(buf, sizeof buf, code, p.data(), int(p.size()));
    return std::vector<uint8_t>(buf, buf + n);
}

std::vector<std::vector<uint8_t>> sent;

} // namespace

TEST(MainLoop, ABurstIsParsedCompletelyWithOnePeekRound)
{
    store_wiring_install();
    ASSERT_TRUE(main_loop_init());
    ring_clear(rx_ring);
    param_store[100] = param_store[101] = param_store[102] = 0;
    auto a = pairs_frame(MSG_READ, {{100, 11}});
    auto b = pairs_frame(MSG_READ, {{101, 22}});
    auto c = pairs_frame(MSG_READ, {{102, 33}});
    // A damaged frame at the head stalls the normal parse; the frames behind it
    // are found by the peek round.
    std::vector<uint8_t> bad = a;
    bad[bad.size() - 1] ^= 0xFF;
    bad.resize(bad.size() + 6, 0x80); // and a false start
    for (auto *f : {&bad, &b, &c})
        ring_write(rx_ring, f->data(), int(f->size()));
    int frames = store_dispatch_ring(rx_ring);
    EXPECT_EQ(param_store[101], 22);
    EXPECT_EQ(param_store[102], 33);
    EXPECT_EQ(param_store[100], 0);
    EXPECT_GE(frames, 2);
}

TEST(LinkWatch, AliveAfterCode6DeadAfter5100ms)
{
    fresh_screen();
    store_wiring_install();
    supervise_reset();
    g_link = {};
    g_link.send = [](const uint8_t *b, int n) {
        sent.emplace_back(b, b + n);
        return n;
    };
    sent.clear();
    int keep = link_type;
    link_type = LINK_UDP;
    lock_mode = 0;

    // A code-6 frame that is not the probe still counts as a keep-alive.
    ASSERT_TRUE(main_loop_init());
    auto f = pairs_frame(MSG_READ, {{5, 1}});
    ring_write(rx_ring, f.data(), int(f.size()));
    store_dispatch_ring(rx_ring);
    EXPECT_TRUE(link_alive);
    EXPECT_EQ(last_rx_tick, test_now);

    supervise_tick(); // came up: identification request and "LAYER="
    bool ident = false, layer = false;
    for (auto &s : sent) {
        ident |= s.size() > 2 && s[2] == MSG_IDENT;
        layer |= s.size() > 8 && s[2] == 57 && std::string(s.begin() + 3, s.end() - 2) == "LAYER=";
    }
    EXPECT_TRUE(ident);
    EXPECT_TRUE(layer);
    EXPECT_TRUE(prev_alive);

    advance(5099);
    supervise_tick();
    EXPECT_TRUE(link_alive);
    advance(1);
    supervise_tick();
    EXPECT_FALSE(link_alive);
    EXPECT_EQ(reconnect_countdown, RECONNECT_SECONDS); // UDP: never re-opened

    // The lock mask follows the lock mode.
    lock_mode = 2;
    supervise_tick();
    EXPECT_TRUE(block_input_shown());
    lock_mode = 0;
    supervise_tick();
    EXPECT_FALSE(block_input_shown());

    link_type = keep;
    g_link = {};
}

TEST(LinkWatch, DemoAndTcpLinksAreReopenedEveryTenSeconds)
{
    supervise_reset();
    int keep = link_type;
    link_type = LINK_DEMO;
    link_alive = true;
    last_rx_tick = test_now;
    supervise_tick();
    advance(5100);
    supervise_tick(); // lost: the countdown starts at 10 and this run already counts
    EXPECT_EQ(reconnect_countdown, RECONNECT_SECONDS - 1);
    for (int i = 0; i < 8; i++)
        supervise_tick();
    EXPECT_EQ(reconnect_countdown, 1);
    supervise_tick(); // reaches 0: re-opened, counts again from 10
    EXPECT_EQ(reconnect_countdown, RECONNECT_SECONDS);
    link_type = keep;
}
