// Calling and saving scenes: the confirmation, the requests, the progress
// overlay and the result at their ticks, and the refusals.
#include <cstring>

#include "app/page.h"
#include "app/protocol/frame.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/scenes/scene_ops.h"
#include "app/ui_common.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "tests/scenes/ui_fixture.h"

namespace {

int done_calls, done_arg;
void done(int arg)
{
    done_calls++;
    done_arg = arg;
}

gui::obj *menu_option(int i) { return gui::obj_child(scene_confirm_menu(), 1 + i); }

class SceneOpsTest : public SceneUiTest {
protected:
    void SetUp() override
    {
        SceneUiTest::SetUp();
        done_calls = done_arg = 0;
    }
    std::string menu_title() { return gui::label_text(gui::obj_child(scene_confirm_menu(), 0)); }
};

} // namespace

TEST_F(SceneOpsTest, CancelSendsNothingAndSkipsTheCallback)
{
    scene_confirm(true, 4, done, 7);
    ASSERT_NE(scene_confirm_menu(), nullptr);
    EXPECT_EQ(menu_title(), "Call scene 4. Continue?");
    click(menu_option(1));
    run(3000);
    EXPECT_EQ(scene_confirm_menu(), nullptr);
    EXPECT_EQ(done_calls, 0);
    EXPECT_TRUE(sent_with(MSG_SCENE_CALL).empty());
    EXPECT_FALSE(scene_op_busy());
}

TEST_F(SceneOpsTest, CallAnsweredQuicklyShowsOnlyTheToast)
{
    scene_confirm(true, 2, done, 7);
    click(menu_option(0));
    EXPECT_EQ(done_calls, 1);
    EXPECT_EQ(done_arg, 7);
    run(30);
    auto calls = sent_with(MSG_SCENE_CALL);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].payload, std::vector<uint8_t> {2});
    run(300);
    receive(MSG_SCENE_CALL, {2});
    EXPECT_EQ(scene_call_req.scene, 0);
    bool overlay_seen = false;
    for (int i = 0; i < 100; i++) {
        run(10);
        overlay_seen |= busy_shown();
    }
    EXPECT_FALSE(overlay_seen);
    EXPECT_TRUE(toast_visible());
    EXPECT_STREQ(toast_text(), "Call success!");
    EXPECT_FALSE(scene_op_busy());
    // The call re-reads every parameter.
    EXPECT_TRUE(read_active());
}

TEST_F(SceneOpsTest, UnansweredSaveShowsProgressThenFailure)
{
    scene_confirm(false, 5, nullptr, 0);
    EXPECT_EQ(menu_title(), "Save scene 5. Continue?");
    click(menu_option(0));
    run(450);
    EXPECT_FALSE(busy_shown());
    run(100); // the fifth tick, about 500 ms
    ASSERT_TRUE(busy_shown());
    EXPECT_EQ(busy_text(), "Saving to mode5...");
    EXPECT_EQ(busy_colour(), 0xFFFF);
    run(4300); // just before the fiftieth tick
    EXPECT_EQ(busy_text(), "Saving to mode5...");
    run(200);
    EXPECT_EQ(busy_text(), "Save fail!");
    EXPECT_EQ(busy_colour(), 0xF800);
    EXPECT_FALSE(scene_op_busy());
    // Sent at once and again after 101 and 202 passes, then dropped.
    EXPECT_EQ(sent_with(MSG_SCENE_SAVE).size(), 3u);
    run(1000);
    EXPECT_FALSE(busy_shown());
    EXPECT_EQ(busy_text(), "");
    // A late answer only sets the flag.
    receive(MSG_SCENE_SAVE, {5});
    run(300);
    EXPECT_EQ(status_table[STATUS_SAVE_DONE], 1);
    EXPECT_FALSE(toast_visible());
}

TEST_F(SceneOpsTest, OneOperationAtATime)
{
    // A second confirmation while one is open.
    scene_confirm(true, 1, nullptr, 0);
    gui::obj *menu = scene_confirm_menu();
    scene_confirm(false, 9, nullptr, 0);
    EXPECT_EQ(scene_confirm_menu(), menu);
    EXPECT_EQ(menu_title(), "Call scene 1. Continue?");
    click(menu_option(0));
    // While the progress runs.
    scene_confirm(false, 9, nullptr, 0);
    EXPECT_EQ(scene_confirm_menu(), nullptr);
    run(6500);
    // While a call is pending in the store (started elsewhere).
    scene_call_start(3);
    scene_confirm(true, 4, nullptr, 0);
    EXPECT_EQ(scene_confirm_menu(), nullptr);
}

TEST_F(SceneOpsTest, SaveWhileASaveIsPendingIsRefusedVisibly)
{
    // The earlier save stays; the new scene number is never sent, and no
    // success is reported for it.
    scene_save_start(3);
    scene_confirm(false, 8, done, 1);
    EXPECT_EQ(scene_confirm_menu(), nullptr);
    EXPECT_STREQ(toast_text(), "Save fail!");
    EXPECT_EQ(scene_save_req.scene, 3);

    // The same when the earlier save started while the menu was open.
    scene_save_req = {};
    toast_hide();
    scene_confirm(false, 8, done, 1);
    scene_save_start(3);
    click(menu_option(0));
    EXPECT_TRUE(toast_visible());
    EXPECT_STREQ(toast_text(), "Save fail!");
    EXPECT_EQ(scene_save_req.scene, 3);
    EXPECT_FALSE(scene_op_busy());
    run(200);
    receive(MSG_SCENE_SAVE, {3});
    run(300);
    EXPECT_STRNE(toast_text(), "Save success!");
    for (const sent_frame &s : sent_with(MSG_SCENE_SAVE))
        EXPECT_EQ(s.payload, std::vector<uint8_t> {3});
}
