// The DCA page: a panel of tiles, one per strip of the fader layers, checked
// when the strip belongs to the DCA group shown. The tiles follow the group's
// membership words; a tap assigns or removes the strip (and its stereo partner).
#include "app/pages/dca_page.h"

#include <cstdint>
#include <cstdlib>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/home.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/color.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

// Set to the group number each time on_select opens a valid group; otherwise it keeps its zero
// start value.
int dca_page_index;

namespace {

// build_section runs once per section in this order, so tiles are stored with all inputs first,
// then output buses, then effect returns.
constexpr int SECTIONS = 3;
// A new row starts after six tiles, and the last row is padded to six with invisible tiles.
constexpr int TILES_PER_ROW = 6;
// TILE_BG is the colour of a tile that takes taps, TILE_LOCKED that of a tile greyed by the kind
// lock; BACK_PRESSED recolours the back image while it is pressed.
constexpr uint16_t TILE_BG = 0x630C;
constexpr uint16_t TILE_LOCKED = 0x3186;
constexpr uint16_t BACK_PRESSED = 0x051F;

// Sections in their order on the page.
const unsigned section_kind[SECTIONS] = {CH_INPUT, CH_OUTPUT, CH_FX};

// kind and index name the strip the tile stands for, and label shows its long name.
struct dca_tile {
    obj *tile;
    obj *label;
    unsigned kind, index;
};

// One per page view, allocated in create and freed on the view's delete event. tiles[0..count) are
// filled in section order, and tile_of maps a strip number back to its slot in tiles.
struct dca_state {
    obj *view;
    unsigned type; // CH_DCA
    // The group shown. It is set only by on_select after a range check and is zero before that.
    unsigned d;
    obj *back;
    obj *title;
    obj *clear;
    dca_tile tiles[STRIP_COUNT];
    int count;
    int section_count[SECTIONS];
    int tile_of[STRIP_COUNT]; // -1: no tile
    // Copied from the channel core's return values on show and select; back_clicked goes to the
    // brief page when the origin is ORIGIN_BRIEF, and to the layer page otherwise.
    int return_origin, return_index;
    bool opened; // "DCA" until a group is opened
    // Merges refresh requests: it is set when a pass is queued and cleared when the pass runs, so
    // a burst of parameter changes costs one pass over the tiles.
    bool refresh_pending;
};

// The latest page's state, read by the test accessors. It is cleared when that view is deleted, so
// they then return null.
dca_state *state;

void run_hook(void (*hook)())
{
    // Hooks in g_store_hooks may be unset; a null hook is skipped.
    if (hook)
        hook();
}

bool checked(const obj *o) { return gui::obj_has_state(o, gui::state_checked); }

// A group holds strips of one kind: once a tile is checked, tiles of the other
// kinds turn grey and take no taps until the last one is removed.
void apply_kind_lock(dca_state *st)
{
    // kind_on is indexed by the tile's kind, so every kind listed in section_kind must be below 4.
    bool kind_on[4] = {};
    bool any = false;
    for (int i = 0; i < st->count; i++)
        if (checked(st->tiles[i].tile)) {
            kind_on[st->tiles[i].kind] = true;
            any = true;
        }
    for (int i = 0; i < st->count; i++) {
        // Example: with one input tile checked, any is true and only kind_on of the input kind is
        // set, so every output and effect tile becomes unclickable and TILE_LOCKED. With nothing
        // checked, every tile is open.
        bool open = !any || kind_on[st->tiles[i].kind];
        obj *t = st->tiles[i].tile;
        gui::obj_set_flag(t, gui::flag_clickable, open);
        gui::set_bg_color(t, open ? TILE_BG : TILE_LOCKED);
    }
}

// Queued pass that rereads each tile's checked state from the group's membership and then
// recomputes the kind lock.
void refresh(void *user, void *)
{
    auto *st = static_cast<dca_state *>(user);
    // Cleared first, so a change that arrives from here on queues a new pass.
    st->refresh_pending = false;
    for (int i = 0; i < st->count; i++) {
        const dca_tile &t = st->tiles[i];
        gui::obj_set_state(t.tile, gui::state_checked,
                           strip_in_dca(st->d, strip_no_of(t.kind, t.index)));
    }
    apply_kind_lock(st);
}

void schedule_refresh(dca_state *st)
{
    if (st->refresh_pending)
        return;
    st->refresh_pending = true;
    call_later_for(st->view, refresh, st, nullptr, 0);
}

void show_texts(dca_state *st)
{
    // The title stays "DCA" until a group is opened; the range check keeps strip_long_name inside
    // the DCA range.
    if (st->opened && st->d < DCA_COUNT)
        gui::label_set_text(st->title, strip_long_name(CH_DCA, st->d));
    flat_button_set_text(st->clear, lang_text("全部取消"));
    for (int i = 0; i < st->count; i++)
        gui::label_set_text(st->tiles[i].label,
                            strip_long_name(st->tiles[i].kind, st->tiles[i].index));
}

void tile_clicked(gui::event *e)
{
    auto *st = static_cast<dca_state *>(gui::event_user_data(e));
    obj *t = e->current;
    // The strip comes back from the tag. Example: kind 1, index 5 were stored as 261; 261 >> 8
    // gives 1 and 261 & 0xFF gives 5.
    int tag = int(intptr_t(gui::obj_user_data(t)));
    unsigned kind = unsigned(tag) >> 8, index = unsigned(tag) & 0xFF;
    // The tile's checked state at this point is the membership that gets written.
    bool on = checked(t);
    group_member_set(CH_DCA, st->d, strip_no_of(kind, index), on);
    // For the first strip of a linked pair, the partner at index + 1 gets the same membership; the
    // partner's own tile is not changed here.
    if (strip_link_role(kind, index) == ROLE_FIRST)
        group_member_set(CH_DCA, st->d, strip_no_of(kind, index + 1), on);
    apply_kind_lock(st);
}

void clear_clicked(gui::event *e)
{
    auto *st = static_cast<dca_state *>(gui::event_user_data(e));
    // Only the non-zero member words are written to 0; the tiles are unchecked at once instead of
    // waiting for a refresh.
    dca_members_clear(st->d);
    for (int i = 0; i < st->count; i++)
        gui::obj_set_state(st->tiles[i].tile, gui::state_checked, false);
    run_hook(g_store_hooks.led_refresh_all);
}

void back_clicked(gui::event *e)
{
    auto *st = static_cast<dca_state *>(gui::event_user_data(e));
    // Without a root view there is nowhere to go, so the tap is ignored.
    if (!g_shell.root)
        return;
    if (st->return_origin == ORIGIN_BRIEF) {
        navigate_to(g_shell.root, PAGE_BRIEF);
        if (obj *v = find_view(g_shell.root, PAGE_BRIEF))
            page_select(v, 0, 0, true);
    } else {
        navigate_to(g_shell.root, PAGE_LAYER);
        if (obj *v = find_view(g_shell.root, PAGE_LAYER))
            page_select(v, 0, -2, true);
    }
    run_hook(g_store_hooks.led_refresh_all);
}

// ---- layout

obj *tile_row(obj *panel)
{
    obj *row = gui::obj_create(panel);
    // A transparent row 56 px high that neither scrolls nor takes taps, so only its tiles react.
    set_box_style(row, gui::pct(100), 56, 0, gui::opa_0, 0, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    gui::obj_set_flag(row, gui::flag_clickable, false);
    return row;
}

obj *tile_create(obj *row)
{
    obj *t = gui::obj_create(row);
    set_box_style(t, -1, gui::pct(100), 0, gui::opa_cover, TILE_BG, 4, 0);
    // The checked state shows light blue; otherwise the tile shows TILE_BG, or TILE_LOCKED once
    // apply_kind_lock has locked it.
    gui::set_bg_color(t, gui::palette_main(gui::palette::light_blue), gui::state_checked);
    gui::obj_set_flag(t, gui::flag_scrollable, false);
    return t;
}

// Every layer item of the kind, in layer-table order, once, without the main
// output and hidden strips.
void build_section(dca_state *st, obj *panel, int section)
{
    unsigned kind = section_kind[section];
    obj *spacer = gui::obj_create(panel);
    set_box_style(spacer, gui::pct(100), 4, 0, gui::opa_0, 0, 0, 0);
    obj *row = nullptr;
    int in_row = 0;
    for (int l = 0; l < layer_count && l < LAYER_MAX; l++) {
        const layer_desc &layer = layer_table[l];
        for (int i = 0; i < layer.count; i++) {
            const layer_item &it = layer.items[i];
            if (it.type != kind || it.hidden)
                continue;
            if (kind == CH_OUTPUT && (it.index == OUTPUT_MAIN_L || it.index == OUTPUT_MAIN_R))
                continue;
            strip_no s = strip_no_of(it.type, it.index);
            // A strip placed in several layers gets only one tile, because tile_of is already set.
            // The count cap keeps tiles from overflowing.
            if (s >= STRIP_COUNT || st->tile_of[s] >= 0 || st->count >= int(STRIP_COUNT))
                continue;
            // Example: 8 tiles give one row of 6 and one of 2, and the padding loop adds 4
            // invisible tiles to the second row.
            if (!row || in_row == TILES_PER_ROW) {
                row = tile_row(panel);
                in_row = 0;
            }
            dca_tile &t = st->tiles[st->count];
            t.kind = it.type;
            t.index = it.index;
            t.tile = tile_create(row);
            gui::obj_set_flag(t.tile, gui::flag_clickable, true);
            gui::obj_set_flag(t.tile, gui::flag_checkable, true);
            // The tag lets tile_clicked find kind and index without a lookup.
            gui::obj_set_user_data(
                t.tile, reinterpret_cast<void *>(intptr_t(group_tile_tag(t.kind, t.index))));
            gui::obj_listen(t.tile, tile_clicked, gui::ev_value_changed, st);
            t.label = gui::label_create(t.tile);
            gui::set_text_color(t.label, gui::color_white);
            gui::obj_center(t.label);
            // tile_of and the section count grow together with count; section_count is read by
            // dca_page_section_count.
            st->tile_of[s] = st->count++;
            st->section_count[section]++;
            in_row++;
        }
    }
    // The last row keeps the tile width of the others.
    while (row && in_row < TILES_PER_ROW) {
        // Padding tiles are transparent and take no taps, so they only hold the width.
        obj *pad = tile_create(row);
        gui::obj_set_flag(pad, gui::flag_clickable, false);
        gui::set_bg_opa(pad, gui::opa_0);
        in_row++;
    }
}

void view_deleted(gui::event *e)
{
    auto *st = static_cast<dca_state *>(gui::event_user_data(e));
    // state is cleared only when it still points here, so the state of a newer page is kept.
    if (state == st)
        state = nullptr;
    // Released with free, matching the calloc in create.
    std::free(st);
}

void create(obj *view, page_id)
{
    // calloc zeroes every field: group 0, counts 0, flags false. tile_of is then set to -1 because
    // 0 is a valid slot.
    auto *st = static_cast<dca_state *>(std::calloc(1, sizeof(dca_state)));
    st->view = view;
    st->type = CH_DCA;
    for (int &t : st->tile_of)
        t = -1;
    state = st;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    gui::set_size(view, gui::pct(100), gui::pct(100));
    gui::set_pad_all(view, 32);
    gui::set_bg_opa(view, gui::opa_cover);
    gui::set_bg_color(view, pal_panel_dark);
    gui::set_text_font(view, font_get(20));
    gui::set_text_color(view, gui::color_white);
    set_flex(view, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 0);

    st->back = gui::img_create(view);
    gui::img_set_src(st->back, res_path("res/common/img_back.png"));
    gui::obj_set_flag(st->back, gui::flag_ignore_layout, true);
    gui::set_pad_ver(st->back, 12);
    gui::set_pad_right(st->back, 48);
    // The back image is kept out of the flex layout, and the -32 offsets cancel the view's 32 px
    // padding to put it in the corner.
    gui::obj_place(st->back, gui::align::top_left, -32, -32);
    gui::set_image_recolor(st->back, BACK_PRESSED, gui::state_pressed);
    gui::set_image_recolor_opa(st->back, gui::opa_cover, gui::state_pressed);
    gui::obj_set_flag(st->back, gui::flag_clickable, true);
    gui::obj_listen(st->back, back_clicked, gui::ev_clicked, st);

    st->title = gui::label_create(view);
    gui::set_text_font(st->title, font_get(24));
    gui::set_text_color(st->title, gui::color_white);
    gui::obj_set_flag(st->title, gui::flag_ignore_layout, true);
    gui::obj_place(st->title, gui::align::top_mid, 0, -16);
    gui::label_set_text(st->title, "DCA");

    obj *panel = gui::obj_create(view);
    set_box_style(panel, gui::pct(100), gui::size_content, 8, gui::opa_cover, pal_panel, 6, 0);
    set_flex(panel, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(panel, gui::flag_scrollable, false);
    gui::obj_set_flag(panel, gui::flag_clickable, false);
    obj *line = gui::obj_create(panel);
    set_box_style(line, gui::pct(100), 0, 0, gui::opa_0, 0, 0, 0);
    // Tiles are built in section order before the CLEAR row, so the stored order matches the order
    // on screen.
    for (int s = 0; s < SECTIONS; s++)
        build_section(st, panel, s);

    obj *gap = gui::obj_create(view);
    set_box_style(gap, gui::pct(100), 32, 0, gui::opa_0, 0, 0, 0);
    obj *row = gui::obj_create(view);
    set_box_style(row, gui::pct(100), 60, 0, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    gui::obj_set_flag(row, gui::flag_clickable, false);
    st->clear = flat_button_create(row);
    gui::set_size(st->clear, 200, gui::pct(100));
    gui::set_border_width(st->clear, 0);
    gui::obj_center(st->clear);
    gui::obj_listen(st->clear, clear_clicked, gui::ev_clicked, st);
    // Tile labels get their names now; the title stays "DCA" because no group is open yet.
    show_texts(st);
}

void on_show(obj *view)
{
    auto *st = static_cast<dca_state *>(gui::obj_user_data(view));
    if (!st)
        return;
    // The return target is recorded each time the page is shown, even when no group is selected.
    st->return_origin = chan_return_origin;
    st->return_index = chan_return_index;
}

void on_select(obj *view, int, int d)
{
    auto *st = static_cast<dca_state *>(gui::obj_user_data(view));
    // A group number out of range is ignored, and the group shown before stays.
    if (!st || d < 0 || d >= int(DCA_COUNT))
        return;
    st->return_origin = chan_return_origin;
    st->return_index = chan_return_index;
    st->d = unsigned(d);
    st->opened = true;
    dca_page_index = d;
    // Texts change at once; membership follows through the queued refresh.
    show_texts(st);
    schedule_refresh(st);
    run_hook(g_store_hooks.led_refresh_all);
}

void on_param(obj *view, uint16_t id, uint16_t, bool)
{
    auto *st = static_cast<dca_state *>(gui::obj_user_data(view));
    // A parameter of any DCA group queues a refresh, not only one of the group shown.
    if (st && id <= ID_LAST && meta_chan_type(id) == CH_DCA)
        schedule_refresh(st);
}

const page_desc dca_desc = {
    PAGE_DCA, "dca",    create,  nullptr, on_show, on_select, nullptr, nullptr,
    nullptr,  on_param, nullptr, nullptr, nullptr, nullptr,   nullptr,
};
page_registrar registrar(&dca_desc);

} // namespace

void dca_members_clear(unsigned d)
{
    if (d >= DCA_COUNT)
        return;
    // Four member words follow PC_DCA_MEMBERS. Words already zero are not written, so clearing an
    // empty group writes nothing.
    for (unsigned w = 0; w < 4; w++) {
        param_id id = id_of(CH_DCA, d, PC_DCA_MEMBERS + w);
        if (id <= ID_LAST && param_get(id) != 0)
            param_set(id, 0);
    }
}

obj *dca_page_tile(strip_no s)
{
    // Null when there is no page state, the strip number is out of range, or the strip has no
    // tile.
    return state && s < STRIP_COUNT && state->tile_of[s] >= 0 ? state->tiles[state->tile_of[s]].tile
                                                              : nullptr;
}

int dca_page_section_count(int section)
{
    return state && section >= 0 && section < SECTIONS ? state->section_count[section] : 0;
}

obj *dca_page_clear_button() { return state ? state->clear : nullptr; }
obj *dca_page_title() { return state ? state->title : nullptr; }
obj *dca_page_back() { return state ? state->back : nullptr; }
