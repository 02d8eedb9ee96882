// The device list overlay: the discovery round runs in steps while the loop goes
// on, one mixer found is checked, none found says so, several are chosen by
// click or arrow keys, Enter connects and Esc closes, a typed address connects
// directly, and the mixer connected to last is offered first next time.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/link/discovery.h"
#include "app/link_status.h"
#include "app/pending.h"
#include "app/protocol/frame.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_tasks.h"
#include "app/shell_hooks.h"
#include "gui/gui.h"
#include "gui/widgets_spinner.h"
#include "platform/ini.h"
#include "platform/link.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"
#include "sim/sim.h"
#include "tests/gui/golden.h"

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

bool shown(const char *text) { return find_label(gui::screen_active(), text) != nullptr; }

void click(const char *text)
{
    gui::obj *b = button_of(text);
    ASSERT_NE(b, nullptr) << text;
    gui::obj_send(b, gui::ev_clicked, nullptr);
    gui::obj_send(b, gui::ev_short_clicked, nullptr);
}

// A key as the window's keypad hands it to the focused object: Esc cancels, the
// others arrive as keys.
void key(uint32_t k)
{
    ASSERT_NE(device_list_layer(), nullptr);
    if (k == gui::key_esc)
        gui::obj_send(device_list_layer(), gui::ev_cancel, nullptr);
    else
        gui::obj_send(device_list_layer(), gui::ev_key, &k);
    advance(10);
}

// The overlay's spinner, which turns while a round runs.
gui::obj *find_spinner(gui::obj *o)
{
    if (gui::obj_is_kind(o, &gui::spinner_class))
        return o;
    for (uint32_t i = 0; i < gui::obj_child_count(o); i++)
        if (gui::obj *hit = find_spinner(gui::obj_child(o, (int32_t)i)))
            return hit;
    return nullptr;
}

bool searching()
{
    gui::obj *spinner = device_list_layer() ? find_spinner(device_list_layer()) : nullptr;
    return spinner && !gui::obj_has_flag(spinner, gui::flag_hidden);
}

// The loop runs until the round is over (a generous bound in real time: the
// round itself takes up to a second).
bool round_over()
{
    advance(120); // the first round begins 100 ms after opening
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        advance(20);
        if (!searching())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The checked entries of the list, by their first label.
std::vector<std::string> checked_entries()
{
    std::vector<std::string> out;
    gui::obj *first = button_of("连接");
    if (!first)
        return out;
    // The list is the second child of the panel (header, list, ...).
    gui::obj *panel = device_list_layer() ? gui::obj_child(device_list_layer(), 0) : nullptr;
    gui::obj *list = panel ? gui::obj_child(panel, 1) : nullptr;
    for (uint32_t i = 0; list && i < gui::obj_child_count(list); i++) {
        gui::obj *item = gui::obj_child(list, (int32_t)i);
        if (gui::obj_has_state(item, gui::state_checked))
            out.push_back(gui::label_text(gui::obj_child(item, 0)));
    }
    return out;
}

std::string status_text()
{
    gui::obj *panel = gui::obj_child(device_list_layer(), 0);
    gui::obj *row = gui::obj_child(panel, 2);
    return gui::label_text(gui::obj_child(row, 1));
}

int entries()
{
    gui::obj *panel = gui::obj_child(device_list_layer(), 0);
    return (int)gui::obj_child_count(gui::obj_child(panel, 1));
}

// Mixers that answer discovery from loopback addresses of their own
// (127.0.0.2 upward), each with its name.
struct answerers {
    int listen_sock = -1;
    std::vector<int> senders;
    std::vector<std::string> names;
    std::atomic<bool> stop {false};
    std::thread thread;

    uint16_t start(std::vector<std::string> mixer_names)
    {
        names = std::move(mixer_names);
        listen_sock = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        socklen_t len = sizeof a;
        bind(listen_sock, (sockaddr *)&a, sizeof a);
        getsockname(listen_sock, (sockaddr *)&a, &len);
        for (size_t i = 0; i < names.size(); i++) {
            int s = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in from {};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl(0x7F000002u + (uint32_t)i);
            EXPECT_EQ(bind(s, (sockaddr *)&from, sizeof from), 0);
            senders.push_back(s);
        }
        thread = std::thread([this] { run(); });
        return ntohs(a.sin_port);
    }
    void run()
    {
        while (!stop) {
            pollfd p = {listen_sock, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0)
                continue;
            uint8_t buf[64];
            sockaddr_in from {};
            socklen_t len = sizeof from;
            if (recvfrom(listen_sock, buf, sizeof buf, 0, (sockaddr *)&from, &len) <= 0)
                continue;
            for (size_t i = 0; i < senders.size(); i++) {
                std::vector<uint8_t> payload = {0, 0xE0, 0x02, 0x3A, 1};
                payload.insert(payload.end(), names[i].begin(), names[i].end());
                uint8_t frame[64];
                int n = frame_build(frame, sizeof frame, MSG_IDENT, payload.data(),
                                    (int)payload.size());
                sendto(senders[i], frame, (size_t)n, 0, (sockaddr *)&from, len);
            }
        }
    }
    ~answerers()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        for (int s : senders)
            close(s);
        if (listen_sock >= 0)
            close(listen_sock);
    }
};

// The simulated mixer on a thread of its own.
struct simulator {
    sim_state *sim = new sim_state;
    std::thread thread;
    bool start(const sim_options &o)
    {
        if (!sim_open(sim, o))
            return false;
        thread = std::thread([this] { sim_run(sim); });
        return true;
    }
    uint16_t port() const { return sim->opt.udp_port; }
    ~simulator()
    {
        if (thread.joinable()) {
            sim_stop(sim);
            thread.join();
            sim_close(sim);
        }
        delete sim;
    }
};

class DeviceList : public testing::Test {
protected:
    static gui::display *disp;
    std::string config_dir;

    static void SetUpTestSuite()
    {
        gui::tick_set_source(fake_clock);
        disp = gui::headless_new(1280, 800);
        gui::display_set_default(disp);
        param_store_init();
        resdisk_mount();
        fonts_create();
        gui::set_text_font(gui::screen_active(disp), font_get(16));
        lang_register(lang_list);
        lang_select("zh-cn");
    }
    static void TearDownTestSuite()
    {
        gui::display_delete(disp);
        gui::tick_set_source(nullptr);
    }
    void SetUp() override
    {
        setenv("KL57_DISCOVER_IFACES", "lo", 1);
        char tmpl[] = "/tmp/devlist_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        config_dir = tmpl;
        setenv("XDG_CONFIG_HOME", config_dir.c_str(), 1);
        link_type = LINK_UDP;
        target_ip.store(0);
    }
    void TearDown() override
    {
        if (device_list_is_open()) {
            key(gui::key_esc);
            advance(20);
        }
        link_close();
        link_type = LINK_UDP;
        link_udp_port = 8086;
        link_status_set_demo(false);
        std::string cmd = "rm -rf '" + config_dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string last_mixer()
    {
        char v[64];
        ini_get((config_dir + "/corvamix/registry.ini").c_str(), "SOFTWARE\\corvamix", "LastMixer",
                "", v, sizeof v);
        return v;
    }
};
gui::display *DeviceList::disp;

TEST_F(DeviceList, NoMixerFoundThenRefreshRunsAsTheLoopGoesOn)
{
    link_udp_port = 9; // nobody answers there
    device_list_open();
    EXPECT_TRUE(device_list_is_open());
    ASSERT_TRUE(round_over());
    EXPECT_TRUE(shown("未找到调音台"));
    EXPECT_EQ(entries(), 0);
    // CONNECT with nothing checked and nothing typed keeps the list open.
    click("连接");
    advance(20);
    EXPECT_TRUE(device_list_is_open());
    EXPECT_EQ(target_ip.load(), 0u);

    // REFRESH returns at once: the round goes on over the next passes, with the
    // spinner turning.
    click("重新搜索");
    EXPECT_TRUE(shown("正在搜索..."));
    EXPECT_FALSE(shown("未找到调音台"));
    EXPECT_TRUE(searching());
    ASSERT_TRUE(round_over());
    EXPECT_FALSE(searching());
    EXPECT_TRUE(shown("未找到调音台"));

    // Esc closes the list as DEMO does; the indicator says so.
    key(gui::key_esc);
    advance(20);
    EXPECT_FALSE(device_list_is_open());
    EXPECT_STREQ(link_status_text(), "演示");
}

TEST_F(DeviceList, OneMixerIsCheckedEnterConnectsAndItIsOfferedFirstNextTime)
{
    sim_options o;
    o.udp_port = 0;
    o.tcp = false;
    o.name = "Sim desk";
    simulator sim;
    ASSERT_TRUE(sim.start(o));
    link_udp_port = sim.port();
    // Chosen from a list opened in demonstration mode: the link becomes UDP.
    link_type = LINK_DEMO;
    target_ip.store(htonl(INADDR_LOOPBACK));

    device_list_open();
    EXPECT_EQ(target_ip.load(), htonl(INADDR_LOOPBACK)) << "opening the list keeps the link";
    ASSERT_TRUE(round_over());
    ASSERT_EQ(device_count, 1);
    gui::obj *item = button_of("Sim desk");
    ASSERT_NE(item, nullptr);
    EXPECT_NE(find_label(item, "(127.0.0.1)"), nullptr);
    EXPECT_EQ(checked_entries(), std::vector<std::string> {"Sim desk"});
    EXPECT_FALSE(shown("未找到调音台"));

    key(gui::key_enter);
    EXPECT_EQ(target_ip.load(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(link_type, LINK_UDP);
    EXPECT_TRUE(read_active()) << "Enter starts the full read";
    advance(20);
    EXPECT_FALSE(device_list_is_open());
    // Kept once the link to it is up.
    EXPECT_EQ(last_mixer(), "");
    shell_set_online(true);
    EXPECT_EQ(last_mixer(), "127.0.0.1");

    // Next time it is listed and checked before any answer, and an answer from it
    // adds no second entry.
    device_list_open();
    ASSERT_EQ(entries(), 1);
    EXPECT_EQ(checked_entries(), std::vector<std::string> {"Sim desk"});
    ASSERT_TRUE(round_over());
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(device_list_answered(), 1);
    EXPECT_EQ(checked_entries(), std::vector<std::string> {"Sim desk"});
    click("连接");
    EXPECT_EQ(target_ip.load(), htonl(INADDR_LOOPBACK));
    advance(20);
    EXPECT_FALSE(device_list_is_open());
}

TEST_F(DeviceList, SeveralMixersAreChosenByClickOrArrows)
{
    answerers mixers;
    link_udp_port = mixers.start({"Stage", "Foyer", "Studio"});
    device_list_open();
    ASSERT_TRUE(round_over());
    ASSERT_EQ(entries(), 3);
    EXPECT_TRUE(checked_entries().empty()) << "nothing is checked among several";
    EXPECT_FALSE(shown("未找到调音台"));
    // Enter with nothing checked keeps the list open.
    key(gui::key_enter);
    EXPECT_TRUE(device_list_is_open());

    click("Foyer");
    EXPECT_EQ(checked_entries(), std::vector<std::string> {"Foyer"});
    key(gui::key_down);
    EXPECT_EQ(checked_entries(), std::vector<std::string> {"Studio"});
    key(gui::key_down); // stays on the last one
    key(gui::key_up);
    key(gui::key_up);
    EXPECT_EQ(checked_entries(), std::vector<std::string> {"Stage"});
    key(gui::key_down);
    click("连接");
    EXPECT_EQ(target_ip.load(), htonl(0x7F000003u));
    advance(20);
    EXPECT_FALSE(device_list_is_open());
    shell_set_online(true);
    EXPECT_EQ(last_mixer(), "127.0.0.3");
}

TEST_F(DeviceList, TypedAddressConnectsDirectly)
{
    link_udp_port = 9;
    device_list_open();
    ASSERT_TRUE(round_over());
    gui::obj *field = button_of("a.b.c.d");
    ASSERT_NE(field, nullptr);

    struct {
        const char *typed;
        bool connects;
        uint32_t addr;
        uint16_t port;
    } cases[] = {
        {"300.1.2.3", false, 0, 9},
        {"mixer", false, 0, 9},
        {"10.0.0.1:0", false, 0, 9},
        {"0.0.0.0", false, 0, 9},
        {"127.0.0.9:9001", true, 0x7F000009u, 9001},
    };
    for (auto &c : cases) {
        ASSERT_TRUE(device_list_is_open()) << c.typed;
        gui::obj_send(field, gui::ev_clicked, nullptr);
        ASSERT_TRUE(text_edit_active()) << c.typed;
        text_edit_type(c.typed);
        text_edit_control(TF_ENTER);
        advance(20);
        EXPECT_EQ(device_list_is_open(), !c.connects) << c.typed;
        EXPECT_EQ(target_ip.load(), htonl(c.addr)) << c.typed;
        EXPECT_EQ(link_udp_port, c.port) << c.typed;
        if (!c.connects) {
            std::string why = std::string("不是调音台地址: ") + c.typed;
            EXPECT_TRUE(shown(why.c_str())) << c.typed << " status: " << status_text();
        }
    }
    // Nothing answered there: it is not offered first next time.
    EXPECT_EQ(last_mixer(), "");

    // Esc in the field cancels the entry, not the list.
    device_list_open();
    gui::obj_send(button_of("a.b.c.d"), gui::ev_clicked, nullptr);
    ASSERT_TRUE(text_edit_active());
    text_edit_control(TF_ESC);
    advance(20);
    EXPECT_FALSE(text_edit_active());
    EXPECT_TRUE(device_list_is_open());
}

// Looking at the list (the link icon) keeps the link of now: Esc closes the
// list and the link stays; only CONNECT elsewhere or DEMO leave it.
TEST_F(DeviceList, OpeningTheListKeepsTheLinkUntilTheUserChoosesAnother)
{
    link_udp_port = 9;
    target_ip.store(htonl(0x7F000005u));
    shell_set_online(true);
    device_list_open();
    EXPECT_EQ(target_ip.load(), htonl(0x7F000005u));
    EXPECT_TRUE(shell_online());
    key(gui::key_esc);
    advance(20);
    EXPECT_FALSE(device_list_is_open());
    EXPECT_EQ(target_ip.load(), htonl(0x7F000005u));
    EXPECT_FALSE(link_demo_mode());
    EXPECT_FALSE(link_offline());

    device_list_open();
    click("演示模式");
    advance(20);
    EXPECT_FALSE(device_list_is_open());
    EXPECT_EQ(target_ip.load(), 0u);
    EXPECT_FALSE(shell_online());
    EXPECT_STREQ(link_status_text(), "演示");
}

// Only a usable address kept in the settings is offered; it is listed (with its
// port) before any answer.
TEST_F(DeviceList, KeptMixerIsOfferedOnlyWhenUsable)
{
    link_udp_port = 9;
    struct {
        const char *kept;
        int entries;
    } cases[] = {
        {"", 0}, {"desk", 0}, {"0.0.0.0", 0}, {"127.1.2.3:99999", 0}, {"127.1.2.3:9000", 1},
    };
    std::string file = config_dir + "/corvamix/registry.ini";
    ASSERT_EQ(std::system(("mkdir -p '" + config_dir + "/corvamix'").c_str()), 0);
    for (auto &c : cases) {
        ASSERT_TRUE(ini_set(file.c_str(), "SOFTWARE\\corvamix", "LastMixer", c.kept));
        ASSERT_TRUE(ini_set(file.c_str(), "SOFTWARE\\corvamix", "LastMixerName", "Old desk"));
        device_list_open();
        EXPECT_EQ(entries(), c.entries) << c.kept;
        if (c.entries) {
            EXPECT_EQ(checked_entries(), std::vector<std::string> {"Old desk"});
            key(gui::key_enter);
            EXPECT_EQ(target_ip.load(), htonl(0x7F010203u));
            EXPECT_EQ(link_udp_port, 9000);
        }
        if (device_list_is_open())
            key(gui::key_esc);
        advance(20);
    }
}

// The list as it looks, in English: nobody answered; three mixers, one checked.
TEST_F(DeviceList, Goldens)
{
    lang_select("en");
    link_udp_port = 9;
    device_list_open();
    ASSERT_TRUE(round_over());
    gui::display_refresh(disp);
    EXPECT_EQ(guitest::golden_check_in("tests/devlist/golden", disp, "devlist_none"), "");
    key(gui::key_esc);
    advance(20);

    answerers mixers;
    link_udp_port = mixers.start({"Stage", "Foyer", "Studio"});
    device_list_open();
    ASSERT_TRUE(round_over());
    ASSERT_EQ(entries(), 3);
    click("Foyer");
    advance(20);
    gui::display_refresh(disp);
    EXPECT_EQ(guitest::golden_check_in("tests/devlist/golden", disp, "devlist_three"), "");
    lang_select("zh-cn");
}

} // namespace
