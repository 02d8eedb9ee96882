// The home page: the top bar (home, one button per fader layer with miniature
// level bars, media, system, link indicator) and the page host of the mixer and
// settings pages. Its view is the root of every page broadcast.
#include "app/pages/home.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/page.h"
#include "app/palette.h"
#include "app/pending.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_bar.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// Bar numbers are stored as int8_t in bar_of_strip, and add_bar stops adding once 64 bars exist.
constexpr int MAX_BARS = 64;

// Owned by the home view: allocated with calloc in home_create and freed in home_deleted. The
// global state points at the live one.
struct home_state {
    obj *home_button;
    obj *layer_buttons[LAYER_MAX];
    int layer_button_count;
    obj *bars[MAX_BARS];
    int bar_count;
    int8_t bar_of_strip[STRIP_COUNT]; // strip_no -> bar number, -1 none
    obj *media_button;
    obj *system_button;
    obj *link_icon;
    obj *link_text;
    obj *host;
    int child_count;
    radio_group *buttons;
};

home_state *state;

void refresh_leds()
{
    // Store hooks may be unset, so each is called only when present.
    if (g_store_hooks.led_refresh_all)
        g_store_hooks.led_refresh_all();
}

void refresh_panel_faders()
{
    if (g_store_hooks.panel_refresh_faders)
        g_store_hooks.panel_refresh_faders();
}

// Shows `page` on the home page's host (with everything above it) and gives
// it the select event (a, b).
obj *open_page(page_id page, int a, int b)
{
    // Without a root view there is nowhere to navigate, so the result is null.
    if (!g_shell.root)
        return nullptr;
    navigate(g_shell.root, page, true);
    obj *view = find_view(g_shell.root, page);
    // The select event goes only to a view that is found after navigation.
    if (view)
        page_select(view, a, b, false);
    return view;
}

void button_clicked(gui::event *e)
{
    if (!state)
        return;
    // One handler serves every top-bar button plus the link label and icon. It tells them apart by
    // comparing e->current with the stored objects.
    obj *t = e->current;
    if (t == state->home_button) {
        // Home returns to the brief page and refreshes the LEDs.
        show_brief_page(-1);
        refresh_leds();
    } else if (t == state->media_button) {
        open_page(PAGE_PLAYER, 0, 0);
    } else if (t == state->system_button) {
        open_page(PAGE_SETTING, 0, 0);
    } else if (t == state->link_icon || t == state->link_text) {
        // Either part of the link indicator also returns to the brief page before opening the
        // device list.
        show_brief_page(-1);
        device_list_open();
    } else {
        // Any other target is looked up among the layer buttons; a miss does nothing.
        for (int n = 0; n < state->layer_button_count; n++)
            if (t == state->layer_buttons[n])
                select_layer(n);
    }
}

// A top-bar button: transparent, thin border, a column with a label and an
// optional image, checked drawn in pink.
obj *bar_button(obj *bar, int width, const char *text, const char *image)
{
    obj *b = gui::obj_create(bar);
    gui::set_size(b, width, gui::pct(100));
    gui::set_pad_all(b, 0);
    gui::set_bg_opa(b, gui::opa_0);
    gui::set_bg_color(b, gui::palette_main(gui::palette::pink), gui::state_checked);
    gui::set_bg_opa(b, gui::opa_pct(50), gui::state_checked);
    gui::set_radius(b, 4);
    gui::set_border_width(b, 1);
    gui::set_border_color(b, pal_bevel);
    gui::set_border_opa(b, gui::opa_cover);
    gui::set_shadow_width(b, 0);
    set_flex(b, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 2);
    gui::obj_set_flag(b, gui::flag_scrollable, false);
    gui::obj_set_flag(b, gui::flag_clickable, true);
    gui::obj_set_flag(b, gui::flag_checkable, true);
    obj *l = gui::label_create(b);
    gui::set_text_color(l, gui::color_white);
    gui::label_set_text(l, text);
    if (image) {
        obj *img = gui::img_create(b);
        gui::img_set_src(img, res_path(image));
        gui::set_image_recolor(img, gui::color_white);
        gui::set_image_recolor_opa(img, gui::opa_cover);
    }
    // Bar buttons pass no user data; button_clicked reads the global state instead.
    gui::obj_listen(b, button_clicked, gui::ev_clicked, nullptr);
    return b;
}

void add_bar(obj *row, unsigned kind, unsigned index)
{
    // Strips out of range, or beyond MAX_BARS, get no bar. A hidden strip still gets a bar and its
    // number, but the bar starts hidden.
    strip_no s = strip_no_of(kind, index);
    if (s >= STRIP_COUNT || state->bar_count >= MAX_BARS)
        return;
    obj *bar = gui::bar_create(row);
    gui::set_size(bar, 4, gui::pct(100));
    gui::bar_set_range(bar, 0, 100);
    gui::bar_set_value(bar, 0, false);
    gui::obj_set_flag(bar, gui::flag_clickable, false);
    if (strip_table[s].hidden)
        gui::obj_set_flag(bar, gui::flag_hidden, true);
    // Records the strip's bar number so home_on_param and home_layer_bar can find the bar from the
    // strip.
    state->bar_of_strip[s] = int8_t(state->bar_count);
    state->bars[state->bar_count++] = bar;
}

obj *layer_button(obj *bar, int n)
{
    char text[32];
    // Each layer button shows its 1-based number above a row of bars, one per item of that layer
    // with a non-zero type.
    std::snprintf(text, sizeof text, lang_text("分层%d"), n + 1);
    obj *b = bar_button(bar, gui::size_content, text, nullptr);
    gui::set_min_width(b, 120);
    gui::set_pad_hor(b, 8);
    gui::set_pad_ver(b, 6);
    obj *row = gui::obj_create(b);
    set_box_style(row, gui::size_content, 0, 0, gui::opa_0, 0, 0, 0);
    gui::set_flex_grow(row, 1);
    set_flex(row, gui::flex_flow::row, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(row, gui::flag_clickable, false);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    const layer_desc &layer = layer_table[n];
    for (int i = 0; i < layer.count; i++)
        if (layer.items[i].type != 0)
            add_bar(row, layer.items[i].type, layer.items[i].index);
    // Only the last layer also gets a bar for output 16.
    if (n == layer_count - 1)
        add_bar(row, CH_OUTPUT, 16);
    return b;
}

void home_deleted(gui::event *e)
{
    auto *st = static_cast<home_state *>(gui::event_user_data(e));
    // When the live home view goes, every global that points into it is cleared: the shell root
    // and its callbacks, the page-shown hook, and each layer's button.
    if (st == state) {
        state = nullptr;
        g_shell.root = nullptr;
        g_shell.set_online = nullptr;
        g_shell.set_link_text = nullptr;
        set_page_shown_hook(nullptr, nullptr);
        for (int n = 0; n < layer_count; n++)
            layer_table[n].button = nullptr;
    }
    // The radio group and the state are freed even when the global state already points elsewhere.
    radio_destroy(st->buttons);
    std::free(st);
}

// Every page switch closes the channel pages' rename and icon popup.
void page_shown(obj *, obj *, void *)
{
    if (home_page_shown_extra)
        home_page_shown_extra();
}

void home_create(obj *view, page_id)
{
    auto *st = static_cast<home_state *>(std::calloc(1, sizeof(home_state)));
    // Every strip starts at -1, because calloc's zero would otherwise name bar 0.
    for (int8_t &b : st->bar_of_strip)
        b = -1;
    // The host is the home page's only child.
    st->child_count = 1;
    state = st;
    g_shell.root = view;
    g_shell.set_online = home_set_online;
    g_shell.set_link_text = home_set_link_text;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, home_deleted, gui::ev_delete, st);
    set_flex(view, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 0);
    gui::set_bg_color(view, gui::color_black);
    gui::set_bg_opa(view, gui::opa_cover);

    obj *bar = gui::obj_create(view);
    set_box_style(bar, gui::pct(100), 64, 0, gui::opa_cover, pal_panel, 0, 0);
    gui::set_border_color(bar, pal_panel_light);
    gui::set_text_font(bar, font_get(16));
    set_flex(bar, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(bar, gui::flag_scrollable, false);

    // members holds home, up to LAYER_MAX layer buttons, media and system, hence LAYER_MAX + 3
    // slots.
    obj *members[LAYER_MAX + 3];
    int m = 0;
    st->home_button = bar_button(bar, 112, lang_text("主页"), "res/common/img_home.png");
    members[m++] = st->home_button;
    for (int n = 0; n < layer_count && n < LAYER_MAX; n++) {
        st->layer_buttons[n] = layer_button(bar, n);
        layer_table[n].button = st->layer_buttons[n];
        members[m++] = st->layer_buttons[n];
    }
    // Layers beyond LAYER_MAX get no button.
    st->layer_button_count = layer_count < LAYER_MAX ? layer_count : LAYER_MAX;
    obj *divider = gui::obj_create(bar);
    set_box_style(divider, 1, gui::pct(100), 0, gui::opa_cover, pal_panel_light, 0, 0);
    st->media_button = bar_button(bar, 112, lang_text("多媒体"), "res/media/img_usb_music.png");
    members[m++] = st->media_button;
    st->system_button =
        bar_button(bar, 112, lang_text("系统设置"), "res/setting/png_icon_setting.png");
    members[m++] = st->system_button;
    obj *spacer = gui::obj_create(bar);
    set_box_style(spacer, -1, 8, 0, gui::opa_0, 0, 0, 0);

    obj *box = gui::obj_create(bar);
    set_box_style(box, gui::size_content, gui::size_content, 8, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(box, gui::flag_scrollable, false);
    set_flex(box, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 6);
    // The link's state in words, then its icon; either opens the device list.
    st->link_text = gui::label_create(box);
    gui::label_set_long(st->link_text, gui::label_long::dots);
    gui::set_max_width(st->link_text, 300);
    gui::set_text_color(st->link_text, pal_caption);
    gui::obj_set_flag(st->link_text, gui::flag_clickable, true);
    gui::obj_listen(st->link_text, button_clicked, gui::ev_clicked, nullptr);
    st->link_icon = gui::img_create(box);
    gui::obj_set_flag(st->link_icon, gui::flag_clickable, true);
    gui::obj_listen(st->link_icon, button_clicked, gui::ev_clicked, nullptr);
    // The indicator starts offline until the shell reports the link.
    home_set_online(false);

    // The radio group makes home, the layer buttons, media and system mutually exclusive, with
    // home checked first.
    st->buttons = radio_create(members, m);
    radio_select(st->buttons, st->home_button);

    st->host = host_create(view);
    gui::set_width(st->host, gui::pct(100));
    // A height of 0 with flex grow 1 makes the host fill whatever the 64-pixel bar leaves below
    // it.
    gui::set_height(st->host, 0);
    gui::set_flex_grow(st->host, 1);
    set_page_shown_hook(page_shown, nullptr);
    host_set_show_on_add(st->host, true);
    // Adds every page id from PAGE_BRIEF to PAGE_SETTING to the host, then shows the layer page.
    for (page_id p = PAGE_BRIEF; p <= PAGE_SETTING; p++)
        host_add_page(st->host, p);
    host_show_page(st->host, PAGE_LAYER);
}

void home_on_param(obj *, uint16_t id, uint16_t value, bool)
{
    // Only kind-15 values of inputs through DCAs that have a bar move a bar. raw_to_percent maps
    // the raw value onto the bar's 0..100 range.
    if (!state || id > ID_LAST || meta_kind(id) != 15)
        return;
    unsigned kind = meta_chan_type(id);
    if (kind < CH_INPUT || kind > CH_DCA)
        return;
    strip_no s = strip_no_of(kind, meta_chan_index(id));
    if (s >= STRIP_COUNT || state->bar_of_strip[s] < 0)
        return;
    gui::bar_set_value(state->bars[state->bar_of_strip[s]], raw_to_percent(15, value), false);
}

void home_on_select(obj *, int, int) { }

int home_child_count(obj *view)
{
    auto *st = static_cast<home_state *>(gui::obj_user_data(view));
    return st ? st->child_count : 0;
}

obj *home_child_at(obj *view, int i)
{
    auto *st = static_cast<home_state *>(gui::obj_user_data(view));
    // The host is the only child, and it is reported at index 0.
    return st && i == 0 ? st->host : nullptr;
}

const page_desc home_desc = {
    PAGE_HOME,      "home",  home_create, nullptr,          nullptr,
    home_on_select, nullptr, nullptr,     nullptr,          home_on_param,
    nullptr,        nullptr, nullptr,     home_child_count, home_child_at,
};
page_registrar registrar(&home_desc);

} // namespace

// Run on every page switch when set; null means nothing extra runs.
void (*home_page_shown_extra)() = nullptr;

void announce_stored(param_id id)
{
    // Broadcasts id's stored value from the root view down. It is skipped while param_quiet_active
    // holds or before the home view exists.
    if (g_shell.root && !param_quiet_active())
        page_param(g_shell.root, id, param_get(id), false, true);
}

void home_set_online(bool online)
{
    // Swaps the link icon and its colour for the link state; does nothing before the home page
    // exists.
    if (!state || !state->link_icon)
        return;
    gui::img_set_src(state->link_icon,
                     res_path(online ? "res/common/img_online.png" : "res/common/img_offline.png"));
    gui::set_image_recolor(state->link_icon, online ? pal_online : pal_offline);
    gui::set_image_recolor_opa(state->link_icon, gui::opa_cover);
}

void home_set_link_text(const char *text)
{
    if (state && state->link_text)
        gui::label_set_text(state->link_text, text);
}

void show_channel_page(int kind, int index)
{
    // pages is indexed directly by kind. Kinds outside CH_INPUT..CH_DCA are rejected before
    // indexing.
    static const page_id pages[] = {0, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA};
    if (!g_shell.root || kind < CH_INPUT || kind > CH_DCA)
        return;
    navigate(g_shell.root, pages[kind], true);
    page_select(g_shell.root, kind, index, true);
}

void show_brief_page(int)
{
    // The argument is ignored; this always navigates to the brief page.
    if (g_shell.root)
        navigate(g_shell.root, PAGE_BRIEF, true);
}

void select_layer(int n)
{
    // Out-of-range layers are ignored. Otherwise current_layer changes before the layer page opens
    // with b = -1, and the LEDs and panel faders refresh after it.
    if (n < 0 || n >= layer_count)
        return;
    current_layer = n;
    // The top bar names the layer shown, whoever chose it (panel keys too).
    if (state && n < state->layer_button_count)
        radio_select(state->buttons, state->layer_buttons[n]);
    open_page(PAGE_LAYER, 0, -1);
    refresh_leds();
    refresh_panel_faders();
}

obj *home_view() { return g_shell.root; }

obj *home_page_host() { return state ? state->host : nullptr; }

obj *home_link_icon() { return state ? state->link_icon : nullptr; }

obj *home_layer_bar(strip_no s)
{
    // Returns null for strips that have no bar.
    if (!state || s >= STRIP_COUNT || state->bar_of_strip[s] < 0)
        return nullptr;
    return state->bars[state->bar_of_strip[s]];
}

int home_bar_count() { return state ? state->bar_count : 0; }
