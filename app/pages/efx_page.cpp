// The effects page (page 6): one effect return's program and type with their
// two parameters, its EQ, its sends to aux 1..6 and the main pair, and its
// strip; the channel information of the effect (page 12) in its own host.
// The EQ, strip, selection and adjust column are the channel-page core's; this
// file adds the effect block, the sends, the INPUT button and the two popups.
//
// Sections: popups, layout, opening, remote changes, descriptor
#include <cstdio>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/efx_page.h"
#include "app/pages/home.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/fader.h"
#include "app/widgets/value_box.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

unsigned efx_page_index;

namespace {

// Both popups lay their tiles out as a 4 by 4 grid, so tile i sits at column i % 4 and row i / 4;
// tile 5, for example, lands in column 1, row 1.
constexpr int FX_TILES = 16;
constexpr int FX_SENDS = 8; // aux 1..6, main left, main right

// These values index efx_extra::popup and are the kind numbers that the test accessors at the end
// of the file take.
enum popup_kind : int { POPUP_PROGRAM = 0, POPUP_TYPE = 1 };

// A popup counts as open exactly while layer is non-null. popup_close resets every field at once,
// so cancel, ok, tiles and radio can only be used while layer is set.
struct fx_popup {
    obj *layer, *cancel, *ok;
    obj *tiles[FX_TILES];
    radio_group *radio;
};

// Allocated by build_middle, hung on chan_page::extra and freed by deleted. extra_of recovers it
// with a plain cast, so this page's extra must never hold anything else.
struct efx_extra {
    obj *select_label, *edit_img, *input_btn;
    fx_popup popup[2];
};

efx_extra *extra_of(chan_page *p) { return static_cast<efx_extra *>(p->extra); }

param_id fx_id(const chan_page *p, param_code code) { return id_of(CH_FX, p->index, code); }

// Program values above 16 count as user programs. Values 1..16 are the factory programs, and
// popup_open and show_program treat them the same way.
bool user_program(const chan_page *p) { return param_get(fx_program_id(p->index)) > 16; }

// The edit image: exactly while the effect box is selected and a user program
// is active.
void edit_img_update(chan_page *p)
{
    efx_extra *x = extra_of(p);
    // The null checks let this run safely on a page whose extra has already been freed and cleared
    // by deleted.
    if (x && x->edit_img)
        gui::obj_show(x->edit_img, radio_selected(p->radio) == p->fx_box && user_program(p));
}

// ---- popups

void popup_close(chan_page *p, int kind)
{
    efx_extra *x = extra_of(p);
    fx_popup &u = x->popup[kind];
    // Closing a popup that is already closed does nothing, which lets popups_close close both
    // kinds without checking first.
    if (!u.layer)
        return;
    // The layer pointer is saved before u is reset, because the reset wipes the struct's copy. The
    // radio group, which refers to the tiles, is destroyed before the layer is deleted.
    obj *layer = u.layer;
    radio_destroy(u.radio);
    u = {};
    gui::obj_delete(layer);
}

void popups_close(chan_page *p)
{
    popup_close(p, POPUP_PROGRAM);
    popup_close(p, POPUP_TYPE);
}

// Maps the radio group's selected tile back to its index. It returns -1 when nothing is selected,
// so pressing OK with no tile checked closes the popup without choosing anything.
int checked_tile(const fx_popup &u)
{
    obj *sel = radio_selected(u.radio);
    for (int i = 0; i < FX_TILES; i++)
        if (sel && u.tiles[i] == sel)
            return i;
    return -1;
}

// One handler serves the layer and both buttons of both popup kinds. It looks for the open popup
// whose layer, cancel or ok object is the event target; taps on anything else do nothing.
void popup_event(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    efx_extra *x = extra_of(p);
    obj *t = gui::event_target(e);
    for (int k = 0; k < 2; k++) {
        fx_popup &u = x->popup[k];
        if (!u.layer)
            continue;
        if (t == u.ok) {
            // The checked tile is read before popup_close, because closing destroys the radio
            // group and clears the tiles.
            int tile = checked_tile(u);
            popup_close(p, k);
            // In the program popup the tile index picks a program; in the type popup it picks a
            // type. Both are chosen for this page's effect index.
            if (tile >= 0) {
                if (k == POPUP_PROGRAM)
                    fx_program_choose(p->index, tile);
                else
                    fx_type_choose(p->index, tile);
            }
            return;
        }
        // Cancel, or a tap on the dark layer around the panel.
        if (t == u.cancel || t == u.layer) {
            popup_close(p, k);
            return;
        }
    }
}

// Cancel and OK are each 30 percent wide in an evenly spaced row, blue-grey at rest and orange
// while pressed. Both report to popup_event with the page as user data.
obj *popup_button(obj *row, const char *text, chan_page *p)
{
    obj *b = flat_button_create(row);
    gui::set_size(b, gui::pct(30), gui::pct(100));
    gui::set_bg_color(b, gui::palette_main(gui::palette::blue_grey));
    gui::set_bg_color(b, gui::palette_main(gui::palette::orange), gui::state_pressed);
    gui::set_radius(b, 4);
    flat_button_set_text(b, lang_text(text));
    gui::obj_listen(b, popup_event, gui::ev_clicked, p);
    return b;
}

void popup_open(chan_page *p, int kind)
{
    // Only one popup can be open at a time, because opening either kind first closes both.
    popups_close(p);
    efx_extra *x = extra_of(p);
    fx_popup &u = x->popup[kind];
    // The layer is a child of the active screen rather than of the page, so it covers the whole
    // display at 70 percent black. Ignoring layout keeps it out of any flex flow.
    u.layer = gui::obj_create(gui::screen_active());
    set_box_style(u.layer, gui::pct(100), gui::pct(100), 0, gui::opa_pct(70), pal_black, 0, 0);
    gui::obj_set_flag(u.layer, gui::flag_ignore_layout, true);
    gui::obj_set_flag(u.layer, gui::flag_scrollable, false);
    // A click on the dim layer itself reaches popup_event as the cancel case.
    gui::obj_listen(u.layer, popup_event, gui::ev_clicked, p);

    obj *panel = dialog_panel_create(u.layer, gui::pct(70), gui::size_content, 16, 8);
    set_flex(panel, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 16);

    obj *grid = gui::obj_create(panel);
    set_box_style(grid, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(grid, gui::flag_scrollable, false);
    static const gui::coord cols[] = {gui::grid_fr(1), gui::grid_fr(1), gui::grid_fr(1),
                                      gui::grid_fr(1), gui::grid_end};
    // Four fixed 64-pixel rows under four equal columns hold the 16 tiles.
    static const gui::coord rows[] = {64, 64, 64, 64, gui::grid_end};
    gui::grid_set(grid, cols, rows);
    gui::set_pad_gap(grid, 8);
    for (int i = 0; i < FX_TILES; i++) {
        obj *t = flat_button_create(grid);
        gui::set_bg_color(t, pal_panel);
        gui::set_bg_color(t, gui::palette_main(gui::palette::blue), gui::state_checked);
        gui::set_radius(t, 4);
        gui::set_text_color(t, pal_white);
        // Checkable tiles plus the radio group give a single choice, and the checked tile is drawn
        // blue.
        gui::obj_set_flag(t, gui::flag_checkable, true);
        gui::grid_cell_set(t, gui::grid_align::stretch, i % 4, 1, gui::grid_align::stretch, i / 4,
                           1);
        // Both kinds show the effect type name that fx_tile_type gives for the tile. The program
        // popup only adds the tile's 1-based number in front, so tile 0 reads "1." followed by its
        // type name.
        const char *name = effect_type_name(fx_tile_type(p->index, i));
        if (kind == POPUP_PROGRAM)
            flat_button_set_text_fmt(t, "%d. %s", i + 1, name);
        else
            flat_button_set_text(t, name);
        u.tiles[i] = t;
    }
    u.radio = radio_create(u.tiles, FX_TILES);

    obj *line = gui::obj_create(panel);
    set_box_style(line, gui::pct(100), 1, 0, gui::opa_cover, gui::palette_main(gui::palette::grey),
                  0, 0);

    obj *row = gui::obj_create(panel);
    set_box_style(row, gui::pct(100), 64, 0, gui::opa_0, 0, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::space_evenly, gui::flex_align::center,
             gui::flex_align::center, 0);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    u.cancel = popup_button(row, "取消", p);
    u.ok = popup_button(row, "确认", p);

    int type = param_get(fx_id(p, PC_FX_TYPE));
    // The preselected tile comes from the current type, mapped back to a tile through
    // fx_type_tile. A result of -1 means no tile is selected.
    int tile = fx_type_tile(p->index, type);
    // The program popup marks the current type only while a factory program runs.
    int prog = param_get(fx_program_id(p->index));
    // With program 18, a user program, the program popup opens with no tile checked, while the
    // type popup still marks the current type.
    if (kind == POPUP_PROGRAM && (prog < 1 || prog > 16))
        tile = -1;
    radio_select(u.radio, tile >= 0 ? u.tiles[tile] : nullptr);
}

// The type popup is for user programs only.
void type_popup_request(chan_page *p)
{
    if (user_program(p))
        popup_open(p, POPUP_TYPE);
}

void select_clicked(gui::event *e)
{
    popup_open(static_cast<chan_page *>(gui::event_user_data(e)), POPUP_PROGRAM);
}

void edit_clicked(gui::event *e)
{
    type_popup_request(static_cast<chan_page *>(gui::event_user_data(e)));
}

// A long press on the effect box is a second way into the type popup, beside the edit image.
void fx_box_long_pressed(gui::event *e)
{
    type_popup_request(static_cast<chan_page *>(gui::event_user_data(e)));
}

void input_clicked(gui::event *e)
{
    // Opens the effect's channel information in this page's own host. The host is shown and
    // raised, the page selection is cleared, and then the info page is selected with this effect's
    // index.
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    gui::obj_show(p->host, true);
    gui::obj_bring_to_front(p->host);
    chan_page_select(p, nullptr);
    if (obj *v = host_show_page(p->host, PAGE_CHINFO))
        page_select(v, CH_FX, int(p->index), true);
}

// ---- layout

obj *column(obj *parent, int w, int h, gui::flex_flow flow, int gap)
{
    // Returns a transparent, non-scrolling flex box whose items start at the main-axis start and
    // centre on the cross axis.
    obj *o = gui::obj_create(parent);
    set_box_style(o, w, h, 0, gui::opa_0, 0, 0, 0);
    set_flex(o, flow, gui::flex_align::start, gui::flex_align::center, gui::flex_align::center,
             gap);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    return o;
}

obj *divider(obj *parent)
{
    obj *d = gui::obj_create(parent);
    // A one-pixel vertical rule, 97 percent tall, drawn between the blocks of the lower row.
    set_box_style(d, 1, gui::pct(97), 0, gui::opa_cover, pal_frame, 0, 0);
    return d;
}

obj *effect_value_box(obj *parent, const char *title)
{
    // The box grows to fill its row and is at least 100 pixels wide. It uses font 18 for its text
    // and font 24 for its items part.
    obj *b = chan_value_box(parent, title, "-");
    gui::set_min_width(b, 100);
    gui::set_flex_grow(b, 1);
    gui::set_text_font(b, font_get(18));
    gui::set_text_font(b, font_get(24), gui::part_items);
    return b;
}

void build_middle(chan_page *p, obj *mid)
{
    // Called by chan_page_create to fill the middle area. It allocates the efx_extra that deleted
    // later frees and fills the page's fx_box, fx_param, sends and input_btn.
    auto *x = new efx_extra {};
    p->extra = x;

    obj *below = column(mid, gui::pct(100), -1, gui::flex_flow::row, 4);
    gui::set_flex_cross_place(below, gui::flex_align::start);

    // The effect block: program and type above, the two parameters below.
    obj *col = column(below, gui::pct(26), gui::pct(100), gui::flex_flow::column, 4);
    p->fx_box = effect_value_box(col, "效果");
    gui::set_size(p->fx_box, gui::pct(100), -1);
    // Each box is tagged with the parameter code it shows: PC_FX_VALUE here, PC_FX_PARAM and
    // PC_FX_PARAM + 1 for the two parameter boxes, and the send codes below.
    tag_set(p->fx_box, int(PC_FX_VALUE));
    gui::obj_listen(p->fx_box, fx_box_long_pressed, gui::ev_long_pressed, p);
    x->select_label = gui::label_create(p->fx_box);
    gui::label_set_text(x->select_label, lang_text("选择效果"));
    gui::set_text_color(x->select_label, gui::palette_main(gui::palette::light_blue));
    gui::set_text_font(x->select_label, font_get(18));
    // The select label and the edit image float over the box's top corners, outside its layout,
    // and are made clickable so they get their own click events.
    gui::obj_set_flag(x->select_label, gui::flag_ignore_layout, true);
    gui::obj_set_flag(x->select_label, gui::flag_clickable, true);
    gui::obj_place(x->select_label, gui::align::top_left, 4, 2);
    gui::obj_listen(x->select_label, select_clicked, gui::ev_clicked, p);
    x->edit_img = gui::img_create(p->fx_box);
    gui::img_set_src(x->edit_img, res_path("res/common/img_edit.png"));
    gui::set_image_recolor(x->edit_img, pal_white);
    gui::set_image_recolor_opa(x->edit_img, gui::opa_cover);
    gui::obj_set_flag(x->edit_img, gui::flag_ignore_layout, true);
    gui::obj_set_flag(x->edit_img, gui::flag_clickable, true);
    gui::obj_place(x->edit_img, gui::align::top_right, -4, 2);
    // Stays hidden until edit_img_update finds the effect box selected while a user program is
    // active.
    gui::obj_show(x->edit_img, false);
    gui::obj_listen(x->edit_img, edit_clicked, gui::ev_clicked, p);

    obj *params = column(col, gui::pct(100), -1, gui::flex_flow::row, 4);
    for (int i = 0; i < 2; i++) {
        p->fx_param[i] = effect_value_box(params, i == 0 ? "参数1" : "参数2");
        gui::set_height(p->fx_param[i], gui::pct(100));
        tag_set(p->fx_param[i], int(PC_FX_PARAM + unsigned(i)));
    }

    divider(below);

    // Sends, four a row.
    obj *sends = gui::obj_create(below);
    set_box_style(sends, -1, gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    static const gui::coord cols[] = {gui::grid_fr(1), gui::grid_fr(1), gui::grid_fr(1),
                                      gui::grid_fr(1), gui::grid_end};
    static const gui::coord rows[] = {gui::grid_fr(1), gui::grid_fr(1), gui::grid_end};
    gui::grid_set(sends, cols, rows);
    gui::set_pad_gap(sends, 4);
    gui::obj_set_flag(sends, gui::flag_scrollable, false);
    // send_codes follows the order of sends: six aux sends, then main left and main right. This
    // matches the titles that set_texts gives to sends[0..7].
    static const param_code send_codes[FX_SENDS] = {183, 184, 185, 186, 187, 188, 199, 200};
    for (int i = 0; i < FX_SENDS; i++) {
        obj *b = chan_value_box(sends, "", "0.0dB");
        gui::set_min_width(b, 100);
        // Send i sits at column i % 4, row i / 4. Sends 0..3 fill the first row, and main left and
        // main right end the second row at columns 2 and 3.
        gui::grid_cell_set(b, gui::grid_align::stretch, i % 4, 1, gui::grid_align::stretch, i / 4,
                           1);
        tag_set(b, int(send_codes[i]));
        p->sends[i] = b;
    }

    divider(below);

    obj *in_col = column(below, gui::pct(9), gui::pct(100), gui::flex_flow::column, 0);
    gui::flex_align_set(in_col, gui::flex_align::center, gui::flex_align::center,
                        gui::flex_align::center);
    x->input_btn = flat_button_create(in_col);
    // The core's chan_page also keeps a pointer to the INPUT button, next to the copy in
    // efx_extra.
    p->input_btn = x->input_btn;
    gui::set_size(x->input_btn, gui::pct(100), gui::pct(50));
    gui::set_bg_color(x->input_btn, pal_control_bg);
    gui::set_radius(x->input_btn, 6);
    gui::set_border_width(x->input_btn, 1);
    gui::set_border_color(x->input_btn, pal_frame);
    gui::set_border_opa(x->input_btn, gui::opa_cover);
    gui::set_bg_color(x->input_btn, gui::palette_main(gui::palette::blue), gui::state_pressed);
    flat_button_set_text(x->input_btn, lang_text("输入"));
    gui::obj_listen(x->input_btn, input_clicked, gui::ev_clicked, p);
}

void deleted(chan_page *p)
{
    // Runs when the page is deleted. It destroys any open popup's radio group and layer, then
    // frees efx_extra.
    efx_extra *x = extra_of(p);
    if (!x)
        return;
    for (fx_popup &u : x->popup) {
        radio_destroy(u.radio);
        if (u.layer)
            gui::obj_delete(u.layer);
    }
    delete x;
    // Clearing extra makes extra_of return null, which edit_img_update and the popup accessors
    // check.
    p->extra = nullptr;
}

void create(obj *view, page_id)
{
    // Builds the page through the core and records it in efx_page_state for the accessors at the
    // end of the file. It then hooks selection and deletion and trims the strip: the pan part is
    // made non-checkable and hidden, phantom is hidden, the name bar gets its own colour, and the
    // fader gets a gold knob and the meter fill colour.
    chan_page *p = chan_page_create(view, CH_FX, build_middle);
    efx_page_state = p;
    p->selection_changed = edit_img_update;
    p->deleted = deleted;
    if (obj *pan = strip_part_obj(p->strip, STRIP_PART_PAN))
        gui::obj_set_flag(pan, gui::flag_checkable, false);
    strip_hide_pan(p->strip);
    strip_hide_phantom(p->strip);
    if (obj *bar = strip_part_obj(p->strip, STRIP_PART_NAME))
        gui::set_bg_color(bar, 0xF567);
    if (obj *f = strip_part_obj(p->strip, STRIP_PART_FADER)) {
        fader_set_knob_src(f, res_path("res/assets/slider/normal/img_slider_gold.png"));
        fader_set_fill_colour(f, pal_meter_fill);
    }
}

// ---- opening

void set_texts(chan_page *p)
{
    for (int a = 0; a < 6; a++) {
        char t[32];
        // When aux output a is the first strip of a link, its send title is the numbered aux text
        // with a + 1, so aux 0 reads 1. Otherwise the title is that output's long name.
        if (strip_link_role(CH_OUTPUT, unsigned(a)) == ROLE_FIRST)
            std::snprintf(t, sizeof t, lang_text("辅助输出%d"), a + 1);
        else
            std::snprintf(t, sizeof t, "%s", strip_long_name(CH_OUTPUT, unsigned(a)));
        value_box_set_title(p->sends[a], t);
    }
    value_box_set_title(p->sends[6], lang_text("主输出(左)"));
    value_box_set_title(p->sends[7], lang_text("主输出(右)"));
    // The effect title and values go back to placeholders until the store's announcements fill
    // them in.
    value_box_set_title(p->fx_box, lang_text("效果"));
    value_box_set_value(p->fx_box, "-");
    for (obj *b : p->fx_param)
        value_box_set_value(b, "-");
}

void on_select(obj *view, int, int index)
{
    chan_page *p = chan_page_of(view);
    // Indexes at or beyond FX_COUNT, or negative ones, leave the page unchanged.
    if (!p || index < 0 || unsigned(index) >= FX_COUNT)
        return;
    unsigned idx = unsigned(index);
    efx_page_index = idx;
    // Popups close before the page reopens, because their tiles were built from the previous
    // effect's tile types.
    popups_close(p);
    chan_page_open(p, idx);
    set_texts(p);

    // Replays every stored effect value with codes 181 through 234 so the widgets repaint from the
    // store. Ids past ID_LAST are skipped.
    for (param_code c = 181; c <= 234; c++) {
        param_id id = fx_id(p, c);
        if (id <= ID_LAST)
            announce_stored(id);
    }
    // These are the two ids that on_param treats as program ids. Each is announced from the store
    // and also requested from the device.
    for (param_id id : {param_id(5126), param_id(5127)}) {
        announce_stored(id);
        request_read(id);
    }
    announce_stored(param_id(ID_STRIP_ICON + strip_no_of(CH_FX, idx)));
    // The info host starts hidden and the selection is cleared, so each open starts with nothing
    // selected and the edit image hidden.
    gui::obj_show(p->host, false);
    chan_page_select(p, nullptr);
}

// ---- remote changes

void show_program(chan_page *p)
{
    // Values up to 16 show as a numbered effect, and larger ones as user programs counted from 1.
    // Program 3 shows number 3; program 19 shows user 3.
    int prog = param_get(fx_program_id(p->index));
    char t[40];
    if (prog < 17)
        std::snprintf(t, sizeof t, lang_text("效果%d"), prog);
    else
        std::snprintf(t, sizeof t, lang_text("效果(用户%d)"), prog - 16);
    value_box_set_title(p->fx_box, t);
    // The edit image depends on the program, so it is refreshed here too.
    edit_img_update(p);
}

void show_fx_param(chan_page *p, int i)
{
    // Shows parameter i both as text and as the box's progress, taken from fx_param_percent.
    param_id id = fx_id(p, PC_FX_PARAM + unsigned(i));
    value_box_set_value(p->fx_param[i], format_param(id));
    value_box_set_progress(p->fx_param[i], fx_param_percent(p->index, i));
}

void on_param(obj *view, uint16_t id, uint16_t value, bool remote)
{
    chan_page *p = chan_page_of(view);
    // Changes are dropped while the page is missing or not opened.
    if (!p || !p->opened)
        return;
    // Program changes for either effect arrive here. Only the one matching this page's effect
    // repaints, and neither is passed on to the core.
    if (id == 5126 || id == 5127) {
        if (id == fx_program_id(p->index))
            show_program(p);
        return;
    }
    // Only this effect's own ids are handled in this block; every other id falls through to
    // chan_page_param.
    if (id <= ID_LAST && meta_chan_type(id) == CH_FX && meta_chan_index(id) == p->index) {
        param_code c = meta_param_code(id);
        if (c == PC_FX_TYPE) {
            // A type change rewrites the effect value, relabels both parameter boxes for the new
            // type, and repaints them from the store.
            int type = value;
            value_box_set_value(p->fx_box, format_param(id));
            value_box_set_title(p->fx_param[0], effect_param1_label(type));
            value_box_set_title(p->fx_param[1], effect_param2_label(type));
            show_fx_param(p, 0);
            show_fx_param(p, 1);
            // A new type means new parameters: read them back, unless this page
            // is storing the type's own defaults right now.
            if (!fx_type_loading())
                request_read_run(fx_id(p, PC_FX_PARAM), 4);
            return;
        }
        // The two parameter codes are handled here and never reach the core.
        if (c == PC_FX_PARAM || c == PC_FX_PARAM + 1) {
            show_fx_param(p, int(c - PC_FX_PARAM));
            return;
        }
    }
    chan_page_param(view, id, value, remote);
}

void on_hide(obj *view)
{
    chan_page *p = chan_page_of(view);
    if (!p)
        return;
    // After the core hides, open popups are closed, since their layer lives on the active screen
    // and would stay visible without the page. The info host is hidden as well.
    chan_page_hide(view);
    popups_close(p);
    gui::obj_show(p->host, false);
}

// ---- descriptor

const page_desc efx_desc = {
    PAGE_EFX,
    "efx",
    create,
    on_hide,
    chan_page_show,
    on_select,
    nullptr,
    chan_page_step,
    nullptr,
    on_param,
    chan_page_name,
    nullptr,
    nullptr,
    chan_page_child_count,
    chan_page_child_at,
};
// Registers the descriptor through a namespace-scope object. Null slots are callbacks this page
// does not provide.
page_registrar reg(&efx_desc);

} // namespace

// The way the tests reach the open popups.
obj *efx_popup_layer(int kind)
{
    chan_page *p = efx_page_state;
    efx_extra *x = p ? extra_of(p) : nullptr;
    // A missing page or extra, or a kind outside 0..1, yields null.
    return x && kind >= 0 && kind < 2 ? x->popup[kind].layer : nullptr;
}

obj *efx_popup_tile(int kind, int i)
{
    chan_page *p = efx_page_state;
    efx_extra *x = p ? extra_of(p) : nullptr;
    // Tiles are returned only while their popup is open, since closing clears them.
    if (!x || kind < 0 || kind > 1 || i < 0 || i >= FX_TILES || !x->popup[kind].layer)
        return nullptr;
    return x->popup[kind].tiles[i];
}

obj *efx_popup_button(int kind, bool ok)
{
    chan_page *p = efx_page_state;
    efx_extra *x = p ? extra_of(p) : nullptr;
    if (!x || kind < 0 || kind > 1 || !x->popup[kind].layer)
        return nullptr;
    return ok ? x->popup[kind].ok : x->popup[kind].cancel;
}

obj *efx_select_label()
{
    // Returns the label that build_middle made on the page recorded in efx_page_state.
    return efx_page_state ? extra_of(efx_page_state)->select_label : nullptr;
}

obj *efx_edit_image() { return efx_page_state ? extra_of(efx_page_state)->edit_img : nullptr; }
