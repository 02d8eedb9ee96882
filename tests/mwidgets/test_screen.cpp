// The widget screen: every widget in its states, against its golden image.
#include "tests/mwidgets/fixture.h"
#include "tests/mwidgets/screen/screen.h"

using mwtest::MixerWidgetTest;

namespace {
class ScreenTest : public MixerWidgetTest {
protected:
    ScreenTest() { disp_w = 1280, disp_h = 800; }
};
} // namespace

TEST_F(ScreenTest, GoldenWidgetScreen)
{
    widget_screen::build(scr);
    advance(20); // the strips' deferred overlay placement
    EXPECT_EQ(golden("widget_screen"), "");
}
