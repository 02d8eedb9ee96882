// The simulator sends a change report again until its client echoes it: a client
// that never echoes gets it four times, about 120 ms apart; an echo ends it.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/protocol/frame.h"
#include "sim/sim_control.h"
#include "tests/link/link_fixture.h"

namespace {

using clock_type = std::chrono::steady_clock;

// A bare UDP socket aimed at the simulator's port on loopback, so the test sees each datagram the
// simulator sends, repeats included, with no link code in between.
struct raw_client {
    int fd = -1;
    sockaddr_in to {};
    explicit raw_client(uint16_t port)
    {
        fd = socket(AF_INET, SOCK_DGRAM, 0);
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~raw_client() { close(fd); }
    void send(const std::vector<uint8_t> &f)
    {
        // The socket is unconnected; the simulator sees this socket's own port as the sender and
        // replies there.
        sendto(fd, f.data(), f.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    }
    // The change reports (code 37) that arrive within `ms`, with their arrival times.
    std::vector<std::pair<std::vector<uint8_t>, clock_type::time_point>> reports(int ms)
    {
        std::vector<std::pair<std::vector<uint8_t>, clock_type::time_point>> out;
        auto end = clock_type::now() + std::chrono::milliseconds(ms);
        while (clock_type::now() < end) {
            pollfd p = {fd, POLLIN, 0};
            // Polls in 5 ms slices so the deadline is checked often; a timeout just goes round
            // again.
            if (poll(&p, 1, 5) <= 0)
                continue;
            uint8_t buf[512];
            ssize_t n = recv(fd, buf, sizeof buf, 0);
            // Byte 2 of a frame holds its code; datagrams of two bytes or fewer are skipped.
            if (n > 2 && buf[2] == MSG_CHANGE)
                out.push_back({std::vector<uint8_t>(buf, buf + n), clock_type::now()});
        }
        return out;
    }
};

class SimReports : public ::testing::Test {
protected:
    sim_thread sim;
    void SetUp() override
    {
        sim_options o;
        o.udp_port = 0;
        o.tcp = false;
        ASSERT_TRUE(sim.start(o));
        // Meters are stopped so the words hold still between the test's set commands; the repeated
        // reports are expected to be byte for byte the same.
        sim_meters_set(false);
    }
    void TearDown() override
    {
        sim_meters_set(true);
        sim.stop();
    }
    void run(const char *line)
    {
        std::string reply;
        std::lock_guard<std::mutex> g(sim.sim->lock);
        EXPECT_TRUE(sim_control_run(sim.sim, line, &reply)) << reply;
    }
};

} // namespace

TEST_F(SimReports, UnechoedReportIsSentFourTimesAnEchoEndsIt)
{
    raw_client c(sim.udp_port());
    // The MSG_READ frame makes the simulator record this client; the 100 ms drain throws away
    // whatever arrives in answer.
    c.send(make_frame(MSG_READ, {0x00, 0x01})); // the simulator learns of the client
    c.reports(100);

    run("set 312 0x1234");
    // 700 ms leaves room for four sends at least 100 ms apart and for a fifth one, which must not
    // arrive.
    auto got = c.reports(700);
    ASSERT_EQ(got.size(), 4u);
    for (size_t i = 1; i < got.size(); i++) {
        EXPECT_EQ(got[i].first, got[0].first) << "the words have not changed meanwhile";
        auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(got[i].second -
                                                                         got[i - 1].second);
        // Only a lower bound of 100 ms is checked for each gap.
        EXPECT_GE(gap.count(), 100) << i;
    }

    run("set 313 77");
    // Only the first report is collected within 60 ms; sending its bytes back unchanged counts as
    // the echo, after which 500 ms must pass with no repeat.
    got = c.reports(60);
    ASSERT_EQ(got.size(), 1u);
    c.send(got[0].first); // the echo
    EXPECT_TRUE(c.reports(500).empty());
}
