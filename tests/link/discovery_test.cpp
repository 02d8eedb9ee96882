// Discovery of the simulated datacenter on loopback, and the answer checks.
#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/link/discovery.h"
#include "app/protocol/frame.h"
#include "platform/link.h"
#include "tests/link/link_fixture.h"

namespace {

const discovery_identity kl57 = {0xE002, 0x3A, "KL57"};

std::vector<uint8_t> answer(uint16_t code, uint8_t variant, const std::string &name, uint8_t msg = 0)
{
    std::vector<uint8_t> p = {0, (uint8_t)(code >> 8), (uint8_t)code, variant, 1};
    for (char c : name)
        p.push_back((uint8_t)c);
    return make_frame(msg, p);
}

TEST(Discovery, AnswerChecks)
{
    struct row {
        const char *what;
        std::vector<uint8_t> bytes;
        bool ok;
        const char *name;
    } rows[] = {
        {"named", answer(0xE002, 0x3A, "Stage left"), true, "Stage left"},
        {"default name", answer(0xE002, 0x3A, "unnamed"), true, "KL57"},
        {"no name", answer(0xE002, 0x3A, ""), true, ""},
        {"long name", answer(0xE002, 0x3A, std::string(40, 'x')), true, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"other device code", answer(0xE003, 0x3A, "a"), false, ""},
        {"other variant", answer(0xE002, 0x3B, "a"), false, ""},
        {"other message code", answer(0xE002, 0x3A, "a", 6), false, ""},
        {"too short", make_frame(0, {0, 0xE0, 0x02}), false, ""},
    };
    for (auto &r : rows) {
        char name[DEVICE_NAME_MAX + 1] = "?";
        EXPECT_EQ(discovery_answer(r.bytes.data(), r.bytes.size(), kl57, name), r.ok) << r.what;
        if (r.ok) {
            EXPECT_STREQ(name, r.name) << r.what;
        }
    }
    auto bad = answer(0xE002, 0x3A, "x");
    bad.back() ^= 1;
    char name[DEVICE_NAME_MAX + 1];
    EXPECT_FALSE(discovery_answer(bad.data(), bad.size(), kl57, name));
    // A datagram cut short never passes.
    auto whole = answer(0xE002, 0x3A, "x");
    EXPECT_FALSE(discovery_answer(whole.data(), whole.size() - 1, kl57, name));
}

TEST(Discovery, InterfaceLimit)
{
    uint32_t targets[16];
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
    ASSERT_EQ(discovery_targets(targets, 16), 1);
    EXPECT_EQ(ntohl(targets[0]), 0x7F0000FFu);   // 127.0.0.255
    setenv("KL57_DISCOVER_IFACES", "eth7, wlan9", 1);
    EXPECT_EQ(discovery_targets(targets, 16), 0);
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
}

TEST(Discovery, ListsTheSimulatorAndConnects)
{
    link_reset();
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
    sim_thread sim;
    sim_options o;
    o.udp_port = 0;
    o.tcp = false;
    o.name = "Sim desk";
    ASSERT_TRUE(sim.start(o));
    link_udp_port = sim.udp_port();

    testing::internal::CaptureStdout();
    ASSERT_EQ(discover(kl57), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "discover 127.0.0.255\n");
    EXPECT_EQ(device_list[0].addr, htonl(INADDR_LOOPBACK));
    EXPECT_STREQ(device_list[0].name, "Sim desk");

    static int connects;
    connects = 0;
    device_list_on_connect = [] { connects++; };
    EXPECT_FALSE(device_list_connect());   // nothing checked
    EXPECT_EQ(target_ip.load(), 0u);
    device_list_check(0);
    EXPECT_TRUE(device_list_connect());
    EXPECT_EQ(target_ip.load(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(connects, 1);
    device_list_on_connect = nullptr;

    // Another model on the network is not listed.
    sim.stop();
    o.device_code = 0xE003;
    ASSERT_TRUE(sim.start(o));
    link_udp_port = sim.udp_port();
    testing::internal::CaptureStdout();
    EXPECT_EQ(discover(kl57), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(device_selected, -1);
    link_reset();
}

} // namespace
