// The layer page (page 4): one panel per fader layer, each a sideways-scrolling
// row of full channel strips (fader, pan, MUTE, SOLO, +48V, meters, name,
// icon). The strips turn the user's actions into parameter writes and follow
// the parameters back; only the shown panel is metered and re-announced.
#include "app/pages/layer_page.h"

#include <cstdint>
#include <cstdlib>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/console_core.h"
#include "app/pages/home.h"
#include "app/palette.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/ui_common.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/fader.h"
#include "app/widgets/pan_slider.h"
#include "gui/event.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/scroll.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// These cap the strips and link images per panel. strip_make refuses strips beyond PANEL_STRIPS,
// and link_image gives no image past PANEL_LINKS.
constexpr int PANEL_STRIPS = 24; // the longest layer plus the main output
constexpr int PANEL_LINKS = 16;
// These are the periods of the meter-request timer and the meter-redraw timer, and the delay
// before link images are placed.
constexpr uint32_t METER_REQUEST_MS = 50;
constexpr uint32_t METER_SHOW_MS = 20;
constexpr uint32_t LINK_PLACE_MS = 50;
constexpr int STRIP_MIN_WIDTH = 140;
constexpr int PAN_CONTROL = 2; // the encoder that steps the selected pan
// Top of each strip's meter range; strip_make sets the range with a bottom of 0.
constexpr int METER_MAX = 120;

// The first is the stored word that the main output strip shows as its source panel. The second is
// the last strip icon word; the icon words run from ID_STRIP_ICON through it, inclusive.
constexpr param_id ID_AUX_VOL_LINK = 5277;
constexpr param_id ID_ICONS_END = 5270;

const char *const KNOB_GREY = "res/assets/slider/normal/img_slider_grey.png";
const char *const KNOB_GOLD = "res/assets/slider/normal/img_slider_gold.png";
const char *const KNOB_RED = "res/assets/slider/normal/img_slider_red.png";
const char *const KNOB_BLUE = "res/assets/slider/normal/img_slider_blue.png";
const char *const KNOB_ORANGE = "res/assets/slider/normal/img_slider_orange.png";

// Holds one fader layer: its scrolling row, its strips in panel order and a pool of link images.
// link_count only grows; place_links shows the first few images and hides the rest.
struct layer_panel {
    obj *panel;
    obj *strips[PANEL_STRIPS];
    int count;
    obj *links[PANEL_LINKS];
    int link_count; // images made so far
};

// State of the layer page, owned by its view. strip_of maps a strip number to its widget in
// whichever panel made it, so parameter updates can find it. shown is the panel on screen. The
// pending flags keep at most one deferred icon update and one deferred DCA update queued.
struct layer_state {
    obj *view;
    obj *stack;
    layer_panel panels[LAYER_MAX];
    int panel_count;
    int shown; // -1: no panel shown yet
    obj *strip_of[STRIP_COUNT];
    obj *arrow_bar;
    obj *arrows[2];
    radio_group *pans;
    gui::timer *link_timer;
    gui::timer *meter_req;
    gui::timer *meter_show;
    bool icon_pending;
    bool dca_pending;
};

// The page that next_layer and the layer_page_* readers use. It is cleared when its view is
// deleted.
layer_state *state;

// A strip carries its channel as kind x 256 + index.
int packed(unsigned kind, unsigned index) { return int(kind << 8 | index); }
// The index must stay below 256. For example, kind 2 and index 5 pack to 517; 517 >> 8 gives back
// 2 and 517 & 0xFF gives back 5.
unsigned kind_of(const obj *strip) { return unsigned(strip_get_index(strip)) >> 8; }
unsigned index_of(const obj *strip) { return unsigned(strip_get_index(strip)) & 0xFF; }

bool is_hidden(const obj *o) { return gui::obj_has_flag(o, gui::flag_hidden); }

// Returns null when there is no state or no panel has been shown yet.
layer_panel *shown_panel(layer_state *st)
{
    return st && st->shown >= 0 ? &st->panels[st->shown] : nullptr;
}

// ---- what each kind of strip looks like
struct strip_look {
    // In the flags below, no_phantom and no_pan hide those parts, two_meters sets meter layout 1,
    // source_panel shows the source panel, and badge shows the badge.
    uint16_t name_bar; // 0: the strip's own
    const char *knob;  // null: the drawn knob
    bool no_phantom, no_pan, two_meters, source_panel, badge;
};

// An input marked stereo in the layer table gets a green bar, two meters and no phantom switch.
// Effects get a badge and no pan. The left main output gets two meters and a source panel, other
// outputs up to index 5 a blue knob, and DCAs a source panel. Anything else keeps the strip's
// defaults.
strip_look look_of(unsigned kind, unsigned index, bool stereo)
{
    switch (kind) {
    case CH_INPUT:
        if (stereo)
            return {COLOUR_PALETTE_GREEN, KNOB_GREY, true, false, true, false, false};
        return {0x8410, KNOB_GREY, false, false, false, false, false};
    case CH_FX: return {0xF567, KNOB_GOLD, true, true, false, false, true};
    case CH_OUTPUT:
        if (index == OUTPUT_MAIN_L)
            return {0xE002, KNOB_RED, true, true, true, true, false};
        if (index <= 5)
            return {0x7458, KNOB_BLUE, true, true, false, false, false};
        return {0, nullptr, false, false, false, false, false};
    case CH_DCA: return {0xF42C, KNOB_ORANGE, false, false, false, true, false};
    default: return {0, nullptr, false, false, false, false, false};
    }
}

// ---- showing the parameters

// MUTE, SOLO and +48V as the store has them.
void show_switches(obj *strip, unsigned kind, unsigned index)
{
    strip_set_mute(strip, strip_muted(kind, index));
    strip_set_monitor(strip, strip_solo_shown(kind, index));
    // Only inputs have a phantom word; every other kind shows it off.
    strip_set_phantom(strip,
                      kind == CH_INPUT && param_get(id_of(CH_INPUT, index, PC_IN_PHANTOM)) != 0);
}

// Runs once after a burst of icon words. Clearing icon_pending first lets the next change queue a
// new run. Only the shown panel is drawn; on_select re-announces every icon word, which brings
// another panel up to date when it is opened.
void show_icons(void *user, void *)
{
    auto *st = static_cast<layer_state *>(user);
    st->icon_pending = false;
    layer_panel *p = shown_panel(st);
    if (!p)
        return;
    for (int i = 0; i < p->count; i++) {
        obj *o = p->strips[i];
        unsigned kind = kind_of(o), index = index_of(o);
        strip_set_icon(o, strip_icon_path(kind, index), gui::opa_pct(80),
                       strip_icon_colour(kind, index), 256);
    }
}

// Each DCA strip's source panel: the strips assigned to its group.
void show_dca_members(void *user, void *)
{
    // Each DCA that has a strip gets a 64-bit member mask over all strip numbers. For example,
    // strip 40 sets bit 8 of words[1]. This needs STRIP_COUNT of at most 64.
    auto *st = static_cast<layer_state *>(user);
    st->dca_pending = false;
    for (unsigned d = 0; d < DCA_COUNT; d++) {
        obj *o = st->strip_of[strip_no_of(CH_DCA, d)];
        if (!o)
            continue;
        uint32_t words[2] = {0, 0};
        for (unsigned s = 0; s < STRIP_COUNT; s++)
            if (strip_in_dca(d, strip_no(s)))
                words[s / 32] |= 1u << (s % 32);
        strip_set_source_panel(o, words[0], words[1]);
    }
}

void show_aux_links(layer_state *st)
{
    // Acts only when the main output strip exists. The stored word is shifted and passed as the
    // upper mask word.
    if (obj *o = st->strip_of[strip_no_of(CH_OUTPUT, OUTPUT_MAIN_L)])
        strip_set_source_panel(o, 0, uint32_t(param_get(ID_AUX_VOL_LINK)) << 6);
}

// ---- arrows
void update_arrows(layer_state *st)
{
    // An arrow shows only while the shown panel can still scroll that way; with no panel, both
    // arrows hide. The bar is raised so the strips never cover it.
    layer_panel *p = shown_panel(st);
    bool left = p && gui::obj_can_scroll_left(p->panel);
    bool right = p && gui::obj_can_scroll_right(p->panel);
    gui::obj_show(st->arrows[0], left);
    gui::obj_show(st->arrows[1], right);
    gui::obj_bring_to_front(st->arrow_bar);
}

void update_arrows_later(void *user, void *) { update_arrows(static_cast<layer_state *>(user)); }

void arrow_clicked(gui::event *e)
{
    auto *st = static_cast<layer_state *>(gui::event_user_data(e));
    layer_panel *p = shown_panel(st);
    if (!p)
        return;
    // Both arrows share this handler, and e->current tells them apart. A click jumps to the end of
    // the row rather than by one strip.
    bool left = e->current == st->arrows[0];
    // The first or last strip that is on screen at all.
    obj *target = nullptr;
    for (int i = 0; i < p->count; i++) {
        obj *o = p->strips[left ? i : p->count - 1 - i];
        if (!is_hidden(o)) {
            target = o;
            break;
        }
    }
    if (target)
        gui::obj_scroll_to_view(target, true);
}

// ---- link images
obj *link_image(layer_panel *p, int i)
{
    // Images are made on demand and kept. An index of PANEL_LINKS or above gives null, which stops
    // place_links.
    if (i >= PANEL_LINKS)
        return nullptr;
    while (p->link_count <= i) {
        obj *img = gui::img_create(p->panel);
        gui::img_set_src(img, res_path("res/common/img_link.png"));
        // Outside the layout and the scroll extent; it scrolls with the strips.
        gui::obj_set_flag(img, gui::flag_floating, true);
        gui::obj_set_flag(img, gui::flag_clickable, false);
        gui::obj_show(img, false);
        p->links[p->link_count++] = img;
    }
    return p->links[i];
}

// Only an even index can start a pair, and bit index / 2 of the kind's link word says whether it
// does; index 6 reads bit 3. Kinds other than input and output never show a link.
bool pair_linked(unsigned kind, unsigned index)
{
    if (index % 2)
        return false;
    param_id word = kind == CH_INPUT ? ID_INPUT_LINKS : kind == CH_OUTPUT ? ID_OUTPUT_LINKS : 0;
    return word && (param_get(word) >> (index / 2) & 1);
}

// Hides every image, then gives the next one to each visible linked strip in panel order, so the
// shown images are always the first ones of the pool. It reads laid-out positions, which is why it
// runs from the delayed timer.
void place_links(layer_state *st)
{
    layer_panel *p = shown_panel(st);
    if (!p)
        return;
    for (int i = 0; i < p->link_count; i++)
        gui::obj_show(p->links[i], false);
    int n = 0;
    for (int i = 0; i < p->count; i++) {
        obj *o = p->strips[i];
        if (is_hidden(o) || !pair_linked(kind_of(o), index_of(o)))
            continue;
        obj *img = link_image(p, n++);
        if (!img)
            break;
        gui::point size = gui::img_src_size(img);
        // Centred on the strip's right edge, in the panel's scrolled content.
        gui::obj_move_to(img, gui::obj_x(o) + gui::obj_width(o) - size.x / 2,
                         gui::obj_y(o) + (gui::obj_height(o) - size.y) / 2);
        gui::obj_show(img, true);
        gui::obj_bring_to_front(img);
    }
}

void link_timer_fired(gui::timer *t)
{
    auto *st = static_cast<layer_state *>(gui::timer_user_data(t));
    st->link_timer = nullptr; // a one-shot: the toolkit removes it
    place_links(st);
}

// A placement already pending absorbs further requests. A burst of link or size changes therefore
// places the images once, LINK_PLACE_MS after the first request.
void start_link_timer(layer_state *st)
{
    if (st->link_timer)
        return;
    st->link_timer = gui::timer_add(link_timer_fired, LINK_PLACE_MS, st);
    gui::timer_set_repeat(st->link_timer, 1);
}

// ---- meters
void meter_request(gui::timer *t)
{
    // Every METER_REQUEST_MS, asks for the meter word of each visible strip of the shown panel
    // that has one. Nothing is asked while meters_live is false.
    layer_panel *p = shown_panel(static_cast<layer_state *>(gui::timer_user_data(t)));
    if (!p || !meters_live())
        return;
    for (int i = 0; i < p->count; i++) {
        obj *o = p->strips[i];
        int byte;
        int id = strip_meter_param(kind_of(o), index_of(o), &byte);
        if (id >= 0 && !is_hidden(o))
            request_read(param_id(id));
    }
}

void meter_show(gui::timer *t)
{
    // Every METER_SHOW_MS, each meter moves from its shown value toward its target through
    // meter_fall, so levels fall gradually between reads. byte picks the part of the meter word
    // that belongs to the strip.
    layer_panel *p = shown_panel(static_cast<layer_state *>(gui::timer_user_data(t)));
    if (!p)
        return;
    if (!meters_live()) {
        // Nothing reaches us from the mixer: no level is known.
        for (int i = 0; i < p->count; i++)
            strip_set_meter_value(p->strips[i], -1, 0);
        return;
    }
    for (int i = 0; i < p->count; i++) {
        obj *o = p->strips[i];
        unsigned kind = kind_of(o), index = index_of(o);
        int byte;
        if (is_hidden(o) || strip_meter_param(kind, index, &byte) < 0)
            continue;
        strip_set_meter_value(
            o, 0, meter_fall(strip_get_meter_value(o, 0), strip_meter_target(kind, index, byte)));
        // The first of a stereo pair: its partner's level is the high byte.
        if (strip_get_meter_layout(o) == 1)
            strip_set_meter_value(
                o, 1, meter_fall(strip_get_meter_value(o, 1), strip_meter_target(kind, index, 1)));
    }
}

// Starting twice keeps one timer of each kind. timers_stop removes whichever timers exist and
// clears both pointers.
void timers_start(layer_state *st)
{
    if (!st->meter_req)
        st->meter_req = gui::timer_add(meter_request, METER_REQUEST_MS, st);
    if (!st->meter_show)
        st->meter_show = gui::timer_add(meter_show, METER_SHOW_MS, st);
}

void timers_stop(layer_state *st)
{
    if (st->meter_req)
        gui::timer_remove(st->meter_req);
    if (st->meter_show)
        gui::timer_remove(st->meter_show);
    st->meter_req = st->meter_show = nullptr;
}

// ---- the strips' actions
void strip_action(obj *strip, int action, void *user)
{
    // The user pointer carries the packed kind and index set in strip_make.
    auto v = unsigned(reinterpret_cast<intptr_t>(user));
    unsigned kind = v >> 8, index = v & 0xFF;
    switch (action) {
    case STRIP_ACT_ENTER:
        // The channel page returns here: its return target is the layer page.
        show_channel_page(int(kind), int(index));
        return;
    // Mute, solo and phantom break out of the switch, so the buttons are redrawn from the store.
    // Enter, pan and fader return without that redraw.
    case STRIP_ACT_MUTE: strip_mute_toggle(kind, index); break;
    case STRIP_ACT_SOLO: strip_solo_toggle(kind, index); break;
    case STRIP_ACT_PHANTOM:
        if (kind == CH_INPUT)
            chan_phantom_click(index, strip_get_phantom(strip));
        break;
    case STRIP_ACT_PAN:
        // Selecting the pan (the radio group) reports a change too: only a
        // drag writes.
        if (kind == CH_INPUT && pan_slider_is_dragging(strip_part_obj(strip, STRIP_PART_PAN)))
            chan_pan_moved(index, uint16_t(strip_get_pan(strip) + 100));
        return;
    case STRIP_ACT_FADER: strip_fader_write(kind, index, strip_get_fader(strip)); return;
    default: return;
    }
    // The buttons show the parameters, not the click.
    show_switches(strip, kind, index);
}

// ---- building
obj *strip_make(layer_state *st, layer_panel *p, const layer_item &item)
{
    // A strip number out of range, or a full panel, gives null and no strip.
    unsigned kind = item.type, index = item.index;
    strip_no s = strip_no_of(kind, index);
    if (s >= STRIP_COUNT || p->count >= PANEL_STRIPS)
        return nullptr;
    obj *o = strip_create(p->panel);
    gui::set_size(o, STRIP_MIN_WIDTH, gui::pct(100));
    gui::set_min_width(o, STRIP_MIN_WIDTH);
    gui::set_flex_grow(o, 1);
    gui::set_bg_color(o, pal_panel_dark);
    gui::set_text_color(o, gui::color_white);
    gui::set_text_font(o, font_get(18));
    gui::set_border_width(o, 0);
    obj *name = strip_part_obj(o, STRIP_PART_NAME);
    obj *fader = strip_part_obj(o, STRIP_PART_FADER);
    if (name)
        gui::set_text_font(name, font_get(24));
    if (obj *pan = strip_part_obj(o, STRIP_PART_PAN))
        gui::obj_set_flag(pan, gui::flag_checkable, true);
    if (fader)
        fader_set_fill_colour(fader, pal_meter_fill);

    strip_look look = look_of(kind, index, item.stereo != 0);
    if (look.two_meters)
        strip_set_meter_layout(o, 1);
    strip_set_meter_range(o, -1, 0, METER_MAX);
    strip_set_meter_value(o, -1, 0);
    // The default long name: custom names belong to the channel pages.
    const char *long_name = strip_long_name(kind, index);
    strip_set_label(o, long_name);
    strip_set_name(o, long_name);
    if (look.name_bar && name)
        gui::set_bg_color(name, look.name_bar);
    if (look.knob && fader)
        fader_set_knob_src(fader, res_path(look.knob));
    if (look.no_phantom)
        strip_hide_phantom(o);
    if (look.no_pan)
        strip_hide_pan(o);
    if (look.source_panel) {
        strip_show_source_panel(o);
        strip_set_source_panel(o, 0, 0);
        if (obj *m = strip_meter(o, 0))
            gui::obj_show(m, true);
    }
    if (look.badge)
        strip_show_badge(o);
    // A strip marked hidden in strip_table is still made, counted and mapped, so parameters reach
    // it. The meter, arrow and link code skip it.
    if (strip_table[s].hidden)
        gui::obj_show(o, false);

    // The packed channel is stored both on the strip, for kind_of and index_of, and as the action
    // callback's user pointer.
    strip_set_index(o, packed(kind, index));
    strip_set_event_cb(o, strip_action, reinterpret_cast<void *>(intptr_t(packed(kind, index))));
    p->strips[p->count++] = o;
    // When a strip number appears in more than one layer, the widget made last is the one kept.
    st->strip_of[s] = o;
    return o;
}

void panel_event(gui::event *e)
{
    auto *st = static_cast<layer_state *>(gui::event_user_data(e));
    layer_panel *p = shown_panel(st);
    // Events from panels not on screen are ignored. A size change can move every strip, so both
    // the arrows and the link images are redone. A scroll end changes only what can still be
    // scrolled; the floating images move with the content.
    if (!p || e->current != p->panel)
        return;
    if (e->code == gui::ev_size_changed) {
        update_arrows(st);
        start_link_timer(st);
    } else if (e->code == gui::ev_scroll_end) {
        update_arrows(st);
    }
}

// Pans in the radio group: every layer may list up to this many inputs.
constexpr int PANS_PER_LAYER = 24;
// Room for every panel's pans in the one group; create collects them in an array of this size on
// its stack.
constexpr int PAN_SLOTS = LAYER_MAX * PANS_PER_LAYER;

void build_panel(layer_state *st, int n, obj **pans, int *pan_count)
{
    layer_panel *p = &st->panels[n];
    p->panel = gui::obj_create(st->stack);
    stack_add(st->stack, p->panel);
    gui::set_pad_all(p->panel, 0);
    set_flex(p->panel, gui::flex_flow::row, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 1);
    // Each panel scrolls only sideways, without the elastic bounce.
    gui::obj_set_scroll_dir(p->panel, gui::dir_hor);
    gui::obj_set_flag(p->panel, gui::flag_scroll_elastic, false);
    gui::obj_listen(p->panel, panel_event, gui::ev_size_changed, st);
    gui::obj_listen(p->panel, panel_event, gui::ev_scroll_end, st);

    const layer_desc &layer = layer_table[n];
    for (int i = 0; i < layer.count; i++) {
        const layer_item &item = layer.items[i];
        // Items of type 0 leave no strip.
        if (item.type == 0)
            continue;
        obj *o = strip_make(st, p, item);
        // Every input's pan but a pair's second joins the radio group.
        // (A table with more inputs than the slots leaves the rest out of the
        // group; their pans still work, they just do not take the encoder.)
        if (o && item.type == CH_INPUT && strip_link_role(item.type, item.index) != ROLE_SECOND &&
            *pan_count < PAN_SLOTS)
            if (obj *pan = strip_part_obj(o, STRIP_PART_PAN))
                pans[(*pan_count)++] = pan;
    }
    // The last layer ends with the main output.
    if (n == layer_count - 1) {
        static const layer_item main_out = {CH_OUTPUT, OUTPUT_MAIN_L, 1, {0, 0, 0}, 0};
        strip_make(st, p, main_out);
    }
    // One link image is made ahead of time for each panel.
    link_image(p, 0);
}

void view_deleted(gui::event *e)
{
    auto *st = static_cast<layer_state *>(gui::event_user_data(e));
    // Every timer is removed before the state is freed, because each one holds st as its user
    // data.
    timers_stop(st);
    if (st->link_timer)
        gui::timer_remove(st->link_timer);
    radio_destroy(st->pans);
    if (state == st)
        state = nullptr;
    std::free(st);
}

void view_size_changed(gui::event *e)
{
    auto *st = static_cast<layer_state *>(gui::event_user_data(e));
    // Deferred so the arrows are judged after the new size has been laid out.
    call_later_for(st->view, update_arrows_later, st, nullptr, 0);
}

void create(obj *view, page_id)
{
    auto *st = static_cast<layer_state *>(std::calloc(1, sizeof(layer_state)));
    st->view = view;
    st->shown = -1;
    state = st;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    gui::obj_listen(view, view_size_changed, gui::ev_size_changed, st);
    gui::set_size(view, gui::pct(100), gui::pct(100));
    gui::set_bg_opa(view, gui::opa_0);
    set_flex(view, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 0);
    gui::obj_set_flag(view, gui::flag_scroll_elastic, false);

    st->stack = stack_create(view);
    obj *pans[PAN_SLOTS];
    int pan_count = 0;
    // A layer table longer than LAYER_MAX is cut to LAYER_MAX panels.
    st->panel_count = layer_count < LAYER_MAX ? layer_count : LAYER_MAX;
    for (int n = 0; n < st->panel_count; n++)
        build_panel(st, n, pans, &pan_count);
    // No panel until the page is opened on a layer.
    for (int n = 0; n < st->panel_count; n++)
        gui::obj_show(st->panels[n].panel, false);
    // One group spans all panels, so at most one pan is selected at a time, and that selection is
    // what on_step steps.
    st->pans = radio_create(pans, pan_count);

    st->arrow_bar = gui::obj_create(view);
    set_box_style(st->arrow_bar, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    // The bar floats over the panels outside the layout, and the bar itself takes no clicks; its
    // arrows do.
    gui::obj_set_flag(st->arrow_bar, gui::flag_ignore_layout, true);
    gui::obj_set_flag(st->arrow_bar, gui::flag_clickable, false);
    gui::obj_set_flag(st->arrow_bar, gui::flag_scrollable, false);
    gui::obj_center(st->arrow_bar);
    static const char *const images[2] = {"res/common/img_arrow_left.png",
                                          "res/common/img_arrow_right.png"};
    for (int side = 0; side < 2; side++) {
        obj *a = gui::img_create(st->arrow_bar);
        gui::img_set_src(a, res_path(images[side]));
        gui::obj_place(a, side == 0 ? gui::align::left_mid : gui::align::right_mid);
        gui::set_image_opa(a, gui::opa_pct(50));
        gui::set_image_opa(a, gui::opa_cover, gui::state_pressed);
        gui::obj_set_flag(a, gui::flag_clickable, true);
        gui::obj_listen(a, arrow_clicked, gui::ev_clicked, st);
        gui::obj_show(a, false);
        st->arrows[side] = a;
    }
}

// ---- page events
void on_select(obj *view, int, int layer)
{
    auto *st = static_cast<layer_state *>(gui::obj_user_data(view));
    if (!st)
        return;
    // -1 means the current layer. For example, with four panels and panel 2 shown, a layer of 7
    // keeps panel 2.
    if (layer == -1)
        layer = current_layer;
    // Any other number out of range keeps the panel shown; before the first
    // opening that is the current layer's.
    if (layer < 0 || layer >= st->panel_count)
        layer = st->shown >= 0 ? st->shown : current_layer;
    if (layer < 0 || layer >= st->panel_count)
        return;
    layer_panel *p = &st->panels[layer];
    stack_show(st->stack, p->panel);
    st->shown = layer;
    // The layout is updated first so that update_arrows sees the new panel's scroll extent.
    gui::obj_update_layout(view);
    update_arrows(st);
    // No pan is selected after a layer change, so the encoder steps nothing until one is picked.
    radio_select(st->pans, nullptr);

    // Announcing the stored words lets on_param redraw the panel's strips. Every strip gets mute,
    // solo and fader; inputs also get phantom and pan, effects their type, and DCAs their four
    // member words.
    for (int i = 0; i < p->count; i++) {
        unsigned kind = kind_of(p->strips[i]), index = index_of(p->strips[i]);
        for (param_code c : {PCODE_MUTE, PCODE_SOLO, PCODE_FADER})
            announce_stored(id_of(kind, index, c));
        if (kind == CH_INPUT) {
            announce_stored(id_of(kind, index, PC_IN_PHANTOM));
            announce_stored(id_of(kind, index, PC_IN_PAN));
        } else if (kind == CH_FX) {
            announce_stored(id_of(kind, index, PC_FX_TYPE));
        } else if (kind == CH_DCA) {
            for (param_code c = PC_DCA_MEMBERS; c < PC_DCA_MEMBERS + 4; c++)
                announce_stored(id_of(kind, index, c));
        }
    }
    // The aux link, input link and icon words bring the source panel, link images and icons up to
    // date.
    announce_stored(ID_AUX_VOL_LINK);
    announce_stored(ID_INPUT_LINKS);
    for (param_id id = ID_STRIP_ICON; id <= ID_ICONS_END; id++)
        announce_stored(id);
    // The meters run only while the page is open.
    timers_start(st);
}

void on_hide(obj *view)
{
    auto *st = static_cast<layer_state *>(gui::obj_user_data(view));
    if (!st)
        return;
    timers_stop(st);
    radio_select(st->pans, nullptr);
}

void on_step(obj *view, int control, int direction)
{
    auto *st = static_cast<layer_state *>(gui::obj_user_data(view));
    // Steps only for control PAN_CONTROL with a non-zero direction. The strip owning the selected
    // pan is found by search, and that input's pan word is stepped.
    if (!st || control != PAN_CONTROL || direction == 0)
        return;
    obj *pan = radio_selected(st->pans);
    if (!pan)
        return;
    for (obj *o : st->strip_of)
        if (o && strip_part_obj(o, STRIP_PART_PAN) == pan) {
            step_param(id_of(CH_INPUT, index_of(o), PC_IN_PAN), direction, 0);
            return;
        }
}

void on_param(obj *view, uint16_t id, uint16_t value, bool)
{
    auto *st = static_cast<layer_state *>(gui::obj_user_data(view));
    // Ids above ID_LAST are dropped.
    if (!st || id > ID_LAST)
        return;
    // Link words only schedule a placement, because the images depend on the layout.
    if (id == ID_INPUT_LINKS || id == ID_OUTPUT_LINKS) {
        start_link_timer(st);
        return;
    }
    if (id == ID_AUX_VOL_LINK) {
        show_aux_links(st);
        return;
    }
    // A run of icon words queues a single show_icons.
    if (id >= ID_STRIP_ICON && id <= ID_ICONS_END) {
        if (!st->icon_pending) {
            st->icon_pending = true;
            call_later_for(st->view, show_icons, st, nullptr, 0);
        }
        return;
    }
    unsigned kind = meta_chan_type(id), index = meta_chan_index(id);
    strip_no s = strip_no_of(kind, index);
    if (s >= STRIP_COUNT || !st->strip_of[s])
        return;
    obj *o = st->strip_of[s];
    // Kind and code are joined as kind × 256 + code, so each case names one parameter of one kind;
    // codes must stay below 256.
    switch (kind << 8 | meta_param_code(id)) {
    case CH_INPUT << 8 | PC_IN_PHANTOM: strip_set_phantom(o, value != 0); break;
    case CH_INPUT << 8 | PC_IN_ON:
    case CH_FX << 8 | PC_FX_ON:
    // The on words are turned into mute, so 0 shows as muted. A DCA's mute word is shown as it is.
    case CH_OUTPUT << 8 | PC_OUT_ON: strip_set_mute(o, value == 0); break;
    case CH_DCA << 8 | PC_DCA_MUTE: strip_set_mute(o, value != 0); break;
    case CH_INPUT << 8 | PC_IN_PAN: strip_set_pan(o, int(value) - 100); break;
    case CH_INPUT << 8 | PC_IN_FADER:
    case CH_FX << 8 | PC_FX_FADER:
    case CH_OUTPUT << 8 | PC_OUT_FADER:
    // The fader is drawn from strip_fader_db, which converts the stored value; value itself is not
    // used here.
    case CH_DCA << 8 | PC_DCA_FADER: strip_set_fader(o, float(strip_fader_db(kind, index))); break;
    case CH_INPUT << 8 | PC_IN_SOLO:
    case CH_FX << 8 | PC_FX_SOLO:
    case CH_OUTPUT << 8 | PC_OUT_SOLO:
    case CH_DCA << 8 | PC_DCA_SOLO: strip_set_monitor(o, solo_word_on(value)); break;
    case CH_FX << 8 | PC_FX_TYPE: strip_set_badge_text(o, format_param(id)); break;
    case CH_DCA << 8 | PC_DCA_MEMBERS:
    case CH_DCA << 8 | (PC_DCA_MEMBERS + 1):
    case CH_DCA << 8 | (PC_DCA_MEMBERS + 2):
    case CH_DCA << 8 | (PC_DCA_MEMBERS + 3):
        // The four member words arrive together on select, and dca_pending turns them into one
        // recount.
        if (!st->dca_pending) {
            st->dca_pending = true;
            call_later_for(st->view, show_dca_members, st, nullptr, 0);
        }
        break;
    default: break;
    }
}

const page_desc layer_desc = {
    PAGE_LAYER, "layer",  create,  on_hide, nullptr, on_select, nullptr, on_step,
    nullptr,    on_param, nullptr, nullptr, nullptr, nullptr,   nullptr,
};
page_registrar registrar(&layer_desc);

bool layer_page_is_shown()
{
    // The layer page counts as shown only while it is the current view in the home page's host.
    obj *host = home_page_host();
    obj *current = host ? host_current(host) : nullptr;
    return current && view_page_id(current) == PAGE_LAYER;
}

} // namespace

void next_layer()
{
    // The panel, the current layer, the panel faders and the LEDs move as one:
    // select_layer sets the current layer, opens its panel and refreshes both.
    if (!state || !layer_page_is_shown() || state->shown < 0) {
        // When the layer page is not on screen, or no panel has been shown yet, the current layer
        // is re-selected instead of advanced.
        select_layer(current_layer);
        return;
    }
    // Wraps around: with four panels, panel 3 is followed by panel 0.
    select_layer((state->shown + 1) % state->panel_count);
}

// Returns -1 when there is no page or no panel has been shown yet.
int layer_page_shown() { return state ? state->shown : -1; }

obj *layer_page_panel(int layer)
{
    return state && layer >= 0 && layer < state->panel_count ? state->panels[layer].panel : nullptr;
}

obj *layer_page_strip(strip_no s)
{
    return state && s < STRIP_COUNT ? state->strip_of[s] : nullptr;
}

obj *layer_page_arrow(int side)
{
    return state && (side == 0 || side == 1) ? state->arrows[side] : nullptr;
}

// Counts the link images currently visible in that panel; an unknown layer gives 0.
int layer_page_links_shown(int layer)
{
    if (!state || layer < 0 || layer >= state->panel_count)
        return 0;
    int n = 0;
    for (int i = 0; i < state->panels[layer].link_count; i++)
        n += !is_hidden(state->panels[layer].links[i]);
    return n;
}

obj *layer_page_link(int layer, int i)
{
    if (!state || layer < 0 || layer >= state->panel_count)
        return nullptr;
    const layer_panel &p = state->panels[layer];
    for (int k = 0; k < p.link_count; k++)
        if (!is_hidden(p.links[k]) && i-- == 0)
            return p.links[k];
    return nullptr;
}
