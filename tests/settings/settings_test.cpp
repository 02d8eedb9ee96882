// The settings pages against a fake link: the exact blocks they send, the hub's
// menu, the dialogs' rules, the lock state, the factory reset's time limit, the
// network page's values and its hostile hotspot names, the factory test writes
// and the language page.
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/diag.h"
#include "app/page.h"
#include "app/pages/settings.h"
#include "app/protocol/frame.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_id.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/text_msg.h"
#include "app/ui_common.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/widgets_checkbox.h"
#include "gui/widgets_image.h"
#include "platform/ini.h"
#include "platform/text_edit.h"
#include "tests/settings/settings_fixture.h"

namespace {

// Sends value-changed after setting the state, as a tap would, so the page's handler runs on the
// new value.
void set_check(gui::obj *box, bool on)
{
    gui::checkbox_set_checked(box, on);
    gui::obj_send(box, gui::ev_value_changed);
}

// A code-56 payload: the count byte, then the names with their terminators.
std::vector<uint8_t> wifi_payload(int count, const std::vector<std::string> &names)
{
    // The count byte is written as given and may differ from the number of names, which lets tests
    // claim more names than the payload holds. For example, (2, {"A"}) gives 2, 'A', 0.
    std::vector<uint8_t> p = {uint8_t(count)};
    for (const std::string &n : names) {
        p.insert(p.end(), n.begin(), n.end());
        p.push_back(0);
    }
    return p;
}

class SettingsPages : public SettingsTest {
public:
    using SceneUiTest::click;
    using SceneUiTest::receive;
    gui::obj *net_view = nullptr;
    void open_network()
    {
        // The recorded frames are cleared after navigating, so the page's opening queries never
        // count in a test's expectations.
        net_view = show(PAGE_NETWORK);
        ASSERT_NE(net_view, nullptr);
        sent.clear();
    }
    void tap(net_part p) { click(network_part(p)); }
    void take(net_part p, const char *text) { ASSERT_TRUE(network_take_text(p, text)); }
};

// Every block as the pages compose it, sent through the pages' own controls.
TEST_F(SettingsPages, BlocksSentAreExact)
{
    // One case per block: a label for the trace, the actions on the pages, and the exact code-58
    // texts expected, with empty meaning nothing sent.
    struct block_case {
        const char *what;
        std::function<void(SettingsPages &)> act;
        std::vector<std::string> sent; // code-58 texts
    };
    // name32 is exactly at the limit and name33 is one byte over it. The 33-byte case expects no
    // frame and the length toast.
    const std::string name32(32, 'n'), name33(33, 'n');
    const block_case cases[] = {
        {"wired DHCP",
         [](SettingsPages &t) { t.tap(NET_ETH_OK); },
         {"ETH_DHCP=on\nETH_IP=0.0.0.0\nETH_NETMASK=0.0.0.0\nETH_GATEWAY=0.0.0.0\nETH_DNS=8.8.8."
          "8\n"}},
        {"wired static",
         [](SettingsPages &t) {
             set_check(network_part(NET_ETH_DHCP), false);
             t.take(NET_ETH_IP, "10.0.0.5");
             t.take(NET_ETH_MASK, "255.255.255.0");
             t.take(NET_ETH_GW, "10.0.0.1");
             t.take(NET_ETH_DNS, "10.0.0.2");
             t.tap(NET_ETH_OK);
         },
         {"ETH_DHCP=off\nETH_IP=10.0.0.5\nETH_NETMASK=255.255.255.0\nETH_GATEWAY=10.0.0.1\n"
          "ETH_DNS=10.0.0.2\n"}},
        {"access point",
         [](SettingsPages &t) {
             t.take(NET_AP_SSID, "Stage Left");
             t.take(NET_AP_KEY, "12345678");
             t.tap(NET_AP_OK);
         },
         {"WIFI_MODE=ap\nAP_SSID=Stage Left\nAP_KEY=12345678\n"}},
        {"station DHCP",
         [](SettingsPages &t) {
             t.tap(NET_STA);
             t.tap(NET_STA_OK);
         },
         {"WIFI_MODE=sta\nWIFI_DHCP=on\nWIFI_IP=0.0.0.0\nWIFI_NETMASK=0.0.0.0\n"
          "WIFI_GATEWAY=0.0.0.0\nWIFI_DNS=8.8.8.8\n"}},
        {"station static",
         [](SettingsPages &t) {
             t.tap(NET_STA);
             set_check(network_part(NET_STA_DHCP), false);
             t.take(NET_STA_IP, "192.168.5.20");
             t.take(NET_STA_MASK, "255.255.0.0");
             t.take(NET_STA_GW, "192.168.5.1");
             t.take(NET_STA_DNS, "1.1.1.1");
             t.tap(NET_STA_OK);
         },
         {"WIFI_MODE=sta\nWIFI_DHCP=off\nWIFI_IP=192.168.5.20\nWIFI_NETMASK=255.255.0.0\n"
          "WIFI_GATEWAY=192.168.5.1\nWIFI_DNS=1.1.1.1\n"}},
        {"join a hotspot",
         [](SettingsPages &t) {
             t.tap(NET_STA);
             t.tap(NET_STATUS);
             t.receive(MSG_WIFI_LIST, wifi_payload(2, {"Venue", "Venue-Guest"}));
             t.click(network_list_entry(1));
             t.take(NET_HOT_KEY, "guest pass");
             t.tap(NET_HOT_OK);
         },
         {"WIFI_MODE=sta\nSTA_SSID=Venue-Guest\nSTA_KEY=guest pass\n"}},
        {"password",
         [](SettingsPages &) {
             show_password_dialog();
             password_dialog_take(PWD_CURRENT, "old1");
             password_dialog_take(PWD_NEW, "new2");
             password_dialog_take(PWD_CONFIRM, "new2");
             password_dialog_submit();
         },
         {"CMD=CHGPWD\nPWD=old1\nNEWPWD=new2"}},
        {"lock",
         [](SettingsPages &t) {
             t.click(sys_part_obj(SYS_LOCK));
             lock_dialog_take("pin1");
             t.click(lock_dialog_part(1));
         },
         {"CMD=CHGLOCK\nPWD=pin1\nLOCK=ON"}},
        {"unlock",
         [](SettingsPages &t) {
             lock_state_changed(true);
             lock_dialog_take("pin1");
             t.click(lock_dialog_part(1));
         },
         {"CMD=CHGLOCK\nPWD=pin1\nLOCK=OFF"}},
        {"device name of 32 bytes",
         [&](SettingsPages &) { sys_take_device_name(name32.c_str()); },
         {"DEVNAME=" + name32}},
        {"device name of 33 bytes",
         [&](SettingsPages &) { sys_take_device_name(name33.c_str()); },
         {}},
    };
    // Each case clears the lock state and passes through the network, system and network pages
    // again, so it starts on reopened pages with an empty sent list.
    for (const block_case &c : cases) {
        SCOPED_TRACE(c.what);
        lock_state_reset();
        open_network();
        show(PAGE_SET_SYS);
        open_network();
        c.act(*this);
        EXPECT_EQ(sets(), c.sent);
        // No key or password of these blocks survives the trace mask.
        for (const sent_frame &f : sent) {
            // Each recorded frame is rebuilt as it went on the link and run through
            // trace_mask_frame. None of the keys or passwords typed in any case may appear in the
            // masked bytes.
            std::vector<uint8_t> frame(f.payload.size() + 8);
            int n = frame_build(frame.data(), int(frame.size()), f.code, f.payload.data(),
                                int(f.payload.size()));
            std::vector<uint8_t> masked(size_t(n), 0);
            trace_mask_frame(frame.data(), n, masked.data());
            std::string shown(masked.begin(), masked.end());
            for (const char *secret : {"12345678", "guest pass", "old1", "new2", "pin1"})
                EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
        }
        if (c.sent.empty()) {
            EXPECT_EQ(toast_shown(), "The device name must not exceed 32 bytes.");
        }
        // The toast and the password dialog are closed so they cannot carry into the next case.
        toast_hide();
        hide_password_dialog();
    }
    // The factory reset: parameter 55 with the reset word in one code-3 frame.
    sent.clear();
    // The reset is sent as soon as it is confirmed, as exactly one write frame.
    show_reset_dialog(gui::screen_active());
    reset_dialog_confirm();
    ASSERT_EQ(sent_with(MSG_WRITE).size(), 1u);
    EXPECT_EQ(sent_with(MSG_WRITE)[0].payload, (std::vector<uint8_t> {0x00, 0x37, 0xA5, 0x5A}));
}

TEST_F(SettingsPages, HubShowsSixRowsOrSevenOnAFactoryUnitAndFollowsTheLanguage)
{
    show(PAGE_SETTING);
    // Six rows normally. Factory mode shows the seventh only after the hub is left for PAGE_BRIEF
    // and reopened.
    EXPECT_EQ(setting_visible_rows(), 6);
    EXPECT_EQ(std::string(setting_content_title()), "Mode");
    factory_mode = true;
    show(PAGE_BRIEF);
    show(PAGE_SETTING);
    EXPECT_EQ(setting_visible_rows(), 7);

    click(setting_row(PAGE_NETWORK));
    EXPECT_EQ(std::string(setting_content_title()), "Network");
    EXPECT_NE(find_view(root_view, PAGE_NETWORK), nullptr);

    // A page reached by navigation checks its own row.
    show(PAGE_SET_SYS);
    EXPECT_EQ(std::string(setting_content_title()), "System");

    // The language page switches the hub at once.
    std::string dir = make_temp_dir();
    // The language page writes native_cfg_path. Working inside a fresh temporary directory gives
    // it a clean start, and the old directory is restored at the end.
    char old[512];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    show(PAGE_SET_LANG);
    // Button 1 picks Chinese. The note appears and the hub's row label and title change without
    // reopening the hub.
    click(lang_page_button(1));
    EXPECT_FALSE(gui::obj_has_flag(lang_page_note(), gui::flag_hidden));
    EXPECT_STREQ(gui::label_text(gui::obj_child(setting_row(PAGE_NETWORK), 1)), "网络");
    EXPECT_EQ(std::string(setting_content_title()), "语言");
    show(PAGE_BRIEF);
    show(PAGE_SETTING);
    EXPECT_EQ(std::string(setting_content_title()), "模式");
    char stored[16];
    // The choice is stored in the settings file as lower-case "zh-cn".
    ini_get(native_cfg_path, "app", "LANG", "", stored, sizeof stored);
    EXPECT_STREQ(stored, "zh-cn");
    ASSERT_EQ(chdir(old), 0);

    // The header leads back to the layer page and refreshes the LEDs.
    static int leds;
    // A captureless lambda cannot reach locals, so the counter is static and is reset by hand
    // here.
    leds = 0;
    g_store_hooks.led_refresh_all = [] { leds++; };
    click(setting_header());
    // The hook is cleared right after the click, so later tests never call this counter.
    g_store_hooks.led_refresh_all = nullptr;
    EXPECT_EQ(leds, 1);
    gui::obj *layer = find_view(root_view, PAGE_LAYER);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(gui::obj_has_flag(layer, gui::flag_hidden));
}

TEST_F(SettingsPages, LanguagePageChecksWhatIsStored)
{
    std::string dir = make_temp_dir();
    char old[512];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    show(PAGE_SET_LANG); // no settings file: Chinese
    EXPECT_TRUE(gui::obj_has_state(lang_page_button(1), gui::state_checked));
    EXPECT_FALSE(gui::obj_has_state(lang_page_button(0), gui::state_checked));
    // An upper-case "EN" matches neither button once the page is reopened. Clicking button 0 then
    // rewrites it as lower-case "en".
    ini_set(native_cfg_path, "app", "LANG", "EN");
    show(PAGE_SET_SYS);
    show(PAGE_SET_LANG);
    EXPECT_FALSE(gui::obj_has_state(lang_page_button(0), gui::state_checked));
    EXPECT_FALSE(gui::obj_has_state(lang_page_button(1), gui::state_checked));
    click(lang_page_button(0));
    char stored[16];
    ini_get(native_cfg_path, "app", "LANG", "", stored, sizeof stored);
    EXPECT_STREQ(stored, "en");
    ASSERT_EQ(chdir(old), 0);
}

TEST_F(SettingsPages, SystemPageAsksForItsValuesAndShowsThem)
{
    show(PAGE_SET_SYS);
    // Opening the page sends one query that lists the three keys with empty values.
    EXPECT_EQ(queries().back(), "DEVNAME=\nFW_VER=\nFW_BUILD=");
    answer("DEVNAME=FOH desk\nFW_VER=2.3.1\nFW_BUILD=Jan 1 2026");
    EXPECT_STREQ(gui::label_text(sys_part_obj(SYS_NAME)), "FOH desk");
    EXPECT_STREQ(gui::label_text(sys_part_obj(SYS_FIRMWARE)), "2.3.1");
    // The UI version label comes from the app's own ui_version_text, not from the mixer's answer.
    EXPECT_STREQ(gui::label_text(sys_part_obj(SYS_UI_VERSION)), ui_version_text());
    // Renaming through the text entry.
    sent.clear();
    click(sys_part_obj(SYS_NAME));
    type("Monitor desk");
    EXPECT_EQ(sets(), (std::vector<std::string> {"DEVNAME=Monitor desk"}));
    EXPECT_STREQ(gui::label_text(sys_part_obj(SYS_NAME)), "Monitor desk");
    // A refused name keeps the old one.
    EXPECT_FALSE(sys_take_device_name(std::string(33, 'x').c_str()));
    EXPECT_STREQ(gui::label_text(sys_part_obj(SYS_NAME)), "Monitor desk");
}

TEST_F(SettingsPages, PasswordDialogRules)
{
    show(PAGE_SET_SYS);
    click(sys_part_obj(SYS_PASSWORD));
    ASSERT_TRUE(password_dialog_shown());
    struct field_case {
        const char *typed;
        bool taken;
        const char *label;
        const char *message;
    };
    // The limit counts characters, not bytes: eight three-byte characters are taken, while nine
    // ASCII letters are refused. A refused text leaves the earlier eight stars in place, and the
    // empty text clears the label.
    const field_case cases[] = {
        {"abcdefgh", true, "********", ""},
        {"abcdefghi", false, "********", "Password length must not exceed 8 characters."},
        {"ab cd", false, "********", "Password cannot contain spaces."},
        {"密码密码密码密码", true, "********", ""}, // 8 characters, 24 bytes
        {"", true, "", ""},
    };
    for (const field_case &c : cases) {
        SCOPED_TRACE(c.typed);
        toast_hide();
        click(password_dialog_part(PWD_NEW));
        // The entry starts empty and shows only stars.
        ASSERT_TRUE(text_edit_active());
        EXPECT_EQ(text_edit_field().text, "");
        type(c.typed);
        EXPECT_STREQ(password_dialog_label(PWD_NEW), c.label);
        EXPECT_EQ(toast_shown(), c.message);
    }
    // Different new and confirm texts: a message and nothing sent.
    password_dialog_take(PWD_NEW, "one");
    password_dialog_take(PWD_CONFIRM, "two");
    sent.clear();
    // Part 3 is clicked to submit. Mismatched new and confirm texts stop it before any frame is
    // sent.
    click(password_dialog_part(3));
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(toast_shown(), "Passwords do not match. Please try again.");
    // Empty and equal: sent, and the dialog says that the new password is empty.
    password_dialog_take(PWD_CURRENT, "old");
    password_dialog_take(PWD_NEW, "");
    password_dialog_take(PWD_CONFIRM, "");
    click(password_dialog_part(3));
    EXPECT_EQ(sets(), (std::vector<std::string> {"CMD=CHGPWD\nPWD=old\nNEWPWD="}));
    EXPECT_STREQ(gui::label_text(password_dialog_part(5)),
                 "Password change sent: the new password is empty.");
    // The mixer's answers.
    result("CMD=CHGPWD\nRESULT=FAIL");
    EXPECT_EQ(toast_shown(), "CHANGE PASSWORD FAIL!");
    EXPECT_TRUE(password_dialog_shown());
    // A result value of " OK", with a leading blank, is still taken as success, and the dialog
    // closes.
    result("CMD=CHGPWD\nRESULT= OK");
    EXPECT_EQ(toast_shown(), "CHANGE PASSWORD SUCCESS!");
    EXPECT_FALSE(password_dialog_shown());
}

TEST_F(SettingsPages, LockDialogOpensOnceOnTwoReportsAndClosesOnZero)
{
    static int leds, faders;
    leds = faders = 0;
    g_store_hooks.led_refresh_all = [] { leds++; };
    g_store_hooks.panel_refresh_faders = [] { faders++; };
    // Sends a change of ID_PANEL_LOCK as its high byte, its low byte, then the value with a high
    // byte of 0. For example, report(1) sends {hi, lo, 0, 1}.
    auto report = [this](uint16_t v) {
        receive(MSG_CHANGE,
                {uint8_t(ID_PANEL_LOCK >> 8), uint8_t(ID_PANEL_LOCK & 0xFF), 0, uint8_t(v)});
    };
    // Two reports of 1 open the dialog only once.
    report(1);
    report(1);
    EXPECT_EQ(lock_dialog_opened_count(), 1);
    EXPECT_TRUE(lock_dialog_shown());
    EXPECT_TRUE(lock_dialog_active());
    // Unlock mode: no way out but the password; it says why.
    EXPECT_TRUE(gui::obj_has_flag(lock_dialog_part(2), gui::flag_hidden));
    EXPECT_NE(std::string(lock_dialog_note()).find("Unlock"), std::string::npos);
    // Passwords over 8 characters are refused here too.
    EXPECT_FALSE(lock_dialog_take("123456789"));
    EXPECT_STREQ(lock_dialog_label(), "");
    EXPECT_TRUE(lock_dialog_take("1234"));
    EXPECT_STREQ(lock_dialog_label(), "****");
    result("CMD=CHGLOCK\nRESULT=FAIL");
    EXPECT_EQ(toast_shown(), "FAIL!");
    // Going to 0 closes the dialog and refreshes the LEDs and faders once. A second 0 triggers no
    // further refresh.
    report(0);
    EXPECT_FALSE(lock_dialog_shown());
    EXPECT_FALSE(lock_dialog_active());
    EXPECT_EQ(leds, 1);
    EXPECT_EQ(faders, 1);
    report(0);
    EXPECT_EQ(leds, 1);
    g_store_hooks.led_refresh_all = nullptr;
    g_store_hooks.panel_refresh_faders = nullptr;
    // Lock mode from the system page: cancel offered, the flag stays clear.
    show(PAGE_SET_SYS);
    click(sys_part_obj(SYS_LOCK));
    EXPECT_TRUE(lock_dialog_shown());
    EXPECT_FALSE(lock_dialog_active());
    click(lock_dialog_part(2));
    EXPECT_FALSE(lock_dialog_shown());
}

TEST_F(SettingsPages, FactoryResetCountsAndGivesUpWhenTheMixerNeverAnswers)
{
    show(PAGE_SET_SYS);
    click(sys_part_obj(SYS_RESET));
    ASSERT_TRUE(reset_dialog_shown());
    // Part 2 starts the reset. After a timeout the same part is shown again, as the retry.
    click(reset_dialog_part(2));
    EXPECT_TRUE(reset_dialog_running());
    EXPECT_STREQ(reset_dialog_progress(), "Factory reset in progress...\nPlease wait a moment.");
    // After one second the text adds a count in parentheses, starting at 0.
    advance(1000);
    EXPECT_STREQ(reset_dialog_progress(),
                 "Factory reset in progress...\nPlease wait for a few seconds.(0)");
    // With no answer for another RESET_TIMEOUT_S seconds, the dialog stops and reports the
    // failure.
    advance(1000 * RESET_TIMEOUT_S);
    EXPECT_FALSE(reset_dialog_running());
    EXPECT_STREQ(reset_dialog_progress(), "Factory reset failed: the mixer did not answer.");
    EXPECT_FALSE(gui::obj_has_flag(reset_dialog_part(2), gui::flag_hidden)); // retry offered
    // A retry that the mixer answers closes the dialog.
    click(reset_dialog_part(2));
    // The retry sends a second write, two in all.
    EXPECT_EQ(sent_with(MSG_WRITE).size(), 2u);
    advance(3000);
    result("CMD=RESET\nRESULT=OK");
    EXPECT_FALSE(reset_dialog_shown());
    EXPECT_FALSE(reset_dialog_running());
    EXPECT_EQ(toast_shown(),
              "Factory settings restored successfully!\nThe device will restart automatically.");
}

TEST_F(SettingsPages, NetworkPageShowsWhatTheMixerReports)
{
    open_network();
    show(PAGE_SET_SYS);
    sent.clear();
    show(PAGE_NETWORK);
    // Coming back to the page sends three queries.
    EXPECT_EQ(queries().size(), 3u);
    answer("ETH_DHCP=off\nETH_IP=10.1.1.2\nETH_NETMASK=255.0.0.0\nETH_GATEWAY=10.1.1.1\n"
           "ETH_DNS=10.1.1.1\nWIFI_MODE=sta\nSTA_SSID=Venue\nAP_KEY=secretkey\nAPIP=192.168.4.1\n"
           "DOMAIN=\nWIFI_STATE=up \n");
    EXPECT_STREQ(gui::label_text(network_part(NET_ETH_IP)), "10.1.1.2");
    EXPECT_FALSE(gui::obj_has_state(network_part(NET_ETH_IP), gui::state_disabled));
    EXPECT_TRUE(gui::obj_has_state(network_part(NET_STA), gui::state_checked));
    EXPECT_FALSE(gui::obj_has_flag(network_part(NET_STATUS), gui::flag_hidden));
    EXPECT_STREQ(gui::label_text(network_part(NET_STA_SSID)), "Venue");
    // The access point key is shown as one dot per character: nine for the nine characters of
    // secretkey.
    EXPECT_STREQ(gui::label_text(network_part(NET_AP_KEY)), "•••••••••");
    EXPECT_STREQ(gui::label_text(network_part(NET_AP_IP)), "IP: 192.168.4.1");
    // An empty DOMAIN leaves a bare "URL: ".
    EXPECT_STREQ(gui::label_text(network_part(NET_AP_URL)), "URL: ");
    // "up " with a blank is not "up"... but the reader drops trailing blanks.
    answer("WIFI_STATE=down");
    EXPECT_STREQ(gui::img_src_path(network_part(NET_STATUS_ICON)),
                 "0:res/setting/png_icon_wifi_disconn.png");
    // Given straight to network_show_value, "up " keeps its trailing blank and the icon stays
    // disconnected.
    network_show_value("WIFI_STATE", "up ");
    EXPECT_STREQ(gui::img_src_path(network_part(NET_STATUS_ICON)),
                 "0:res/setting/png_icon_wifi_disconn.png");
    answer("WIFI_STATE=up\nDOMAIN=kl57.local");
    EXPECT_STREQ(gui::img_src_path(network_part(NET_STATUS_ICON)),
                 "0:res/setting/png_icon_wifi_conn.png");
    EXPECT_STREQ(gui::label_text(network_part(NET_AP_URL)), "URL: http://kl57.local/");
    // Checking DHCP sets all four labels, DNS included, and disables them.
    set_check(network_part(NET_ETH_DHCP), true);
    for (net_part p : {NET_ETH_IP, NET_ETH_MASK, NET_ETH_GW, NET_ETH_DNS}) {
        EXPECT_STREQ(gui::label_text(network_part(p)), "0.0.0.0");
        EXPECT_TRUE(gui::obj_has_state(network_part(p), gui::state_disabled));
    }
    // Addresses must be addresses.
    set_check(network_part(NET_ETH_DHCP), false);
    // Three groups do not make an address, so the text is refused and the label keeps 0.0.0.0.
    EXPECT_FALSE(network_take_text(NET_ETH_IP, "10.0.1"));
    EXPECT_STREQ(gui::label_text(network_part(NET_ETH_IP)), "0.0.0.0");
    // A settings block answered: the saved message.
    result("ETH_IP=10.0.0.9");
    // A result for any settings block shows the saved message.
    EXPECT_EQ(toast_shown(), "Configuration saved!\nTake effect after reboot!");
}

TEST_F(SettingsPages, AccessPointKeyAndOverlongBlocks)
{
    open_network();
    take(NET_AP_SSID, "Stage");
    // Seven characters are one short of the minimum, so nothing is sent.
    take(NET_AP_KEY, "1234567");
    tap(NET_AP_OK);
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(toast_shown(), "Password must be at least 8 characters!");
    // The toast is left to expire so the next message can be read on its own.
    advance(2100);
    // A block over the frame's room is refused in words, not cut.
    std::string wide;
    for (int i = 0; i < 40; i++)
        wide += "密"; // 120 bytes
    // The SSID is 120 bytes and the key 122. Adding the 30 bytes of keys and line breaks of this
    // block gives 272, over the 252 noted below.
    take(NET_AP_SSID, wide.c_str());
    take(NET_AP_KEY, (wide + "pw").c_str());
    tap(NET_AP_OK);
    EXPECT_TRUE(sets().empty());
    EXPECT_EQ(toast_shown(), "Too long or holding a line break: not sent.");
    // A typed line break never reaches a block.
    EXPECT_FALSE(network_take_text(NET_AP_SSID, "a\nETH_IP=1.2.3.4"));
}

TEST_F(SettingsPages, HostileHotspotNamesAreShownEscapedAndNeverSent)
{
    open_network();
    tap(NET_STA);
    tap(NET_STATUS);
    EXPECT_FALSE(gui::obj_has_flag(network_part(NET_POPUP), gui::flag_hidden));
    // OK with nothing checked: nothing sent, the popup closes.
    tap(NET_HOT_OK);
    EXPECT_TRUE(sets().empty());
    EXPECT_TRUE(gui::obj_has_flag(network_part(NET_POPUP), gui::flag_hidden));
    tap(NET_STATUS);
    const std::string long_name(120, 'L'); // a whole frame holds 252 bytes
    // Five names: one with a line break, one with an equals sign, one of 120 bytes, and two plain
    // names.
    receive(MSG_WIFI_LIST,
            wifi_payload(5, {"Good", "Evil\nETH_IP=6.6.6.6", "KEY=value", long_name, "Fine"}));
    ASSERT_EQ(network_list_count(), 5);
    // The line break is shown as a backslash followed by n, with a note after the name.
    EXPECT_STREQ(gui::label_text(network_list_entry(1)), "Evil\\nETH_IP=6.6.6.6  (invalid name)");
    EXPECT_NE(std::string(gui::label_text(network_list_entry(3))).find("(name too long)"),
              std::string::npos);
    // Entries 1 to 3 cannot be checked, and OK with any of them sends nothing.
    for (int i = 1; i <= 3; i++) {
        SCOPED_TRACE(i);
        click(network_list_entry(i));
        EXPECT_FALSE(gui::obj_has_state(network_list_entry(i), gui::state_checked));
        tap(NET_HOT_OK);
        tap(NET_STATUS);
    }
    EXPECT_TRUE(sets().empty());
    // A count beyond the payload: the names that are there, no more.
    tap(NET_REFRESH);
    EXPECT_EQ(network_list_count(), 0);
    // A count of 200 with two names and a trailing 'T' that has no terminator lists only One and
    // Two.
    std::vector<uint8_t> cut = wifi_payload(200, {"One", "Two"});
    cut.push_back('T'); // a name without its end
    receive(MSG_WIFI_LIST, cut);
    EXPECT_EQ(network_list_count(), 2);
    // The refresh request is the fixed five bytes.
    ASSERT_EQ(sent_with(MSG_WIFI_LIST).size(), 1u);
    EXPECT_TRUE(sent_with(MSG_WIFI_LIST)[0].payload.empty());
    uint8_t frame[8];
    ASSERT_EQ(frame_build(frame, sizeof frame, MSG_WIFI_LIST, nullptr, 0), 5);
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + 5),
              (std::vector<uint8_t> {0x80, 0x03, 0x38, 0x0A, 0x71}));
    // Entry 1 is now Two. Joining it sends the station block and updates the SSID label.
    click(network_list_entry(1));
    take(NET_HOT_KEY, "k");
    tap(NET_HOT_OK);
    EXPECT_EQ(sets(), (std::vector<std::string> {"WIFI_MODE=sta\nSTA_SSID=Two\nSTA_KEY=k\n"}));
    EXPECT_STREQ(gui::label_text(network_part(NET_STA_SSID)), "Two");
    // 300 names fill the list up to its bound.
    tap(NET_STATUS);
    tap(NET_REFRESH);
    std::vector<std::string> many;
    for (int i = 0; i < 25; i++)
        many.push_back("Net" + std::to_string(i));
    // Twelve payloads of 25 names each offer 300 entries. The list fills to NET_LIST_MAX and stops
    // there.
    for (int k = 0; k < 12; k++)
        receive(MSG_WIFI_LIST, wifi_payload(25, many));
    EXPECT_EQ(network_list_count(), NET_LIST_MAX);
}

TEST_F(SettingsPages, FactoryTestWritesLevelsKeepingTheHighBits)
{
    strip_table_ensure();
    param_id in0 = id_of(CH_INPUT, 0, PCODE_FADER);
    // The high bits 0xC000 are set together with level 77. The write replaces only the low 14
    // bits, those under mask 0x3FFF.
    param_store[in0] = 0xC000 | 77;
    factory_set_all_levels(FACTORY_LEVEL_OPEN);
    EXPECT_EQ(param_store[in0], 0xC000 | FACTORY_LEVEL_OPEN);
    for (unsigned i = 0; i < INPUT_COUNT; i++) {
        // Inputs 20 to 25, 30 and 31 stay at level 0 for the fader and for codes 13 and 34.
        bool absent = (i >= 20 && i <= 25) || i == 30 || i == 31;
        SCOPED_TRACE(i);
        EXPECT_EQ(param_store[id_of(CH_INPUT, i, PCODE_FADER)] & 0x3FFF,
                  absent ? 0 : FACTORY_LEVEL_OPEN);
        EXPECT_EQ(param_store[id_of(CH_INPUT, i, 13)] & 0x3FFF, absent ? 0 : FACTORY_LEVEL_OPEN);
        EXPECT_EQ(param_store[id_of(CH_INPUT, i, 34)] & 0x3FFF, absent ? 0 : FACTORY_LEVEL_OPEN);
    }
    // DCA 3 is compared whole, so no high bits may be set there.
    EXPECT_EQ(param_store[id_of(CH_DCA, 3, PCODE_FADER)], FACTORY_LEVEL_OPEN);
    EXPECT_EQ(param_store[id_of(CH_OUTPUT, OUTPUT_MAIN_R, PCODE_FADER)] & 0x3FFF,
              FACTORY_LEVEL_OPEN);
    factory_mode = true;
    show(PAGE_SYS_FACTORY_MODE);
    // Button 1 of the factory page writes level 0 to these parameters while keeping the high bits
    // of in0.
    click(factory_page_button(1));
    for (unsigned i = 0; i < INPUT_COUNT; i++)
        EXPECT_EQ(param_store[id_of(CH_INPUT, i, PCODE_FADER)] & 0x3FFF, 0) << i;
    EXPECT_EQ(param_store[in0], 0xC000);
    for (unsigned i = 0; i < 2; i++)
        EXPECT_EQ(param_store[id_of(CH_FX, i, 188)] & 0x3FFF, 0);
    EXPECT_EQ(param_store[id_of(CH_DCA, 0, PCODE_FADER)], 0);
}

} // namespace
