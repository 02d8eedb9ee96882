// Transports against the simulated datacenter over loopback.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <semaphore>
#include <string>
#include <thread>

#include "app/link/link_start.h"
#include "app/link/probe.h"
#include "app/protocol/frame.h"
#include "platform/link.h"
#include "platform/link_internal.h"
#include "platform/ring.h"
#include "tests/link/link_fixture.h"

namespace {

class LinkTest : public ::testing::Test {
protected:
    // Each test gets a new 1024-byte ring between two link resets. The datagram test counts 1023
    // usable bytes in this ring.
    stream_ring *ring = nullptr;
    void SetUp() override
    {
        link_reset();
        ring = ring_create(1024, false);
    }
    void TearDown() override
    {
        link_reset();
        ring_free(ring);
    }
    // Receives until a whole frame is parsed or the time is up.
    int receive_frame(uint8_t *frame, int timeout_ms = 1000)
    {
        int n = 0;
        wait_until(
            [&] {
                link_receive(ring);
                n = frame_parse(ring, frame, FRAME_BUFFER_SIZE, false);
                return n > 0;
            },
            timeout_ms);
        return n > 0 ? n : 0;
    }
};

const std::vector<uint8_t> read_id_1 = {0x80, 0x05, 0x06, 0x00, 0x01};

// A read request is code 6 with the id, high byte first: 7 bytes in all, made of three leading
// bytes, two bytes of id and two trailing bytes.
std::vector<uint8_t> read_request(uint16_t id)
{
    return make_frame(6, {(uint8_t)(id >> 8), (uint8_t)id});
}

TEST_F(LinkTest, UdpReadIsAnsweredByTheChosenMixerOnly)
{
    sim_thread sim;
    sim_options o;
    o.udp_port = 0;
    o.tcp = false;
    ASSERT_TRUE(sim.start(o));
    link_udp_port = sim.udp_port();
    ASSERT_TRUE(link_start());

    // No mixer chosen: nothing goes out.
    auto req = read_request(1);
    // target_ip is still 0, so link_send returns 0 instead of the length.
    EXPECT_EQ(link_send(req.data(), (int)req.size()), 0);

    target_ip.store(htonl(INADDR_LOOPBACK));
    EXPECT_EQ(link_send(req.data(), (int)req.size()), (int)req.size());
    uint8_t frame[FRAME_BUFFER_SIZE];
    int n = receive_frame(frame);
    // A read answer is 9 bytes: three leading bytes, the id, the value and two trailing bytes.
    ASSERT_EQ(n, 9);
    EXPECT_EQ(frame[2], 6);
    EXPECT_EQ(frame[3] << 8 | frame[4], 1);

    // Answers from elsewhere than the target are dropped by the receiver.
    target_ip.store(htonl(0x7F000002));
    // sim_report expects the simulator's lock to be held, so the lock is taken by hand around the
    // call.
    sim.sim->lock.lock();
    sim_report(sim.sim, -1, (const uint8_t *)"\x00\x01\x00\x07", 1);
    sim.sim->lock.unlock();
    EXPECT_EQ(receive_frame(frame, 200), 0);
}

// Datagrams that no longer fit into the receive FIFO are dropped whole (and
// traced); those before them arrive complete.
TEST_F(LinkTest, UdpDatagramThatDoesNotFitIsDroppedWhole)
{
    int peer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Binding to port 0 and then reading the name gives a free loopback port, which the link then
    // uses as its destination.
    bind(peer, (sockaddr *)&a, sizeof a);
    getsockname(peer, (sockaddr *)&a, &len);
    link_udp_port = ntohs(a.sin_port);
    target_ip.store(htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(link_start());
    trace_rx = true;
    // The link's address, learnt from one datagram it sends.
    auto req = read_request(1);
    link_send(req.data(), (int)req.size());
    sockaddr_in ui {};
    socklen_t ui_len = sizeof ui;
    uint8_t buf[64];
    // recvfrom fills ui with the link's own address and port, which the test has no other way to
    // learn.
    ASSERT_GT(recvfrom(peer, buf, sizeof buf, 0, (sockaddr *)&ui, &ui_len), 0);

    // Five datagrams of 300 bytes while nobody empties the FIFO (1023 bytes).
    std::vector<uint8_t> sent;
    // Three 300-byte datagrams take 900 bytes, and a fourth would need 1200, more than 1023. So
    // datagrams 4 and 5 are dropped whole, and only the first three are expected.
    for (int d = 0; d < 5; d++) {
        std::vector<uint8_t> dgram(300, (uint8_t)(0x10 + d));
        sendto(peer, dgram.data(), dgram.size(), 0, (sockaddr *)&ui, ui_len);
        if (d < 3)
            sent.insert(sent.end(), dgram.begin(), dgram.end());
    }
    // The drop count rises even though link_receive has not been called yet.
    ASSERT_TRUE(wait_until([] { return link_rx_dropped() == 2; }, 5000));
    testing::internal::CaptureStdout();
    // The ring is drained until link_receive returns 0, so every byte that arrived is in it before
    // the comparison.
    while (link_receive(ring) > 0) {
    }
    std::string trace = testing::internal::GetCapturedStdout();
    std::vector<uint8_t> got(ring_used(ring));
    ring_copy(ring, got.data(), (int)got.size(), 0);
    EXPECT_TRUE(got == sent) << got.size() << " bytes arrived";
    EXPECT_NE(trace.find("R: dropped 2 datagram(s)"), std::string::npos) << trace;
    close(peer);
}

TEST_F(LinkTest, SimulatorDelayAndSilence)
{
    sim_thread sim;
    sim_options o;
    o.udp_port = 0;
    o.tcp = false;
    o.delay_ms = 150;
    // Silence covers the first 300 ms, and answers are delayed by 150 ms.
    o.silence_start_ms = 0;
    o.silence_ms = 300;
    ASSERT_TRUE(sim.start(o));
    link_udp_port = sim.udp_port();
    target_ip.store(htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(link_start());
    auto req = read_request(1);
    uint8_t frame[FRAME_BUFFER_SIZE];
    link_send(req.data(), (int)req.size());
    // The 350 ms wait runs past the silent period, so the next request falls outside it.
    EXPECT_EQ(receive_frame(frame, 350), 0) << "silent: the request is not heard";
    link_send(req.data(), (int)req.size());
    // 100 ms is shorter than the 150 ms delay, so nothing can have arrived yet. The following 500
    // ms wait then gets the answer.
    EXPECT_EQ(receive_frame(frame, 100), 0) << "the answer is held back";
    EXPECT_EQ(receive_frame(frame, 500), 9);
}

TEST_F(LinkTest, DemoAndStoppedSendNothing)
{
    // In both modes link_start reports success, yet sending and receiving both return 0.
    for (int type : {LINK_DEMO, LINK_STOPPED}) {
        link_type = type;
        EXPECT_TRUE(link_start());
        auto req = read_request(1);
        EXPECT_EQ(link_send(req.data(), (int)req.size()), 0);
        EXPECT_EQ(link_receive(ring), 0);
    }
    // The identification check stops a running UDP link for good.
    link_type = LINK_UDP;
    ASSERT_TRUE(link_start());
    target_ip.store(htonl(INADDR_LOOPBACK));
    link_stop();
    EXPECT_EQ(link_type, LINK_STOPPED);
    EXPECT_EQ(target_ip.load(), 0u);
    auto req = read_request(1);
    EXPECT_EQ(link_send(req.data(), (int)req.size()), 0);
}

// A TCP listener on a free loopback port; `rcvbuf` > 0 makes its connections'
// receive buffer small.
int tcp_listener(uint16_t *port, int rcvbuf = 0)
{
    // The receive buffer is set on the listener before listen. The port is returned through port,
    // and the listening descriptor is the result.
    int l = socket(AF_INET, SOCK_STREAM, 0);
    if (rcvbuf > 0)
        setsockopt(l, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(l, (sockaddr *)&a, sizeof a);
    getsockname(l, (sockaddr *)&a, &len);
    listen(l, 1);
    *port = ntohs(a.sin_port);
    return l;
}

// Passes of link_receive until the TCP link is connected.
bool tcp_connected(stream_ring *ring)
{
    return wait_until(
        [&] {
            link_receive(ring);
            return link_tcp_state(nullptr) == 2;
        },
        5000);
}

// A clock the test moves by hand for the TCP timings.
uint32_t fake_now = 100000;
uint32_t fake_clock() { return fake_now; }

TEST_F(LinkTest, TcpTimingsOfTheStateMachine)
{
    link_set_clock(fake_clock);
    // A port with nobody listening: refused, then retried only after 5000 ms.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(probe, (sockaddr *)&a, sizeof a), 0);
    getsockname(probe, (sockaddr *)&a, &len);
    link_tcp_port = ntohs(a.sin_port);
    link_type = LINK_TCP;
    link_start();
    uint32_t since = 0;
    EXPECT_EQ(link_tcp_state(&since), 1);
    EXPECT_TRUE(wait_until(
        [&] {
            link_receive(ring);
            return link_tcp_state(nullptr) != 1;
        },
        5000));
    // A refusal moves the link to state 0 and sets since to the fake time at that moment.
    EXPECT_EQ(link_tcp_state(&since), 0);
    EXPECT_EQ(since, fake_now);
    // At exactly since + 5000 the link still waits, and at since + 5001 it connects again with a
    // new since. The wait must therefore be strictly longer than 5000 ms.
    fake_now += 5000;
    link_receive(ring);
    EXPECT_EQ(link_tcp_state(nullptr), 0);
    fake_now += 1;
    link_receive(ring);
    EXPECT_EQ(link_tcp_state(&since), 1);
    EXPECT_EQ(since, fake_now);

    // A listener that never accepts and whose queue is full: the connection
    // neither completes nor fails, and is restarted after 2001 ms.
    ASSERT_EQ(listen(probe, 0), 0);
    int fillers[4];
    for (int &f : fillers) {
        f = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(f, (sockaddr *)&a, sizeof a);
    }
    // The accept queue is full once one of them has completed.
    ASSERT_TRUE(wait_until(
        [&] {
            for (int f : fillers) {
                pollfd p = {f, POLLOUT, 0};
                if (poll(&p, 1, 0) > 0 && (p.revents & POLLOUT))
                    return true;
            }
            return false;
        },
        5000));
    // The link restarts only after the queue is full, so its new connect is the one left hanging.
    link_close();
    link_start();
    link_tcp_state(&since);
    uint32_t started = since;
    // Five passes take about 25 ms of real time while the fake clock stands still. The state and
    // since must not change.
    for (int i = 0; i < 5; i++) {
        link_receive(ring);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(link_tcp_state(&since), 1) << "the connection completed at once";
    EXPECT_EQ(since, started);
    // At +2000 the connect is still pending. At +2001 it is restarted, and since moves to the new
    // fake time.
    fake_now += 2000;
    link_receive(ring);
    EXPECT_EQ(link_tcp_state(&since), 1);
    EXPECT_EQ(since, started);
    fake_now += 1;
    link_receive(ring);
    EXPECT_EQ(link_tcp_state(&since), 1);
    EXPECT_EQ(since, fake_now);
    for (int f : fillers)
        close(f);
    close(probe);
}

TEST_F(LinkTest, TcpIsReopenedAfterTheSimulatorRestarts)
{
    link_set_clock(fake_clock);
    sim_thread sim;
    sim_options o;
    o.udp_port = 0;
    o.tcp_port = 0;
    ASSERT_TRUE(sim.start(o));
    // The ports chosen at the first start are written back into the options, so the restarted
    // simulator listens where the link connects.
    o.udp_port = sim.udp_port();
    o.tcp_port = sim.tcp_port();
    link_tcp_port = o.tcp_port;
    link_type = LINK_TCP;
    ASSERT_TRUE(link_start());
    ASSERT_TRUE(tcp_connected(ring));
    auto req = read_request(5940);
    ASSERT_GT(link_send(req.data(), (int)req.size()), 0);
    uint8_t frame[FRAME_BUFFER_SIZE];
    ASSERT_EQ(receive_frame(frame), 9);
    EXPECT_EQ(frame[3] << 8 | frame[4], 5940);

    // The datacenter goes away: the link sees the close and waits 5 s.
    sim.stop();
    ASSERT_TRUE(wait_until(
        [&] {
            link_receive(ring);
            return link_tcp_state(nullptr) == 0;
        },
        5000));
    ASSERT_TRUE(sim.start(o));
    // This moves the clock past the 5000 ms retry wait measured in the timing test.
    fake_now += 5001;
    ASSERT_TRUE(tcp_connected(ring));
    ASSERT_GT(link_send(req.data(), (int)req.size()), 0);
    ASSERT_EQ(receive_frame(frame), 9);
    EXPECT_EQ(frame[2], 6);
}

// The socket takes less than a frame: the rest is kept and goes out on the next
// passes, whole and in order.
TEST_F(LinkTest, TcpShortSendKeepsTheRestInOrder)
{
    uint16_t port;
    // The peer reads nothing and has a 4096-byte receive buffer, so the socket fills after a
    // modest number of frames.
    int listener = tcp_listener(&port, 4096);
    link_tcp_port = port;
    link_type = LINK_TCP;
    ASSERT_TRUE(link_start());
    ASSERT_TRUE(tcp_connected(ring));
    int peer = accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    // Numbered frames until the socket and the kept bytes are full (the peer
    // reads nothing meanwhile).
    std::vector<uint8_t> want;
    int refused = 0;
    for (int i = 0; i < 100000 && refused == 0; i++) {
        // The payload is 240 bytes (60 entries of 4). Its bytes depend on both i and k, so
        // reordered or lost bytes change what is compared.
        std::vector<uint8_t> payload(4 * 60);
        for (size_t k = 0; k < payload.size(); k++)
            payload[k] = (uint8_t)(i * 7 + k);
        auto f = make_frame(3, payload);
        int n = link_send(f.data(), (int)f.size());
        if (n == 0)
            refused++;
        else {
            ASSERT_EQ(n, (int)f.size()) << "a frame is handed over whole or not at all";
            want.insert(want.end(), f.begin(), f.end());
        }
    }
    // The loop stops at the first refusal, so exactly one refusal means the socket did fill up.
    ASSERT_EQ(refused, 1) << "the socket never filled up";

    std::vector<uint8_t> got;
    // The peer is made nonblocking so recv returns at once when empty. The loop then keeps calling
    // link_receive, which sends the kept bytes.
    fcntl(peer, F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(wait_until(
        [&] {
            link_receive(ring); // each pass sends what was kept
            uint8_t buf[65536];
            ssize_t n;
            while ((n = recv(peer, buf, sizeof buf, 0)) > 0)
                got.insert(got.end(), buf, buf + n);
            return got.size() >= want.size();
        },
        20000));
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "bytes lost or out of order";
    close(peer);
    close(listener);
}

// An answer on the TCP link wakes the main loop by itself.
TEST_F(LinkTest, TcpAnswerWakesTheLoop)
{
    static std::counting_semaphore<1024> woken(0);
    // The semaphore is static so the captureless wakeup callback can reach it.
    link_set_wakeup([] { woken.release(); });
    sim_thread sim;
    sim_options o;
    o.udp_port = 0;
    o.tcp_port = 0;
    ASSERT_TRUE(sim.start(o));
    link_tcp_port = sim.tcp_port();
    link_type = LINK_TCP;
    ASSERT_TRUE(link_start());
    ASSERT_TRUE(tcp_connected(ring));
    // Wakeups left over from connecting are drained, so only the answer's wakeup can satisfy the
    // wait below.
    while (woken.try_acquire()) {
    }
    auto req = read_request(5940);
    ASSERT_GT(link_send(req.data(), (int)req.size()), 0);
    // No link_receive call runs between the send and this wait, so the wakeup must come from the
    // link itself.
    ASSERT_TRUE(woken.try_acquire_for(std::chrono::seconds(5)));
    uint8_t frame[FRAME_BUFFER_SIZE];
    ASSERT_EQ(receive_frame(frame), 9);
    EXPECT_EQ(frame[3] << 8 | frame[4], 5940);
}

TEST_F(LinkTest, LocalDatacenterProbe)
{
    // The port is bound and then released, leaving nobody on it, so the probe finds no datacenter.
    int free_port = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(free_port, (sockaddr *)&a, sizeof a);
    getsockname(free_port, (sockaddr *)&a, &len);
    link_udp_port = ntohs(a.sin_port);
    close(free_port);
    EXPECT_FALSE(probe_local_datacenter());

    sim_thread sim;
    sim_options o;
    o.udp_port = 0;
    o.tcp = false;
    ASSERT_TRUE(sim.start(o));
    link_udp_port = sim.udp_port();
    EXPECT_TRUE(probe_local_datacenter());
    EXPECT_TRUE(wait_local_datacenter());
    // The source port is taken: the probe fails without sending.
    int holder = socket(AF_INET, SOCK_DGRAM, 0);
    // holder takes the address a still holds and then reads back its port. That port becomes the
    // probe's source port, which is now occupied.
    bind(holder, (sockaddr *)&a, sizeof a);
    getsockname(holder, (sockaddr *)&a, &len);
    link_probe_port = ntohs(a.sin_port);
    EXPECT_FALSE(probe_local_datacenter());
    EXPECT_FALSE(wait_local_datacenter());
    close(holder);
}

TEST_F(LinkTest, SerialPortOverAPseudoTerminal)
{
    char path[64];
    // "COMn" maps to /dev/ttyS(n-1), so COM3 gives /dev/ttyS2. COM0 and a name without the COM
    // prefix are rejected, and full paths pass through unchanged.
    EXPECT_FALSE(serial_device_path("TTY1", path, sizeof path));
    EXPECT_FALSE(serial_device_path("COM0", path, sizeof path));
    ASSERT_TRUE(serial_device_path("/dev/ttyUSB0", path, sizeof path));
    EXPECT_STREQ(path, "/dev/ttyUSB0");
    ASSERT_TRUE(serial_device_path("COM3", path, sizeof path));
    EXPECT_STREQ(path, "/dev/ttyS2");

    int master, slave;
    char slave_name[128];
    ASSERT_EQ(openpty(&master, &slave, slave_name, nullptr, nullptr), 0);
    // Only the slave's name is needed; the link opens the slave itself through the mapping written
    // below.
    close(slave);
    // nativecfg.ini in the working directory maps COM9 to the pseudo-terminal, and it is removed
    // at the end of the test.
    FILE *ini = fopen("nativecfg.ini", "w");
    ASSERT_NE(ini, nullptr);
    fprintf(ini, "[serial]\nCOM9=%s\n", slave_name);
    fclose(ini);

    link_type = LINK_SERIAL;
    snprintf(serial_port_name, sizeof serial_port_name, "XCOM9");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link_start());
    snprintf(serial_port_name, sizeof serial_port_name, "COM9");
    EXPECT_TRUE(link_start()); // 128000 bit/s is not a standard speed
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("open serial port 'XCOM9' fail"), std::string::npos);
    EXPECT_NE(out.find("open serial port 'COM9' success!"), std::string::npos);

    auto req = read_request(7);
    EXPECT_EQ(link_send(req.data(), (int)req.size()), (int)req.size());
    uint8_t got[16] = {};
    pollfd p = {master, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 1000), 0);
    ASSERT_EQ(read(master, got, sizeof got), (ssize_t)req.size());
    EXPECT_EQ(0, memcmp(got, req.data(), req.size()));

    // This is an answer for id 7 with value 0x1234. The parsed frame is 9 bytes, with the value in
    // bytes 5 and 6.
    auto answer = make_frame(6, {0, 7, 0x12, 0x34});
    ASSERT_EQ(write(master, answer.data(), answer.size()), (ssize_t)answer.size());
    uint8_t frame[FRAME_BUFFER_SIZE];
    ASSERT_EQ(receive_frame(frame), 9);
    EXPECT_EQ(frame[5] << 8 | frame[6], 0x1234);

    // The device goes away: the reader ends and sends do nothing.
    close(master);
    EXPECT_TRUE(wait_until([&] { return link_send(req.data(), (int)req.size()) == 0; }, 5000));
    link_close();
    remove("nativecfg.ini");
}

TEST_F(LinkTest, CommandLineOptions)
{
    // link_option returns 1 for an accepted value, -1 for a rejected one, and 0 for options that
    // are not its own. The rows are applied in order, so the checks below see the last accepted
    // value of each option.
    struct row {
        const char *opt, *value;
        int result;
    } rows[] = {
        {"-link", "tcp", 1},
        {"-link", "serial", 1},
        {"-link", "demo", 1},
        {"-link", "udp", 1},
        {"-link", "ipx", -1},
        {"-link", nullptr, -1},
        {"-connect", "10.1.2.3", 1},
        {"-connect", "127.0.0.1:9000", 1},
        {"-connect", "COM4", 1},
        {"-connect", "COM123456789", -1},
        {"-connect", "/dev/serial/by-id/usb-mixer-if00", 1},
        {"-connect", "host.example", -1},
        {"-connect", "127.0.0.1:0", -1},
        {"-connect", "", -1},
        {"-ps", "1", 0},
        {"-mkdef", nullptr, 0},
    };
    for (const auto &r : rows)
        EXPECT_EQ(link_option(r.opt, r.value), r.result)
            << r.opt << " " << (r.value ? r.value : "(none)");
    // The last accepted -link is udp, and -connect does not change the link type even for a serial
    // path.
    EXPECT_EQ(link_type, LINK_UDP);
    EXPECT_EQ(target_ip.load(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(link_udp_port, 9000);
    EXPECT_EQ(link_tcp_port, 9000);
    EXPECT_STREQ(serial_port_name, "/dev/serial/by-id/usb-mixer-if00");
    // A later -link option clears the fact that a connect target was given.
    EXPECT_TRUE(link_connect_given());
    link_option("-link", "tcp");
    EXPECT_FALSE(link_connect_given());
    snprintf(serial_port_name, sizeof serial_port_name, "COM8");
}

// Reads one line the link printed to stdout.
std::string hex_of(const char *text)
{
    std::string s;
    char b[3];
    for (const char *p = text; *p; p++) {
        snprintf(b, sizeof b, "%02X", (uint8_t)*p);
        s += b;
    }
    return s;
}

TEST_F(LinkTest, TracesMaskPasswordsBothWays)
{
    // A bare UDP socket plays the mixer so that it can send any bytes.
    int peer = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(peer, (sockaddr *)&a, sizeof a);
    getsockname(peer, (sockaddr *)&a, &len);
    link_udp_port = ntohs(a.sin_port);
    target_ip.store(htonl(INADDR_LOOPBACK));
    ASSERT_TRUE(link_start());
    trace_tx = trace_rx = true;

    const char *set = "CMD=CHGPWD\nPWD=old-secret\nNEWPWD=new-secret";
    auto out = make_frame(58, std::vector<uint8_t>(set, set + strlen(set)));
    auto plain = read_request(3);
    testing::internal::CaptureStdout();
    link_send(out.data(), (int)out.size());
    link_send(plain.data(), (int)plain.size());

    // The mixer answers with a password line, split over two datagrams.
    sockaddr_in from {};
    socklen_t from_len = sizeof from;
    uint8_t buf[300];
    // Both datagrams the link sent are read here; the second recvfrom gives the link's address for
    // the reply.
    ASSERT_GT(recvfrom(peer, buf, sizeof buf, 0, (sockaddr *)&from, &from_len), 0);
    ASSERT_GT(recvfrom(peer, buf, sizeof buf, 0, (sockaddr *)&from, &from_len), 0);
    const char *reply = "CMD=CHGLOCK\nPWD=lock-secret\nLOCK=ON";
    auto in = make_frame(58, std::vector<uint8_t>(reply, reply + strlen(reply)));
    // The first 20 bytes are three leading bytes, "CMD=CHGLOCK\n" (12 bytes), "PWD=" (4 bytes) and
    // one letter. The split therefore cuts the password itself, and the masking must still hide
    // it.
    sendto(peer, in.data(), 20, 0, (sockaddr *)&from, from_len);
    EXPECT_TRUE(wait_until([&] { return link_receive(ring) > 0; }, 5000));
    sendto(peer, in.data() + 20, in.size() - 20, 0, (sockaddr *)&from, from_len);
    EXPECT_TRUE(wait_until([&] { return link_receive(ring) > 0; }, 5000));
    std::string trace = testing::internal::GetCapturedStdout();

    for (const char *secret : {"old-secret", "new-secret", "lock-secret", "secret"})
        EXPECT_EQ(trace.find(hex_of(secret)), std::string::npos) << secret;
    EXPECT_NE(trace.find(hex_of("PWD=**********")), std::string::npos);
    EXPECT_NE(trace.find(hex_of("NEWPWD=**********")), std::string::npos);
    EXPECT_NE(trace.find(hex_of("LOCK=ON")), std::string::npos);
    // Everything else is printed as it is: prefix, upper-case hex, tick.
    EXPECT_NE(trace.find("S: 80050600031285 ts: "), std::string::npos) << trace;
    // Four lines: two for the sends and one for each of the two received datagrams.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 4);
    uint8_t frame[FRAME_BUFFER_SIZE];
    // The ring holds the reply exactly as sent, because masking applies only to what is printed.
    EXPECT_EQ(frame_parse(ring, frame, sizeof frame, false), (int)in.size());
    EXPECT_EQ(0, memcmp(frame, in.data(), in.size())) << "masking must not touch the data";
    close(peer);
}

} // namespace
