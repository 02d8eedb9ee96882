// The EQ graph: recomputation, layout changes, the limits of its inputs, the info
// box texts, touch and its goldens.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/widgets/eq_graph.h"
#include "tests/graphs/fixture.h"

using namespace gui;
using gtest_graphs::GraphTest;

namespace {

struct calls {
    std::vector<int> codes;
    std::vector<eq_band *> bands;
};

void record(obj *, eq_graph_event *ev, void *user)
{
    calls *c = (calls *)user;
    c->codes.push_back(ev->code);
    c->bands.push_back(ev->band);
}

class EqGraphTest : public GraphTest {
protected:
    obj *graph = nullptr;
    calls seen;

    // The graph as a channel page sets it up, settled.
    void make(coord w = 400, coord h = 180)
    {
        graph = eq_graph_create(scr, nullptr, 0, nullptr, 0);
        set_bg_color(graph, 0x2966);
        obj_resize(graph, w, h);
        obj_move_to(graph, 10, 10);
        eq_graph_set_change_cb(graph, record, &seen);
        layout_update(disp);
    }
    void settle() { advance(120); }
    // The column whose frequency is nearest to f.
    int column_of(double f)
    {
        eq_graph_plot p = eq_graph_get_plot(graph);
        return int(std::lround(p.n * std::log(f / 14) / std::log(24000.0 / 14)));
    }
    point handle(const eq_band *b)
    {
        int32_t x, y;
        eq_graph_handle_centre(graph, b, &x, &y);
        return {x, y};
    }
    bool all_flat()
    {
        for (int i = 0; i < eq_graph_get_plot(graph).n; i++)
            if (eq_graph_sum_at(graph, i) != 0)
                return false;
        return true;
    }
};

TEST_F(EqGraphTest, DefaultLayoutAndFlatBands)
{
    make();
    eq_graph_plot p = eq_graph_get_plot(graph);
    EXPECT_GT(p.n, 300);
    EXPECT_GT(p.height, 120);
    EXPECT_EQ(p.zero_row, std::lround(p.height / 2.0));
    EXPECT_EQ(eq_graph_add_low_cut(graph, 19.6, 8), 0);
    EXPECT_EQ(eq_graph_add_low_cut(graph, 100, 8), -1); // one of each only
    EXPECT_EQ(eq_graph_add_high_cut(graph, 20001, 9), 0);
    EXPECT_EQ(eq_graph_add_high_cut(graph, 100, 9), -1);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(eq_graph_add_band(graph, 100 * std::pow(10, i), 0, 0.7), i + 1);
    EXPECT_EQ(eq_graph_get_band_count(graph), 4);
    EXPECT_EQ(eq_graph_get_band(graph, 4), nullptr);
    EXPECT_EQ(eq_graph_get_band(graph, -1), nullptr);
    settle();
    EXPECT_TRUE(all_flat()); // an off low cut, an off high cut and gain-0 bands: exactly 0

    eq_band_set_freq(eq_graph_get_low_cut(graph), 20); // the lowest active low cut
    settle();
    EXPECT_LT(eq_graph_sum_at(graph, 0), -100);
    EXPECT_FALSE(all_flat());
}

TEST_F(EqGraphTest, BandGainAppearsAtItsColumnAfterOneCoalescedUpdate)
{
    make();
    eq_graph_add_band(graph, 1000, 0, 1.4);
    settle();
    advance(200); // idle
    eq_band *b = eq_graph_get_band(graph, 0);
    eq_band_set_gain(b, 3);
    eq_band_set_gain(b, 6);
    EXPECT_EQ(eq_graph_sum_at(graph, column_of(1000)), 0); // not before the timer
    advance(5); // idle before: the update runs at the next pass
    int at = eq_graph_sum_at(graph, column_of(1000));
    EXPECT_NEAR(at, 600, 3); // the column's frequency is within a column of 1 kHz
    EXPECT_EQ(b->dirty, 0);

    // The same value in hundredths schedules nothing.
    eq_band_set_freq(b, 1000.004);
    eq_band_set_gain(b, 6.001);
    eq_band_set_q(b, 1.4049);
    EXPECT_EQ(b->dirty, 0);
    EXPECT_DOUBLE_EQ(eq_band_get_freq(b), 1000);

    // Changes within 100 ms of the last update wait for one recomputation.
    eq_band_set_gain(b, -6);
    advance(40);
    EXPECT_EQ(eq_graph_sum_at(graph, column_of(1000)), at);
    eq_band_set_gain(b, -3);
    advance(70);
    EXPECT_NEAR(eq_graph_sum_at(graph, column_of(1000)), -300, 3);
}

TEST_F(EqGraphTest, ShrinkingAndGrowingResizesEveryResponse)
{
    make();
    eq_graph_add_low_cut(graph, 80, 20);
    eq_graph_add_high_cut(graph, 8000, 21);
    eq_graph_add_band(graph, 300, 6, 1);
    eq_graph_add_band(graph, 5000, -6, 2);
    settle();
    for (coord w : {120, 20, 460}) { // 20: too narrow to hold a plot
        obj_set_w(graph, w);
        layout_update(disp);
        eq_band_set_gain(eq_graph_get_band(graph, 0), w / 100.0);
        settle();
        display_refresh(disp);
        int n = eq_graph_get_plot(graph).n;
        EXPECT_EQ(eq_graph_get_low_cut(graph)->count, n);
        EXPECT_EQ(eq_graph_get_band(graph, 1)->count, n);
    }
    EXPECT_GT(eq_graph_get_plot(graph).n, 400);
    // The same filters on a graph made at this size give the same curve.
    obj *other = eq_graph_create(scr, nullptr, 0, nullptr, 0);
    obj_resize(other, 460, 180);
    layout_update(disp);
    eq_graph_add_low_cut(other, 80, 20);
    eq_graph_add_high_cut(other, 8000, 21);
    eq_graph_add_band(other, 300, 4.6, 1);
    eq_graph_add_band(other, 5000, -6, 2);
    settle();
    for (int i = 0; i < eq_graph_get_plot(graph).n; i += 7)
        ASSERT_EQ(eq_graph_sum_at(graph, i), eq_graph_sum_at(other, i)) << i;
}

TEST_F(EqGraphTest, InputsThatWouldBreakTheArithmeticAreRefusedOrClamped)
{
    // A gain table of one entry, or one that spans nothing, gives the default axis.
    eq_axis_entry one[] = {{0, "0", 0}};
    eq_axis_entry flat[] = {{3, "", 0}, {3, "", 0}};
    eq_axis_entry freq_bad[] = {{0, "", 0}, {1000, "", 0}};
    for (auto [fa, fc, ga, gc] :
         {std::tuple {(eq_axis_entry *)nullptr, 0, one, 1}, std::tuple {freq_bad, 2, flat, 2}}) {
        obj *g = eq_graph_create(scr, fa, fc, ga, gc);
        obj_resize(g, 300, 150);
        layout_update(disp);
        eq_graph_plot p = eq_graph_get_plot(g);
        EXPECT_EQ(p.zero_row, std::lround(p.height / 2.0));
        obj_delete(g);
    }
    make();
    eq_graph_add_low_cut(graph, 100, 8);
    eq_graph_add_band(graph, 1000, 6, 1);
    settle();
    eq_band *lc = eq_graph_get_low_cut(graph), *b = eq_graph_get_band(graph, 0);
    eq_band_set_freq(b, NAN);
    eq_band_set_gain(b, INFINITY);
    eq_band_set_q(b, -INFINITY);
    EXPECT_EQ(b->dirty, 0);
    EXPECT_DOUBLE_EQ(b->freq, 1000);
    eq_band_set_q(b, 0);
    EXPECT_GT(b->q, 0);
    eq_band_set_q(b, -3);
    eq_band_set_freq(b, -20);
    EXPECT_GT(b->freq, 0);
    eq_band_set_freq(lc, 0);
    EXPECT_TRUE(eq_cut_is_off(EQ_LOW_CUT, lc->freq));
    // Type codes outside the table are ignored.
    for (int code : {-1, 0, 7, 32, 45, 64, 1000})
        eq_band_set_type(lc, code);
    EXPECT_EQ(lc->type, 8);
    eq_band_set_type(lc, 24);
    EXPECT_EQ(lc->type, 24);
    settle();
    for (int i = 0; i < eq_graph_get_plot(graph).n; i++)
        ASSERT_GT(eq_graph_sum_at(graph, i), -32767);
    display_refresh(disp);
    // A graph too small for a plot draws and takes touches without a plot.
    obj_resize(graph, 30, 20);
    layout_update(disp);
    EXPECT_EQ(eq_graph_get_plot(graph).n, 0);
    settle();
    display_refresh(disp);
    touch(20, 20, true);
    touch(25, 22, true);
    touch(25, 22, false);
    EXPECT_TRUE(seen.codes.empty());
}

TEST(GraphAxis, LabelsEndBeforeACharacterThatDoesNotFit)
{
    // Eight label bytes with no end in them: the copy keeps what fits whole in seven.
    struct {
        const char *bytes; // the eight bytes a caller put in the label
        const char *want;
    } cases[] = {
        {"-12", "-12"},
        {"ABCDEFGH", "ABCDEFG"},
        {"ABCDE\xE2\x82\xAC", "ABCDE"},                   // the euro sign would need bytes 6..8
        {"AB\xE2\x82\xAC\xE2\x82\xAC", "AB\xE2\x82\xAC"}, // one of two fits
        {"\xE5\xA2\x9E\xE7\x9B\x8A", "\xE5\xA2\x9E\xE7\x9B\x8A"}, // two whole characters
    };
    for (const auto &c : cases) {
        eq_axis_entry in[2] = {{0, "", 0}, {1, "", 0}};
        memcpy(in[1].label, c.bytes, std::min(sizeof in[1].label, strlen(c.bytes) + 1));
        std::vector<eq_axis_entry> out;
        graph_axis_copy(out, in, 2);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_STREQ(out[1].label, c.want) << c.bytes;
    }
}

TEST_F(EqGraphTest, InfoTextsReadAsTheValueBoxes)
{
    make();
    eq_graph_add_low_cut(graph, 100, 8);
    eq_graph_add_high_cut(graph, 10000, 9);
    eq_graph_add_band(graph, 1000, 0, 1);
    eq_band *lc = eq_graph_get_low_cut(graph), *hc = eq_graph_get_high_cut(graph);
    eq_band *b = eq_graph_get_band(graph, 0);
    struct {
        eq_band *band;
        double freq;
        const char *text;
    } cases[] = {
        {lc, 19.6, "关"},      {lc, 19.7, "F:19.7"},
        {lc, 19.99, "F:20"},   {lc, 150, "F:150"},
        {lc, 1250, "F:1.25k"}, {hc, 20001, "关"},
        {hc, 20000, "F:20k"},  {hc, 12500, "F:12.5k"},
        {hc, 99.94, "F:99.9"}, {b, 19.7, "F:19.7\nG:0.0\nQ:1.00"},
    };
    char text[48];
    for (const auto &c : cases) {
        eq_band_set_freq(c.band, c.freq);
        eq_band_info_text(c.band, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.freq;
    }
    eq_band_set_gain(b, -4.3);
    eq_band_set_q(b, 12.5);
    eq_band_info_text(b, text, sizeof text);
    EXPECT_STREQ(text, "F:19.7\nG:-4.3\nQ:12.50");
    eq_band_set_gain(b, -0.04);
    eq_band_info_text(b, text, sizeof text);
    EXPECT_STREQ(text, "F:19.7\nG:0.0\nQ:12.50");
}

TEST_F(EqGraphTest, PressPicksCutsBeforeBandsAndDragsWithinLimits)
{
    make();
    eq_graph_add_low_cut(graph, 1000, 8);
    eq_graph_add_high_cut(graph, 1000, 9);
    eq_graph_add_band(graph, 1000, 0, 1);
    settle();
    eq_band *lc = eq_graph_get_low_cut(graph), *hc = eq_graph_get_high_cut(graph);
    eq_band *b = eq_graph_get_band(graph, 0);
    point p = handle(lc);
    touch(p.x, p.y, true);
    ASSERT_EQ(seen.codes, std::vector<int> {EQ_EVENT_PRESSED});
    EXPECT_EQ(seen.bands[0], lc);
    EXPECT_FALSE(obj_has_any_flag(graph, flag_scrollable | flag_scroll_chain));
    touch(p.x, p.y, false);
    EXPECT_EQ(eq_graph_get_selected(graph), nullptr);
    EXPECT_TRUE(obj_has_flag(graph, flag_scrollable | flag_scroll_chain));

    // The high cut dragged past the right edge switches off; the low cut past the left edge too.
    eq_band_set_freq(lc, 100);
    eq_band_set_freq(b, 300);
    settle();
    area a = graph->coords;
    struct {
        eq_band *band;
        coord to_x, to_y;
        double freq, gain;
    } drags[] = {
        {hc, a.x2 + 40, a.y1, EQ_HIGH_CUT_OFF, 0},
        {lc, a.x1 - 40, a.y2, EQ_LOW_CUT_OFF, 0},
        {b, a.x2 + 40, a.y1 - 40, 20000, 12},
        {b, a.x1 - 40, a.y2 + 40, 19.7, -12},
    };
    for (const auto &d : drags) {
        seen.codes.clear();
        point from = handle(d.band);
        touch(from.x, from.y, true);
        EXPECT_EQ(eq_graph_get_selected(graph), d.band);
        touch(from.x, from.y, true); // the press point itself: nothing
        EXPECT_EQ(seen.codes, std::vector<int> {EQ_EVENT_PRESSED});
        touch(from.x + (d.to_x - from.x) / 4, from.y + (d.to_y - from.y) / 4, true);
        touch(d.to_x, d.to_y, true);
        touch(d.to_x, d.to_y, true); // no change: no callback
        touch(d.to_x, d.to_y, false);
        EXPECT_NEAR(d.band->freq, d.freq, 0.001);
        EXPECT_NEAR(d.band->gain, d.gain, 0.001);
        EXPECT_EQ(seen.codes,
                  (std::vector<int> {EQ_EVENT_PRESSED, EQ_EVENT_CHANGED, EQ_EVENT_CHANGED}))
            << d.band->id << " from " << from.x << "," << from.y;
        settle();
    }
    char text[48];
    eq_band_info_text(hc, text, sizeof text);
    EXPECT_STREQ(text, "关");

    // A press beside every handle selects nothing.
    seen.codes.clear();
    touch(a.x1 + 200, a.y1 + 20, true);
    touch(a.x1 + 200, a.y1 + 20, false);
    EXPECT_TRUE(seen.codes.empty());
}

TEST_F(EqGraphTest, LostPressEndsTheDragAndRestoresScrolling)
{
    make();
    obj_set_flag(graph, flag_scroll_chain_hor, false); // the page's own choice is kept
    eq_graph_add_band(graph, 1000, 3, 1);
    settle();
    eq_band *b = eq_graph_get_band(graph, 0);
    point p = handle(b);
    touch(p.x, p.y, true);
    touch(p.x + 10, p.y, true);
    EXPECT_FALSE(obj_has_any_flag(graph, flag_scrollable | flag_scroll_chain));
    lose_press();
    EXPECT_EQ(eq_graph_get_selected(graph), nullptr);
    EXPECT_TRUE(obj_has_flag(graph, flag_scrollable | flag_scroll_chain_ver));
    EXPECT_FALSE(obj_has_flag(graph, flag_scroll_chain_hor));
    double f = b->freq;
    touch(p.x + 40, p.y, true); // the rest of that press drags nothing
    EXPECT_EQ(b->freq, f);
    touch(p.x + 40, p.y, false);
}

TEST_F(EqGraphTest, GoldenDefaults)
{
    make(460, 220);
    eq_graph_set_curve_color(graph, 0xFD20);
    eq_graph_add_low_cut(graph, 19.6, 8);
    eq_graph_add_high_cut(graph, 20001, 9);
    for (double f : {100.0, 1000.0, 4000.0, 10000.0})
        eq_graph_add_band(graph, f, 0, 0.7);
    settle();
    EXPECT_EQ(golden("eq_defaults"), "");
}

TEST_F(EqGraphTest, GoldenBoostedBandSelectedNearTheRightEdge)
{
    make(460, 220);
    eq_graph_set_curve_color(graph, 0xFD20);
    eq_graph_add_low_cut(graph, 80, 24);
    eq_graph_add_high_cut(graph, 20001, 9);
    eq_graph_add_band(graph, 120, -4.5, 1.2);
    eq_graph_add_band(graph, 900, 3, 0.7);
    eq_graph_add_band(graph, 3000, -2, 4);
    eq_graph_add_band(graph, 15000, 9, 1.5);
    settle();
    point p = handle(eq_graph_get_band(graph, 3));
    touch(p.x, p.y, true);
    settle();
    EXPECT_EQ(golden("eq_band_selected"), "");
    touch(p.x, p.y, false);
}

} // namespace
