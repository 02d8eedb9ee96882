// The input dynamics dialog (page 11): the noise gate and the compressor of
// one input, over the input page.
#include <initializer_list>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/dyn_core.h"
#include "app/pages/home.h"
#include "app/palette.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/ui_common.h"
#include "app/widgets/dyn_graph.h"
#include "app/widgets/gate_graph.h"
#include "gui/event.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_switch.h"

using gui::obj;

namespace {

// The gate graph's fixed times: attack, hold and release.
constexpr int GATE_ATTACK = 80, GATE_HOLD = 2300, GATE_RELEASE = 1500;

// Puts the fixed attack, hold and release on a gate graph. It is called when the graph is made and
// again on every drag.
void gate_times(obj *g)
{
    gate_graph_set_attack(g, GATE_ATTACK);
    gate_graph_set_hold(g, GATE_HOLD);
    gate_graph_set_release(g, GATE_RELEASE);
}

// Serves both switches. A click on the gate switch toggles the gate's on word, and any other
// sender is taken as the compressor switch. The toggle itself is left to dyn_input_switch_click
// for the input in d->index.
void switch_clicked(gui::event *e)
{
    auto *d = static_cast<dyn_page *>(gui::event_user_data(e));
    param_code code = gui::event_target(e) == d->gate_switch ? PC_IN_GATE_ON : PC_IN_COMP_ON;
    dyn_input_switch_click(d->index, code);
    // The stored word decides the look, whatever the click did to the switch.
    uint16_t v = param_get(dyn_id(d, code));
    gui::switch_set_checked(gui::event_target(e), v != 0);
}

// Puts the fixed times back before reading the threshold, so a drag can only move the threshold.
// Only that value goes to dyn_gate_drag, and the graph keeps showing the constant times.
void gate_dragged(gui::event *e)
{
    auto *d = static_cast<dyn_page *>(gui::event_user_data(e));
    gate_times(d->gate_graph);
    dyn_gate_drag(d->index, gate_graph_get_threshold(d->gate_graph));
}

// On each drag, sends the compressor graph's threshold and ratio together for the followed input.
void comp_dragged(gui::event *e)
{
    auto *d = static_cast<dyn_page *>(gui::event_user_data(e));
    dyn_comp_drag(CH_INPUT, d->index, dyn_graph_get_threshold(d->comp_graph),
                  dyn_graph_get_ratio(d->comp_graph));
}

// Builds a non-scrolling flex column for one half of the dialog. A width_pct of zero or less
// passes -1 to set_box_style; both callers do this and then give the column flex grow 1, so the
// two halves share the panel's width.
obj *column(obj *parent, int width_pct)
{
    obj *c = gui::obj_create(parent);
    set_box_style(c, width_pct > 0 ? gui::pct(width_pct) : -1, gui::pct(100), 8, gui::opa_0, 0, 0,
                  0);
    gui::set_pad_top(c, 24);
    set_flex(c, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(c, gui::flag_scrollable, false);
    return c;
}

// Builds a non-scrolling row of value boxes, 80 high, laid out left to right with a gap of 8.
obj *box_row(obj *parent, int width_pct)
{
    obj *r = gui::obj_create(parent);
    set_box_style(r, gui::pct(width_pct), 80, 0, gui::opa_0, 0, 0, 0);
    set_flex(r, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(r, gui::flag_scrollable, false);
    return r;
}

void create(obj *view, page_id)
{
    // The dyn_page is the user data of every listener below, so it must exist before them.
    // dyn_page_finish runs last, once every box has been added.
    dyn_page *d = dyn_page_create(view, CH_INPUT);

    obj *gate = column(d->panel, -1);
    gui::set_flex_grow(gate, 1);
    d->gate_switch = dyn_header(gate, "噪声门", 80);
    gui::obj_listen(d->gate_switch, switch_clicked, gui::ev_value_changed, d);
    d->gate_graph = gate_graph_create(gate, nullptr, 0, nullptr, 0);
    gui::set_width(d->gate_graph, gui::pct(100));
    gui::set_flex_grow(d->gate_graph, 1);
    gui::set_bg_color(d->gate_graph, pal_green, gui::part_indicator);
    gate_times(d->gate_graph);
    gui::obj_listen(d->gate_graph, gate_dragged, gui::ev_value_changed, d);
    // The threshold box gets no grow and a fixed size, so the graph above it, with grow 1, takes
    // the rest of the column's height.
    obj *gb = dyn_box(d, gate, "阈值", "0dB", PC_IN_GATE_THRESH);
    gui::set_flex_grow(gb, 0);
    gui::set_size(gb, gui::pct(60), 80);

    // Adds a 1-pixel divider, the panel's full height, between the gate column and the compressor
    // column.
    obj *div = gui::obj_create(d->panel);
    set_box_style(div, 1, gui::pct(100), 0, gui::opa_cover, pal_frame, 0, 0);

    obj *comp = column(d->panel, -1);
    gui::set_flex_grow(comp, 1);
    d->comp_switch = dyn_header(comp, "限幅", 80);
    gui::obj_listen(d->comp_switch, switch_clicked, gui::ev_value_changed, d);
    d->comp_graph = dyn_graph_create(comp, nullptr, 0, nullptr, 0);
    gui::set_width(d->comp_graph, gui::pct(100));
    gui::set_flex_grow(d->comp_graph, 1);
    gui::set_bg_color(d->comp_graph, pal_yellow, gui::part_indicator);
    gui::obj_listen(d->comp_graph, comp_dragged, gui::ev_value_changed, d);
    // Lays out the compressor boxes in two rows of two: threshold and ratio, then attack and
    // release.
    obj *r1 = box_row(comp, 80);
    dyn_box(d, r1, "阈值", "0dB", PC_IN_COMP_THRESH);
    dyn_box(d, r1, "比例", "1:1.0", PC_IN_COMP_RATIO);
    obj *r2 = box_row(comp, 80);
    dyn_box(d, r2, "启动时间", "10ms", PC_IN_COMP_ATTACK);
    dyn_box(d, r2, "释放时间", "100ms", PC_IN_COMP_RELEASE);
    dyn_page_finish(d);
}

void on_select(obj *view, int kind, int index)
{
    // Returns without change for a view not made by create, for a select of another kind, or for
    // an index outside 0 .. INPUT_COUNT - 1.
    dyn_page *d = dyn_page_of(view);
    if (!d || kind != CH_INPUT || index < 0 || unsigned(index) >= INPUT_COUNT)
        return;
    dyn_page_follow(d, unsigned(index));
    // Re-announcing makes on_param draw the new channel's stored values. The gate needs only its
    // on word and threshold, because the graph's times are fixed. For the compressor, every code
    // from PC_IN_COMP_ON through PC_IN_COMP_GAIN is announced in numeric order.
    for (param_code c : {param_code(PC_IN_GATE_ON), param_code(PC_IN_GATE_THRESH)})
        announce_stored(dyn_id(d, c));
    for (param_code c = PC_IN_COMP_ON; c <= PC_IN_COMP_GAIN; c++)
        announce_stored(dyn_id(d, c));
}

void on_param(obj *view, uint16_t id, uint16_t value, bool)
{
    dyn_page *d = dyn_page_of(view);
    // Only words of the followed input reach the widgets, and none reach them while the dialog is
    // not opened.
    if (!d || !d->opened || meta_chan_type(id) != CH_INPUT || meta_chan_index(id) != d->index)
        return;
    param_code code = meta_param_code(id);
    switch (code) {
    // The switch and the graph's active look follow the stored on word; this is how the result of
    // switch_clicked reaches the graph.
    case PC_IN_GATE_ON:
        gui::switch_set_checked(d->gate_switch, value != 0);
        gate_graph_set_active(d->gate_graph, value != 0);
        break;
    case PC_IN_GATE_THRESH:
        dyn_box_show(d, code);
        // The box and the graph both follow the stored word. The graph gets it converted by
        // raw_to_real with the conversion this parameter uses.
        gate_graph_set_threshold(d->gate_graph, float(raw_to_real(5, value)));
        break;
    case PC_IN_COMP_ON:
        gui::switch_set_checked(d->comp_switch, value != 0);
        dyn_graph_set_active(d->comp_graph, value != 0);
        break;
    case PC_IN_COMP_RATIO:
        dyn_box_show(d, code);
        dyn_graph_set_ratio(d->comp_graph, raw_to_real(12, value));
        break;
    case PC_IN_COMP_ATTACK:
    // Attack and release change only their boxes; the compressor graph is never given times.
    case PC_IN_COMP_RELEASE: dyn_box_show(d, code); break;
    case PC_IN_COMP_THRESH:
        dyn_box_show(d, code);
        dyn_graph_set_threshold(d->comp_graph, raw_to_real(10, value));
        break;
    default: break;
    }
}

// The entries are positional, and nullptr leaves that hook unset. The dialog reuses the shared
// dyn_page handlers for hide, show and step.
const page_desc in_charts_desc = {
    PAGE_IN_CHARTS, "in_charts", create,        dyn_page_hide, dyn_page_show,
    on_select,      nullptr,     dyn_page_step, nullptr,       on_param,
    nullptr,        nullptr,     nullptr,       nullptr,       nullptr,
};
// Built during static initialisation with the dialog's table.
page_registrar reg(&in_charts_desc);

} // namespace
