// The dynamics and gate graphs: their corner points, drags, inactive looks and goldens.
#include <cmath>

#include "app/widgets/dyn_graph.h"
#include "app/widgets/gate_graph.h"
#include "tests/graphs/fixture.h"

using namespace gui;
using gtest_graphs::GraphTest;

namespace {

void count_changes(event *e)
{
    if (e->code == ev_value_changed)
        ++*(int *)e->user_data;
}

class DynGraphTest : public GraphTest {
protected:
    int changes = 0;

    obj *place(obj *g, coord x)
    {
        obj_move_to(g, x, 0);
        obj_listen(g, count_changes, ev_value_changed, &changes);
        layout_update(disp);
        return g;
    }
    // A point relative to the graph, on the screen.
    point screen(obj *g, point p) { return {g->coords.x1 + p.x, g->coords.y1 + p.y}; }
    void drag(obj *g, point from, point to)
    {
        point a = screen(g, from), b = screen(g, to);
        touch(a.x, a.y, true);
        touch((a.x + b.x) / 2, (a.y + b.y) / 2, true);
        touch(b.x, b.y, true);
        touch(b.x, b.y, false);
    }
};

TEST_F(DynGraphTest, DefaultCurveEndsAtZeroDecibels)
{
    eq_axis_entry one[] = {{0, "0", 0}};
    for (obj *g :
         {dyn_graph_create(scr, nullptr, 0, nullptr, 0), dyn_graph_create(scr, one, 1, one, 1)}) {
        place(g, 0);
        point s = dyn_graph_get_point(g, 0), k = dyn_graph_get_point(g, 1),
              e = dyn_graph_get_point(g, 2);
        int w = e.x - s.x; // the plot is square: start at its bottom left, end at its right edge
        EXPECT_GT(w, 150);
        EXPECT_EQ(k.x - s.x, std::lround(0.6 * w)); // -20 dB of -80 .. 20
        EXPECT_EQ(s.y - k.y, std::lround(0.6 * w));
        EXPECT_EQ(s.y - e.y, std::lround(0.8 * w)); // -20 + 40 / 2 = 0 dB
        obj_delete(g);
    }
}

TEST_F(DynGraphTest, RatioDragsStopAtOneAndTwentyInTenths)
{
    obj *g = place(dyn_graph_create(scr, nullptr, 0, nullptr, 0), 0);
    point k = dyn_graph_get_point(g, 1), e = dyn_graph_get_point(g, 2);
    drag(g, e, {e.x, k.y + 30}); // down to (and past) the knee: one pixel above it
    EXPECT_DOUBLE_EQ(dyn_graph_get_ratio(g), 20);
    EXPECT_EQ(changes, 2); // every pressing step that moved
    e = dyn_graph_get_point(g, 2);
    drag(g, e, {e.x, -50}); // as high as the run or higher
    EXPECT_DOUBLE_EQ(dyn_graph_get_ratio(g), 1);
    e = dyn_graph_get_point(g, 2);
    drag(g, e, {e.x, k.y - 23});
    double r = dyn_graph_get_ratio(g);
    EXPECT_GT(r, 1);
    EXPECT_LT(r, 20);
    EXPECT_NEAR(r * 10, std::round(r * 10), 1e-9); // tenths
    // The threshold follows "T" sideways.
    drag(g, k, {k.x - 40, k.y + 17});
    EXPECT_LT(dyn_graph_get_threshold(g), -20);
    EXPECT_EQ(dyn_graph_get_point(g, 1).x, k.x - 40);
}

TEST_F(DynGraphTest, SettersRefuseWhatWouldBreakTheCurve)
{
    obj *g = place(dyn_graph_create(scr, nullptr, 0, nullptr, 0), 0);
    dyn_graph_set_ratio(g, 0); // a ratio word of 0
    EXPECT_DOUBLE_EQ(dyn_graph_get_ratio(g), 1);
    dyn_graph_set_ratio(g, 41);
    EXPECT_DOUBLE_EQ(dyn_graph_get_ratio(g), 20);
    dyn_graph_set_ratio(g, NAN);
    dyn_graph_set_threshold(g, INFINITY);
    EXPECT_DOUBLE_EQ(dyn_graph_get_ratio(g), 20);
    EXPECT_DOUBLE_EQ(dyn_graph_get_threshold(g), -20);
    dyn_graph_set_threshold(g, -1e300); // far off the plot: drawn clipped
    display_refresh(disp);
    // Too small for a plot: nothing drawn, nothing dragged.
    obj_resize(g, 10, 10);
    layout_update(disp);
    display_refresh(disp);
    touch(g->coords.x1 + 5, g->coords.y1 + 5, true);
    touch(g->coords.x1 + 6, g->coords.y1 + 2, true);
    touch(g->coords.x1 + 6, g->coords.y1 + 2, false);
    EXPECT_EQ(changes, 0);
}

TEST_F(DynGraphTest, InactiveGraphsAndMissesStartNoDrag)
{
    obj *dyn = place(dyn_graph_create(scr, nullptr, 0, nullptr, 0), 0);
    obj *gate = place(gate_graph_create(scr, nullptr, 0, nullptr, 0), 240);
    obj_resize(dyn, 240, 240);
    obj_resize(gate, 240, 240);
    layout_update(disp);
    dyn_graph_set_active(dyn, 0);
    gate_graph_set_active(gate, 0);
    point k = dyn_graph_get_point(dyn, 1), d = gate_graph_get_point(gate, 1);
    drag(dyn, k, {k.x + 30, k.y});
    drag(gate, d, {d.x + 30, d.y - 30});
    EXPECT_DOUBLE_EQ(dyn_graph_get_threshold(dyn), -20);
    EXPECT_FLOAT_EQ(gate_graph_get_threshold(gate), -40);
    EXPECT_EQ(changes, 0);
    dyn_graph_set_active(dyn, 1);
    point a = screen(dyn, {k.x - 40, k.y - 40}); // beside both handles
    touch(a.x, a.y, true);
    EXPECT_TRUE(obj_has_flag(dyn, flag_scrollable | flag_scroll_chain));
    touch(a.x + 20, a.y, true);
    touch(a.x + 20, a.y, false);
    EXPECT_DOUBLE_EQ(dyn_graph_get_threshold(dyn), -20);
    EXPECT_EQ(changes, 0);
}

TEST_F(DynGraphTest, LostPressEndsEitherDragAndRestoresScrolling)
{
    obj *dyn = place(dyn_graph_create(scr, nullptr, 0, nullptr, 0), 0);
    obj *gate = place(gate_graph_create(scr, nullptr, 0, nullptr, 0), 240);
    obj_resize(dyn, 240, 240);
    obj_resize(gate, 240, 240);
    layout_update(disp);
    for (auto [g, p] : {std::pair {dyn, dyn_graph_get_point(dyn, 2)},
                        std::pair {gate, gate_graph_get_point(gate, 2)}}) {
        point a = screen(g, p);
        touch(a.x, a.y, true);
        touch(a.x - 5, a.y + 5, true);
        EXPECT_FALSE(obj_has_any_flag(g, flag_scrollable | flag_scroll_chain));
        lose_press();
        EXPECT_TRUE(obj_has_flag(g, flag_scrollable | flag_scroll_chain));
        int before = changes;
        touch(a.x - 30, a.y + 20, true);
        touch(a.x - 30, a.y + 20, false);
        EXPECT_EQ(changes, before);
    }
}

TEST_F(DynGraphTest, GateEnvelopeForTheDefaultsAndThePageValues)
{
    obj *g = place(gate_graph_create(scr, nullptr, 0, nullptr, 0), 0);
    point s = gate_graph_get_point(g, 0); // the plot's bottom left
    gate_graph_set_threshold(g, 0);       // the top of the level axis
    int size = s.y - gate_graph_get_point(g, 1).y;
    gate_graph_set_threshold(g, -40);
    ASSERT_GT(size, 150);
    EXPECT_EQ(s.y - gate_graph_get_point(g, 1).y, size / 2);
    // Times to columns of the generated 0 .. 5000 axis, one pixel of rounding allowed
    // for each corner that starts from the previous one.
    struct {
        int attack, hold, release;
        double d, t, end;
    } cases[] = {{80, 1000, 1500, 800, 1800, 3300}, {80, 2300, 1500, 800, 3100, 4600}};
    bool first = true;
    for (const auto &c : cases) {
        if (!first) { // the first case is the graph's own defaults
            gate_graph_set_attack(g, c.attack);
            gate_graph_set_hold(g, c.hold);
            gate_graph_set_release(g, c.release);
        }
        first = false;
        EXPECT_EQ(gate_graph_get_point(g, 1).x, s.x + int(size * c.d / 5000));
        EXPECT_NEAR(gate_graph_get_point(g, 2).x, s.x + size * c.t / 5000, 1.5);
        EXPECT_NEAR(gate_graph_get_point(g, 3).x, s.x + size * c.end / 5000, 2.5);
        EXPECT_EQ(gate_graph_get_point(g, 3).y, s.y);
    }
}

TEST_F(DynGraphTest, GateDragsMoveTheThresholdAndKeepTheHoldPositive)
{
    obj *g = place(gate_graph_create(scr, nullptr, 0, nullptr, 0), 0);
    point s = gate_graph_get_point(g, 0), d = gate_graph_get_point(g, 1);
    int size = 2 * (s.y - d.y);       // -40 dB is half way up the -80 .. 0 axis
    drag(g, d, {s.x + 20, s.y + 50}); // "D" to the bottom: the lowest level
    EXPECT_FLOAT_EQ(gate_graph_get_threshold(g), -80);
    EXPECT_NEAR(gate_graph_get_attack(g), 20 * 5000.0 / size / 10, 0.5);
    EXPECT_EQ(changes, 2);
    drag(g, gate_graph_get_point(g, 2), {s.x + 5, s.y - size / 4}); // "T" left of "D"
    EXPECT_DOUBLE_EQ(gate_graph_get_hold(g), 2);
    EXPECT_NEAR(gate_graph_get_threshold(g), -60, 0.5);
    // "T" now covers "D": a press there takes "T", tested first.
    point t = gate_graph_get_point(g, 2);
    double attack = gate_graph_get_attack(g);
    drag(g, t, {t.x + 40, t.y});
    EXPECT_DOUBLE_EQ(gate_graph_get_attack(g), attack);
    EXPECT_GT(gate_graph_get_hold(g), 2);
}

TEST_F(DynGraphTest, GoldenDynamicsActiveAndInactive)
{
    obj *a = place(dyn_graph_create(scr, nullptr, 0, nullptr, 0), 0);
    obj *b = place(dyn_graph_create(scr, nullptr, 0, nullptr, 0), 240);
    for (obj *g : {a, b}) {
        obj_resize(g, 236, 236);
        set_bg_color(g, 0xFFE0, part_indicator);
        dyn_graph_set_threshold(g, -32);
        dyn_graph_set_ratio(g, 4);
    }
    dyn_graph_set_active(b, 0);
    EXPECT_EQ(golden("dyn_active_inactive"), "");
}

TEST_F(DynGraphTest, GoldenGateEnvelope)
{
    obj *g = place(gate_graph_create(scr, nullptr, 0, nullptr, 0), 0);
    obj_resize(g, 300, 236);
    set_bg_color(g, 0x07E0, part_indicator);
    gate_graph_set_attack(g, 80);
    gate_graph_set_hold(g, 2300);
    gate_graph_set_release(g, 1500);
    gate_graph_set_threshold(g, -30);
    obj *off = place(gate_graph_create(scr, nullptr, 0, nullptr, 0), 304);
    obj_resize(off, 176, 140);
    gate_graph_set_active(off, 0);
    EXPECT_EQ(golden("gate_envelope"), "");
}

} // namespace
