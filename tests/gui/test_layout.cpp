/*
 * Checks the layout engine on objects with all styles removed: fixed, percent and content sizes
 * with min and max limits, alignment to the parent and to another object, flex rows and columns
 * with alignment, grow, wrap and hidden items, grid tracks and spans, and size-change events and
 * label sizes. Each test builds a tree under the fixture's screen, calls layout_update, then
 * compares positions and sizes relative to the parent through rel. operator<< prints any
 * mismatching box in gtest failures.
 */
#include "tests/gui/fixture.h"

using namespace gui;
using guitest::GuiTest;

namespace {
// A bare container: no theme padding, so expected numbers stay readable.
obj *bare(obj *parent, coord w, coord h)
{
    obj *o = obj_create(parent);
    obj_remove_all_styles(o);
    obj_resize(o, w, h);
    return o;
}
struct box {
    coord x, y, w, h;
};
// obj_x and obj_y are relative to the parent's content area: a reads 0 here, yet its absolute
// coords.x1 is 10, after the parent's padding.
box rel(const obj *o) { return box {obj_x(o), obj_y(o), obj_width(o), obj_height(o)}; }
bool operator==(const box &a, const box &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
// Lets gtest print a box as {x,y wxh} when EXPECT_EQ fails.
std::ostream &operator<<(std::ostream &os, const box &b)
{
    return os << "{" << b.x << "," << b.y << " " << b.w << "x" << b.h << "}";
}
} // namespace

TEST_F(GuiTest, SizesPixelsPercentContentMinMax)
{
    obj *p = bare(scr, 200, 100);
    set_pad_all(p, 10);
    // Percentages apply to the parent's content box: 200 - 2 * 10 = 180, half of it 90; height 100
    // - 20 = 80.
    obj *a = bare(p, pct(50), pct(100));
    obj *b = bare(p, size_content, size_content);
    obj *inner = bare(b, 30, 20);
    obj_move_to(inner, 5, 6);
    set_pad_all(b, 2);
    obj *c = bare(p, pct(100), 10);
    // pct(100) would give 180, but the maximum clamps it to 50.
    set_max_width(c, 50);
    obj *d = bare(p, 10, 10);
    // The minimum wins over the 10 px height that was set.
    set_min_height(d, 40);
    layout_update();
    EXPECT_EQ(rel(a), (box {0, 0, 90, 80}));
    EXPECT_EQ(rel(b), (box {0, 0, 39, 30})); // 5 + 30 + pads 2+2, 6 + 20 + 4
    EXPECT_EQ(obj_width(c), 50);
    EXPECT_EQ(obj_height(d), 40);
    // coords are absolute; p sits at the screen origin, so its x1 is 0 while a's is 10.
    EXPECT_EQ(p->coords.x1, 0);
    EXPECT_EQ(a->coords.x1, 10);
    // Content size follows the child.
    obj_resize(inner, 50, 20);
    layout_update();
    // Content width follows the resized child: 5 + 50 + 2 + 2 = 59.
    EXPECT_EQ(obj_width(b), 59);
}

TEST_F(GuiTest, AlignToParentAndToAnotherObject)
{
    obj *p = bare(scr, 100, 80);
    obj *a = bare(p, 20, 10);
    // Centre: (100 - 20) / 2 = 40 and (80 - 10) / 2 = 35.
    obj_place(a, align::center);
    obj *b = bare(p, 10, 10);
    // The offset is added to the aligned spot: 100 - 10 - 1 = 89 and 80 - 10 - 2 = 68.
    obj_place(b, align::bottom_right, -1, -2);
    obj *c = bare(p, 6, 4);
    // Below a, centred on it: x 40 + (20 - 6) / 2 = 47, y 35 + 10 + 3 = 48.
    obj_place_by(c, a, align::out_bottom_mid, 0, 3);
    layout_update();
    EXPECT_EQ(rel(a), (box {40, 35, 20, 10}));
    EXPECT_EQ(rel(b), (box {89, 68, 10, 10}));
    EXPECT_EQ(rel(c), (box {47, 48, 6, 4}));
}

TEST_F(GuiTest, FlexRowPlacementTable)
{
    struct row_case {
        flex_align main;
        coord x[3];
    };
    // Three 20 px items in 100 px with a gap of 5: 70 px used, 30 free.
    const row_case cases[] = {
        {flex_align::start, {0, 25, 50}},        {flex_align::end, {30, 55, 80}},
        {flex_align::center, {15, 40, 65}},      {flex_align::space_between, {0, 40, 80}},
        {flex_align::space_evenly, {7, 39, 71}}, // the gap stays, free space is added to it
        {flex_align::space_around, {5, 40, 75}},
    };
    // end puts the 30 free px first, and center 15 on each side. space_between adds 15 to each of
    // the two gaps: 0, 40, 80. space_evenly gives four slots of 30 / 4 = 7 in integers: 7, 39, 71.
    // space_around gives each item 10, half on each side: 5, 40, 75.
    for (const row_case &rc : cases) {
        obj *p = bare(scr, 100, 50);
        flex_set(p, flex_flow::row);
        // Cross-axis centring of heights 10, 20, 30 in the 50 px track gives y (50 - 10) / 2 = 20
        // for the first item and (50 - 30) / 2 = 10 for the last.
        flex_align_set(p, rc.main, flex_align::center, flex_align::start);
        set_pad_column(p, 5);
        obj *k[3];
        for (int i = 0; i < 3; i++)
            k[i] = bare(p, 20, 10 + i * 10);
        layout_update();
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(obj_x(k[i]), rc.x[i]) << "case " << (int)rc.main << " item " << i;
        // Centred across the single track, which spans the whole height.
        EXPECT_EQ(obj_y(k[0]), 20);
        EXPECT_EQ(obj_y(k[2]), 10);
        // The container is deleted each round, so each case lays out alone on the screen.
        obj_delete(p);
    }
}

TEST_F(GuiTest, FlexGrowWrapAndHiddenItems)
{
    obj *p = bare(scr, 100, 100);
    flex_set(p, flex_flow::row);
    set_pad_column(p, 4);
    obj *a = bare(p, 20, 10);
    obj *b = bare(p, 20, 10);
    obj *c = bare(p, 20, 10);
    set_flex_grow(b, 1);
    set_flex_grow(c, 3);
    // The hidden item takes neither width nor a gap, which the 2-gap arithmetic below relies on.
    obj *hidden = bare(p, 30, 10);
    obj_show(hidden, false);
    layout_update();
    // 100 - 20 - 2 gaps = 72 shared 1:3.
    EXPECT_EQ(rel(a), (box {0, 0, 20, 10}));
    // 72 / 4 = 18 for b, 54 for c; b starts at 20 + 4 = 24 and c at 24 + 18 + 4 = 46.
    EXPECT_EQ(rel(b), (box {24, 0, 18, 10}));
    EXPECT_EQ(rel(c), (box {46, 0, 54, 10}));
    // Hiding an item after a layout pass gives its room to the others; showing
    // it takes the room back.
    obj_show(a, false);
    layout_update();
    // Without a there is one gap: 100 - 4 = 96 shared 1:3 gives 24 and 72.
    EXPECT_EQ(rel(b), (box {0, 0, 24, 10}));
    EXPECT_EQ(rel(c), (box {28, 0, 72, 10}));
    obj_show(a, true);
    layout_update();
    EXPECT_EQ(rel(b), (box {24, 0, 18, 10}));

    obj *w = bare(scr, 70, size_content);
    flex_set(w, flex_flow::row_wrap);
    set_pad_column(w, 5);
    set_pad_row(w, 3);
    obj *items[4];
    for (int i = 0; i < 4; i++)
        items[i] = bare(w, 30, 10 + i);
    layout_update();
    // Two 30 px items plus the 5 px gap take 65 of the 70 px, so the third item wraps to a new
    // track.
    EXPECT_EQ(rel(items[1]), (box {35, 0, 30, 11}));
    EXPECT_EQ(rel(items[2]),
              (box {0, 14, 30, 12})); // second track below the first (height 11) + gap 3
    EXPECT_EQ(rel(items[3]), (box {35, 14, 30, 13}));
    // The content height ends with the second track: it starts at 14 and its tallest item is 13
    // high.
    EXPECT_EQ(obj_height(w), 14 + 13);
}

TEST_F(GuiTest, ShownItemIsPlacedWhenItsContentSizedRowKeepsItsSize)
{
    // A content-high row with a full-width grow item: showing a second item of the same
    // height leaves the row's size as it was, and the new item must still be placed.
    obj *p = bare(scr, 100, 100);
    obj *row = bare(p, 100, size_content);
    flex_set(row, flex_flow::row);
    obj *a = bare(row, 20, 10);
    // The 0 x 1 grow item takes all 60 free px between a and b, pushing b to 100 - 20 = 80.
    obj *gap = bare(row, 0, 1);
    set_flex_grow(gap, 1);
    obj *b = bare(row, 20, 10);
    obj_show(b, false);
    layout_update();
    obj_show(b, true);
    layout_update();
    EXPECT_EQ(rel(a), (box {0, 0, 20, 10}));
    EXPECT_EQ(rel(b), (box {80, 0, 20, 10}));
    // The row height comes from the 10 px items, not from the 1 px gap item.
    EXPECT_EQ(obj_height(row), 10);
}

TEST_F(GuiTest, FlexColumnSpaceBetweenAndIgnoreLayout)
{
    obj *p = bare(scr, 60, 100);
    flex_set(p, flex_flow::column);
    // Main axis vertical: space_between puts a at 0 and b at 100 - 20 = 80. Cross centring gives x
    // (60 - 20) / 2 = 20 and (60 - 40) / 2 = 10.
    flex_align_set(p, flex_align::space_between, flex_align::center, flex_align::center);
    obj *a = bare(p, 20, 10);
    obj *b = bare(p, 40, 20);
    obj *free_obj = bare(p, 5, 5);
    // With flag_ignore_layout the object keeps its own 50,50 and is left out of the space
    // distribution, so b still ends at the bottom.
    obj_set_flag(free_obj, flag_ignore_layout, true);
    obj_move_to(free_obj, 50, 50);
    layout_update();
    EXPECT_EQ(rel(a), (box {20, 0, 20, 10}));
    EXPECT_EQ(rel(b), (box {10, 80, 40, 20}));
    EXPECT_EQ(rel(free_obj), (box {50, 50, 5, 5}));
}

TEST_F(GuiTest, GridTracksSpansAndAlignment)
{
    // grid_end ends each track list; the grid_content row takes its height from a (12), so row 1
    // starts at 12 + 4 = 16.
    static const coord cols[] = {40, grid_fr(1), grid_fr(2), grid_end};
    static const coord rows[] = {grid_content, 30, grid_end};
    obj *g = bare(scr, 200, 100);
    grid_set(g, cols, rows);
    set_pad_column(g, 5);
    set_pad_row(g, 4);
    obj *a = bare(g, 10, 12);
    // Arguments run column align, column, span, then row align, row, span.
    grid_cell_set(a, grid_align::stretch, 0, 1, grid_align::start, 0, 1);
    obj *b = bare(g, 10, 10);
    grid_cell_set(b, grid_align::center, 1, 1, grid_align::end, 0, 1);
    obj *c = bare(g, 10, 10);
    grid_cell_set(c, grid_align::stretch, 1, 2, grid_align::stretch, 1, 1);
    obj *d = bare(g, 10, 10);
    grid_cell_set(d, grid_align::end, 2, 1, grid_align::center, 0, 1);
    layout_update();
    // Columns: 40, then 150 left minus gaps 10 = 150 -> 50 and 100 at x 45 and 100.
    EXPECT_EQ(rel(a), (box {0, 0, 40, 12}));
    // Centred in column 1: 45 + (50 - 10) / 2 = 65; end of the 12 px row: 12 - 10 = 2.
    EXPECT_EQ(rel(b), (box {65, 2, 10, 10}));
    // Spanning columns 1 and 2 with the gap between them: 50 + 5 + 100 = 155 wide, stretched to
    // the 30 px row.
    EXPECT_EQ(rel(c), (box {45, 16, 155, 30}));
    // End of column 2: 100 + 100 - 10 = 190; centred in the 12 px row: (12 - 10) / 2 = 1.
    EXPECT_EQ(rel(d), (box {190, 1, 10, 10}));
}

TEST_F(GuiTest, SizeChangedEventAndLabelContentSize)
{
    obj *p = bare(scr, 100, 100);
    int changes = 0;
    obj_listen(
        p, [](event *e) { ++*(int *)e->user_data; }, ev_size_changed, &changes);
    layout_update();
    // base holds whatever the first pass sent, so only changes after it are counted.
    int base = changes;
    obj_resize(p, 120, 100);
    layout_update();
    EXPECT_EQ(changes, base + 1);
    // A pass with nothing changed sends no further size event.
    layout_update();
    EXPECT_EQ(changes, base + 1);

    obj *l = label_create(p);
    label_set_text(l, "Hello");
    layout_update();
    coord w1 = obj_width(l);
    EXPECT_GT(w1, 20);
    // Content-sized with a single line, the label is exactly one line of the default font high.
    EXPECT_EQ(obj_height(l), font_line_height(font_default()));
    label_set_text(l, "Hello again, world");
    layout_update();
    EXPECT_GT(obj_width(l), w1);
    // Fixed width wraps and grows in height.
    obj_set_w(l, 50);
    layout_update();
    EXPECT_GE(obj_height(l), 2 * font_line_height(font_default()));
}
