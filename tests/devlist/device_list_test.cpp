// The device list overlay: discovery fills it, CONNECT needs a checked entry and
// starts the full read, and the overlay then closes.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/link/discovery.h"
#include "app/pending.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_tasks.h"
#include "gui/gui.h"
#include "platform/link.h"
#include "sim/sim.h"

namespace {

uint32_t fake_ms = 1000;
uint32_t fake_clock() { return fake_ms; }

void advance(uint32_t ms)
{
    for (; ms >= 5; ms -= 5) {
        fake_ms += 5;
        gui::process();
    }
}

// The first object below `o` that is a label showing `text`.
gui::obj *find_label(gui::obj *o, const char *text)
{
    if (gui::obj_is_kind(o, &gui::label_class) && strcmp(gui::label_text(o), text) == 0)
        return o;
    for (uint32_t i = 0; i < gui::obj_child_count(o); i++)
        if (gui::obj *hit = find_label(gui::obj_child(o, (int32_t)i), text))
            return hit;
    return nullptr;
}

gui::obj *button_of(const char *text)
{
    gui::obj *l = find_label(gui::screen_active(), text);
    return l ? l->parent : nullptr;
}

TEST(DeviceList, DiscoversTheSimulatorAndConnects)
{
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
    auto *sim = new sim_state;
    sim_options o;
    o.udp_port = 0;
    o.tcp = false;
    o.name = "Sim desk";
    ASSERT_TRUE(sim_open(sim, o));
    std::thread server([sim] { sim_run(sim); });
    link_udp_port = sim->opt.udp_port;

    gui::tick_set_source(fake_clock);
    gui::display *d = gui::headless_new(1280, 800);
    gui::display_set_default(d);
    param_store_init();
    target_ip.store(htonl(INADDR_LOOPBACK));

    device_list_open();
    EXPECT_TRUE(device_list_is_open());
    EXPECT_EQ(target_ip.load(), 0u) << "opening the list forgets the device";
    ASSERT_NE(button_of("CONNECT"), nullptr);
    testing::internal::CaptureStdout();
    advance(150);   // the discovery runs 100 ms after opening
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(device_count, 1);
    gui::obj *item = button_of("Sim desk");
    ASSERT_NE(item, nullptr);
    ASSERT_NE(find_label(item, "(127.0.0.1)"), nullptr);

    // CONNECT with nothing checked keeps the list open.
    gui::obj_send(button_of("CONNECT"), gui::ev_clicked, nullptr);
    advance(20);
    EXPECT_TRUE(device_list_is_open());
    EXPECT_EQ(target_ip.load(), 0u);

    gui::obj_send(item, gui::ev_short_clicked, nullptr);
    EXPECT_TRUE(gui::obj_has_state(item, gui::state_checked));
    gui::obj_send(button_of("CONNECT"), gui::ev_clicked, nullptr);
    EXPECT_EQ(target_ip.load(), htonl(INADDR_LOOPBACK));
    EXPECT_TRUE(read_active()) << "CONNECT starts the full read";
    advance(20);
    EXPECT_FALSE(device_list_is_open());
    EXPECT_EQ(button_of("CONNECT"), nullptr);

    // DEMO closes a new list without a device.
    device_list_open();
    gui::obj_send(button_of("DEMO"), gui::ev_clicked, nullptr);
    advance(20);
    EXPECT_FALSE(device_list_is_open());
    EXPECT_EQ(target_ip.load(), 0u);

    gui::display_delete(d);
    gui::tick_set_source(nullptr);
    sim_stop(sim);
    server.join();
    sim_close(sim);
    delete sim;
}

} // namespace
