// The scene page as it looks: the current scene in blue, the confirmation menu
// and the progress overlay (references in tests/scenes/golden).
#include <cstring>

#include "app/page.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/scenes/scene_ops.h"
#include "app/scenes/scene_page.h"
#include "app/ui_common.h"
#include "gui/display.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "tests/gui/golden.h"
#include "tests/scenes/ui_fixture.h"

namespace {

// Each test starts from the scene page built in a transparent full-screen view on a black screen,
// with four names filled in and scene 2 current. It then draws the whole display and compares it
// with the reference of the given name.
class SceneGoldenTest : public SceneUiTest {
protected:
    gui::obj *view = nullptr;

    // The page alone on a black screen, as the settings page hosts it.
    void SetUp() override
    {
        SceneUiTest::SetUp();
        fresh_screen();
        busy_create();
        gui::obj *screen = gui::screen_active(test_display());
        gui::set_bg_color(screen, gui::color_black);
        gui::set_bg_opa(screen, gui::opa_cover);
        view = gui::obj_create(screen);
        gui::set_size(view, gui::pct(100), gui::pct(100));
        gui::set_bg_opa(view, gui::opa_0);
        gui::set_border_width(view, 0);
        // The names are a short one, two words, one too long for its label and one in Chinese
        // characters, so the references show how each is drawn.
        std::strcpy(scene_names[0], "Matinee");
        std::strcpy(scene_names[1], "Evening show");
        std::strcpy(scene_names[4], "A very long scene name here");
        std::strcpy(scene_names[6], "吉他独奏");
        // Scene 2 is the one the first reference shows in blue.
        param_store[ID_CUR_SCENE] = 2;
        scene_page_desc.create(view, PAGE_SET_SCENE);
        scene_page_desc.on_show(view);
        advance(20);
    }
    void check(const char *name)
    {
        gui::display_refresh(test_display());
        // An empty string from golden_check_in is the pass; any other text is reported as the
        // failure.
        EXPECT_EQ(guitest::golden_check_in("tests/scenes/golden", test_display(), name), "");
    }
};

} // namespace

TEST_F(SceneGoldenTest, PageWithTheCurrentSceneInBlue) { check("scene_page"); }

TEST_F(SceneGoldenTest, ConfirmationMenu)
{
    scene_confirm(true, 2, nullptr, 0);
    advance(20);
    check("scene_confirm");
}

TEST_F(SceneGoldenTest, ProgressOverlay)
{
    scene_confirm(true, 2, nullptr, 0);
    // Child 0 of the menu is its title, so child 1 is the first option, the one that goes ahead.
    click(gui::obj_child(scene_confirm_menu(), 1));
    // Nothing answers the call here, and the overlay appears only from about the fifth tick, near
    // 500 ms, so 600 ms leaves it on screen for the picture.
    run(600);
    ASSERT_TRUE(busy_shown());
    check("scene_progress");
}
