// The fader's desktop conventions: a double click on the knob sets 0 dB, and a
// drag while the fine-step hook holds (Shift) moves an eighth as far.
#include "app/widgets/fader.h"
#include "gui/area.h"
#include "gui/event.h"
#include "gui/layout.h"
#include "tests/mwidgets/fixture.h"

using namespace gui;
using mwtest::event_counter;
using mwtest::MixerWidgetTest;

namespace {

// fine_hook reports whatever shift_held holds, so a test can act as if Shift is held by setting
// it.
bool shift_held;
bool fine_hook() { return shift_held; }

class FaderDesktopTest : public MixerWidgetTest {
protected:
    obj *f = nullptr;
    event_counter changed;
    void SetUp() override
    {
        MixerWidgetTest::SetUp();
        f = fader_create(scr);
        obj_move_to(f, 10, 10);
        obj_resize(f, 130, 300);
        changed.attach(f, ev_value_changed);
        layout_update(disp);
        shift_held = false;
        // The hook is global, so TearDown sets it back to nullptr; otherwise it would reach other
        // tests.
        fader_fine_hook = fine_hook;
    }
    void TearDown() override
    {
        fader_fine_hook = nullptr;
        MixerWidgetTest::TearDown();
    }
    point knob()
    {
        layout_update(disp);
        area k = fader_knob_area(f);
        return point {f->coords.x1 + (k.x1 + k.x2) / 2, f->coords.y1 + (k.y1 + k.y2) / 2};
    }
    // A click holds the press for 30 ms of simulated time before the release.
    void click(point p)
    {
        touch(p.x, p.y, true);
        advance(30);
        touch(p.x, p.y, false);
    }
};

TEST_F(FaderDesktopTest, DoubleClickOnTheKnobSetsZeroDb)
{
    // Two clicks 100 ms apart count as a double click. The value jumps from -30 to 0 dB with
    // exactly one change reported.
    fader_set_value(f, -30.0f);
    point k = knob();
    click(k);
    advance(100);
    click(k);
    EXPECT_FLOAT_EQ(fader_get_value(f), 0.0f);
    EXPECT_EQ(changed.count, 1);
}

TEST_F(FaderDesktopTest, ClicksFarApartAreNoDoubleClick)
{
    fader_set_value(f, -30.0f);
    point k = knob();
    click(k);
    advance(FADER_DOUBLE_CLICK_MS + 100);
    click(k);
    EXPECT_FLOAT_EQ(fader_get_value(f), -30.0f);
    EXPECT_EQ(changed.count, 0);
}

TEST_F(FaderDesktopTest, ShiftDragMovesInFineSteps)
{
    fader_set_value(f, 0.0f);
    point k = knob();
    drag(k, {{k.x, k.y - 40}});
    float coarse = fader_get_value(f);
    EXPECT_GT(coarse, 0.0f);
    fader_set_value(f, 0.0f);
    // The wait keeps this drag's press from pairing with the earlier drag's press as a double
    // click.
    advance(FADER_DOUBLE_CLICK_MS + 100);
    shift_held = true;
    k = knob();
    // With the hook true, the same 40 px move ends below half of the coarse result.
    drag(k, {{k.x, k.y - 4}, {k.x, k.y - 40}});
    float fine = fader_get_value(f);
    EXPECT_GT(fine, 0.0f);
    EXPECT_LT(fine, coarse / 2);
}

} // namespace
