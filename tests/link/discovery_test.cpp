// Discovery of the simulated datacenter on loopback, and the answer checks.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "app/link/discovery.h"
#include "app/protocol/frame.h"
#include "platform/link.h"
#include "tests/link/link_fixture.h"

namespace {

// The identity answers must match. Device code and variant are compared with each answer, and this
// name replaces an answer's "unnamed".
const discovery_identity kl57 = {0xE002, 0x3A, "KL57"};

// Payload: a zero byte, the device code high byte first, the variant, a 1, then the name bytes,
// all framed with message code msg.
std::vector<uint8_t> answer(uint16_t code, uint8_t variant, const std::string &name,
                            uint8_t msg = 0)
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
        {"long name", answer(0xE002, 0x3A, std::string(40, 'x')), true,
         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"other device code", answer(0xE003, 0x3A, "a"), false, ""},
        {"other variant", answer(0xE002, 0x3B, "a"), false, ""},
        {"other message code", answer(0xE002, 0x3A, "a", 6), false, ""},
        {"too short", make_frame(0, {0, 0xE0, 0x02}), false, ""},
    };
    // Each row checks accept or reject, and the name is compared only for accepted answers.
    for (auto &r : rows) {
        // name starts as "?", so a row expecting an empty name proves that the name was written.
        char name[DEVICE_NAME_MAX + 1] = "?";
        EXPECT_EQ(discovery_answer(r.bytes.data(), r.bytes.size(), kl57, name), r.ok) << r.what;
        if (r.ok) {
            // The 40-character name comes back cut to the 31 characters the row lists.
            EXPECT_STREQ(name, r.name) << r.what;
        }
    }
    auto bad = answer(0xE002, 0x3A, "x");
    // Flipping the low bit of the last byte must make the answer fail.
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
    // The interface list in the environment limits which interfaces get a broadcast target.
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
    ASSERT_EQ(discovery_targets(targets, 16), 1);
    EXPECT_EQ(ntohl(targets[0]), 0x7F0000FFu); // 127.0.0.255
    setenv("KL57_DISCOVER_IFACES", "eth7, wlan9", 1);
    // Interfaces that do not exist give no targets.
    EXPECT_EQ(discovery_targets(targets, 16), 0);
    // Set back to lo for the tests that follow.
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
}

TEST(Discovery, ListsTheSimulatorAndConnects)
{
    link_reset();
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
    sim_thread sim;
    sim_options o;
    // Port 0 lets the simulator pick a free UDP port, which link_udp_port is then pointed at.
    o.udp_port = 0;
    o.tcp = false;
    o.name = "Sim desk";
    ASSERT_TRUE(sim.start(o));
    link_udp_port = sim.udp_port();

    testing::internal::CaptureStdout();
    ASSERT_EQ(discover(kl57), 1);
    // discover prints each broadcast target it sends to.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "discover 127.0.0.255\n");
    EXPECT_EQ(device_list[0].addr, htonl(INADDR_LOOPBACK));
    EXPECT_STREQ(device_list[0].name, "Sim desk");

    static int connects;
    connects = 0;
    device_list_on_connect = [] { connects++; };
    // Connecting needs a checked entry; with none it fails and leaves target_ip at 0.
    EXPECT_FALSE(device_list_connect()); // nothing checked
    EXPECT_EQ(target_ip.load(), 0u);
    device_list_check(0);
    EXPECT_TRUE(device_list_connect());
    // Connecting stores the checked device's address in target_ip and calls device_list_on_connect
    // once.
    EXPECT_EQ(target_ip.load(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(connects, 1);
    device_list_on_connect = nullptr;

    // Another model on the network is not listed.
    sim.stop();
    // The simulator now answers with another device code, which fails the check, so nothing is
    // listed and no device is selected.
    o.device_code = 0xE003;
    ASSERT_TRUE(sim.start(o));
    link_udp_port = sim.udp_port();
    testing::internal::CaptureStdout();
    EXPECT_EQ(discover(kl57), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(device_selected, -1);
    link_reset();
}

// A peer that answers every discovery request by flooding answers from `sources`
// loopback addresses (127.0.1.1 upward) until stopped.
struct flooder {
    int listen_sock = -1;
    // One socket per loopback source that could be bound; answers rotate through them, so each
    // source shows up as a separate address.
    std::vector<int> senders;
    std::atomic<bool> stop {false};
    std::thread thread;

    // Binds the listener to a free port, binds up to `sources` senders, starts run on its own
    // thread, and returns the listener's port for link_udp_port.
    uint16_t start(int sources)
    {
        listen_sock = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t len = sizeof a;
        bind(listen_sock, (sockaddr *)&a, sizeof a);
        getsockname(listen_sock, (sockaddr *)&a, &len);
        for (int i = 0; i < sources; i++) {
            int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in from {};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7F000101u + (uint32_t)i);
            if (bind(s, (sockaddr *)&from, sizeof from) == 0)
                senders.push_back(s);
            else
                close(s);
        }
        thread = std::thread([this] { run(); });
        return ntohs(a.sin_port);
    }
    void run()
    {
        pollfd p = {listen_sock, POLLIN, 0};
        // Polls in 10 ms slices, so the destructor's stop flag also ends the wait.
        while (!stop && poll(&p, 1, 10) <= 0) {
        }
        uint8_t req[64];
        sockaddr_in ui {};
        socklen_t ui_len = sizeof ui;
        // Only the first request is answered, and its source address ui receives the whole flood.
        if (stop || recvfrom(listen_sock, req, sizeof req, 0, (sockaddr *)&ui, &ui_len) <= 0)
            return;
        for (size_t i = 0; !stop; i++) {
            // i modulo the sender count picks both the name and the socket, so each source always
            // sends the same name.
            auto a = answer(0xE002, 0x3A, "Flood " + std::to_string(i % senders.size()));
            sendto(senders[i % senders.size()], a.data(), a.size(), 0, (sockaddr *)&ui, ui_len);
            // After every 64 answers it sleeps 1 ms, then carries on.
            if (i % 64 == 63)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ~flooder()
    {
        // stop is set first so run leaves its poll or send loop before join waits on it.
        stop = true;
        if (thread.joinable())
            thread.join();
        for (int s : senders)
            close(s);
        close(listen_sock);
    }
};

// A peer that never falls silent cannot hold the round: it ends within its
// bound, and the caller's loop runs meanwhile (the round goes in steps).
TEST(Discovery, FloodingPeerCannotHoldTheRound)
{
    link_reset();
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
    flooder f;
    link_udp_port = f.start(1);
    testing::internal::CaptureStdout();
    auto t0 = std::chrono::steady_clock::now();
    // discovery_start opens a round; each discovery_poll(20) advances it and returns true once the
    // round is over.
    ASSERT_TRUE(discovery_start(kl57));
    int steps = 1;
    while (!discovery_poll(20))
        steps++;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - t0);
    testing::internal::GetCapturedStdout();
    EXPECT_LT(ms.count(), 5000) << "the round followed the flood";
    // The round lasts about DISCOVERY_ROUND_MS even under the flood: it ends on its time bound
    // rather than on a silence.
    EXPECT_GE(ms.count(), (long)DISCOVERY_ROUND_MS - 50)
        << "the flood never paused: no silence ended it";
    // More than 10 steps shows that control came back to the caller many times during the round.
    EXPECT_GT(steps, 10);
    // With one source, the list holds one device despite the many answers.
    ASSERT_EQ(device_count, 1);
    EXPECT_EQ(device_list[0].addr, htonl(0x7F000101u));
    link_reset();
}

// Answers from more devices than the list holds: it stops at DISCOVERY_MAX
// distinct devices.
TEST(Discovery, ListStopsAtItsLimit)
{
    link_reset();
    setenv("KL57_DISCOVER_IFACES", "lo", 1);
    flooder f;
    link_udp_port = f.start(DISCOVERY_MAX + 44);
    // Every source has to bind, or the test could not offer more devices than the list holds.
    ASSERT_EQ(f.senders.size(), size_t(DISCOVERY_MAX + 44));
    testing::internal::CaptureStdout();
    EXPECT_EQ(discover(kl57), DISCOVERY_MAX);
    testing::internal::GetCapturedStdout();
    std::set<uint32_t> addrs;
    for (int i = 0; i < device_count; i++)
        addrs.insert(device_list[i].addr);
    // Every listed device has its own address.
    EXPECT_EQ(addrs.size(), size_t(DISCOVERY_MAX));
    link_reset();
}

} // namespace
