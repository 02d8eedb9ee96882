// The settings pages as they look, in English and in Chinese (references in
// tests/settings/golden): the system page and its three dialogs, the network
// page with values and its hotspot list, the language page and the factory test
// page, each inside the hub on the full screen.
#include <string>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/settings.h"
#include "app/protocol/frame.h"
#include "app/protocol/lang.h"
#include "app/ui_common.h"
#include "gui/display.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "tests/gui/golden.h"
#include "tests/settings/settings_fixture.h"

namespace {

class SettingsGolden : public SettingsTest, public ::testing::WithParamInterface<const char *> {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The tree again, built in the language of the case.
        lang_select(GetParam());
        lang_en = std::string(GetParam()) == "en";
        fresh_screen();
        busy_create();
        page_tree_create();
        factory_mode = true;
    }
    void check(const char *name)
    {
        advance(20);
        gui::display_refresh(test_display());
        std::string file = std::string(name) + "_" + GetParam();
        EXPECT_EQ(guitest::golden_check_in("tests/settings/golden", test_display(), file.c_str()),
                  "");
    }
    void system_page()
    {
        show(PAGE_SET_SYS);
        answer("DEVNAME=FOH desk\nFW_VER=2.3.1");
        // The build date would change the picture every day.
        gui::label_set_text(sys_part_obj(SYS_UI_VERSION), "v1.0.26.0803");
    }
};

std::vector<uint8_t> payload_of(const std::string &s) { return {s.begin(), s.end()}; }

} // namespace

TEST_P(SettingsGolden, SystemPage)
{
    system_page();
    check("system");
}

TEST_P(SettingsGolden, PasswordDialog)
{
    system_page();
    show_password_dialog();
    password_dialog_take(PWD_CURRENT, "1234");
    password_dialog_take(PWD_NEW, "abcdefgh");
    check("password");
}

TEST_P(SettingsGolden, LockDialogInUnlockMode)
{
    system_page();
    lock_state_changed(true);
    lock_dialog_take("12");
    check("unlock");
}

TEST_P(SettingsGolden, ResetDialogAskingAndCounting)
{
    system_page();
    show_reset_dialog(gui::screen_active());
    check("reset_ask");
    reset_dialog_confirm();
    advance(3000);
    check("reset_progress");
}

TEST_P(SettingsGolden, NetworkPageWithValuesAndHotspots)
{
    show(PAGE_NETWORK);
    answer("ETH_DHCP=off\nETH_IP=192.168.1.57\nETH_NETMASK=255.255.255.0\n"
           "ETH_GATEWAY=192.168.1.1\nETH_DNS=192.168.1.1\nWIFI_MODE=sta\nSTA_SSID=Venue\n"
           "WIFI_DHCP=on\nWIFI_STATE=up\n");
    check("network");
    click(network_part(NET_STATUS));
    std::string list = std::string("\x04") + "Venue" + '\0' + "Venue-Guest" + '\0' +
                       "Evil\nETH_IP=6.6.6.6" + '\0' + "Backstage" + '\0';
    receive(MSG_WIFI_LIST, payload_of(list));
    click(network_list_entry(1));
    check("hotspots");
}

TEST_P(SettingsGolden, LanguageAndFactoryPages)
{
    show(PAGE_SET_LANG);
    check("language");
    show(PAGE_SYS_FACTORY_MODE);
    check("factory");
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsGolden, ::testing::Values("en", "zh-cn"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return std::string(i.param) == "en" ? std::string("en")
                                                                 : std::string("zh");
                         });
