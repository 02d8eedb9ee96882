// The mute group page: three group buttons with their MUTE switches above four
// grids of strip tiles. The tiles show the members of the group chosen; a tap
// makes the strip (and its stereo partner) a member or not. Membership and the
// mute switch go through the store, whose mute rule mutes the members.
// Sections: tiles and pairs, refresh, actions, layout, page slots, test access.
#include "app/pages/mute_group_page.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "app/page.h"
#include "app/pages/dca_page.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

// The panel's LED recompute after a group's mute changed; the hardware panel
// module provides it when linked in.
__attribute__((weak)) void led_recompute() { }

namespace {

// Fill colour of every plain, group and tile button, and of a mute button while it is off.
constexpr uint16_t BUTTON_BG = 0x52CB;
// Fill colour a mute button takes while it is checked.
constexpr uint16_t MUTE_ON = 0xE002;
// Upper bound on a tile's height; resize_tiles lowers it to half the tile width when that is
// smaller.
constexpr int TILE_MAX_HEIGHT = 48;
constexpr int MAX_COLUMNS = 16;
constexpr int MAX_ROWS = 8;
// Largest tile count of any grid spec; both grid_spec and mg_grid size their arrays by it, so no
// spec count may exceed it.
constexpr int GRID_TILES_MAX = 26;
constexpr uint32_t NAME_DELAY_MS = 500;

// One grid's strips as (kind, index) pairs; only the first count entries are read.
struct grid_spec {
    int count;
    struct {
        uint8_t kind, index;
    } strips[GRID_TILES_MAX];
};

// The four grids, in their order down the panel; each count must equal the number of pairs listed
// after it.
const grid_spec grid_specs[MUTE_GROUP_GRIDS] = {
    {26, {{1, 0},  {1, 1},  {1, 2},  {1, 3},  {1, 4},  {1, 5},  {1, 6},  {1, 7},  {1, 8},
          {1, 9},  {1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}, {1, 15}, {1, 16}, {1, 17},
          {1, 18}, {1, 19}, {1, 20}, {1, 21}, {1, 22}, {1, 23}, {1, 24}, {1, 25}}},
    {5, {{1, 26}, {1, 28}, {1, 32}, {2, 0}, {2, 1}}},
    {6, {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}},
    {2, {{3, 16}, {3, 17}}},
};

// A tile keeps its strip's kind and index so refresh, show_names and tile_of can reach the strip
// without decoding the tag stored as the tile's user data.
struct mg_tile {
    obj *tile;
    obj *label;
    unsigned kind, index;
};

// gr.count counts every tile built, hidden ones included; rows has one slot more than MAX_ROWS for
// the grid_end terminator.
struct mg_grid {
    obj *grid;
    mg_tile tiles[GRID_TILES_MAX];
    int count;
    gui::coord rows[MAX_ROWS + 1];
};

// The one heap block behind the page, reachable from the view's user data and from the global
// state; the three pending flags let several requests in a row share one deferred call.
struct mute_group_state {
    obj *view;
    obj *panel;
    obj *group_buttons[MUTE_GROUP_PAGE_GROUPS];
    obj *mute_buttons[MUTE_GROUP_PAGE_GROUPS];
    mg_grid grids[MUTE_GROUP_GRIDS];
    obj *select_all, *clear_all;
    radio_group *groups;
    int current; // -1: none
    int columns;
    // Column template shared by all four grids: columns entries of one fraction each, then
    // grid_end.
    gui::coord cols[MAX_COLUMNS + 1];
    bool refresh_pending, resize_pending, name_pending;
};

// Points at the most recently created page, or null once that view is deleted; only the test
// accessors read it.
mute_group_state *state;

// Inside a value-changed handler this gives the state the widget has just switched to.
bool checked(const obj *o) { return gui::obj_has_state(o, gui::state_checked); }

bool strip_hidden(unsigned kind, unsigned index)
{
    strip_no s = strip_no_of(kind, index);
    // A strip number outside the strip table counts as hidden, so it gets no tile.
    return s >= STRIP_COUNT || strip_table[s].hidden;
}

// The first strip of a stereo pair; the main output is one pair while the
// main outputs are linked (as they are from start-up on).
bool pair_first(unsigned kind, unsigned index)
{
    if (kind == CH_OUTPUT && index == OUTPUT_MAIN_L && (main_pair_linked || link_get(kind, index)))
        return true;
    return strip_link_role(kind, index) == ROLE_FIRST;
}

// Bus 17 shares the tile of bus 16 while the two are a stereo pair.
bool tile_hidden(unsigned kind, unsigned index)
{
    if (kind == CH_OUTPUT && index == OUTPUT_MAIN_R && pair_first(CH_OUTPUT, OUTPUT_MAIN_L))
        return true;
    return strip_hidden(kind, index);
}

// Marks the strip and, when it leads a stereo pair, the strip at index + 1 as well, so a pair
// always enters or leaves a group together.
void member_set(unsigned g, unsigned kind, unsigned index, bool on)
{
    group_member_set(CH_MUTE_GROUP, g, strip_no_of(kind, index), on);
    if (pair_first(kind, index))
        group_member_set(CH_MUTE_GROUP, g, strip_no_of(kind, index + 1), on);
}

// Rebuilds the whole page from the store: the group selection, the three mute switches and every
// tile's checked state; tiles show nothing checked while no group is chosen.
void refresh(void *user, void *)
{
    auto *st = static_cast<mute_group_state *>(user);
    st->refresh_pending = false;
    // An out-of-range current, such as one left by a change in group count, becomes -1 and clears
    // the radio selection instead of indexing past the button arrays.
    if (st->current < 0 || st->current >= MUTE_GROUP_PAGE_GROUPS) {
        st->current = -1;
        radio_select(st->groups, nullptr);
    } else {
        radio_select(st->groups, st->group_buttons[st->current]);
    }
    for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; g++)
        gui::obj_set_state(st->mute_buttons[g], gui::state_checked,
                           param_get(id_of(CH_MUTE_GROUP, unsigned(g), PC_MG_ON)) != 0);
    for (mg_grid &gr : st->grids)
        for (int i = 0; i < gr.count; i++) {
            const mg_tile &t = gr.tiles[i];
            bool on = st->current >= 0 && group_member(CH_MUTE_GROUP, unsigned(st->current),
                                                       strip_no_of(t.kind, t.index));
            gui::obj_set_state(t.tile, gui::state_checked, on);
        }
}

// Several changes in one pass cost a single refresh, run by call_later_for on the next cycle with
// no delay.
void schedule_refresh(mute_group_state *st)
{
    if (st->refresh_pending)
        return;
    st->refresh_pending = true;
    call_later_for(st->view, refresh, st, nullptr, 0);
}

// Rewrites every tile label, hidden tiles included, so a tile that shows again later already has
// its current name.
void show_names(mute_group_state *st)
{
    for (mg_grid &gr : st->grids)
        for (int i = 0; i < gr.count; i++)
            gui::label_set_text(gr.tiles[i].label,
                                strip_display_name(gr.tiles[i].kind, gr.tiles[i].index));
}

void names_later(void *user, void *)
{
    auto *st = static_cast<mute_group_state *>(user);
    st->name_pending = false;
    show_names(st);
}

// One common tile height per grid, from the width its columns give.
void resize_tiles(void *user, void *)
{
    auto *st = static_cast<mute_group_state *>(user);
    st->resize_pending = false;
    // Brings the coordinates up to date first; otherwise tiles would be measured at their previous
    // size.
    gui::layout_update();
    for (mg_grid &gr : st->grids) {
        int width = 0;
        // Measures the first visible tile only; all visible tiles share a column width because
        // every column is one fraction.
        for (int i = 0; i < gr.count && !width; i++)
            if (!gui::obj_has_flag(gr.tiles[i].tile, gui::flag_hidden))
                width = gr.tiles[i].tile->coords.x2 - gr.tiles[i].tile->coords.x1 + 1;
        // A grid whose tiles are all hidden keeps its heights.
        if (width <= 0)
            continue;
        // Worked numbers: a tile 80 wide gets height 40; one 120 wide gets 48, the cap.
        int h = width / 2 < TILE_MAX_HEIGHT ? width / 2 : TILE_MAX_HEIGHT;
        for (int i = 0; i < gr.count; i++)
            gui::set_height(gr.tiles[i].tile, h);
    }
}

// ---- actions

void group_clicked(gui::event *e)
{
    auto *st = static_cast<mute_group_state *>(gui::event_user_data(e));
    // Picks out which group button raised the event; refresh runs at once rather than deferred so
    // the tiles switch to the new group's members with the tap.
    for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; g++)
        if (e->current == st->group_buttons[g])
            st->current = g;
    refresh(st, nullptr);
}

void mute_clicked(gui::event *e)
{
    auto *st = static_cast<mute_group_state *>(gui::event_user_data(e));
    for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; g++)
        if (e->current == st->mute_buttons[g]) {
            // The store holds the mute state; led_recompute follows at once so the panel LEDs
            // reflect the new mute.
            param_set(id_of(CH_MUTE_GROUP, unsigned(g), PC_MG_ON), checked(e->current) ? 1 : 0);
            led_recompute();
        }
}

void tile_clicked(gui::event *e)
{
    auto *st = static_cast<mute_group_state *>(gui::event_user_data(e));
    // The tag packs kind in the bits above the low byte and index in the low byte, as the shifts
    // below unpack it.
    int tag = int(intptr_t(gui::obj_user_data(e->current)));
    if (st->current < 0) {
        // Without a group the tile goes back to what it showed.
        schedule_refresh(st);
        return;
    }
    // The tile's new checked state becomes the membership; member_set carries a stereo partner
    // along.
    member_set(unsigned(st->current), unsigned(tag) >> 8, unsigned(tag) & 0xFF,
               checked(e->current));
}

// SELECT ALL makes members only of the strips the user can see: a hidden strip
// has no tile on screen, and muting the group would silence it unseen. (The
// main right output follows the left one as its stereo partner.)
void all_clicked(gui::event *e)
{
    auto *st = static_cast<mute_group_state *>(gui::event_user_data(e));
    // One handler serves both buttons; the button that raised the event decides between select and
    // clear.
    bool on = e->current == st->select_all;
    if (st->current < 0)
        return;
    for (mg_grid &gr : st->grids)
        for (int i = 0; i < gr.count; i++) {
            mg_tile &t = gr.tiles[i];
            // Only selecting skips hidden tiles; clearing also removes hidden strips, so none
            // stays a member unseen.
            if (on && tile_hidden(t.kind, t.index))
                continue;
            // Sets the tile's look directly so it matches the new membership without waiting for a
            // refresh.
            gui::obj_set_state(t.tile, gui::state_checked, on);
            member_set(unsigned(st->current), t.kind, t.index, on);
        }
}

void grid_size_changed(gui::event *e)
{
    auto *st = static_cast<mute_group_state *>(gui::event_user_data(e));
    if (st->resize_pending)
        return;
    st->resize_pending = true;
    call_later_for(st->view, resize_tiles, st, nullptr, 0);
}

// ---- layout

obj *plain_button(obj *parent, const char *text)
{
    obj *b = flat_button_create(parent);
    gui::set_bg_color(b, BUTTON_BG);
    gui::set_border_width(b, 0);
    flat_button_set_text(b, lang_text(text));
    return b;
}

int visible_inputs()
{
    int v = 0;
    // Counts the visible strips among input indexes 0 to 25; create derives the column count from
    // it.
    for (unsigned i = 0; i < 26; i++)
        v += !strip_hidden(CH_INPUT, i);
    return v;
}

void build_grid(mute_group_state *st, int n)
{
    mg_grid &gr = st->grids[n];
    gr.grid = gui::obj_create(st->panel);
    set_box_style(gr.grid, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    gui::set_pad_gap(gr.grid, 4);
    gui::obj_set_flag(gr.grid, gui::flag_scrollable, false);
    gui::obj_set_flag(gr.grid, gui::flag_clickable, false);
    const grid_spec &spec = grid_specs[n];
    // cell counts only the visible tiles, so hidden tiles leave no gap in the grid.
    int cell = 0;
    for (int i = 0; i < spec.count; i++) {
        // gr.count grows for every spec entry, hidden ones too, so the tile array stays in spec
        // order.
        mg_tile &t = gr.tiles[gr.count++];
        t.kind = spec.strips[i].kind;
        t.index = spec.strips[i].index;
        t.tile = flat_button_create(gr.grid);
        gui::set_bg_color(t.tile, BUTTON_BG);
        gui::set_border_width(t.tile, 0);
        gui::set_size(t.tile, gui::pct(100), TILE_MAX_HEIGHT);
        gui::obj_set_flag(t.tile, gui::flag_checkable, true);
        gui::obj_set_user_data(t.tile,
                               reinterpret_cast<void *>(intptr_t(group_tile_tag(t.kind, t.index))));
        gui::obj_listen(t.tile, tile_clicked, gui::ev_value_changed, st);
        flat_button_set_text(t.tile, strip_display_name(t.kind, t.index));
        t.label = flat_button_label(t.tile);
        gui::set_text_line_space(t.label, -4);
        // A hidden tile is still built, labelled and listened to, but gets no grid cell.
        if (tile_hidden(t.kind, t.index)) {
            gui::obj_show(t.tile, false);
            continue;
        }
        gui::grid_cell_set(t.tile, gui::grid_align::stretch, cell % st->columns, 1,
                           gui::grid_align::center, cell / st->columns, 1);
        cell++;
    }
    // Rounded-up row count: 26 visible tiles in 7 columns give (26 + 6) / 7 = 4 rows; zero visible
    // tiles still gets one row.
    int rows = (cell + st->columns - 1) / st->columns;
    if (rows < 1)
        rows = 1;
    for (int r = 0; r < rows && r < MAX_ROWS; r++)
        gr.rows[r] = gui::grid_content;
    // Rows beyond MAX_ROWS are not described; the terminator goes after the last described row.
    gr.rows[rows < MAX_ROWS ? rows : MAX_ROWS] = gui::grid_end;
    gui::grid_set(gr.grid, st->cols, gr.rows);
    gui::obj_listen(gr.grid, grid_size_changed, gui::ev_size_changed, st);
}

void view_deleted(gui::event *e)
{
    // The global is cleared only when it still points at this page, so a newer page's pointer
    // survives; clearing it before the free keeps the accessors off freed memory.
    auto *st = static_cast<mute_group_state *>(gui::event_user_data(e));
    if (state == st)
        state = nullptr;
    radio_destroy(st->groups);
    std::free(st);
}

void create(obj *view, page_id)
{
    // calloc zeroes the block, so grid counts start at 0, pending flags at false and pointers at
    // null.
    auto *st = static_cast<mute_group_state *>(std::calloc(1, sizeof(mute_group_state)));
    st->view = view;
    // The first group is chosen when the page opens.
    st->current = 0;
    state = st;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    gui::set_size(view, gui::pct(100), gui::pct(100));
    gui::set_bg_opa(view, gui::opa_0);
    gui::set_text_font(view, font_get(18));
    gui::set_text_color(view, gui::color_white);

    st->panel = gui::obj_create(view);
    set_box_style(st->panel, gui::pct(100), gui::pct(100), 8, gui::opa_cover, pal_panel, 0, 0);
    gui::set_pad_hor(st->panel, 16);
    set_flex(st->panel, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(st->panel, gui::flag_clickable, false);

    obj *top = gui::obj_create(st->panel);
    set_box_style(top, gui::pct(50), 96, 0, gui::opa_0, 0, 0, 0);
    set_flex(top, gui::flex_flow::row, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(top, gui::flag_scrollable, false);
    gui::obj_set_flag(top, gui::flag_clickable, false);
    for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; g++) {
        obj *col = gui::obj_create(top);
        set_box_style(col, -1, gui::pct(100), 0, gui::opa_0, 0, 0, 0);
        set_flex(col, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
                 gui::flex_align::center, 4);
        gui::obj_set_flag(col, gui::flag_scrollable, false);
        gui::obj_set_flag(col, gui::flag_clickable, false);
        obj *b = flat_button_create(col);
        gui::set_bg_color(b, BUTTON_BG);
        gui::set_border_width(b, 0);
        gui::set_width(b, gui::pct(100));
        gui::set_flex_grow(b, 1);
        flat_button_set_text_fmt(b, "%d", g + 1);
        gui::obj_listen(b, group_clicked, gui::ev_clicked, st);
        st->group_buttons[g] = b;
        obj *m = plain_button(col, "静音");
        gui::set_width(m, gui::pct(100));
        gui::set_flex_grow(m, 1);
        gui::obj_set_flag(m, gui::flag_checkable, true);
        gui::set_bg_color(m, MUTE_ON, gui::state_checked);
        gui::obj_listen(m, mute_clicked, gui::ev_value_changed, st);
        st->mute_buttons[g] = m;
    }
    // The radio group makes the three group buttons exclusive; refresh drives its selection from
    // current.
    st->groups = radio_create(st->group_buttons, MUTE_GROUP_PAGE_GROUPS);

    int v = visible_inputs();
    // At least 7 columns, otherwise one per four visible inputs rounded up: 20 visible inputs give
    // (20 + 3) / 4 = 5, so 7; capped at MAX_COLUMNS.
    st->columns = (v + 3) / 4 > 7 ? (v + 3) / 4 : 7;
    if (st->columns > MAX_COLUMNS)
        st->columns = MAX_COLUMNS;
    for (int c = 0; c < st->columns; c++)
        st->cols[c] = gui::grid_fr(1);
    st->cols[st->columns] = gui::grid_end;
    // The column count must be settled before the grids are built, since build_grid places tiles
    // by it and shares cols.
    for (int n = 0; n < MUTE_GROUP_GRIDS; n++)
        build_grid(st, n);

    obj *bottom = gui::obj_create(st->panel);
    set_box_style(bottom, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(bottom, gui::flex_flow::row, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 16);
    gui::obj_set_flag(bottom, gui::flag_scrollable, false);
    gui::obj_set_flag(bottom, gui::flag_clickable, false);
    st->select_all = plain_button(bottom, "全选");
    st->clear_all = plain_button(bottom, "取消全选");
    for (obj *b : {st->select_all, st->clear_all}) {
        gui::set_size(b, 200, 48);
        gui::obj_listen(b, all_clicked, gui::ev_clicked, st);
    }
}

void on_show(obj *view)
{
    auto *st = static_cast<mute_group_state *>(gui::obj_user_data(view));
    if (!st)
        return;
    // Names and button texts are set again on each show to pick up renames and the current
    // language.
    show_names(st);
    flat_button_set_text(st->select_all, lang_text("全选"));
    flat_button_set_text(st->clear_all, lang_text("取消全选"));
    for (obj *m : st->mute_buttons)
        flat_button_set_text(m, lang_text("静音"));
    schedule_refresh(st);
}

void on_param(obj *view, uint16_t id, uint16_t, bool)
{
    auto *st = static_cast<mute_group_state *>(gui::obj_user_data(view));
    // The id bound is checked before the channel type is looked up; only mute-group parameters
    // trigger a refresh.
    if (st && id <= ID_LAST && meta_chan_type(id) == CH_MUTE_GROUP)
        schedule_refresh(st);
}

void on_name(obj *view, uint8_t, const char *)
{
    auto *st = static_cast<mute_group_state *>(gui::obj_user_data(view));
    // A burst of name changes within NAME_DELAY_MS produces one relabelling of all tiles.
    if (!st || st->name_pending)
        return;
    st->name_pending = true;
    call_later_for(st->view, names_later, st, nullptr, NAME_DELAY_MS);
}

// Of the page slots only create, on_show, on_param and on_name are filled; the rest are null.
const page_desc mute_group_desc = {
    PAGE_SET_MUTE_GROUP,
    "set_mute_group",
    create,
    nullptr,
    on_show,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    on_param,
    on_name,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};
page_registrar registrar(&mute_group_desc);

// Linear search over all four grids; hidden tiles are found too, so a hidden strip still yields
// its tile object.
mg_tile *tile_of(strip_no s)
{
    if (!state)
        return nullptr;
    for (mg_grid &gr : state->grids)
        for (int i = 0; i < gr.count; i++)
            if (strip_no_of(gr.tiles[i].kind, gr.tiles[i].index) == s)
                return &gr.tiles[i];
    return nullptr;
}

} // namespace

obj *mute_group_page_group_button(int g)
{
    // Each accessor returns null, -1 or 0 while no page exists or the index is out of range.
    return state && g >= 0 && g < MUTE_GROUP_PAGE_GROUPS ? state->group_buttons[g] : nullptr;
}

obj *mute_group_page_mute_button(int g)
{
    return state && g >= 0 && g < MUTE_GROUP_PAGE_GROUPS ? state->mute_buttons[g] : nullptr;
}

obj *mute_group_page_tile(strip_no s)
{
    mg_tile *t = tile_of(s);
    return t ? t->tile : nullptr;
}

obj *mute_group_page_select_all() { return state ? state->select_all : nullptr; }
obj *mute_group_page_clear_all() { return state ? state->clear_all : nullptr; }
int mute_group_page_current() { return state ? state->current : -1; }
int mute_group_page_columns() { return state ? state->columns : 0; }
