// The brief page in the headless display: its strips, what it writes for a
// fader, how it follows levels, names, icons, DCA membership and links, its
// meters and their timers, taps to the channel pages, and its golden.
#include <cmath>
#include <cstring>

#include "app/protocol/store_hooks.h"
#include <set>
#include <string>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/brief_page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/console_core.h"
#include "app/pages/home.h"
#include "app/protocol/frame.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/supervise.h"
#include "app/widgets/fader.h"
#include "app/widgets/level_meter.h"
#include "console_fixture.h"
#include "gui/display.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/scroll.h"
#include "gui/style.h"
#include "gui/widgets_image.h"
#include "tests/app/app_fixture.h"
#include "tests/gui/golden.h"

namespace {

void zero_meters();

class Brief : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_app_start();
        std::memcpy(saved_store, param_store, sizeof param_store);
        saved_hooks = g_store_hooks;
        show_brief_page(-1);
        console_run(60);
        console_take_writes();
    }
    // The globals a case changes go back here, also when an assertion ended it early.
    void TearDown() override
    {
        meters_down();
        zero_meters();
        g_store_hooks = saved_hooks;
        std::memcpy(param_store, saved_store, sizeof param_store);
        show_brief_page(-1);
        console_run(60);
        console_take_writes();
    }
    uint16_t saved_store[PARAM_COUNT];
    store_hooks saved_hooks;
    // Meters run: the link is up and the full read has finished. Supervision
    // is held so that it does not act on the pretended link.
    static void meters_up()
    {
        supervise_stop();
        link_alive = true;
        status_table[STATUS_READ_COMPLETE] = 1;
        read_finished_latch = true;
    }
    static void meters_down()
    {
        link_alive = false;
        status_table[STATUS_READ_COMPLETE] = 0;
        read_finished_latch = false;
        supervise_start();
    }
};

const brief_strip &strip(unsigned kind, unsigned index)
{
    const brief_strip *s = brief_find_strip(kind, index);
    EXPECT_NE(s, nullptr) << kind << "/" << index;
    static brief_strip none {};
    return s ? *s : none;
}

page_id shown_page() { return view_page_id(host_current(home_page_host())); }

bool shown(gui::obj *o) { return o && !gui::obj_has_flag(o, gui::flag_hidden); }

int shown_meters(const brief_strip &s)
{
    int n = 0;
    for (int m = 0; m < s.meter_count; m++)
        n += shown(s.meters[m]) ? 1 : 0;
    return n;
}

// A change report of the mixer, as the link delivers it.
void mixer_reports(param_id id, uint16_t value)
{
    uint8_t payload[4], frame[32];
    frame_put16(payload, id);
    frame_put16(payload + 2, value);
    int n = frame_build(frame, sizeof frame, MSG_CHANGE, payload, 4);
    ASSERT_GT(n, 0);
    store_dispatch(frame, n);
}

void mixer_names(strip_no s, const char *text)
{
    chan_name_received(int(s), reinterpret_cast<const uint8_t *>(text), int(std::strlen(text)));
    console_run(200);
}

void zero_meters()
{
    for (int i = 0; i < brief_strip_count(); i++)
        for (int m = 0; m < brief_strip_at(i)->meter_count; m++)
            meter_set_value(brief_strip_at(i)->meters[m], 0);
}

std::set<int> meter_reads(const std::vector<int> &reads)
{
    std::set<int> out;
    for (int id : reads)
        if ((id >= 2 && id <= 18) || (id >= 2854 && id <= 2867))
            out.insert(id);
    return out;
}

TEST_F(Brief, RowsHoldTheChosenStrips)
{
    ASSERT_EQ(brief_strip_count(), 13 + 10 + 13);
    EXPECT_EQ(gui::obj_child_count(brief_rows[0].row), 13u);
    EXPECT_EQ(gui::obj_child_count(brief_rows[1].row), 10u);
    EXPECT_EQ(gui::obj_child_count(brief_rows[2].row), 13u);
    for (unsigned i = 20; i <= 25; i++)
        EXPECT_EQ(brief_find_strip(CH_INPUT, i), nullptr) << i;
    struct {
        unsigned kind, index;
        int row, meters;
        uint16_t bar;
    } table[] = {
        {CH_INPUT, 0, 0, 1, 0x8410},
        {CH_INPUT, 12, 0, 1, 0x8410},
        {CH_INPUT, 19, 1, 1, 0x8410},
        {CH_INPUT, 26, 1, 2, COLOUR_PALETTE_GREEN},
        {CH_INPUT, 32, 1, 2, COLOUR_PALETTE_GREEN},
        {CH_DCA, 0, 2, 0, 0xF42C},
        {CH_DCA, 3, 2, 0, 0xF42C},
        {CH_OUTPUT, 5, 2, 1, 0x7458},
        {CH_FX, 1, 2, 1, 0xF567},
        {CH_OUTPUT, 16, 2, 2, 0xE002},
    };
    for (const auto &t : table) {
        const brief_strip &s = strip(t.kind, t.index);
        EXPECT_EQ(s.container->parent, brief_rows[t.row].row) << t.kind << "/" << t.index;
        EXPECT_EQ(shown_meters(s), t.meters) << t.kind << "/" << t.index;
        EXPECT_EQ(gui::get_bg_color(s.name_bar), t.bar) << t.kind << "/" << t.index;
    }
    EXPECT_STREQ(gui::label_text(strip(CH_INPUT, 32).name_label), "DIGI");
    // Indicators for DCA groups 1..4 only, all hidden at defaults.
    for (int d = 0; d < BRIEF_DCA_LABELS; d++)
        EXPECT_FALSE(shown(strip(CH_INPUT, 0).dca[d]));
}

TEST_F(Brief, FaderDragWritesTheLevelKeepingTheTopTwoBits)
{
    struct {
        unsigned kind, index;
        uint16_t old;
    } table[] = {
        {CH_INPUT, 2, 0xC000 | 1000},   {CH_INPUT, 32, 0x4000 | 900},
        {CH_DCA, 1, 0x8000 | 1000},     {CH_FX, 0, 1000},
        {CH_OUTPUT, 16, 0xC000 | 1000},
    };
    for (const auto &t : table) {
        param_id id = id_of(t.kind, t.index, PCODE_FADER);
        uint16_t before = param_get(id);
        param_store[id] = t.old;
        announce_stored(id);
        const brief_strip &s = strip(t.kind, t.index);
        gui::layout_update();
        gui::area k = fader_knob_area(s.fader);
        int x = s.fader->coords.x1 + (k.x1 + k.x2) / 2;
        int y = s.fader->coords.y1 + (k.y1 + k.y2) / 2;
        console_drag(x, y, x, y - 40);
        auto writes = console_take_writes();
        ASSERT_FALSE(writes.empty()) << t.kind << "/" << t.index;
        // Only this fader (and a linked partner, which the store keeps in step).
        std::erase_if(writes, [&](const auto &w) { return w.first != id; });
        ASSERT_FALSE(writes.empty()) << t.kind << "/" << t.index;
        for (const auto &w : writes)
            EXPECT_EQ(w.second & 0xC000, t.old & 0xC000) << t.kind << "/" << t.index;
        uint16_t now = param_get(id);
        EXPECT_EQ(writes.back().second, now);
        EXPECT_GT(now & 0x3FFF, t.old & 0x3FFF) << t.kind << "/" << t.index;
        // The level word in tenths of a dB above -120 dB (1200 is 0 dB).
        EXPECT_EQ(now & 0x3FFF, std::lround(1200 + 10 * fader_get_value(s.fader)));
        // The label shows what was written.
        EXPECT_STREQ(gui::label_text(s.db_label), brief_level_text(now));
        param_store[id] = before;
        announce_stored(id);
        queue_remove(&send_pending, id);
    }
}

TEST_F(Brief, LevelsAndNamesFollowTheMixer)
{
    param_id id = id_of(CH_INPUT, 2, PCODE_FADER);
    uint16_t before = param_get(id);
    const brief_strip &s = strip(CH_INPUT, 2);
    mixer_reports(id, 0xC000 | 1020);
    EXPECT_STREQ(gui::label_text(s.db_label), "-18.0\ndB");
    EXPECT_FLOAT_EQ(fader_get_value(s.fader), -18.0f);
    mixer_reports(id, 0);
    EXPECT_STREQ(gui::label_text(s.db_label), "-∞\ndB");
    EXPECT_FLOAT_EQ(fader_get_value(s.fader), -120.0f);
    // A DCA fader is code 236.
    param_id dca = id_of(CH_DCA, 2, PCODE_FADER);
    uint16_t dca_before = param_get(dca);
    mixer_reports(dca, 1300);
    EXPECT_STREQ(gui::label_text(strip(CH_DCA, 2).db_label), "10.0\ndB");
    mixer_reports(dca, dca_before);
    mixer_reports(id, before);

    // Names that arrive while the page is shown; an empty one falls back.
    strip_no n = strip_no_of(CH_INPUT, 2), main = strip_no_of(CH_OUTPUT, 16);
    mixer_names(n, "Kick");
    mixer_names(main, "PA");
    EXPECT_STREQ(gui::label_text(s.name_label), "Kick");
    EXPECT_STREQ(gui::label_text(strip(CH_OUTPUT, 16).name_label), "PA");
    mixer_names(n, "");
    mixer_names(main, "");
    EXPECT_STREQ(gui::label_text(s.name_label), strip_long_name(CH_INPUT, 2));
    EXPECT_STREQ(gui::label_text(strip(CH_OUTPUT, 16).name_label), strip_long_name(CH_OUTPUT, 16));
}

TEST_F(Brief, TapOpensTheChannelPageAndBackReturnsHere)
{
    struct {
        unsigned kind, index;
        page_id page;
        bool on_name_bar;
    } table[] = {
        {CH_INPUT, 2, PAGE_INPUT, true},   {CH_INPUT, 28, PAGE_INPUT, false},
        {CH_OUTPUT, 0, PAGE_OUTPUT, true}, {CH_OUTPUT, 16, PAGE_OUTPUT, false},
        {CH_FX, 1, PAGE_EFX, true},        {CH_DCA, 3, PAGE_DCA, false},
    };
    for (const auto &t : table) {
        show_brief_page(-1);
        console_run(40);
        const brief_strip &s = strip(t.kind, t.index);
        // Off the fader: the name bar, or the strip's meter column.
        console_tap_obj(t.on_name_bar ? s.name_bar : s.meter_row);
        EXPECT_EQ(shown_page(), t.page) << t.kind << "/" << t.index;
        if (t.kind == CH_INPUT) {
            EXPECT_EQ(input_page_index, t.index);
            ASSERT_NE(input_page_state, nullptr);
            EXPECT_EQ(input_page_state->return_origin, ORIGIN_BRIEF);
        }
        if (t.kind == CH_OUTPUT) {
            EXPECT_EQ(output_page_index, t.index);
        }
    }
    // The return target lasts only for the call.
    EXPECT_EQ(chan_return_origin, ORIGIN_LAYER);
    show_channel_page(CH_INPUT, 4);
    console_run(40);
    ASSERT_NE(input_page_state, nullptr);
    chan_page_back(input_page_state);
    console_run(40);
    EXPECT_NE(shown_page(), PAGE_BRIEF); // opened from elsewhere: not back here
    show_brief_page(-1);
    console_tap_obj(strip(CH_INPUT, 4).name_bar);
    chan_page_back(input_page_state);
    console_run(40);
    EXPECT_EQ(shown_page(), PAGE_BRIEF);
}

TEST_F(Brief, MetersAreReadOnlyWhileShownOnALiveLinkAfterTheFullRead)
{
    console_take_reads();
    console_run(300);
    EXPECT_TRUE(meter_reads(console_take_reads()).empty()) << "link down";
    supervise_stop();
    link_alive = true;
    console_run(300);
    EXPECT_TRUE(meter_reads(console_take_reads()).empty()) << "full read not finished";
    meters_up();
    console_run(300);
    std::set<int> want = {3, 18, 2862, 2864, 2865, 2854, 2855, 2856};
    for (int i = 0; i <= 19; i++)
        want.insert(2 + i / 2);
    want.insert(2 + 26 / 2);
    want.insert(2 + 28 / 2);
    EXPECT_EQ(meter_reads(console_take_reads()), want);
    // Hidden: the timers are gone and so are the reads.
    EXPECT_TRUE(brief_timers_running());
    navigate_to(home_view(), PAGE_SETTING);
    EXPECT_FALSE(brief_timers_running());
    // Unanswered requests are sent again a few times; then nothing.
    console_run(1000);
    console_take_reads();
    console_run(300);
    EXPECT_TRUE(meter_reads(console_take_reads()).empty());
    show_brief_page(-1);
    EXPECT_TRUE(brief_timers_running());
}

TEST_F(Brief, MetersRiseAtOnceFallSlowlyAndShowPostFaderLevels)
{
    auto level = [](int low, int high) {
        return uint16_t(uint8_t(int8_t(high)) << 8 | uint8_t(int8_t(low)));
    };
    zero_meters();
    meters_up();
    const brief_strip &in3 = strip(CH_INPUT, 2), &in27 = strip(CH_INPUT, 26);
    const brief_strip &out1 = strip(CH_OUTPUT, 0), &main = strip(CH_OUTPUT, 16);
    param_store[3] = level(-18, -120);  // input 3 (low byte), input 4
    param_store[15] = level(-120, -18); // input 27, and its partner 28 in the second meter
    param_store[2854] = level(-18, 0);
    param_store[id_of(CH_OUTPUT, 0, PCODE_FADER)] = 1080; // -12 dB: -30 dB shown
    param_store[2862] = level(-120, -18);                 // main left, main right
    param_store[id_of(CH_OUTPUT, 16, PCODE_FADER)] = 1200;
    brief_meter_tick();
    EXPECT_EQ(meter_get_value(in3.meters[0]), 70);
    EXPECT_EQ(meter_get_value(in27.meters[0]), 0);
    EXPECT_EQ(meter_get_value(in27.meters[1]), 70);
    EXPECT_EQ(meter_get_value(out1.meters[0]), 50);
    // Both meters of the main output move.
    EXPECT_EQ(meter_get_value(main.meters[0]), 0);
    EXPECT_EQ(meter_get_value(main.meters[1]), 70);
    // Silence: down by 5 a tick.
    param_store[3] = level(-120, -120);
    param_store[2862] = level(-120, -120);
    brief_meter_tick();
    brief_meter_tick();
    EXPECT_EQ(meter_get_value(in3.meters[0]), 60);
    EXPECT_EQ(meter_get_value(main.meters[1]), 60);
    // Levels at rest: once the meters have settled a tick redraws nothing.
    for (int i = 0; i < 30; i++)
        brief_meter_tick();
    gui::display_refresh(test_display());
    brief_meter_tick();
    EXPECT_FALSE(gui::display_has_invalid(test_display()));
    EXPECT_EQ(meter_get_value(in3.meters[0]), 0);
    // A DCA strip has no meter that moves.
    EXPECT_EQ(meter_get_value(strip(CH_DCA, 0).meters[0]), 0);
    // Link down: no level is known, and the meters show none (they never
    // freeze showing a signal).
    param_store[3] = level(-18, -120);
    brief_meter_tick();
    EXPECT_EQ(meter_get_value(in3.meters[0]), 70);
    meters_down();
    brief_meter_tick();
    EXPECT_EQ(meter_get_value(in3.meters[0]), 0);
    EXPECT_EQ(meter_get_value(main.meters[1]), 0);
}

TEST_F(Brief, DcaIndicatorsIconsAndLinkImagesFollowTheirParameters)
{
    strip_no in1 = strip_no_of(CH_INPUT, 0), in2 = strip_no_of(CH_INPUT, 1);
    strip_no out16 = strip_no_of(CH_OUTPUT, 16);
    param_id d0 = id_of(CH_DCA, 0, PC_DCA_MEMBERS + in1 / 16);
    param_id d3 = id_of(CH_DCA, 3, PC_DCA_MEMBERS + out16 / 16);
    param_id d5 = id_of(CH_DCA, 5, PC_DCA_MEMBERS + in2 / 16);
    uint16_t keep_d0 = param_get(d0), keep_d3 = param_get(d3), keep_d5 = param_get(d5);
    param_set(d0, uint16_t(keep_d0 | 1u << (in1 % 16)));
    param_set(d3, uint16_t(keep_d3 | 1u << (out16 % 16)));
    param_set(d5, uint16_t(keep_d5 | 1u << (in2 % 16))); // group 6: no indicator
    console_run(20);
    const brief_strip &a = strip(CH_INPUT, 0), &b = strip(CH_INPUT, 1), &m = strip(CH_OUTPUT, 16);
    for (int d = 0; d < BRIEF_DCA_LABELS; d++) {
        EXPECT_EQ(shown(a.dca[d]), d == 0) << d;
        EXPECT_FALSE(shown(b.dca[d])) << d;
        EXPECT_EQ(shown(m.dca[d]), d == 3) << d;
    }
    param_set(d0, keep_d0);
    param_set(d3, keep_d3);
    param_set(d5, keep_d5);
    console_run(20);
    EXPECT_FALSE(shown(a.dca[0]));

    // Icon and its colour.
    param_id icon = param_id(ID_STRIP_ICON + in2), colour = param_id(ID_STRIP_COLOUR + in2);
    uint16_t keep_icon = param_get(icon), keep_colour = param_get(colour);
    param_set(icon, 3);
    param_set(colour, 6);
    console_run(20);
    EXPECT_STREQ(gui::img_src_path(b.icon), strip_icon_path(CH_INPUT, 1));
    EXPECT_STRNE(gui::img_src_path(b.icon), strip_icon_path(CH_INPUT, 0));
    EXPECT_EQ(gui::get_image_recolor(b.icon), 0xF800);
    param_set(icon, keep_icon);
    param_set(colour, keep_colour);
    console_run(20);
    EXPECT_STREQ(gui::img_src_path(b.icon), strip_icon_path(CH_INPUT, 0));

    // Link images on the right edge of the first strip of each linked pair on
    // the page: inputs 1/2 and 27/28 (31/32 is linked but not shown).
    uint16_t keep_links = param_get(ID_INPUT_LINKS);
    param_set(ID_INPUT_LINKS, uint16_t(1u << 0 | 1u << 13 | 1u << 15));
    console_run(80);
    ASSERT_EQ(brief_links_shown(), 2);
    gui::layout_update();
    const brief_strip *firsts[] = {&strip(CH_INPUT, 0), &strip(CH_INPUT, 26)};
    for (int i = 0; i < 2; i++) {
        gui::obj *img = brief_link_shown_at(i);
        const gui::area &s = firsts[i]->container->coords;
        EXPECT_NEAR((img->coords.x1 + img->coords.x2) / 2, s.x2, 1) << i;
        EXPECT_NEAR((img->coords.y1 + img->coords.y2) / 2, (s.y1 + s.y2) / 2, 1) << i;
    }
    param_set(ID_INPUT_LINKS, 0);
    console_run(80);
    EXPECT_EQ(brief_links_shown(), 0);
    param_set(ID_INPUT_LINKS, keep_links);
    console_run(80);
}

TEST_F(Brief, Row3ArrowsShowOnlyWhereItCanScroll)
{
    gui::obj *row = brief_rows[2].row;
    gui::obj *left = brief_arrow(false), *right = brief_arrow(true);
    // Thirteen strips fit the full width: nothing to scroll to.
    EXPECT_FALSE(shown(left));
    EXPECT_FALSE(shown(right));
    // A narrower row can scroll right only.
    gui::set_width(row, 900);
    console_run(40);
    EXPECT_FALSE(shown(left));
    EXPECT_TRUE(shown(right));
    console_tap_obj(right);
    console_run(600);
    EXPECT_FALSE(gui::obj_can_scroll_right(row));
    EXPECT_TRUE(shown(left));
    EXPECT_FALSE(shown(right));
    console_tap_obj(left);
    console_run(600);
    EXPECT_EQ(gui::obj_scroll_x(row), 0);
    EXPECT_FALSE(shown(left));
    EXPECT_TRUE(shown(right));
    gui::set_width(row, gui::pct(100));
    console_run(40);
    EXPECT_FALSE(shown(left));
    EXPECT_FALSE(shown(right));
}

TEST_F(Brief, GoldenAtDefaults)
{
    for (int id = 0; id <= ID_LAST; id++)
        announce_stored(param_id(id));
    zero_meters();
    console_run(200);
    gui::display_refresh(test_display());
    EXPECT_EQ(guitest::golden_check_in("tests/console/golden", test_display(), "brief_page"), "");
}

} // namespace
