// The input channel page (page 5): one input's EQ, gain, phase, link, sends and
// strip, with the gate and compressor dialog (page 11) in its own host.
#include <cstdio>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/home.h"
#include "app/pages/rename_popup.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/fader.h"
#include "app/widgets/value_box.h"
#include "gui/event.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

// Set by on_select to the input being shown. It keeps that value after the page hides.
unsigned input_page_index;

namespace {

// Toggles the link through input_link_click, then takes the checked state from link_get. The
// button therefore shows the stored link rather than the click's own toggle.
void link_clicked(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    input_link_click(p->index);
    gui::obj_set_state(p->link, gui::state_checked, link_get(CH_INPUT, p->index));
}

// Shows the page's own host in front of the page, opens the gate and compressor dialog in it and
// selects this channel there. on_select has already pointed the dialog at this channel, so this
// select repeats it.
void gate_clicked(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    gui::obj_show(p->host, true);
    gui::obj_bring_to_front(p->host);
    if (obj *v = host_show_page(p->host, PAGE_IN_CHARTS))
        page_select(v, int(p->type), int(p->index), true);
    chan_page_select(p, nullptr);
}

// Opens the rename popup for this page's kind and channel.
void rename_clicked(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    rename_popup_open(p->type, p->index);
}

// The send box's tag holds its parameter code, set in build_middle, so one handler serves every
// send that listens.
void send_long_pressed(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    chan_send_flag_toggle(p->index, param_code(tag_get(gui::event_target(e))));
}

// Builds a full-width, non-scrolling flex row with a gap of 4. h goes to set_box_style unchanged.
obj *row(obj *parent, int h)
{
    obj *r = gui::obj_create(parent);
    set_box_style(r, gui::pct(100), h, 0, gui::opa_0, 0, 0, 0);
    set_flex(r, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(r, gui::flag_scrollable, false);
    return r;
}

// Builds the area under the strip from left to right: a column 36% wide holding link, gate, gain,
// rename and phase, then a 1-pixel divider, then a 5 × 2 grid of send boxes.
void build_middle(chan_page *p, obj *mid)
{
    obj *below = row(mid, -1);
    gui::set_flex_cross_place(below, gui::flex_align::start);

    obj *col = gui::obj_create(below);
    set_box_style(col, gui::pct(36), gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    set_flex(col, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(col, gui::flag_scrollable, false);
    obj *r1 = row(col, -1);
    // The link button starts without text; set_texts writes it on each select, because it depends
    // on the channel.
    p->link = chan_button(r1, "");
    gui::set_height(p->link, gui::pct(100));
    gui::set_flex_grow(p->link, 1);
    gui::set_bg_color(p->link, gui::palette_main(gui::palette::green), gui::state_pressed);
    gui::set_bg_color(p->link, gui::palette_main(gui::palette::green), gui::state_checked);
    // The button is made checkable so the checked colour set above can show. link_clicked then
    // overrides the state with the stored link.
    gui::obj_set_flag(p->link, gui::flag_checkable, true);
    gui::obj_listen(p->link, link_clicked, gui::ev_clicked, p);
    p->gate = chan_button(r1, "噪声门／限幅");
    gui::set_size(p->gate, gui::pct(50), gui::pct(100));
    gui::set_bg_color(p->gate, gui::palette_main(gui::palette::blue), gui::state_pressed);
    gui::obj_listen(p->gate, gate_clicked, gui::ev_clicked, p);

    obj *r2 = row(col, -1);
    p->gain = chan_value_box(r2, "前置增益", "0dB");
    gui::set_size(p->gain, -1, gui::pct(100));
    gui::set_flex_grow(p->gain, 1);
    // The tag is the parameter code this value box stands for; the phase box below is tagged the
    // same way.
    tag_set(p->gain, int(PC_IN_GAIN));
    p->rename = chan_button(r2, "重命名/图标");
    gui::set_size(p->rename, -1, gui::pct(100));
    gui::set_flex_grow(p->rename, 1);
    gui::set_border_width(p->rename, 0);
    gui::set_bg_color(p->rename, gui::palette_main(gui::palette::blue), gui::state_pressed);
    gui::obj_listen(p->rename, rename_clicked, gui::ev_clicked, p);
    p->phase = chan_value_box(r2, "相位", "");
    gui::set_size(p->phase, -1, gui::pct(100));
    gui::set_flex_grow(p->phase, 1);
    tag_set(p->phase, int(PC_IN_PHASE));

    obj *div = gui::obj_create(below);
    set_box_style(div, 1, gui::pct(100), 0, gui::opa_cover, pal_panel_light, 0, 0);

    obj *sends = gui::obj_create(below);
    set_box_style(sends, -1, gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    static const gui::coord cols[] = {gui::grid_fr(1), gui::grid_fr(1), gui::grid_fr(1),
                                      gui::grid_fr(1), gui::grid_fr(1), gui::grid_end};
    static const gui::coord rows[] = {gui::grid_fr(1), gui::grid_fr(1), gui::grid_end};
    gui::grid_set(sends, cols, rows);
    gui::set_pad_gap(sends, 4);
    gui::obj_set_flag(sends, gui::flag_scrollable, false);
    // Holds the codes of the ten sends in grid order. set_texts titles them: 0 .. 5 are the aux
    // outputs, 6 and 7 the two effects, 8 and 9 main left and right.
    static const param_code send_codes[CHAN_SENDS] = {13, 14, 15, 16, 17, 18, 33, 34, 29, 30};
    for (int i = 0; i < CHAN_SENDS; i++) {
        obj *b = chan_value_box(sends, "", "0.0dB");
        gui::set_min_width(b, 100);
        // The grid has five boxes per row, so send 7 lands in column 2 of row 1.
        gui::grid_cell_set(b, gui::grid_align::stretch, i % 5, 1, gui::grid_align::stretch, i / 5,
                           1);
        tag_set(b, int(send_codes[i]));
        // Only the six aux sends react to a long press.
        if (i < 6)
            gui::obj_listen(b, send_long_pressed, gui::ev_long_pressed, p);
        p->sends[i] = b;
    }
}

void set_texts(chan_page *p)
{
    unsigned i = p->index;
    // Names the pair the input belongs to, counting from 1. Index 4 and index 5 both give 5&6.
    flat_button_set_text_fmt(p->link, lang_text("链接%d&%d"), int((i & ~1u) + 1),
                             int((i | 1u) + 1));
    // An aux output that is the first of a linked pair gets the numbered title; any other output
    // uses its long name. snprintf cuts a title at 31 bytes.
    for (int a = 0; a < 6; a++) {
        char t[32];
        if (strip_link_role(CH_OUTPUT, unsigned(a)) == ROLE_FIRST)
            std::snprintf(t, sizeof t, lang_text("辅助输出%d"), a + 1);
        else
            std::snprintf(t, sizeof t, "%s", strip_long_name(CH_OUTPUT, unsigned(a)));
        value_box_set_title(p->sends[a], t);
    }
    value_box_set_title(p->sends[6], strip_long_name(CH_FX, 0));
    value_box_set_title(p->sends[7], strip_long_name(CH_FX, 1));
    value_box_set_title(p->sends[8], lang_text("主输出(左)"));
    value_box_set_title(p->sends[9], lang_text("主输出(右)"));
}

void create(obj *view, page_id)
{
    chan_page *p = chan_page_create(view, CH_INPUT, build_middle);
    input_page_state = p;
}

void on_select(obj *view, int, int index)
{
    chan_page *p = chan_page_of(view);
    // The kind argument is ignored, and an index outside 0 .. INPUT_COUNT - 1 does nothing.
    if (!p || index < 0 || unsigned(index) >= INPUT_COUNT)
        return;
    unsigned idx = unsigned(index);
    input_page_index = idx;
    chan_page_open(p, idx);
    set_texts(p);

    // The first of a linked pair gets a green name bar and a green knob, and its phantom switch,
    // gain box and link button are hidden. Any other input gets the grey look and shows all three.
    bool first = strip_link_role(CH_INPUT, idx) == ROLE_FIRST;
    obj *bar = strip_part_obj(p->strip, STRIP_PART_NAME);
    if (bar)
        gui::set_bg_color(bar, first ? gui::palette_main(gui::palette::green) : 0x8410);
    if (obj *f = strip_part_obj(p->strip, STRIP_PART_FADER))
        fader_set_knob_src(f, res_path(first ? "res/assets/slider/normal/img_slider_green.png"
                                             : "res/assets/slider/normal/img_slider_grey.png"));
    if (first)
        strip_hide_phantom(p->strip);
    else
        strip_show_phantom(p->strip);
    gui::obj_show(p->gain, !first);
    gui::obj_show(p->link, !first);

    param_id base = id_of(CH_INPUT, idx, 0);
    // Requests reads of the channel's first 72 words in one run. The stored values of the same 72
    // codes are announced at once, so the page shows what it has while the reads are pending.
    request_read_run(base, 72);
    for (param_code c = 0; c < 72; c++)
        announce_stored(param_id(base + c));
    // For the first of a pair, the next input's main-right send is also requested and announced.
    if (first) {
        param_id partner = id_of(CH_INPUT, idx + 1, PC_IN_SEND_OUT + OUTPUT_MAIN_R);
        request_read(partner);
        announce_stored(partner);
    }
    // Announces the link word and the strip's icon word so that the link button and the icon
    // follow.
    announce_stored(ID_INPUT_LINKS);
    announce_stored(param_id(ID_STRIP_ICON + strip_no_of(CH_INPUT, idx)));
    // Page 11 follows the channel in the background.
    if (obj *v = host_show_page(p->host, PAGE_IN_CHARTS))
        page_select(v, CH_INPUT, int(idx), true);
    // After the background select the host is hidden again; gate_clicked shows it.
    gui::obj_show(p->host, false);
    chan_page_select(p, nullptr);
}

void on_hide(obj *view) { chan_page_hide(view); }

const page_desc input_desc = {
    PAGE_INPUT,
    "input",
    create,
    on_hide,
    chan_page_show,
    on_select,
    nullptr,
    chan_page_step,
    nullptr,
    chan_page_param,
    chan_page_name,
    nullptr,
    nullptr,
    chan_page_child_count,
    chan_page_child_at,
};
page_registrar reg(&input_desc);

} // namespace
