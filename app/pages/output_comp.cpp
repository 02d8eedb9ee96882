// The output compressor dialog (page 14), over the output page.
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
#include "gui/event.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_switch.h"

using gui::obj;

namespace {

// Sends the new switch state for the followed output and sets the graph active at once; on_param
// sets both again whenever PC_OUT_COMP_ON arrives for this output.
void switch_changed(gui::event *e)
{
    auto *d = static_cast<dyn_page *>(gui::event_user_data(e));
    bool on = gui::switch_checked(d->comp_switch);
    dyn_output_switch_set(d->index, on);
    dyn_graph_set_active(d->comp_graph, on);
}

// Threshold and ratio are read together from the graph after each drag step and handed to
// dyn_comp_drag for the followed output; the value boxes are refreshed only from on_param.
void graph_dragged(gui::event *e)
{
    auto *d = static_cast<dyn_page *>(gui::event_user_data(e));
    dyn_comp_drag(CH_OUTPUT, d->index, dyn_graph_get_threshold(d->comp_graph),
                  dyn_graph_get_ratio(d->comp_graph));
}

// The column takes 80% of the panel and holds the header switch, the graph and a row of four value
// boxes; the graph grows to fill whatever height the header and the row leave.
void create(obj *view, page_id)
{
    dyn_page *d = dyn_page_create(view, CH_OUTPUT);
    gui::set_flex_main_place(d->panel, gui::flex_align::space_between);
    obj *col = gui::obj_create(d->panel);
    set_box_style(col, gui::pct(80), gui::pct(100), 8, gui::opa_0, 0, 0, 0);
    gui::set_pad_top(col, 24);
    set_flex(col, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(col, gui::flag_scrollable, false);
    d->comp_switch = dyn_header(col, "限幅", 60);
    gui::obj_listen(d->comp_switch, switch_changed, gui::ev_value_changed, d);
    // The graph starts with no points, and its indicator part is painted yellow.
    d->comp_graph = dyn_graph_create(col, nullptr, 0, nullptr, 0);
    gui::set_width(d->comp_graph, gui::pct(100));
    gui::set_flex_grow(d->comp_graph, 1);
    gui::set_bg_color(d->comp_graph, pal_yellow, gui::part_indicator);
    gui::obj_listen(d->comp_graph, graph_dragged, gui::ev_value_changed, d);
    obj *row = gui::obj_create(col);
    set_box_style(row, gui::pct(80), 80, 0, gui::opa_0, 0, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    dyn_box(d, row, "阈值", "0dB", PC_OUT_COMP_THRESH);
    dyn_box(d, row, "比例", "1:1.0", PC_OUT_COMP_RATIO);
    dyn_box(d, row, "启动时间", "10ms", PC_OUT_COMP_ATTACK);
    dyn_box(d, row, "释放时间", "100ms", PC_OUT_COMP_RELEASE);
    // dyn_page_finish runs only after the switch, the graph and every box are in place.
    dyn_page_finish(d);
}

void on_select(obj *view, int, int index)
{
    dyn_page *d = dyn_page_of(view);
    // Indices outside 0..OUTPUT_COUNT-1 are dropped before the page follows anything.
    if (!d || index < 0 || unsigned(index) >= OUTPUT_COUNT)
        return;
    dyn_page_follow(d, unsigned(index));
    // Each code from PC_OUT_COMP_ON through PC_OUT_COMP_GAIN, both ends included, gets a read
    // request and a re-announcement of its stored value, so the page shows what is stored now and
    // takes the fresh read when it arrives.
    for (param_code c = PC_OUT_COMP_ON; c <= PC_OUT_COMP_GAIN; c++) {
        request_read(dyn_id(d, c));
        announce_stored(dyn_id(d, c));
    }
}

void on_param(obj *view, uint16_t id, uint16_t value, bool)
{
    dyn_page *d = dyn_page_of(view);
    // Only params of an output bus pass, only for the bus this page follows, and only while the
    // page is opened.
    if (!d || !d->opened || meta_chan_type(id) != CH_OUTPUT || meta_chan_index(id) != d->index)
        return;
    param_code code = meta_param_code(id);
    switch (code) {
    case PC_OUT_COMP_ON:
        // The switch and the graph follow the mixer too, not only taps.
        gui::switch_set_checked(d->comp_switch, value != 0);
        dyn_graph_set_active(d->comp_graph, value != 0);
        break;
    // The ratio and the threshold drive both their box and the graph; attack and release have no
    // graph counterpart, so only their boxes change.
    case PC_OUT_COMP_RATIO:
        dyn_box_show(d, code);
        dyn_graph_set_ratio(d->comp_graph, raw_to_real(12, value));
        break;
    case PC_OUT_COMP_ATTACK:
    case PC_OUT_COMP_RELEASE: dyn_box_show(d, code); break;
    case PC_OUT_COMP_THRESH:
        dyn_box_show(d, code);
        dyn_graph_set_threshold(d->comp_graph, raw_to_real(10, value));
        break;
    default: break;
    }
}

// The descriptor fields are positional, and the nullptr slots are hooks this page does not use.
const page_desc outcomp_desc = {
    PAGE_OUTCOMP, "outcomp", create,        dyn_page_hide, dyn_page_show,
    on_select,    nullptr,   dyn_page_step, nullptr,       on_param,
    nullptr,      nullptr,   nullptr,       nullptr,       nullptr,
};
page_registrar reg(&outcomp_desc);

} // namespace
