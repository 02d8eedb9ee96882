// The channel strip: actions, setters, meter layouts, the source panel and the badge.
#include <cmath>
#include <string>
#include <vector>

#include "app/protocol/param_conv.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/fader.h"
#include "app/widgets/level_meter.h"
#include "app/widgets/pan_slider.h"
#include "gui/widgets_image.h"
#include "tests/mwidgets/fixture.h"

using namespace gui;
using mwtest::MixerWidgetTest;

namespace {

// Records each action the strip reports, with the strip's mute state at the moment of the report.
struct action_log {
    std::vector<int> actions;
    std::vector<bool> mute_at_report;
};

// The callback given to strip_set_event_cb; user is the fixture's action_log.
void log_action(obj *strip, int action, void *user)
{
    action_log *log = (action_log *)user;
    log->actions.push_back(action);
    log->mute_at_report.push_back(strip_get_mute(strip));
}

class StripTest : public MixerWidgetTest {
protected:
    obj *s = nullptr;
    action_log log;
    // Each test gets a strip inside a 140 x 480 holder with no padding, with every action logged.
    // strip_table_ensure runs before the strip is made.
    void SetUp() override
    {
        MixerWidgetTest::SetUp();
        strip_table_ensure();
        obj *holder = obj_create(scr);
        obj_move_to(holder, 0, 0);
        obj_resize(holder, 140, 480);
        set_pad_all(holder, 0);
        s = strip_create(holder);
        strip_set_event_cb(s, log_action, &log);
        layout_update(disp);
    }
    obj *part(int p) { return strip_part_obj(s, p); }
    // Presses and releases at the object's centre with no time in between.
    void click(obj *o)
    {
        point c = centre(o);
        touch(c.x, c.y, true);
        touch(c.x, c.y, false);
    }
};

} // namespace

TEST_F(StripTest, ActionsReachTheOwner)
{
    // Each part reports its own action, and one click reports exactly one.
    struct {
        int part, action;
    } cases[] = {
        {STRIP_PART_ENTER, STRIP_ACT_ENTER}, {STRIP_PART_MUTE, STRIP_ACT_MUTE},
        {STRIP_PART_SOLO, STRIP_ACT_SOLO},   {STRIP_PART_PHANTOM, STRIP_ACT_PHANTOM},
        {STRIP_PART_NAME, STRIP_ACT_NAME},
    };
    for (auto c : cases) {
        log.actions.clear();
        log.mute_at_report.clear();
        click(part(c.part));
        ASSERT_EQ(log.actions.size(), 1u) << c.part;
        EXPECT_EQ(log.actions[0], c.action);
    }
    // MUTE is reported after its state changed.
    log.actions.clear();
    log.mute_at_report.clear();
    // The MUTE click in the cases loop turned mute on, so this click turns it off and reports
    // false, and the next reports true.
    click(part(STRIP_PART_MUTE));
    EXPECT_EQ(log.mute_at_report, std::vector<bool> {false});
    click(part(STRIP_PART_MUTE));
    EXPECT_EQ(log.mute_at_report, (std::vector<bool> {false, true}));
    EXPECT_TRUE(strip_get_mute(s));
    // The SOLO and PHANTOM clicks in the loop left monitor and phantom on.
    EXPECT_TRUE(strip_get_monitor(s));
    EXPECT_TRUE(strip_get_phantom(s));

    // Pan and fader drags.
    log.actions.clear();
    pan_geometry g = pan_slider_geometry(part(STRIP_PART_PAN));
    // Dragging 10 px right of the pan centre reports STRIP_ACT_PAN last. The pan text then shows R
    // with the stored percentage.
    drag({g.cx, g.cy}, {{g.cx + 10, g.cy}});
    ASSERT_FALSE(log.actions.empty());
    EXPECT_EQ(log.actions.back(), STRIP_ACT_PAN);
    EXPECT_STREQ(label_text(part(STRIP_PART_PAN_TEXT)),
                 ("R " + std::to_string(strip_get_pan(s)) + "%").c_str());
    obj *f = part(STRIP_PART_FADER);
    area k = fader_knob_area(f);
    point kc {f->coords.x1 + (k.x1 + k.x2) / 2, f->coords.y1 + (k.y1 + k.y2) / 2};
    // The knob centre in screen coordinates is dragged 30 px up, leaving the fader above 0 dB.
    drag(kc, {{kc.x, kc.y - 30}});
    EXPECT_EQ(log.actions.back(), STRIP_ACT_FADER);
    EXPECT_GT(strip_get_fader(s), 0.0f);
}

TEST_F(StripTest, SettersRaiseNoActions)
{
    struct {
        int value;
        const char *text;
        int stored;
    } pans[] = {{-35, "L 35%", -35}, {100, "R 100%", 100}, {0, "L = R", 0}, {-180, "L 100%", -100}};
    for (auto p : pans) {
        strip_set_pan(s, p.value);
        EXPECT_STREQ(label_text(part(STRIP_PART_PAN_TEXT)), p.text);
        EXPECT_EQ(strip_get_pan(s), p.stored);
    }
    struct {
        float db;
        const char *text;
    } levels[] = {
        {-10.0f, "-10.0dB"}, {0.0f, "0.0dB"}, {-120.0f, "-\xE2\x88\x9E"}, {10.0f, "10.0dB"}};
    for (auto l : levels) {
        strip_set_fader(s, l.db);
        EXPECT_FLOAT_EQ(strip_get_fader(s), l.db);
        EXPECT_STREQ(label_text(part(STRIP_PART_VALUE_LINE)), l.text);
    }
    // Beyond the scale's ends the value line reads as the end the knob is drawn at.
    struct {
        float db;
        const char *text;
    } beyond[] = {{-130.0f, "-\xE2\x88\x9E"},
                  {-1e9f, "-\xE2\x88\x9E"},
                  {15.0f, "10.0dB"},
                  {INFINITY, "10.0dB"},
                  {NAN, "-\xE2\x88\x9E"}};
    for (auto b : beyond) {
        strip_set_fader(s, b.db);
        EXPECT_STREQ(label_text(part(STRIP_PART_VALUE_LINE)), b.text) << b.db;
    }
    strip_set_fader(s, -130.0f);
    // The value line shows the clamped end, but the getter returns exactly what was set.
    EXPECT_FLOAT_EQ(strip_get_fader(s), -130.0f); // stored as given
    strip_set_mute(s, true);
    strip_set_monitor(s, true);
    strip_set_phantom(s, true);
    EXPECT_TRUE(strip_get_mute(s) && strip_get_monitor(s) && strip_get_phantom(s));
    strip_set_mute(s, false);
    EXPECT_FALSE(strip_get_mute(s));
    strip_set_name(s, "Vocal");
    strip_set_label(s, "IN");
    EXPECT_STREQ(label_text(part(STRIP_PART_NAME)), "Vocal");
    EXPECT_STREQ(label_text(part(STRIP_PART_FADER_CAPTION)), "IN");
    // None of the setters above reported an action.
    EXPECT_TRUE(log.actions.empty());
}

TEST_F(StripTest, MeterLayoutsFollowTheFaderTravel)
{
    obj *f = part(STRIP_PART_FADER);
    obj *col = part(STRIP_PART_METER_COLUMN);
    // check verifies that meters 0..count-1 exist and the rest do not. Each meter spans the fader
    // travel plus one pixel at each end: its top is at travel top - 1 and its height is bottom -
    // top + 2.
    auto check = [&](int layout, int count) {
        layout_update(disp);
        int top = fader_get_travel_top(f), bottom = fader_get_travel_bottom(f);
        for (int k = 0; k < STRIP_METERS; k++) {
            obj *m = strip_meter(s, k);
            ASSERT_EQ(m != nullptr, k < count) << layout << " meter " << k;
            if (!m)
                continue;
            EXPECT_EQ(m->coords.y1 - col->coords.y1, top - 1);
            EXPECT_EQ(area_height(m->coords), bottom - top + 2);
        }
    };
    check(0, 1);
    EXPECT_GT(fader_get_travel_bottom(f) - fader_get_travel_top(f), 50);

    strip_set_meter_layout(s, 2);
    check(2, 4);
    coord c = obj_width(col);
    // Layout 2 splits the column, less 8 px of gaps, into four meters with gaps of 2, 4 and 2 px.
    // A 48 px column gives w = 10 and x = 0, 12, 26, 38.
    coord w = (c - 8) / 4;
    const coord xs[4] = {0, w + 2, 2 * w + 6, 3 * w + 8};
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(strip_meter(s, k)->coords.x1 - col->coords.x1, xs[k]);
        EXPECT_EQ(obj_width(strip_meter(s, k)), w);
        EXPECT_EQ(meter_get_value(strip_meter(s, k)), strip_get_meter_value(s, k));
    }
    // Meter index -1 sets every meter at once.
    strip_set_meter_value(s, -1, 77);
    for (int k = 0; k < 4; k++)
        EXPECT_EQ(strip_get_meter_value(s, k), 77);

    strip_set_meter_layout(s, 0);
    check(0, 1);
    // Back in layout 0, meter 1 reads 0 and the single meter is the column width minus 8.
    EXPECT_EQ(strip_get_meter_value(s, 1), 0);
    EXPECT_EQ(obj_width(strip_meter(s, 0)), obj_width(col) - 8);

    strip_set_meter_layout(s, 1);
    check(1, 2);
    c = obj_width(col);
    // In layout 1 the second meter starts at half of the column less its 4 px gap, plus 4.
    EXPECT_EQ(strip_meter(s, 1)->coords.x1 - col->coords.x1, (c - 4) / 2 + 4);

    strip_set_meter_layout(s, 2); // new meters come back with fresh values
    check(2, 4);
    // Re-created meters use range 0..100, which puts the yellow threshold at 58.
    EXPECT_EQ(meter_get_yellow_threshold(strip_meter(s, 3)), 58); // range 0..100
    strip_set_meter_layout(s, 7);                                 // not a layout
    check(2, 4);
}

TEST_F(StripTest, MeterChangesRedrawOnlyTheMeters)
{
    strip_set_meter_layout(s, 1);
    refresh();
    display_stats before = display_get_stats(disp);
    // (value + 50) % 101 always gives a different value in 0..100 (60 becomes 9), so each call
    // really changes the meter.
    strip_set_meter_value(s, 0, (strip_get_meter_value(s, 0) + 50) % 101);
    strip_set_meter_value(s, 1, (strip_get_meter_value(s, 1) + 50) % 101);
    // Meter changes leave the strip's layout and children clean, so the refresh repaints only
    // around the meters.
    EXPECT_FALSE(s->layout_dirty || s->children_dirty);
    refresh();
    display_stats after = display_get_stats(disp);
    int64_t meters = area_size(strip_meter(s, 0)->coords) + area_size(strip_meter(s, 1)->coords);
    EXPECT_GT(after.pixels, before.pixels);
    // The two meters and the 4 px gap between them at most.
    EXPECT_LE(int64_t(after.pixels - before.pixels),
              meters + 4 * area_height(strip_meter(s, 0)->coords));
}

TEST_F(StripTest, SourcePanelDecodesStripNumbers)
{
    strip_set_meter_layout(s, 1);
    // In layout 1 the source panel hides meter 0 and keeps meter 1. It also hides the phantom part
    // and makes pan unclickable.
    strip_show_source_panel(s);
    obj *panel = part(STRIP_PART_SOURCE_PANEL);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(obj_has_flag(strip_meter(s, 0), flag_hidden));
    EXPECT_FALSE(obj_has_flag(strip_meter(s, 1), flag_hidden));
    EXPECT_EQ(get_opa(part(STRIP_PART_PHANTOM)), 0);
    EXPECT_FALSE(obj_has_flag(part(STRIP_PART_PAN), flag_clickable));

    // The input after the first of a stereo pair is shown by the pair's chip.
    ASSERT_EQ(strip_link_role(CH_INPUT, 26), ROLE_FIRST);
    struct {
        std::vector<int> bits;  // strip numbers in the set
        std::vector<int> shown; // chips expected visible
        bool in, out, efx;      // headers
    } cases[] = {
        {{0}, {0}, true, false, false},
        {{30, 31}, {30, 31}, true, false, false},                 // inputs in no layer
        {{36, 37}, {36, 37}, false, false, true},                 // effect returns 3 and 4
        {{44, 53, 54, 55}, {44, 53, 54, 55}, false, true, false}, // outputs 7..16, main pair
        {{26, 27}, {26}, true, false, false},
        {{27}, {}, false, false, false},
        {{56, 63}, {}, false, false, false}, // DCA groups have no chip
        {{}, {}, false, false, false},
    };
    for (auto &c : cases) {
        // Strip numbers up to 63 are gathered into one 64-bit set and passed as its low and high
        // 32-bit halves.
        uint64_t set = 0;
        for (int b : c.bits)
            set |= uint64_t(1) << b;
        strip_set_source_panel(s, uint32_t(set), uint32_t(set >> 32));
        // Chips exist for numbers 0..55. Only those in `shown` may be visible, so the second of a
        // pair (27) and DCA numbers (56, 63) show nothing.
        for (int n = 0; n < 56; n++) {
            bool want = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
            ASSERT_NE(strip_source_chip(s, n), nullptr);
            EXPECT_EQ(!obj_has_flag(strip_source_chip(s, n), flag_hidden), want) << "chip " << n;
        }
        EXPECT_EQ(!obj_has_flag(strip_source_header(s, 0), flag_hidden), c.in);
        EXPECT_EQ(!obj_has_flag(strip_source_header(s, 1), flag_hidden), c.out);
        EXPECT_EQ(!obj_has_flag(strip_source_header(s, 2), flag_hidden), c.efx);
        // The panel has a 1 px border only while the set is not empty.
        EXPECT_EQ(get_border_width(panel), set ? 1 : 0);
    }
    EXPECT_STREQ(label_text(strip_source_chip(s, 26)), "27/28");
    EXPECT_STREQ(label_text(strip_source_chip(s, 32)), "DIGI");
    EXPECT_STREQ(label_text(strip_source_chip(s, 54)), "L");
    EXPECT_STREQ(label_text(strip_source_chip(s, 37)), "FX4");
}

TEST_F(StripTest, OverlaysCoverThePhantomAndPanRows)
{
    strip_show_source_panel(s);
    strip_show_badge(s);
    strip_set_badge_text(s, "Scene 3");
    // The panel and badge are placed in a deferred step, so the simulated time passes before their
    // coordinates are read.
    advance(20); // the deferred placement
    layout_update(disp);
    obj *panel = part(STRIP_PART_SOURCE_PANEL);
    obj *ph = part(STRIP_PART_PHANTOM), *pan = part(STRIP_PART_PAN);
    // The panel spans from the phantom part's top-left corner to the pan part's bottom-right
    // corner.
    EXPECT_EQ(panel->coords.x1, ph->coords.x1);
    EXPECT_EQ(panel->coords.y1, ph->coords.y1);
    EXPECT_EQ(panel->coords.x2, pan->coords.x2);
    EXPECT_EQ(panel->coords.y2, pan->coords.y2);
    obj *badge = part(STRIP_PART_BADGE);
    EXPECT_EQ(badge->coords.x1, ph->coords.x1);
    EXPECT_EQ(badge->coords.y1, ph->coords.y1);
    EXPECT_STREQ(label_text(badge), "Scene 3");
    // The badge is the strip's last child.
    EXPECT_EQ(obj_index(badge), int32_t(obj_child_count(s)) - 1);

    // A resize schedules a placement; deleting the strip first must cancel it.
    obj_resize(s->parent, 130, 400);
    layout_update(disp);
    obj_delete(s);
    // Time passes after the delete so the cancelled placement would run now if it were still
    // pending.
    advance(20);
}

TEST_F(StripTest, HideShowAndIcon)
{
    // Hiding sets opacity 0 and clears clickable; showing restores opacity 255 and clickable.
    strip_hide_phantom(s);
    EXPECT_EQ(get_opa(part(STRIP_PART_PHANTOM)), 0);
    EXPECT_FALSE(obj_has_flag(part(STRIP_PART_PHANTOM), flag_clickable));
    strip_show_phantom(s);
    EXPECT_EQ(get_opa(part(STRIP_PART_PHANTOM)), 255);
    EXPECT_TRUE(obj_has_flag(part(STRIP_PART_PHANTOM), flag_clickable));
    strip_hide_pan(s);
    EXPECT_EQ(get_opa(part(STRIP_PART_PAN_TEXT)), 0);
    EXPECT_FALSE(obj_has_flag(part(STRIP_PART_PAN), flag_clickable));

    obj *icon = part(STRIP_PART_ICON);
    EXPECT_EQ(img_src_size(icon).x, 18);
    refresh();
    strip_set_icon(s, nullptr, 255, 0xCE54, 256); // all as they are
    EXPECT_FALSE(display_has_invalid(disp));
    std::string path = strip_icon_path(CH_INPUT, 0);
    // A new path and recolour update the icon and invalidate the display.
    strip_set_icon(s, path.c_str(), 255, 0xF800, 256);
    EXPECT_EQ(path, img_src_path(icon));
    EXPECT_EQ(get_image_recolor(icon), 0xF800);
    EXPECT_TRUE(display_has_invalid(disp));
}
