// The aux volume link page (page 13): which of aux outputs 1..6 move with the
// main output's volume (parameter 5277, bit i for aux output i + 1). It lives in
// the output page's host.
#include "app/pages/outlink_page.h"

#include "app/page.h"
#include "app/pages/dyn_core.h"
#include "app/pages/home.h"
#include "app/palette.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/event.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// Per-view state owned by the view through its user data and freed by view_deleted; tiles[i]
// stands for aux output i + 1 and bit i of the link word.
struct outlink_state {
    obj *view, *close;
    obj *tiles[OUTLINK_TILES];
};

outlink_state *state_of(obj *view)
{
    // Null for a null view or one without state, so every slot checks the result.
    return view ? static_cast<outlink_state *>(gui::obj_user_data(view)) : nullptr;
}

void show_word(outlink_state *st, uint16_t w)
{
    // Bit i checks tile i, so 0x05 checks the first and third tiles; bits from OUTLINK_TILES up
    // are ignored.
    for (int i = 0; i < OUTLINK_TILES; i++)
        gui::obj_set_state(st->tiles[i], gui::state_checked, (w >> i) & 1);
}

void tile_clicked(gui::event *e)
{
    auto *st = static_cast<outlink_state *>(gui::event_user_data(e));
    // The tile has toggled itself; the set is what the tiles show, and the
    // bits above aux 6 mean nothing here, so they go out as 0.
    uint16_t w = 0;
    for (int i = 0; i < OUTLINK_TILES; i++)
        if (gui::obj_has_state(st->tiles[i], gui::state_checked))
            w |= uint16_t(1u << i);
    // The word goes out on every tap, even when it equals the stored value.
    param_set(ID_AUX_LINK, w);
}

void close_clicked(gui::event *e)
{
    auto *st = static_cast<outlink_state *>(gui::event_user_data(e));
    // Hides the host instead of deleting the view, and only when the parent is a page host.
    if (obj *host = st->view->parent; host && is_page_host(host))
        gui::obj_show(host, false);
}

void view_deleted(gui::event *e) { delete static_cast<outlink_state *>(gui::event_user_data(e)); }

void create(obj *view, page_id)
{
    // Value-initialised, so close and every tile start null until create sets them.
    auto *st = new outlink_state {};
    st->view = view;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_pct(60), pal_black, 0, 0);
    gui::obj_set_flag(view, gui::flag_scrollable, false);
    gui::obj_set_flag(view, gui::flag_clickable, true); // the page below takes no touch

    obj *panel = dialog_panel_create(view, gui::pct(80), gui::pct(80), 12, 12);
    st->close = dialog_close_create(panel);
    gui::obj_listen(st->close, close_clicked, gui::ev_clicked, st);

    obj *grid = gui::obj_create(panel);
    set_box_style(grid, gui::size_content, gui::size_content, 0, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(grid, gui::flag_scrollable, false);
    // Three content-sized columns and two rows; tile i goes to column i % 3 and row i / 3, so tile
    // 4 lands in column 1 of row 1.
    static const gui::coord cols[] = {gui::grid_content, gui::grid_content, gui::grid_content,
                                      gui::grid_end};
    static const gui::coord rows[] = {gui::grid_content, gui::grid_content, gui::grid_end};
    gui::grid_set(grid, cols, rows);
    gui::set_pad_gap(grid, 12);
    gui::obj_center(grid);
    for (int i = 0; i < OUTLINK_TILES; i++) {
        obj *t = flat_button_create(grid);
        gui::set_size(t, 256, 80);
        gui::set_bg_color(t, pal_panel);
        gui::set_bg_color(t, gui::palette_main(gui::palette::blue), gui::state_checked);
        gui::set_radius(t, 4);
        gui::set_text_color(t, pal_white);
        if (obj *l = flat_button_label(t))
            gui::set_text_font(l, font_get(24));
        // The checkable flag makes each tap toggle the tile's checked state, which tile_clicked
        // then reads.
        gui::obj_set_flag(t, gui::flag_checkable, true);
        gui::grid_cell_set(t, gui::grid_align::start, i % 3, 1, gui::grid_align::start, i / 3, 1);
        gui::obj_listen(t, tile_clicked, gui::ev_clicked, st);
        st->tiles[i] = t;
    }
}

// Each selection relabels the tiles from the current output strip names, then calls request_read
// and announce_stored for ID_AUX_LINK; on_param shows the word when it arrives.
void on_select(obj *view, int, int)
{
    outlink_state *st = state_of(view);
    if (!st)
        return;
    for (int i = 0; i < OUTLINK_TILES; i++)
        flat_button_set_text(st->tiles[i], strip_display_name(CH_OUTPUT, unsigned(i)));
    request_read(ID_AUX_LINK);
    announce_stored(ID_AUX_LINK);
}

void on_show(obj *view)
{
    // Keeps the close button in front of the panel's other children each time the page appears.
    if (outlink_state *st = state_of(view))
        gui::obj_bring_to_front(st->close);
}

void on_param(obj *view, uint16_t id, uint16_t value, bool)
{
    outlink_state *st = state_of(view);
    // Any other parameter is ignored.
    if (st && id == ID_AUX_LINK)
        show_word(st, value);
}

// A renamed strip relabels only the tile whose output strip number equals s.
void on_name(obj *view, uint8_t s, const char *)
{
    outlink_state *st = state_of(view);
    if (!st)
        return;
    for (int i = 0; i < OUTLINK_TILES; i++)
        if (s == strip_no_of(CH_OUTPUT, unsigned(i)))
            flat_button_set_text(st->tiles[i], strip_display_name(CH_OUTPUT, unsigned(i)));
}

const page_desc outlink_desc = {
    PAGE_OUTLINK, "outlink", create,  nullptr, on_show, on_select, nullptr, nullptr,
    nullptr,      on_param,  on_name, nullptr, nullptr, nullptr,   nullptr,
};
page_registrar reg(&outlink_desc);

} // namespace

obj *outlink_tile(obj *view, int i)
{
    outlink_state *st = state_of(view);
    // Returns null for an index out of range or a view without state.
    return st && i >= 0 && i < OUTLINK_TILES ? st->tiles[i] : nullptr;
}

obj *outlink_close_button(obj *view)
{
    // Returns null when the view has no state.
    outlink_state *st = state_of(view);
    return st ? st->close : nullptr;
}
