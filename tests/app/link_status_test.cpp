// The link indicator's words: why the link is offline for each transport, the
// progress of the full read, demo, and a closed TCP connection shown at once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/link_status.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/shell_hooks.h"
#include "app_fixture.h"
#include "platform/link.h"
#include "platform/link_reason.h"
#include "platform/ring.h"

namespace {

std::string shown;
bool online_shown = true;
void capture_text(const char *t) { shown = t; }
void capture_online(bool on) { online_shown = on; }

// A listening or merely bound TCP socket on a free loopback port.
int tcp_socket_on(uint16_t *port, bool listening)
{
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(s, (sockaddr *)&a, sizeof a) != 0 || (listening && listen(s, 1) != 0) ||
        getsockname(s, (sockaddr *)&a, &len) != 0)
        return -1;
    *port = ntohs(a.sin_port);
    return s;
}

class LinkStatus : public ::testing::Test {
protected:
    stream_ring *ring = nullptr;
    int keep_type = link_type;
    void SetUp() override
    {
        fresh_screen();
        lang_register(lang_list);
        lang_select("en");
        param_store_init();
        link_alive = prev_alive = false;
        g_shell.set_link_text = capture_text;
        g_shell.set_online = capture_online;
        ring = ring_create(1024, false);
    }
    void TearDown() override
    {
        link_status_stop();
        link_close();
        link_report_ok();
        link_type = keep_type;
        target_ip.store(0);
        std::strcpy(serial_port_name, "COM8");
        link_tcp_addr = htonl(INADDR_LOOPBACK);
        link_tcp_port = 8087;
        g_shell.set_link_text = nullptr;
        g_shell.set_online = nullptr;
        ring_free(ring);
        lang_select("zh-cn");
    }
    // Receives until the transport reported `kind` (real time; the socket decides).
    bool receive_until(int kind)
    {
        return wait_until([&] {
            link_receive(ring);
            return link_last_reason().kind == kind;
        });
    }
};

TEST_F(LinkStatus, SerialPortThatCannotBeOpenedIsNamedWithTheReason)
{
    link_type = LINK_SERIAL;
    std::strcpy(serial_port_name, "/dev/kl57-no-such-port");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(link_open());
    link_status_start();
    EXPECT_EQ(shown, "cannot open serial port /dev/kl57-no-such-port: No such file or directory");
    // Chinese is the language of the program's own texts.
    lang_select("zh-cn");
    link_status_refresh();
    EXPECT_EQ(shown, "无法打开串口 /dev/kl57-no-such-port: No such file or directory");
    lang_select("en");

    // Tried again every few seconds, and said once more only when the reason changes.
    std::strcpy(serial_port_name, "COMX");
    link_set_clock([] { return uint32_t(1u << 30); });
    link_receive(ring);
    link_set_clock(nullptr);
    link_status_refresh();
    EXPECT_EQ(shown, "no serial port COMX");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "open serial port '/dev/kl57-no-such-port' fail\r\n"
                   "open serial port 'COMX' fail\r\n");
}

TEST_F(LinkStatus, TcpRefusedAndClosedByTheDatacenter)
{
    uint16_t port;
    int bound = tcp_socket_on(&port, false); // bound, not listening: refused
    ASSERT_GE(bound, 0);
    link_type = LINK_TCP;
    link_tcp_port = port;
    link_open();
    link_status_start();
    ASSERT_TRUE(receive_until(LINK_REASON_TCP_REFUSED));
    EXPECT_EQ(shown, "127.0.0.1:" + std::to_string(port) + " refused the connection");
    close(bound);

    // A datacenter that accepts and then hangs up: offline at once, before the
    // watchdog's 5100 ms.
    int server = tcp_socket_on(&port, true);
    ASSERT_GE(server, 0);
    link_tcp_port = port;
    link_open();
    ASSERT_TRUE(wait_until([&] {
        link_receive(ring);
        return link_tcp_state(nullptr) == 2;
    }));
    int peer = accept(server, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    link_alive = prev_alive = true;
    shell_set_online(true);
    link_status_refresh();
    EXPECT_EQ(shown, "online");
    close(peer);
    ASSERT_TRUE(receive_until(LINK_REASON_TCP_CLOSED));
    EXPECT_FALSE(link_alive);
    EXPECT_FALSE(online_shown);
    EXPECT_EQ(shown, "the mixer closed the connection (127.0.0.1:" + std::to_string(port) + ")");
    close(server);
}

TEST_F(LinkStatus, SilentMixerDemoAndSyncProgress)
{
    link_type = LINK_UDP;
    link_status_start();
    EXPECT_EQ(shown, "no mixer chosen");
    target_ip.store(htonl(0x7F000002));
    link_status_refresh();
    EXPECT_EQ(shown, "connecting to 127.0.0.2");
    advance(12000);
    EXPECT_EQ(shown, "no answer from 127.0.0.2 for 12 s");

    // The first answer: the text waits for the icon, which the link watch sets.
    link_alive = true;
    link_status_refresh();
    EXPECT_EQ(shown, "no answer from 127.0.0.2 for 12 s");
    EXPECT_FALSE(online_shown);
    shell_set_online(true);
    link_status_refresh();
    EXPECT_EQ(shown, "online");
    EXPECT_TRUE(online_shown);

    // The full read's progress while it runs, then online.
    full_sync();
    link_status_refresh();
    EXPECT_EQ(shown, "sync 0 %");
    int queued = 0;
    for (int id = 0; id < PARAM_COUNT; id++)
        queued += queue_has(&read_pending, id);
    ASSERT_GT(queued, 1000);
    // Answers take items off the queue.
    int taken = 0;
    for (int id = 0; id < PARAM_COUNT && 2 * taken < queued; id++)
        if (queue_has(&read_pending, id)) {
            queue_answer(&read_pending, id);
            taken++;
        }
    advance(300);
    EXPECT_EQ(shown, "sync 50 %");
    sync_reset();
    link_status_refresh();
    EXPECT_EQ(shown, "online");

    link_alive = false;
    shell_set_online(false);
    target_ip.store(0);
    link_status_set_demo(true);
    EXPECT_EQ(shown, "demo");
    link_type = LINK_DEMO;
    link_status_set_demo(false);
    EXPECT_EQ(shown, "demo");
}

} // namespace
