// The output page (page 7): one output bus's seven-band EQ, delay, phase, FBC
// and strip, with the compressor (14), aux volume link (13) and channel
// information (12) pages in its host; and the headphone level toast.
#include <cstdio>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/home.h"
#include "app/pages/rename_popup.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/fader.h"
#include "app/widgets/value_box.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/resdisk.h"

using gui::obj;

// The output bus last selected on this page; on_select sets it before chan_page_open runs.
unsigned output_page_index;

namespace {

// Shows the host over the page and raises it, clears the page's own selection, then opens page id
// in the host for the same output bus; page_select is skipped when host_show_page returns null.
void show_sub_page(chan_page *p, page_id id)
{
    gui::obj_show(p->host, true);
    gui::obj_bring_to_front(p->host);
    chan_page_select(p, nullptr);
    if (obj *v = host_show_page(p->host, id))
        page_select(v, CH_OUTPUT, int(p->index), true);
}

// One listener serves all four middle buttons, and the event target decides which action runs.
void button_clicked(gui::event *e)
{
    auto *p = static_cast<chan_page *>(gui::event_user_data(e));
    obj *t = gui::event_target(e);
    if (t == p->rename)
        rename_popup_open(CH_OUTPUT, p->index);
    else if (t == p->comp)
        show_sub_page(p, PAGE_OUTCOMP);
    else if (t == p->input_btn)
        show_sub_page(p, PAGE_CHINFO);
    else if (t == p->aux_link)
        show_sub_page(p, PAGE_OUTLINK);
}

// Builds one row that holds three fixed 100-wide value boxes, each tagged with its param code,
// followed by four buttons that share the remaining width through flex grow.
void build_middle(chan_page *p, obj *mid)
{
    obj *r = gui::obj_create(mid);
    set_box_style(r, gui::pct(100), -1, 0, gui::opa_0, 0, 0, 0);
    gui::set_max_height(r, 101);
    set_flex(r, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(r, gui::flag_scrollable, false);
    p->delay = chan_value_box(r, "延时", "0mS");
    p->phase = chan_value_box(r, "相位", "");
    p->fbc = chan_value_box(r, "移频", "关");
    for (obj *b : {p->delay, p->phase, p->fbc})
        gui::set_size(b, 100, gui::pct(100));
    tag_set(p->delay, int(PC_OUT_DELAY));
    tag_set(p->phase, int(PC_OUT_PHASE));
    tag_set(p->fbc, int(PC_OUT_FBC));
    static const char *texts[] = {"重命名/图标", "限幅", "输入", "辅助输出群组"};
    // texts and slots are in the same order, so button i lands in the chan_page field that
    // button_clicked compares against.
    obj **slots[] = {&p->rename, &p->comp, &p->input_btn, &p->aux_link};
    for (int i = 0; i < 4; i++) {
        obj *b = chan_button(r, texts[i]);
        gui::set_size(b, -1, gui::pct(100));
        gui::set_flex_grow(b, 1);
        gui::set_bg_color(b, gui::palette_main(gui::palette::blue), gui::state_pressed);
        if (obj *l = flat_button_label(b))
            gui::set_text_font(l, font_get(24));
        gui::obj_listen(b, button_clicked, gui::ev_clicked, p);
        *slots[i] = b;
    }
    gui::set_border_width(p->rename, 0);
}

void create(obj *view, page_id)
{
    // output_page_state is set to the new page.
    chan_page *p = chan_page_create(view, CH_OUTPUT, build_middle);
    output_page_state = p;
    // The pan part stops being checkable before pan and phantom are hidden from the strip.
    if (obj *pan = strip_part_obj(p->strip, STRIP_PART_PAN))
        gui::obj_set_flag(pan, gui::flag_checkable, false);
    strip_hide_pan(p->strip);
    strip_hide_phantom(p->strip);
    // From here every headphone change the store reports shows the toast.
    g_store_hooks.headphone_changed = show_headphone_toast;
}

// On the two main outputs, the aux link mask is shifted left by 6 before it goes to the source
// panel; for example, a mask of 0b101 (aux 1 and 3) becomes 0x140, which sets bits 6 and 8. Every
// other output passes 0.
void show_links(chan_page *p)
{
    bool main = p->index == OUTPUT_MAIN_L || p->index == OUTPUT_MAIN_R;
    uint32_t high = main ? uint32_t(param_get(5277)) << 6 : 0;
    strip_set_source_panel(p->strip, 0, high);
}

void on_select(obj *view, int, int index)
{
    chan_page *p = chan_page_of(view);
    if (!p || index < 0 || unsigned(index) >= OUTPUT_COUNT)
        return;
    unsigned idx = unsigned(index);
    output_page_index = idx;
    strip_show_source_panel(p->strip);
    // The aux volume link follows the main output's volume: its button shows
    // on the main outputs, where the link is set.
    gui::obj_show(p->aux_link, idx == OUTPUT_MAIN_L || idx == OUTPUT_MAIN_R);
    chan_page_open(p, idx);
    // The source panel hides the first meter; an output shows it.
    if (obj *m = strip_meter(p->strip, 0))
        gui::obj_show(m, true);
    show_links(p);

    bool main = idx == OUTPUT_MAIN_L || idx == OUTPUT_MAIN_R;
    // The name bar's color and the fader knob's picture depend on whether the output is one of the
    // two main outputs.
    if (obj *bar = strip_part_obj(p->strip, STRIP_PART_NAME))
        gui::set_bg_color(bar, main ? 0xE002 : 0x7458);
    if (obj *f = strip_part_obj(p->strip, STRIP_PART_FADER))
        fader_set_knob_src(f, res_path(main ? "res/assets/slider/normal/img_slider_red.png"
                                            : "res/assets/slider/normal/img_slider_blue.png"));

    // Each param code from 72 through 180 of this bus is re-announced from the store, so the
    // controls show stored values before any fresh read arrives.
    for (param_code c = 72; c <= 180; c++)
        announce_stored(id_of(CH_OUTPUT, idx, c));
    // Asks for the link mask again; on_param redraws the source panel when it arrives.
    request_read(5277);
    announce_stored(param_id(ID_STRIP_ICON + strip_no_of(CH_OUTPUT, idx)));
    // The host is hidden, yet the compressor page is opened inside it for this bus, so it already
    // follows the new output when a button next shows the host.
    gui::obj_show(p->host, false);
    chan_page_select(p, nullptr);
    if (obj *v = host_show_page(p->host, PAGE_OUTCOMP))
        page_select(v, CH_OUTPUT, int(idx), true);
}

void on_param(obj *view, uint16_t id, uint16_t value, bool remote)
{
    chan_page *p = chan_page_of(view);
    // The link mask changes only the source panel and is not passed on to chan_page_param.
    if (p && p->opened && id == 5277) {
        show_links(p);
        return;
    }
    chan_page_param(view, id, value, remote);
}

void on_hide(obj *view) { chan_page_hide(view); }

const page_desc output_desc = {
    PAGE_OUTPUT,
    "output",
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
page_registrar reg(&output_desc);

// ---- headphone level toast: refreshed every 100 ms, hidden after 20 quiet
// refreshes; it lives on the top layer and its timer only while it is shown.
struct phone_toast {
    obj *holder, *label;
    gui::timer *timer;
    // Refreshes still to run before the toast hides itself.
    int left;
};
// The single toast; all fields null means no holder exists yet.
phone_toast phones;

void phones_text()
{
    char t[64];
    std::snprintf(t, sizeof t, lang_text("耳机音量: %s"), format_param(ID_HEADPHONE));
    gui::label_set_text(phones.label, t);
}

// Each tick rewrites the text, so a level that keeps changing stays current, and counts down. At
// zero it hides the holder but keeps it for reuse, and removes its own timer. With left = 20 and a
// 100 ms period, the toast goes away about 2 s after the last show.
void phones_tick(gui::timer *)
{
    if (!phones.holder)
        return;
    phones_text();
    if (--phones.left > 0)
        return;
    gui::obj_show(phones.holder, false);
    gui::timer_remove(phones.timer);
    phones.timer = nullptr;
}

// Clearing phones makes the next show_headphone_toast build a new holder instead of touching the
// deleted one.
void phones_deleted(gui::event *)
{
    // What the toast draws on is gone: so is its timer.
    if (phones.timer)
        gui::timer_remove(phones.timer);
    phones = {};
}

} // namespace

// The holder is built once on the top layer; with no top layer the call does nothing. Every call
// refreshes the text, shows and raises the holder, and resets the countdown to 20. A timer is
// added only when none is running, so repeated calls extend one countdown instead of stacking
// timers.
void show_headphone_toast()
{
    if (!phones.holder) {
        obj *top = gui::layer_top();
        if (!top)
            return;
        phones.holder = gui::obj_create(top);
        set_box_style(phones.holder, gui::size_content, gui::size_content, 16, gui::opa_cover,
                      pal_panel_darkest, 12, 1);
        gui::set_border_color(phones.holder, pal_white);
        gui::obj_set_flag(phones.holder, gui::flag_ignore_layout, true);
        gui::obj_set_flag(phones.holder, gui::flag_clickable, false);
        gui::obj_center(phones.holder);
        phones.label = gui::label_create(phones.holder);
        // font_large is used when set; otherwise the 24 size font is used.
        gui::set_text_font(phones.label, font_large ? font_large : font_get(24));
        gui::set_text_color(phones.label, gui::palette_main(gui::palette::orange));
        gui::obj_listen(phones.holder, phones_deleted, gui::ev_delete, nullptr);
    }
    phones_text();
    gui::obj_show(phones.holder, true);
    gui::obj_bring_to_front(phones.holder);
    phones.left = 20;
    if (!phones.timer)
        phones.timer = gui::timer_add(phones_tick, 100, nullptr);
}

bool headphone_toast_visible()
{
    // True only while a holder exists and is not hidden; between ticks, a hidden holder still
    // exists.
    return phones.holder && !gui::obj_has_flag(phones.holder, gui::flag_hidden);
}
