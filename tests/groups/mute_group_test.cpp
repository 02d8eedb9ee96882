// The mute group page: the first group shown, the grids, the writes of MUTE,
// of a tile, of SELECT ALL and CLEAR ALL, and the members following the mute.
#include <string>

#include "app/page.h"
#include "app/pages/mute_group_page.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "app/widgets/buttons.h"
#include "groups_fixture.h"
#include "gui/label.h"
#include "gui/obj.h"

namespace {

constexpr param_id MG1_ON = 5064;
constexpr param_id MG1_WORD0 = 5065;

int first_current = -2;

class MuteGroup : public GroupPages {
protected:
    void SetUp() override
    {
        GroupPages::SetUp();
        navigate_to(g_shell.root, PAGE_SET_MUTE_GROUP);
        console_run(60);
        if (first_current == -2)
            first_current = mute_group_page_current();
        // The page keeps the group chosen last; the cases start on group 1,
        // its tiles showing the words the fixture reset.
        console_tap_obj(mute_group_page_group_button(0));
        groups_forget_writes();
    }
    static gui::obj *tile(unsigned kind, unsigned index)
    {
        return mute_group_page_tile(strip_no_of(kind, index));
    }
    static bool checked(gui::obj *o) { return gui::obj_has_state(o, gui::state_checked); }
    static bool hidden(gui::obj *o) { return gui::obj_has_flag(o, gui::flag_hidden); }
};

TEST_F(MuteGroup, OpensOnGroupOneWithSevenColumnsAndHiddenInputs)
{
    EXPECT_EQ(mute_group_page_current(), 0);
    EXPECT_EQ(first_current, 0); // as the page was first shown
    EXPECT_TRUE(checked(mute_group_page_group_button(0)));
    EXPECT_EQ(mute_group_page_columns(), 7);
    for (unsigned i = 20; i <= 25; i++)
        EXPECT_TRUE(hidden(tile(CH_INPUT, i))) << i;
    EXPECT_FALSE(hidden(tile(CH_INPUT, 19)));
    EXPECT_FALSE(hidden(tile(CH_OUTPUT, OUTPUT_MAIN_L)));
    EXPECT_TRUE(hidden(tile(CH_OUTPUT, OUTPUT_MAIN_R))); // one tile for the main pair
    console_tap_obj(mute_group_page_group_button(1));
    EXPECT_EQ(mute_group_page_current(), 1);
    EXPECT_TRUE(groups_first_writes().empty());
}

TEST_F(MuteGroup, MuteSwitchesTheGroupAndItsMembers)
{
    param_id in1_on = pid(CH_INPUT, 0, PCODE_MUTE), in2_on = pid(CH_INPUT, 1, PCODE_MUTE);
    param_store[MG1_WORD0] = 0x0003;                            // inputs 1 and 2 in group 1
    param_store[pid(CH_MUTE_GROUP, 1, PC_MG_MEMBERS)] = 0x0002; // input 2 in group 2 too
    console_run(40);
    console_tap_obj(mute_group_page_mute_button(0));
    EXPECT_EQ(groups_first_writes(), (writes {{in1_on, 0}, {in2_on, 0}, {MG1_ON, 1}}));
    EXPECT_TRUE(checked(mute_group_page_mute_button(0)));
    // Group 2 on as well: input 2 stays muted when group 1 goes off.
    console_tap_obj(mute_group_page_mute_button(1));
    groups_forget_writes();
    console_tap_obj(mute_group_page_mute_button(0));
    EXPECT_EQ(groups_first_writes(), (writes {{in1_on, 1}, {MG1_ON, 0}}));
    EXPECT_EQ(param_get(in2_on), 0);
    // The button follows the switch changed elsewhere.
    param_set(pid(CH_MUTE_GROUP, 2, PC_MG_ON), 1);
    console_run(40);
    EXPECT_TRUE(checked(mute_group_page_mute_button(2)));
}

TEST_F(MuteGroup, TilesMakeMembersWithTheirStereoPartner)
{
    struct {
        unsigned kind, index;
        writes want;
    } cases[] = {
        {CH_INPUT, 0, {{MG1_WORD0, 0x0001}}},
        {CH_INPUT, 26, {{MG1_WORD0 + 1, 0x0C00}}}, // input 27/28 with index 27
        {CH_OUTPUT, OUTPUT_MAIN_L, {{MG1_WORD0 + 3, 0x00C0}}},
        {CH_FX, 0, {{MG1_WORD0 + 2, 0x0004}}},
    };
    for (const auto &c : cases) {
        console_tap_obj(tile(c.kind, c.index));
        EXPECT_EQ(groups_first_writes(), c.want) << c.kind << "/" << c.index;
        console_tap_obj(tile(c.kind, c.index));
        groups_forget_writes();
    }
    // Group 2 shows its own members.
    param_store[MG1_WORD0] = 0x0001;
    console_tap_obj(mute_group_page_group_button(1));
    EXPECT_FALSE(checked(tile(CH_INPUT, 0)));
    console_tap_obj(mute_group_page_group_button(0));
    EXPECT_TRUE(checked(tile(CH_INPUT, 0)));
}

TEST_F(MuteGroup, SelectAllTakesTheStripsOnScreenAndClearAllEmpties)
{
    param_store[MG1_WORD0 + 1] = 0x0010; // hidden input 21, set elsewhere
    console_tap_obj(mute_group_page_select_all());
    // Inputs 1..20, 27..30 and 33/34, effects 1 and 2, aux 1..6, the main pair;
    // hidden inputs 21..26 only as they were.
    EXPECT_EQ(groups_first_writes(), (writes {{MG1_WORD0, 0xFFFF},
                                              {MG1_WORD0 + 1, 0x3C1F},
                                              {MG1_WORD0 + 2, 0x0FCF},
                                              {MG1_WORD0 + 3, 0x00C0}}));
    EXPECT_TRUE(checked(tile(CH_INPUT, 26)));
    EXPECT_FALSE(checked(tile(CH_INPUT, 21)));
    console_tap_obj(mute_group_page_clear_all());
    EXPECT_EQ(
        groups_first_writes(),
        (writes {{MG1_WORD0, 0}, {MG1_WORD0 + 1, 0}, {MG1_WORD0 + 2, 0}, {MG1_WORD0 + 3, 0}}));
    EXPECT_FALSE(checked(tile(CH_INPUT, 0)));
}

// A name arriving from the mixer reaches the tiles once, half a second later.
TEST_F(MuteGroup, NamesFollowHalfASecondLater)
{
    strip_no s = strip_no_of(CH_INPUT, 4);
    std::string before = gui::label_text(flat_button_label(tile(CH_INPUT, 4)));
    chan_rename(s, "Kick");
    page_name(g_shell.root, uint8_t(s), "Kick", true);
    page_name(g_shell.root, uint8_t(s), "Kick", true);
    console_run(400);
    EXPECT_EQ(gui::label_text(flat_button_label(tile(CH_INPUT, 4))), before);
    console_run(200);
    EXPECT_STREQ(gui::label_text(flat_button_label(tile(CH_INPUT, 4))), "Kick");
    chan_rename(s, "");
    page_name(g_shell.root, uint8_t(s), "", true);
    console_run(600);
    EXPECT_EQ(gui::label_text(flat_button_label(tile(CH_INPUT, 4))), before);
    groups_forget_writes();
}

} // namespace
