// Pictures of the three group pages in both languages, each in a state that
// shows its looks: checked and locked tiles, a muted group, a copy's targets.
#include <string>

#include "../app/app_fixture.h"
#include "../gui/golden.h"
#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/copy_page.h"
#include "app/pages/home.h"
#include "app/pages/mute_group_page.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "app/supervise.h"
#include "groups_fixture.h"
#include "gui/display.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_dropdown.h"

namespace {

class Golden : public GroupPages {
protected:
    void TearDown() override
    {
        lang_select("zh-cn");
        lang_en = false;
        GroupPages::TearDown();
    }
    static void language(bool en)
    {
        lang_select(en ? "en" : "zh-cn");
        lang_en = en;
    }
    static std::string check(const char *name)
    {
        console_run(200);
        gui::display_refresh(test_display());
        return guitest::golden_check_in("tests/groups/golden", test_display(), name);
    }
};

TEST_F(Golden, Pages)
{
    for (bool en : {false, true}) {
        // Every word at its default, as the pictures were made.
        fill_defaults(param_store, PARAM_COUNT);
        for (int id = 0; id <= ID_LAST; id++)
            announce_stored(param_id(id));
        SetUp();
        language(en);
        std::string suffix = en ? "_en" : "_zh";
        // DCA 2 with inputs 1, 2 and 27/28: the other kinds locked.
        param_set(id_of(CH_DCA, 1, PC_DCA_MEMBERS), 0x0003);
        param_set(id_of(CH_DCA, 1, PC_DCA_MEMBERS + 1), 0x0C00);
        show_channel_page(CH_DCA, 1);
        EXPECT_EQ(check(("dca_page" + suffix).c_str()), "");

        // Mute group 1 muted with inputs 1..4 and aux 1.
        param_set(5065, 0x000F);
        param_set(5067, 0x0040);
        param_set(5064, 1);
        navigate_to(g_shell.root, PAGE_SET_MUTE_GROUP);
        console_tap_obj(mute_group_page_group_button(0));
        EXPECT_EQ(check(("mute_group_page" + suffix).c_str()), "");

        navigate_to(g_shell.root, PAGE_SET_COPY);
        console_run(40);
        for (copy_section s : {COPY_INPUTS, COPY_OUTPUTS}) {
            gui::dropdown_set_selected(copy_page_dropdown(s), 0);
            for (int i = 0; i < copy_page_tile_count(s); i++)
                gui::obj_set_state(copy_page_tile(s, i), gui::state_checked, i == 2 || i == 3);
        }
        EXPECT_EQ(check(("copy_page" + suffix).c_str()), "");
        groups_forget_writes();
    }
}

} // namespace
