/*
 * Builds and runs the channel page that inputs, outputs and effect returns share. chan_page_create
 * lays out back, RESET and BYPASS, the EQ graph, the selector boxes, a caller-supplied middle
 * section, the adjust column and a channel strip, then puts the selectable controls into one radio
 * group. A selection becomes a parameter id in p->selected, which the adjust column's step
 * callback and chan_page_step pass to chan_step. Widget events go to the channel_core actions.
 * Parameter and name events come back through chan_page_param and chan_page_name, and
 * chan_page_show_value repaints the widgets from the store. chan_page_open binds a channel and
 * starts two meter timers; hiding stops them, and deleting the view frees the state.
 */
#include "app/pages/channel_page.h"
#include "app/palette.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/console_core.h"
#include "app/pages/home.h"
#include "app/pages/rename_popup.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/eq_graph.h"
#include "app/widgets/fader.h"
#include "app/widgets/option_box.h"
#include "app/widgets/value_box.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/scroll.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

// Set elsewhere; view_deleted clears whichever pointer still points at the page being freed.
chan_page *input_page_state;
chan_page *output_page_state;
chan_page *efx_page_state;

namespace {

// ---- codes of the channel types
struct chan_codes {
    param_code phase, on, solo, fader, eq_on;
};
// Used as the phase code of effect returns, which have no phase box.
constexpr param_code NO_CODE = 0xFFFF; // an effect return has no phase
constexpr chan_codes IN_CODES = {PC_IN_PHASE, PC_IN_ON, PC_IN_SOLO, PC_IN_FADER, PC_IN_EQ_ON};
constexpr chan_codes OUT_CODES = {PC_OUT_PHASE, PC_OUT_ON, PC_OUT_SOLO, PC_OUT_FADER, PC_OUT_EQ_ON};
constexpr chan_codes FX_CODES = {NO_CODE, PC_FX_ON, PC_FX_SOLO, PC_FX_FADER, PC_FX_EQ_ON};

const chan_codes &codes_of(const chan_page *p)
{
    // Any type other than input or effect return uses the output codes.
    return p->type == CH_INPUT ? IN_CODES : p->type == CH_FX ? FX_CODES : OUT_CODES;
}

bool is_fx_control(const chan_page *p, const obj *o)
{
    // Effect controls can be selected but never get the pen editor.
    return o && (o == p->fx_box || o == p->fx_param[0] || o == p->fx_param[1]);
}

// Linear scan over the boxes built for this page; -1 means the control is not an EQ box.
int eq_box_index(const chan_page *p, const obj *o)
{
    for (int i = 0; i < p->eq_count; i++)
        if (p->eq_box[i] == o)
            return i;
    return -1;
}

// ---- selection
void apply_selection_to(chan_page *p, obj *member)
{
    // Cleared on every selection so that a filter's slope mode never carries over to another
    // control.
    p->step_mode = 0;
    // A null control clears the selection and restores the default of 10 px per step.
    if (!member) {
        p->selected = SEL_NONE;
        p->adjust.drag_px = 10;
        value_edit_hide(p);
        return;
    }
    int box = eq_box_index(p, member);
    int option = 0;
    // For an EQ box, the chosen option picks the code. The code is written into the box's tag, so
    // the tag read below works the same for every control. A box with no option selected falls
    // back to option 0 (frequency).
    if (box >= 0) {
        option = option_box_get_selected(member);
        if (option < 0) {
            option = 0;
            option_box_set_selected(member, 0);
        }
        tag_set(member, int(eq_box_code(p->type, box, option, &p->step_mode)));
    }
    // Non-EQ controls carry their code in the tag from creation; the strip's pan, for example, is
    // tagged PC_IN_PAN.
    p->selected = chan_selected_id(p->type, p->index, param_code(tag_get(member)));
    if (p->selected == PARAM_ID_NONE)
        p->selected = SEL_NONE;
    p->adjust.drag_px = p->selected > 0 ? drag_px_per_step(param_id(p->selected)) : 10;

    // Band boxes always get the pen editor, and filter boxes only on their frequency option. Other
    // controls get it only if they are value boxes and are neither phase nor an effect control.
    // For example, a high-pass box on option 1 gets none.
    bool pen;
    if (box >= 0)
        pen = box >= EQ_BOX_BAND1 || option == 0;
    else
        pen = value_box_is(member) && member != p->phase && !is_fx_control(p, member);
    if (pen && p->selected > 0)
        value_edit_attach(member, param_id(p->selected), p);
    else
        value_edit_hide(p);
}

void apply_selection(chan_page *p, obj *member)
{
    // The selection is applied before the page's selection_changed hook runs, so the hook sees the
    // new p->selected.
    apply_selection_to(p, member);
    if (p->selection_changed)
        p->selection_changed(p);
}

void radio_changed(radio_group *g, obj *member)
{
    auto *p = static_cast<chan_page *>(radio_user_data(g));
    if (p)
        apply_selection(p, member);
}

// The adjust column's step callback; it never asks for reverse stepping.
void step(void *user, int direction)
{
    auto *p = static_cast<chan_page *>(user);
    chan_step(p->selected, direction, p->step_mode);
}

// ---- widget events
void reset_clicked(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    chan_reset(p->type, p->index);
}

void bypass_clicked(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    // The toggle returns nothing. The checkable button has already flipped itself, so its state is
    // rebuilt from the stored EQ-on word.
    chan_bypass_toggle(p->type, p->index);
    // The parameter, not the click, decides the look.
    chan_page_show_value(p, id_of(p->type, p->index, codes_of(p).eq_on));
}

void back_clicked(gui::event *e)
{
    chan_page_back(static_cast<chan_page *>(gui::event_user_data(e)));
}

void name_done(void *owner, uint16_t, const char *text)
{
    auto *p = static_cast<chan_page *>(owner);
    // After the name is stored, the strip shows the resolved display name, and the name bar gets
    // font 24 and padding 2 again.
    chan_name_typed(p->type, p->index, text);
    strip_set_name(p->strip, strip_display_name(p->type, p->index));
    obj *bar = strip_part_obj(p->strip, STRIP_PART_NAME);
    if (bar) {
        gui::set_text_font(bar, font_get(24));
        gui::set_pad_all(bar, 2);
    }
}

void on_strip_action(obj *strip, int action, void *user)
{
    auto *p = static_cast<chan_page *>(user);
    switch (action) {
    // Reads the mute button's state after the click; a checked button stores 0.
    case STRIP_ACT_MUTE: chan_mute_click(p->type, p->index, strip_get_mute(strip)); break;
    case STRIP_ACT_SOLO:
        chan_solo_click(p->type, p->index);
        // The monitor light is reread from the store, because turning a solo on also clears the
        // DCA solos.
        strip_set_monitor(p->strip, channel_solo(p->type, p->index));
        break;
    case STRIP_ACT_PHANTOM: chan_phantom_click(p->index, strip_get_phantom(strip)); break;
    case STRIP_ACT_NAME:
        if (obj *bar = strip_part_obj(strip, STRIP_PART_NAME))
            owned_text_entry(bar, p, strip_display_name(p->type, p->index), name_done);
        break;
    // The strip pan runs -100..100, and the stored word runs 0..200. For example, -100 becomes 0.
    case STRIP_ACT_PAN: chan_pan_moved(p->index, uint16_t(strip_get_pan(strip) + 100)); break;
    case STRIP_ACT_FADER: chan_fader_moved(p->type, p->index, strip_get_fader(strip)); break;
    case STRIP_ACT_ENTER:
        // Hidden on these pages; should it ever show, it leads to the brief page.
        show_brief_page(-1);
        break;
    default: break;
    }
}

void graph_changed(obj *, eq_graph_event *ev, void *user)
{
    auto *p = static_cast<chan_page *>(user);
    // Only change events that carry a band are handled.
    if (!ev || !ev->band || ev->code != EQ_EVENT_CHANGED)
        return;
    int handle;
    // The low cut maps to the high-pass box and the high cut to the low-pass box. Other bands are
    // numbered from 1, so band id 3 maps to box 4.
    if (ev->band->kind == EQ_LOW_CUT)
        handle = EQ_BOX_HP;
    else if (ev->band->kind == EQ_HIGH_CUT)
        handle = EQ_BOX_LP;
    else
        handle = EQ_BOX_BAND1 + int(ev->band->id) - 1;
    int box = chan_eq_drag(p->type, p->index, handle, eq_band_get_freq(ev->band),
                           eq_band_get_gain(ev->band));
    // Handles rejected by chan_eq_drag, or beyond the boxes built here, change no selection.
    if (box < 0 || box >= p->eq_count)
        return;
    obj *o = p->eq_box[box];
    // The dragged box's frequency option is selected, so the adjust column then steps what is
    // being dragged. Nothing is reselected when it is already selected, which avoids a repeated
    // selection_changed.
    if (radio_selected(p->radio) != o || option_box_get_selected(o) != 0) {
        option_box_set_selected(o, 0);
        radio_select(p->radio, o);
        apply_selection(p, o);
    }
}

void view_deleted(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    // Pending edits and the page's own delete hook run while p is still whole. Then the timers and
    // radio group go, the global pointers are cleared, and p is freed last.
    value_edit_forget(p);
    if (p->deleted)
        p->deleted(p);
    if (p->meter_req)
        gui::timer_remove(p->meter_req);
    if (p->meter_show)
        gui::timer_remove(p->meter_show);
    radio_destroy(p->radio);
    if (input_page_state == p)
        input_page_state = nullptr;
    if (output_page_state == p)
        output_page_state = nullptr;
    if (efx_page_state == p)
        efx_page_state = nullptr;
    delete p;
}

// ---- meters
param_id meter_param(unsigned type, unsigned index)
{
    // An effect return reads 2864 + index. Inputs and outputs share one word per pair, so inputs 4
    // and 5 both read id 4.
    if (type == CH_FX)
        return param_id(2864 + index);
    return type == CH_INPUT ? param_id(2 + index / 2) : param_id(ID_SPECTRUM_B + index / 2);
}

void meter_request(gui::timer *t)
{
    auto *p = static_cast<chan_page *>(gui::timer_user_data(t));
    // No reads are requested while meters are not live.
    if (!meters_live())
        return;
    request_read(meter_param(p->type, p->index));
    // Input 12 also requests input 14's word, and meter_show merges the two.
    if (p->type == CH_INPUT && p->index == 12)
        request_read(meter_param(CH_INPUT, 14));
}

void meter_show(gui::timer *t)
{
    auto *p = static_cast<chan_page *>(gui::timer_user_data(t));
    if (!meters_live()) {
        // Nothing reaches us from the mixer: no level is known.
        strip_set_meter_value(p->strip, -1, 0);
        return;
    }
    uint16_t w = param_get(meter_param(p->type, p->index));
    double offset = 0;
    // An effect return's level is the low byte of its own word.
    int low = int8_t(p->index % 2 && p->type != CH_FX ? w >> 8 : w & 0xFF);
    int high = int8_t(w >> 8);
    // For input 12, each byte is the larger of its own and input 14's.
    if (p->type == CH_INPUT && p->index == 12) {
        uint16_t o = param_get(meter_param(CH_INPUT, 14));
        low = std::max(low, int(int8_t(o & 0xFF)));
        high = std::max(high, int(int8_t(o >> 8)));
    }
    // Only outputs and effect returns are offset by their post-fader level.
    if (p->type != CH_INPUT)
        offset = meter_post_fader_db(p->type, p->index);
    // meter_next moves the shown value from the previous one toward the new level.
    strip_set_meter_value(p->strip, 0, meter_next(strip_get_meter_value(p->strip, 0), low, offset));
    // The second meter carries the partner's byte and is driven only on the first channel of a
    // linked pair.
    if (p->type != CH_FX && strip_link_role(p->type, p->index) == ROLE_FIRST)
        strip_set_meter_value(p->strip, 1,
                              meter_next(strip_get_meter_value(p->strip, 1), high, offset));
}

void timers_start(chan_page *p)
{
    // Each timer is created only if missing, so repeated starts never stack timers. Requests run
    // at period 50 and display at period 20.
    if (!p->meter_req)
        p->meter_req = gui::timer_add(meter_request, 50, p);
    if (!p->meter_show)
        p->meter_show = gui::timer_add(meter_show, 20, p);
}

void timers_stop(chan_page *p)
{
    if (p->meter_req)
        gui::timer_remove(p->meter_req);
    if (p->meter_show)
        gui::timer_remove(p->meter_show);
    // Nulled so that timers_start can create them again.
    p->meter_req = p->meter_show = nullptr;
}

void led_refresh()
{
    // Does nothing when no LED hook is installed.
    if (g_store_hooks.led_refresh_all)
        g_store_hooks.led_refresh_all();
}

void open_channel(unsigned kind, unsigned index) { show_channel_page(int(kind), int(index)); }

// ---- EQ selector boxes in the graph
void show_filter_type(chan_page *p, int box, uint16_t word)
{
    int slope, family;
    int table = box == EQ_BOX_HP ? 0 : 1;
    // A word outside the table means nothing to the graph or the box.
    if (!filter_decode(table, word, &slope, &family))
        return;
    // Kind 18 formats the high-pass word and kind 19 the low-pass word. The slope text is derived
    // from that same text, and the graph's cut band gets the raw word.
    const char *text = format_value(table == 0 ? 18 : 19, word);
    option_box_set_text(p->eq_box[box], 1, text);
    option_box_set_text(p->eq_box[box], 2, filter_slope_text(text));
    eq_band *cut =
        box == EQ_BOX_HP ? eq_graph_get_low_cut(p->graph) : eq_graph_get_high_cut(p->graph);
    if (cut)
        eq_band_set_type(cut, word);
}

void show_eq_code(chan_page *p, param_id id, int box, int option)
{
    obj *o = p->eq_box[box];
    uint16_t v = param_get(id);
    int kind = meta_kind(id);
    // For a filter, option 1 shows the type word. Any other option updates the frequency text, the
    // bar and the graph's cut.
    if (box == EQ_BOX_HP || box == EQ_BOX_LP) {
        if (option == 1) {
            show_filter_type(p, box, v);
            return;
        }
        option_box_set_text(o, 0, format_value(kind, v));
        option_box_set_position(o, 0, raw_to_percent(kind, v));
        eq_band *cut =
            box == EQ_BOX_HP ? eq_graph_get_low_cut(p->graph) : eq_graph_get_high_cut(p->graph);
        if (cut)
            eq_band_set_freq(cut, raw_to_real(kind, v));
        // A low-pass box with no option selected gets option 0.
        if (box == EQ_BOX_LP && option_box_get_selected(o) < 0)
            option_box_set_selected(o, 0);
        return;
    }
    // On a band box, option 0 drives the graph band's frequency, 1 its gain and 2 its Q. Box 2 is
    // graph band 0.
    option_box_set_text(o, option, format_value(kind, v));
    option_box_set_position(o, option, raw_to_percent(kind, v));
    eq_band *b = eq_graph_get_band(p->graph, box - EQ_BOX_BAND1);
    if (!b)
        return;
    double real = raw_to_real(kind, v);
    if (option == 0)
        eq_band_set_freq(b, real);
    else if (option == 1)
        eq_band_set_gain(b, real);
    else
        eq_band_set_q(b, real);
}

// A transparent flex container that does not scroll.
obj *flex_box(obj *parent, int w, int h, gui::flex_flow flow, int gap)
{
    obj *o = gui::obj_create(parent);
    set_box_style(o, w, h, 0, gui::opa_0, 0, 0, 0);
    set_flex(o, flow, gui::flex_align::start, gui::flex_align::center, gui::flex_align::center,
             gap);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    return o;
}

// The three option lines start empty and are filled once parameter values are shown.
obj *eq_selector(obj *parent, const char *title)
{
    obj *b = option_box_create(parent);
    gui::set_min_width(b, 120);
    gui::set_height(b, gui::pct(100));
    gui::set_flex_grow(b, 1);
    option_box_set_title(b, lang_text(title));
    for (int r = 0; r < 3; r++)
        option_box_set_text(b, r, "");
    return b;
}

void band_row_arrows(chan_page *p)
{
    // Only output pages build a band row; each arrow is shown only when the row can scroll that
    // way.
    if (!p->band_row)
        return;
    gui::obj_show(p->arrow_left, gui::obj_can_scroll_left(p->band_row));
    gui::obj_show(p->arrow_right, gui::obj_can_scroll_right(p->band_row));
}

void band_row_event(gui::event *e)
{
    band_row_arrows(static_cast<chan_page *>(gui::event_user_data(e)));
}

void arrow_clicked(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    bool left = gui::event_target(e) == p->arrow_left;
    // The left arrow brings band 1 into view and the right arrow the last band box.
    obj *target = p->eq_box[left ? EQ_BOX_BAND1 : p->eq_count - 1];
    gui::obj_scroll_to_view(target, true);
}

obj *arrow(obj *parent, const char *path, gui::align a, chan_page *p)
{
    obj *img = gui::img_create(parent);
    gui::img_set_src(img, res_path(path));
    // Half opaque until pressed; placed at the side of its parent, and chan_page_create takes the
    // arrows out of the layout.
    gui::img_set_zoom(img, 192);
    gui::set_image_opa(img, gui::opa_pct(50));
    gui::set_image_opa(img, gui::opa_cover, gui::state_pressed);
    gui::obj_set_flag(img, gui::flag_clickable, true);
    gui::obj_place(img, a, 0, 0);
    gui::obj_listen(img, arrow_clicked, gui::ev_clicked, p);
    return img;
}

} // namespace

obj *chan_value_box(obj *parent, const char *title, const char *value)
{
    obj *b = value_box_create(parent);
    value_box_set_title(b, lang_text(title));
    value_box_set_value(b, lang_text(value));
    return b;
}

obj *chan_button(obj *parent, const char *text)
{
    obj *b = flat_button_create(parent);
    gui::set_bg_color(b, pal_control_bg);
    gui::set_border_width(b, 2);
    gui::set_border_color(b, pal_frame);
    gui::set_border_opa(b, gui::opa_cover);
    gui::set_radius(b, 6);
    flat_button_set_text(b, lang_text(text));
    return b;
}

void chan_box_show(obj *box, param_id id)
{
    // Shows the formatted value and a bar at the id's percent.
    value_box_set_value(box, format_param(id));
    value_box_set_progress(box, id_percent(id));
}

chan_page *chan_page_create(obj *view, unsigned type, void (*middle)(chan_page *, obj *))
{
    // Value-initialised, so every control that the middle section does not create stays null and
    // is skipped when the radio group is built.
    auto *p = new chan_page {};
    p->view = view;
    p->type = type;
    p->selected = SEL_NONE;
    p->adjust.drag_px = 10;
    p->adjust.step = step;
    p->adjust.user = p;
    // chan_page_of recovers the state from the view through this user data.
    gui::obj_set_user_data(view, p);
    gui::obj_listen(view, view_deleted, gui::ev_delete, p);
    // Whenever the shown page changes the popup closes.
    home_page_shown_extra = rename_popup_close;

    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_cover, pal_graph_bg, 0, 0);
    gui::set_pad_top(view, 1);
    gui::set_pad_bottom(view, 1);
    gui::set_pad_right(view, 3);
    set_flex(view, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 8);
    gui::set_text_font(view, font_get(18));
    gui::set_text_color(view, pal_white);
    gui::obj_set_flag(view, gui::flag_scrollable, false);

    obj *left = flex_box(view, -1, gui::pct(100), gui::flex_flow::column, 8);
    gui::set_flex_cross_place(left, gui::flex_align::start);

    // Upper area: back, RESET, BYPASS and the EQ graph.
    obj *upper = flex_box(left, gui::pct(100), gui::pct(40), gui::flex_flow::row, 0);
    obj *col = flex_box(upper, 130, gui::pct(100), gui::flex_flow::column, 24);
    gui::set_pad_all(col, 16);
    gui::flex_align_set(col, gui::flex_align::center, gui::flex_align::center,
                        gui::flex_align::center);
    p->back = gui::img_create(col);
    gui::img_set_src(p->back, res_path("res/common/img_back.png"));
    gui::set_image_recolor(p->back, 0x051F, gui::state_pressed);
    gui::set_image_recolor_opa(p->back, gui::opa_cover, gui::state_pressed);
    gui::obj_set_flag(p->back, gui::flag_clickable, true);
    gui::obj_listen(p->back, back_clicked, gui::ev_clicked, p);
    for (int i = 0; i < 2; i++) {
        // The first button becomes RESET and the second the checkable BYPASS.
        obj *b = chan_button(col, i == 0 ? "复位" : "直通");
        gui::set_size(b, gui::pct(100), 48);
        gui::set_radius(b, 4);
        gui::set_bg_color(b, pal_pressed_orange, gui::state_pressed);
        if (i == 0) {
            p->reset = b;
            gui::obj_listen(b, reset_clicked, gui::ev_clicked, p);
        } else {
            p->bypass = b;
            gui::obj_set_flag(b, gui::flag_checkable, true);
            gui::obj_listen(b, bypass_clicked, gui::ev_clicked, p);
        }
    }
    p->graph = eq_graph_create(upper, nullptr, 0, nullptr, 0);
    gui::set_size(p->graph, -1, gui::pct(100));
    gui::set_width(p->graph, 10);
    gui::set_flex_grow(p->graph, 1);
    gui::set_bg_color(p->graph, pal_graph_bg);
    gui::set_text_font(p->graph, font_get(12));
    eq_graph_set_curve_color(p->graph, gui::palette_main(gui::palette::red));
    // The graph always has both cuts; the band boxes map onto them through graph_changed and
    // show_eq_code.
    eq_graph_add_low_cut(p->graph, 23, 8);
    eq_graph_add_high_cut(p->graph, 16000, 9);
    // Starting frequencies of the bands. Input and effect pages index in_bands and output pages
    // out_bands, so eq_band_count must not exceed 4 or 7 respectively.
    static const double in_bands[] = {50, 223.6, 1000, 4472.1};
    static const double out_bands[] = {50, 117.68, 276.96, 651.84, 1534.13, 3610.64, 8497.81};
    int bands = eq_band_count(type);
    for (int b = 0; b < bands; b++)
        eq_graph_add_band(p->graph, type == CH_OUTPUT ? out_bands[b] : in_bands[b], 0, 1);
    eq_graph_set_change_cb(p->graph, graph_changed, p);

    // Lower area: selector row and the page's middle section, then the adjust column.
    obj *lower = flex_box(left, gui::pct(100), -1, gui::flex_flow::row, 8);
    gui::set_flex_cross_place(lower, gui::flex_align::start);
    obj *mid = flex_box(lower, -1, gui::pct(100), gui::flex_flow::column, 4);
    gui::set_flex_cross_place(mid, gui::flex_align::start);
    obj *selectors = flex_box(mid, gui::pct(100), gui::pct(50), gui::flex_flow::row, 4);
    // Boxes 0 and 1 are the filters, and the bands follow from box 2.
    p->eq_count = EQ_BOX_BAND1 + bands;
    // Input and effect pages share one row of growing boxes. Output pages keep the filters at a
    // fixed width and scroll the band boxes behind a divider.
    if (type != CH_OUTPUT) {
        static const char *titles[] = {"高通", "低通", "1", "2", "3", "4"};
        for (int i = 0; i < p->eq_count; i++)
            p->eq_box[i] = eq_selector(selectors, titles[i]);
    } else {
        obj *filters =
            flex_box(selectors, gui::size_content, gui::pct(100), gui::flex_flow::row, 4);
        for (int i = 0; i < 2; i++) {
            p->eq_box[i] = eq_selector(filters, i == 0 ? "高通" : "低通");
            gui::set_flex_grow(p->eq_box[i], 0);
            gui::set_width(p->eq_box[i], 120);
        }
        obj *div = gui::obj_create(selectors);
        set_box_style(div, 1, gui::pct(100), 0, gui::opa_cover, pal_frame, 0, 0);
        obj *wrap = gui::obj_create(selectors);
        set_box_style(wrap, -1, gui::pct(100), 0, gui::opa_0, 0, 0, 0);
        gui::obj_set_flag(wrap, gui::flag_scrollable, false);
        p->band_row = flex_box(wrap, gui::pct(100), gui::pct(100), gui::flex_flow::row, 4);
        gui::obj_set_flag(p->band_row, gui::flag_scrollable, true);
        gui::set_bg_opa(p->band_row, gui::opa_0, gui::part_scrollbar);
        gui::set_bg_opa(p->band_row, gui::opa_pct(50), gui::part_scrollbar | gui::state_scrolled);
        for (int b = 0; b < bands; b++) {
            char title[12];
            std::snprintf(title, sizeof title, "%d", b + 1);
            obj *o = eq_selector(p->band_row, title);
            gui::set_flex_grow(o, 0);
            gui::set_width(o, 136);
            p->eq_box[EQ_BOX_BAND1 + b] = o;
        }
        p->arrow_left = arrow(wrap, "res/common/img_arrow_left.png", gui::align::left_mid, p);
        p->arrow_right = arrow(wrap, "res/common/img_arrow_right.png", gui::align::right_mid, p);
        // The arrows overlay the band row and are refreshed when it stops scrolling or changes
        // size.
        for (obj *a : {p->arrow_left, p->arrow_right})
            gui::obj_set_flag(a, gui::flag_ignore_layout, true);
        gui::obj_listen(p->band_row, band_row_event, gui::ev_scroll_end, p);
        gui::obj_listen(p->band_row, band_row_event, gui::ev_size_changed, p);
    }
    // The middle section must fill gain, phase, delay, FBC, the effect controls and the sends
    // here. The radio group built at the end reads those fields.
    middle(p, mid);
    // The adjust column steps through p->adjust, whose step callback is step().
    adjust_column_create(lower, &p->adjust, 100);

    // Strip column.
    obj *strip_col = gui::obj_create(view);
    set_box_style(strip_col, gui::pct(12), gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    gui::set_max_width(strip_col, 140);
    gui::obj_set_flag(strip_col, gui::flag_scrollable, false);
    p->strip = strip_create(strip_col);
    gui::set_size(p->strip, gui::pct(100), gui::pct(100));
    gui::set_pad_all(p->strip, 8);
    gui::set_bg_color(p->strip, pal_control_bg);
    gui::set_text_color(p->strip, pal_white);
    // Index -1 sets every meter to the range 0..120.
    strip_set_meter_range(p->strip, -1, 0, 120);
    if (obj *f = strip_part_obj(p->strip, STRIP_PART_FADER))
        fader_set_fill_colour(f, pal_meter_fill);
    // Made checkable so that the pan can take part in the radio selection on input pages.
    if (obj *pan = strip_part_obj(p->strip, STRIP_PART_PAN))
        gui::obj_set_flag(pan, gui::flag_checkable, true);
    if (obj *enter = strip_part_obj(p->strip, STRIP_PART_ENTER))
        gui::obj_show(enter, false);
    strip_set_event_cb(p->strip, on_strip_action, p);

    // Sub-page host, over the whole page when shown.
    p->host = host_create(view);
    gui::obj_set_flag(p->host, gui::flag_ignore_layout, true);
    gui::obj_show(p->host, false);

    // Selectable controls.
    obj *members[CHAN_EQ_BOXES + CHAN_SENDS + 8];
    int n = 0;
    // Order of the radio group: EQ boxes, then the extra controls, then the sends. Effect pages
    // add their sends, and input pages add the strip's pan and their sends. Output pages add no
    // sends.
    for (int i = 0; i < p->eq_count; i++)
        members[n++] = p->eq_box[i];
    for (obj *o : {p->gain, p->phase, p->delay, p->fbc, p->fx_box, p->fx_param[0], p->fx_param[1]})
        if (o)
            members[n++] = o;
    if (type == CH_FX)
        for (obj *s : p->sends)
            if (s)
                members[n++] = s;
    if (type == CH_INPUT) {
        if (obj *pan = strip_part_obj(p->strip, STRIP_PART_PAN)) {
            // The tag gives apply_selection_to the pan's code.
            tag_set(pan, int(PC_IN_PAN));
            members[n++] = pan;
        }
        for (obj *s : p->sends)
            if (s)
                members[n++] = s;
    }
    p->radio = radio_create(members, n);
    radio_set_user_data(p->radio, p);
    radio_set_callback(p->radio, radio_changed);
    return p;
}

chan_page *chan_page_of(obj *view)
{
    return view ? static_cast<chan_page *>(gui::obj_user_data(view)) : nullptr;
}

void chan_page_select(chan_page *p, obj *control)
{
    // A null control clears the selection, as chan_page_show does.
    radio_select(p->radio, control);
    apply_selection(p, control);
}

void chan_page_hide(obj *view)
{
    chan_page *p = chan_page_of(view);
    if (!p)
        return;
    timers_stop(p);
    value_edit_hide(p);
    // The popup belongs to the page that opened it.
    rename_popup_close();
}

void chan_page_show(obj *view)
{
    chan_page *p = chan_page_of(view);
    if (!p)
        return;
    // The return target is captured unless a keep scope is active.
    if (!chan_return_keep) {
        p->return_origin = chan_return_origin;
        p->return_index = chan_return_index;
    }
    chan_page_select(p, nullptr);
    // The meter timers start only once chan_page_open has bound a channel.
    if (p->opened)
        timers_start(p);
}

void chan_page_step(obj *view, int control, int direction)
{
    chan_page *p = chan_page_of(view);
    // Only control 2 steps the selected parameter.
    if (p && control == 2)
        chan_step(p->selected, direction, p->step_mode);
}

void chan_page_show_value(chan_page *p, param_id id)
{
    // Ids of other channel types, or past ID_LAST, are ignored.
    if (id > ID_LAST || meta_chan_type(id) != p->type)
        return;
    unsigned idx = meta_chan_index(id);
    param_code code = meta_param_code(id);
    uint16_t v = param_get(id);
    bool first = strip_link_role(p->type, p->index) == ROLE_FIRST;
    // Matches chan_selected_id. The first of a linked pair shows the partner's MAIN(R) in
    // sends[9]; on input 4, for example, that is input 5's code.
    if (p->type == CH_INPUT && idx == p->index + 1 && first &&
        code == PC_IN_SEND_OUT + OUTPUT_MAIN_R) {
        chan_box_show(p->sends[9], id);
        return;
    }
    // Any other id for a different channel is ignored.
    if (idx != p->index)
        return;
    const chan_codes &c = codes_of(p);
    int box, option;
    if (code == c.fader) {
        strip_set_fader(p->strip, float(raw_to_real(15, v)));
    } else if (code == c.on) {
        // The strip shows muted while the ON word is 0, and BYPASS is checked while the EQ-on word
        // is 0.
        strip_set_mute(p->strip, v == 0);
    } else if (code == c.solo || (p->type == CH_OUTPUT && code == PC_OUT_SOLO2)) {
        // The main right output keeps its solo in the second code.
        strip_set_monitor(p->strip, channel_solo(p->type, p->index));
    } else if (code == c.eq_on) {
        gui::obj_set_state(p->bypass, gui::state_checked, v == 0);
    } else if (code == c.phase) {
        obj *box_obj = p->phase;
        value_box_set_value(box_obj, "");
        // The phase box shows no text, only an icon: the reverse image for 0 and the normal image
        // otherwise.
        value_box_set_icon(box_obj, res_path(v == 0 ? "res/common/img_phase_reverse.png"
                                                    : "res/common/img_phase_normal.png"));
    } else if (eq_code_box(p->type, code, &box, &option) && box < p->eq_count) {
        show_eq_code(p, id, box, option);
    } else if (p->type == CH_INPUT) {
        if (code == PC_IN_PHANTOM) {
            strip_set_phantom(p->strip, v != 0);
        } else if (code == PC_IN_GAIN) {
            chan_box_show(p->gain, id);
        } else if (code == PC_IN_PAN) {
            strip_set_pan(p->strip, int(v) - 100);
        } else if (code >= PC_IN_SEND_OUT && code < PC_IN_SEND_OUT + 6) {
            obj *s = p->sends[code - PC_IN_SEND_OUT];
            chan_box_show(s, id);
            value_box_set_marker(s, (v & 0x8000) != 0);
        } else if (code == PC_IN_SEND_OUT + OUTPUT_MAIN_L) {
            chan_box_show(p->sends[8], id);
        } else if (code == PC_IN_SEND_OUT + OUTPUT_MAIN_R) {
            // The first of a pair leaves sends[9] to the partner's MAIN(R) handled above.
            if (!first)
                chan_box_show(p->sends[9], id);
        } else if (code == PC_IN_SEND_FX || code == PC_IN_SEND_FX + 1) {
            // The two effect sends fill sends[6] and sends[7].
            chan_box_show(p->sends[6 + (code - PC_IN_SEND_FX)], id);
        }
    } else if (p->type == CH_FX) {
        if (code >= PC_FX_SEND_OUT && code < PC_FX_SEND_OUT + 6) {
            chan_box_show(p->sends[code - PC_FX_SEND_OUT], id);
        } else if (code == PC_FX_SEND_OUT + OUTPUT_MAIN_L ||
                   code == PC_FX_SEND_OUT + OUTPUT_MAIN_R) {
            // An effect return's main sends fill sends[6] and sends[7] with text only and no bar.
            value_box_set_value(p->sends[6 + (code - PC_FX_SEND_OUT - OUTPUT_MAIN_L)],
                                format_param(id));
        }
    } else {
        if (code == PC_OUT_FBC)
            chan_box_show(p->fbc, id);
        else if (code == PC_OUT_DELAY)
            chan_box_show(p->delay, id);
    }
}

void chan_page_param(obj *view, uint16_t id, uint16_t, bool)
{
    chan_page *p = chan_page_of(view);
    // Events before a channel is bound are dropped.
    if (!p || !p->opened)
        return;
    strip_no s = strip_no_of(p->type, p->index);
    // The strip's icon is its own parameter, offset by the strip number.
    if (id == ID_STRIP_ICON + s) {
        strip_set_icon(p->strip, strip_icon_path(p->type, p->index), gui::opa_pct(80),
                       strip_icon_colour(p->type, p->index), 256);
        return;
    }
    // One parameter holds all input links; only the link state of this page's input is shown.
    if (id == ID_INPUT_LINKS && p->type == CH_INPUT) {
        if (p->link)
            gui::obj_set_state(p->link, gui::state_checked, link_get(CH_INPUT, p->index));
        return;
    }
    chan_page_show_value(p, id);
}

void chan_page_name(obj *view, uint8_t index, const char *text)
{
    chan_page *p = chan_page_of(view);
    if (!p || !p->opened || index != strip_no_of(p->type, p->index))
        return;
    // A null or empty name falls back to the channel's long name.
    strip_set_name(p->strip, text && *text ? text : strip_long_name(p->type, p->index));
}

int chan_page_child_count(obj *) { return 1; }

obj *chan_page_child_at(obj *view, int i)
{
    chan_page *p = chan_page_of(view);
    return p && i == 0 ? p->host : nullptr;
}

void chan_page_open(chan_page *p, unsigned index)
{
    // Same capture rule as chan_page_show, so the target in place at open time wins while no keep
    // scope is active.
    if (!chan_return_keep) {
        p->return_origin = chan_return_origin;
        p->return_index = chan_return_index;
    }
    p->index = index;
    p->opened = true;
    strip_set_label(p->strip, strip_long_name(p->type, index));
    strip_set_name(p->strip, strip_display_name(p->type, index));
    strip_set_icon(p->strip, strip_icon_path(p->type, index), gui::opa_pct(80),
                   strip_icon_colour(p->type, index), 256);
    // A name or value being typed belongs to the channel shown before: cancel
    // it, so that it can never land on this one.
    value_edit_forget(p);
    led_refresh();
    timers_start(p);
    // An effect return always shows its two meters (the second one stays at 0).
    bool first = p->type == CH_FX || strip_link_role(p->type, index) == ROLE_FIRST;
    strip_set_meter_layout(p->strip, first ? 1 : 0);
    strip_set_meter_range(p->strip, -1, 0, 120);
    strip_set_meter_value(p->strip, -1, 0);
}

void chan_page_back(chan_page *p)
{
    value_edit_hide(p);
    // An output page goes back to the brief page or to the layer page only.
    int origin = p->return_origin;
    // Output pages ignore the information-card origins and go back to the layer page instead.
    if (p->type == CH_OUTPUT && origin != ORIGIN_BRIEF)
        origin = ORIGIN_LAYER;
    switch (origin) {
    case ORIGIN_BRIEF:
        if (g_shell.root) {
            navigate_to(g_shell.root, PAGE_BRIEF);
            if (obj *v = find_view(g_shell.root, PAGE_BRIEF))
                page_select(v, 0, 0, true);
        }
        break;
    case ORIGIN_OUTPUT_INFO:
    // The keep scope lasts only for the reopen, so the reopened page keeps its own way back and
    // the flag is clear before the card is shown.
    case ORIGIN_FX_INFO: {
        // Back to the channel information of the page we came from.
        unsigned kind = origin == ORIGIN_OUTPUT_INFO ? CH_OUTPUT : CH_FX;
        {
            // That page keeps its own way back (brief or layer page).
            chan_return_keep_scope keep;
            open_channel(kind, unsigned(p->return_index));
        }
        obj *v = g_shell.root ? find_view(g_shell.root, kind == CH_OUTPUT ? PAGE_OUTPUT : PAGE_EFX)
                              : nullptr;
        const page_desc *d = v ? page_of_view(v) : nullptr;
        // The card is shown inside the sub-page host that the reopened page reports as child 0.
        obj *host = d && d->child_at ? d->child_at(v, 0) : nullptr;
        if (host && is_page_host(host)) {
            gui::obj_show(host, true);
            if (obj *info = host_show_page(host, PAGE_CHINFO))
                page_select(info, int(kind), p->return_index, true);
        }
        break;
    }
    default:
        if (g_shell.root) {
            navigate_to(g_shell.root, PAGE_LAYER);
            if (obj *v = find_view(g_shell.root, PAGE_LAYER))
                page_select(v, 0, p->type == CH_OUTPUT ? -2 : 254, true);
        }
        break;
    }
    // The LEDs are refreshed after every way back.
    led_refresh();
}
