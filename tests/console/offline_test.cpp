// The offline state as the program shows it: a plain banner while no link is
// up (outside demonstration mode), gone when the link is up again.
#include <arpa/inet.h>

#include "app/app_state.h"
#include "app/link_status.h"
#include "app/offline_banner.h"
#include "app/shell_hooks.h"
#include "console_fixture.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "platform/link.h"

namespace {

class Offline : public ::testing::Test {
protected:
    int kept_type = 0;
    void SetUp() override
    {
        console_app_start();
        kept_type = link_type;
    }
    void TearDown() override
    {
        link_type = kept_type;
        target_ip.store(0);
        shell_set_online(false);
        link_status_refresh();
        console_run(20);
    }
};

TEST_F(Offline, BannerShowsWhileNoLinkIsUpOutsideDemonstrationMode)
{
    // The demonstration link: never offline.
    EXPECT_FALSE(offline_banner_shown());
    link_type = LINK_UDP;
    target_ip.store(htonl(0x7F000002u));
    shell_set_online(false);
    link_status_refresh();
    // Not in the first seconds of making the link.
    EXPECT_FALSE(offline_banner_shown());
    console_run(2100);
    link_status_refresh();
    ASSERT_TRUE(offline_banner_shown());
    EXPECT_STREQ(gui::label_text(offline_banner_obj()), "离线: 更改不会发送到调音台");
    // Touches go through it to the page.
    EXPECT_FALSE(gui::obj_has_flag(offline_banner_obj(), gui::flag_clickable));
    shell_set_online(true);
    EXPECT_FALSE(offline_banner_shown());
    link_status_refresh();
    shell_set_online(false);
    console_run(2100);
    link_status_refresh();
    EXPECT_TRUE(offline_banner_shown());
    // DEMO chosen in the device list: no mixer is expected, nothing is said.
    target_ip.store(0);
    link_status_set_demo(true);
    EXPECT_FALSE(offline_banner_shown());
    link_status_set_demo(false);
    EXPECT_TRUE(offline_banner_shown());
}

} // namespace
