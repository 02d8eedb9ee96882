// Command line, number parsing, version text, language switch, factory switches,
// and application initialisation in the headless display.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/app_state.h"
#include "app/cmdline.h"
#include "app/diag.h"
#include "app/factory.h"
#include "app/page.h"
#include "app/protocol/lang.h"
#include "app/shell_hooks.h"
#include "app/startup.h"
#include "app/ui_common.h"
#include "app_fixture.h"
#include "gui/display.h"
#include "gui/obj.h"
#include "platform/ini.h"
#include "platform/link.h"

namespace {

int run_pass(int pass, std::vector<const char *> args)
{
    // The program name is put in as argv[0]; the vector's storage serves as argv during the call,
    // cast to the char ** the parser takes.
    args.insert(args.begin(), "kl57");
    return cmdline_pass(pass, int(args.size()), const_cast<char **>(args.data()));
}

// Runs the body inside a fresh temporary working directory.
struct in_temp_dir {
    char old[PATH_MAX];
    std::string dir;
    in_temp_dir()
    {
        // On a failed getcwd the saved path is empty, so the destructor's chdir fails and only
        // prints an error.
        if (!getcwd(old, sizeof old))
            old[0] = 0;
        dir = make_temp_dir();
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    // The directory is left before it is removed, so the process is not inside the deleted tree.
    ~in_temp_dir()
    {
        if (chdir(old) != 0)
            perror("chdir");
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0)
            perror("rm");
    }
};

} // namespace

TEST(CommandLine, SecondPassOptions)
{
    // Both flags start true so the test sees each option's effect: "-ps 0" clears trace_tx, "-pr
    // 7" leaves trace_rx true, "plain" is not an option and "-log6951 3" sets the level to 3.
    trace_tx = trace_rx = true;
    log_level = 2;
    EXPECT_EQ(run_pass(2, {"-ps", "0", "plain", "-pr", "7", "-log6951", "3"}), CMD_GO_ON);
    EXPECT_FALSE(trace_tx);
    EXPECT_TRUE(trace_rx);
    EXPECT_EQ(log_level, 3);
    // A value option as the last argument takes 0.
    trace_tx = true;
    EXPECT_EQ(run_pass(2, {"-ps"}), CMD_GO_ON);
    EXPECT_FALSE(trace_tx);
    // The first pass leaves them alone.
    EXPECT_EQ(run_pass(1, {"-ps", "1", "-bogus"}), CMD_GO_ON);
    EXPECT_FALSE(trace_tx);
}

TEST(CommandLine, UnknownOptionEndsWithStatusOne)
{
    ::testing::internal::CaptureStderr();
    // Unknown options stop the second pass with status 1 and one line on stderr naming the option.
    EXPECT_EQ(run_pass(2, {"-ps", "1", "-bogus", "x"}), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kl57: unknown option '-bogus'; see --help\n");
    // -wdc acts only in the first pass and is no unknown option in the second.
    EXPECT_EQ(run_pass(2, {"-wdc"}), CMD_GO_ON);
}

int run_check(std::vector<const char *> args)
{
    args.insert(args.begin(), "kl57");
    return cmdline_check(int(args.size()), const_cast<char **>(args.data()));
}

TEST(CommandLine, CheckTakesTheLinkOptions)
{
    // The link type and port are global, so they are saved here and restored at the end.
    int keep = link_type;
    char keep_port[sizeof serial_port_name];
    std::strcpy(keep_port, serial_port_name);
    struct {
        std::vector<const char *> args;
        int type;
        const char *port;
    } cases[] = {
        {{"-link", "demo"}, LINK_DEMO, "COM8"},
        // A serial port alone chooses the serial link; "-link" keeps the last word.
        {{"-connect", "/dev/ttyUSB0"}, LINK_SERIAL, "/dev/ttyUSB0"},
        {{"-connect", "COM3"}, LINK_SERIAL, "COM3"},
        {{"-connect", "COM3", "-link", "tcp"}, LINK_TCP, "COM3"},
        {{"-link", "udp", "-connect", "/dev/ttyACM0"}, LINK_UDP, "/dev/ttyACM0"},
    };
    // Each case starts from UDP and "COM8", so a case without -connect leaves the port at "COM8".
    for (auto &c : cases) {
        link_type = LINK_UDP;
        std::strcpy(serial_port_name, "COM8");
        EXPECT_EQ(run_check(c.args), CMD_GO_ON) << c.args[1];
        EXPECT_EQ(link_type, c.type) << c.args[1];
        EXPECT_STREQ(serial_port_name, c.port);
        // The passes skip what the check took.
        EXPECT_EQ(run_pass(2, c.args), CMD_GO_ON);
    }
    link_type = keep;
    std::strcpy(serial_port_name, keep_port);
}

TEST(ParseNumber, DecimalHexAndFailures)
{
    // Leading whitespace is skipped; a "0x" prefix or a hex letter reads as hex while plain digits
    // read as decimal ("010" is 10); overflow past 32 bits, trailing junk, a sign, an empty or
    // blank text and null all give 0.
    struct {
        const char *text;
        uint32_t value;
    } cases[] = {
        {"0xE002", 0xE002}, {"0x3A", 0x3A},
        {"  42", 42},       {"\t\n 7", 7},
        {"ff", 0xFF},       {"1F", 0x1F},
        {"0X10", 0x10},     {"4294967295", 4294967295u},
        {"4294967296", 0},  {"0xFFFFFFFF", 0xFFFFFFFFu},
        {"0x100000000", 0}, {"", 0},
        {"   ", 0},         {"0x", 0},
        {"12g", 0},         {"-5", 0},
        {nullptr, 0},       {"010", 10},
    };
    for (auto &c : cases)
        EXPECT_EQ(parse_number(c.text), c.value) << (c.text ? c.text : "(null)");
}

TEST(VersionText, FromTheBuildDate)
{
    // The text is "v1.0." then the year's last two digits, the month number and the two-digit day:
    // "Aug  3 2026" gives 26, 08, 03; the unknown month "Xyz" gives 01.
    struct {
        const char *date, *text;
    } cases[] = {
        {"Aug  3 2026", "v1.0.26.0803"},
        {"Dec 31 2099", "v1.0.99.1231"},
        {"Jan  1 2000", "v1.0.00.0101"},
        {"Xyz 15 2030", "v1.0.30.0115"},
    };
    char out[32];
    for (auto &c : cases) {
        ui_version_from(c.date, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.date;
    }
    // The running build's own text keeps the same prefix.
    EXPECT_EQ(std::string(ui_version_text()).substr(0, 5), "v1.0.");
}

TEST(Language, OnlyExactlyEnSelectsEnglish)
{
    in_temp_dir tmp;
    struct {
        const char *value;
        bool en;
    } cases[] = {{"en", true}, {"en-us", false}, {"zh-cn", false}, {"", false}};
    // Each case writes the LANG value and reruns lang_startup; only "en" itself, not "en-us",
    // selects English.
    for (auto &c : cases) {
        ASSERT_TRUE(ini_set(native_cfg_path, "app", "LANG", c.value));
        lang_startup();
        EXPECT_EQ(lang_en, c.en) << c.value;
    }
    // With the file gone there is no setting and English is off.
    std::remove(native_cfg_path);
    lang_startup();
    EXPECT_FALSE(lang_en);
}

TEST(FactorySwitches, FileRegistryAndMarker)
{
    in_temp_dir tmp;
    const char *keep_file = factory_file_path;
    std::string file = tmp.dir + "/corvamix.ini";
    factory_file_path = file.c_str();
    std::string xdg = tmp.dir + "/config";
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    char reg[1024];
    ASSERT_TRUE(registry_file_path(reg, sizeof reg));
    EXPECT_EQ(std::string(reg), xdg + "/corvamix/registry.ini");

    // Passing true turns factory mode on without any file; the factory file accepts "ON" and
    // refuses "off", while the registry below refuses "On" and accepts only "on".
    EXPECT_FALSE(factory_switches(false));
    EXPECT_TRUE(factory_switches(true));
    ASSERT_TRUE(ini_set(file.c_str(), "Factory", "Factory", "ON"));
    EXPECT_TRUE(factory_switches(false));
    ASSERT_TRUE(ini_set(file.c_str(), "Factory", "Factory", "off"));
    EXPECT_FALSE(factory_switches(false));

    // The directory the registry path points into is made before the value is written there.
    ASSERT_EQ(std::system(("mkdir -p '" + xdg + "/corvamix'").c_str()), 0);
    ASSERT_TRUE(ini_set(reg, "SOFTWARE\\corvamix", "Factory", "On")); // must be exactly "on"
    EXPECT_FALSE(factory_switches(false));
    ASSERT_TRUE(ini_set(reg, "SOFTWARE\\corvamix", "Factory", "on"));
    EXPECT_TRUE(factory_switches(false));

    // Without an absolute XDG_CONFIG_HOME the file lives under ~/.config.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // A relative XDG_CONFIG_HOME is not used; the path falls back under HOME.
    ASSERT_TRUE(registry_file_path(reg, sizeof reg));
    EXPECT_EQ(std::string(reg), std::string(getenv("HOME")) + "/.config/corvamix/registry.ini");
    unsetenv("XDG_CONFIG_HOME");
    factory_file_path = keep_file;

    // The marker: four '#', a GUID in braces, four '#'; the activation text patched in
    // (as the patch tool does) turns factory mode on.
    std::string m(factory_marker, FACTORY_MARKER_SIZE);
    EXPECT_EQ(m.substr(0, 5), "####{");
    EXPECT_EQ(m.substr(FACTORY_MARKER_SIZE - 5), "}####");
    EXPECT_FALSE(factory_marker_set());
    // Only the first eight bytes are patched, and they are put back so later tests see the
    // unpatched marker.
    char keep[8];
    std::memcpy(keep, factory_marker, 8);
    std::memcpy(factory_marker, KL57_TEST_FACTORY_KEY, 8);
    EXPECT_TRUE(factory_marker_set());
    std::memcpy(factory_marker, keep, 8);
}

TEST(Startup, BuildsThePageTreeAndShowsTheBriefPage)
{
    in_temp_dir tmp;
    fresh_screen();
    register_page(&main_page_desc); // earlier tests used up the start-up registrations
    std::vector<const char *> args = {"kl57", "-link", "demo"};
    // With the demo link app_init returns -1 and leaves the application ready, with the device
    // code and variant set as checked below.
    ASSERT_EQ(app_init(int(args.size()), const_cast<char **>(args.data())), -1);
    EXPECT_TRUE(app_ready);
    EXPECT_EQ(device_code, 0xE002);
    EXPECT_EQ(device_variant, 0x3A);
    ASSERT_TRUE(root_view && main_host && g_shell.root);
    EXPECT_EQ(view_page_id(host_current(main_host)), PAGE_HOME);
    EXPECT_EQ(g_shell.root, host_current(main_host));
    // Every page has an entry, and the brief page is what the user sees first.
    for (int id = 1; id <= 21; id++)
        EXPECT_TRUE(page_desc_of(id) && page_desc_of(id)->name) << id;
    const page_desc *home = page_of_view(g_shell.root);
    ASSERT_TRUE(home && home->child_at);
    // The home page's first child is a host whose current page is the brief page.
    EXPECT_EQ(view_page_id(host_current(home->child_at(g_shell.root, 0))), PAGE_BRIEF);
    // Navigation reaches the deepest pages.
    navigate(root_view, PAGE_SYS_FACTORY_MODE, true);
    EXPECT_NE(find_view(root_view, PAGE_SYS_FACTORY_MODE), nullptr);
    EXPECT_FALSE(gui::obj_has_flag(find_view(root_view, PAGE_SETTING), gui::flag_hidden));
    EXPECT_TRUE(busy_overlay != nullptr);
    // "-link demo" changed the global link type, so it is set back to UDP after shutdown.
    app_shutdown();
    link_type = LINK_UDP;
}
