/*
 * Keeps four overlays, each held in file-scope pointers that an ev_delete handler clears when the
 * GUI deletes the object, so a later call recreates or skips it. The blocking mask and the busy
 * overlay are layers on the active screen. The toast lives on the top layer and is hidden by a
 * polling timer. Each option menu owns a calloc'd state record, linked into open_menus and freed
 * when its dimming layer is deleted.
 */
#include "app/overlay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/palette.h"
#include "app/pending.h"
#include "app/protocol/lang.h"
#include "app/ui_layout.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_spinner.h"
#include "platform/resdisk.h"

using gui::obj;

// ---- input-blocking mask

namespace {
obj *block_mask;
void block_mask_deleted(gui::event *) { block_mask = nullptr; }
} // namespace

void block_input_show()
{
    // Only one mask exists at a time. A second show while it is up does nothing and does not raise
    // it again.
    if (block_mask)
        return;
    block_mask = bare_layer(gui::screen_active());
    // Clickable, so the mask itself takes touches instead of the objects under it.
    gui::obj_set_flag(block_mask, gui::flag_clickable, true);
    gui::obj_set_flag(block_mask, gui::flag_floating, true);
    gui::obj_listen(block_mask, block_mask_deleted, gui::ev_delete, nullptr);
}

void block_input_hide()
{
    if (block_mask)
        gui::obj_delete(block_mask);
    block_mask = nullptr;
}

bool block_input_shown() { return block_mask != nullptr; }

gui::obj *block_input_mask() { return block_mask; }

// ---- toast

namespace {

obj *toast_holder;
obj *toast_label;
gui::timer *toast_timer;
// Each toast call overwrites toast_start and toast_duration, so a new message restarts the full
// duration.
uint32_t toast_start;
uint32_t toast_duration;

// Polled every 100 ms, so a toast hides on the first tick at or after its duration: 1500 ms stays
// visible for 1500 to about 1600 ms. The timer removes itself and clears toast_timer, so the next
// toast adds a fresh one.
void toast_tick(gui::timer *t)
{
    if (gui::tick_since(toast_start) < toast_duration)
        return;
    if (toast_holder)
        gui::obj_show(toast_holder, false);
    gui::timer_remove(t);
    toast_timer = nullptr;
}

void toast_holder_deleted(gui::event *)
{
    toast_holder = nullptr;
    toast_label = nullptr;
}

} // namespace

void toast(const char *text, uint16_t colour, uint32_t duration_ms, const gui::font *font,
           bool modal)
{
    // The holder and its centred label are built once and reused; later calls change only the
    // font, colour and text.
    if (!toast_holder) {
        toast_holder = bare_layer(gui::layer_top());
        gui::obj_listen(toast_holder, toast_holder_deleted, gui::ev_delete, nullptr);
        toast_label = gui::label_create(toast_holder);
        gui::set_pad_top(toast_label, 16);
        gui::set_pad_bottom(toast_label, 16);
        gui::set_pad_left(toast_label, 48);
        gui::set_pad_right(toast_label, 48);
        gui::set_bg_color(toast_label, pal_panel_darkest);
        gui::set_bg_opa(toast_label, gui::opa_cover);
        gui::set_border_width(toast_label, 1);
        gui::set_border_color(toast_label, gui::color_white);
        gui::set_border_opa(toast_label, gui::opa_cover);
        gui::set_radius(toast_label, 12);
        gui::set_size(toast_label, gui::size_content, gui::size_content);
        gui::set_text_align(toast_label, gui::text_align::center);
        gui::obj_center(toast_label);
    }
    gui::set_text_font(toast_label, font ? font : font_get(16));
    gui::set_text_color(toast_label, colour);
    gui::label_set_text(toast_label, lang_text(text ? text : ""));
    toast_start = gui::tick_now();
    toast_duration = duration_ms;
    gui::obj_show(toast_holder, true);
    gui::obj_bring_to_front(toast_holder);
    // The holder takes touches only when modal; otherwise they reach the page.
    gui::obj_set_flag(toast_holder, gui::flag_clickable, modal);
    // One timer serves every toast; a running timer simply sees the new start time.
    if (!toast_timer)
        toast_timer = gui::timer_add(toast_tick, 100, nullptr);
}

void toast_hide()
{
    if (toast_holder)
        gui::obj_show(toast_holder, false);
    // Removing the timer at once means a hidden toast is not touched again until the next toast
    // call.
    if (toast_timer)
        gui::timer_remove(toast_timer);
    toast_timer = nullptr;
}

bool toast_visible() { return toast_holder && !gui::obj_has_flag(toast_holder, gui::flag_hidden); }

const char *toast_text() { return toast_label ? gui::label_text(toast_label) : ""; }

// ---- busy overlay

obj *busy_overlay = nullptr;
obj *busy_label = nullptr;

namespace {
void busy_deleted(gui::event *)
{
    busy_overlay = nullptr;
    busy_label = nullptr;
}
} // namespace

void busy_create()
{
    // Created once; a second call keeps the existing overlay.
    if (busy_overlay)
        return;
    // Built hidden on the active screen. busy_show brings it to the front each time, so objects
    // added after creation do not cover it.
    obj *o = bare_layer(gui::screen_active());
    gui::set_bg_color(o, gui::color_black);
    gui::set_bg_opa(o, 178);
    set_flex(o, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 24);
    gui::obj_set_flag(o, gui::flag_ignore_layout, true);
    gui::obj_set_flag(o, gui::flag_clickable, true);
    gui::obj_show(o, false);
    gui::spinner_create(o, 1000, 60);
    obj *l = gui::label_create(o);
    gui::set_text_color(l, gui::color_white);
    gui::set_text_font(l, font_get(20));
    gui::set_bg_color(l, pal_panel);
    gui::set_bg_opa(l, gui::opa_cover);
    gui::set_pad_all(l, 12);
    gui::set_radius(l, 8);
    busy_overlay = o;
    busy_label = l;
    gui::obj_listen(o, busy_deleted, gui::ev_delete, nullptr);
}

void busy_show(const char *text)
{
    // Before busy_create, or after the overlay was deleted, showing does nothing.
    if (!busy_overlay)
        return;
    gui::label_set_text(busy_label, lang_text(text ? text : ""));
    // busy_label is exported, so the colour is reset to white in case a caller changed it.
    gui::set_text_color(busy_label, gui::color_white);
    gui::obj_show(busy_overlay, true);
    gui::obj_bring_to_front(busy_overlay);
}

void busy_hide()
{
    if (busy_overlay)
        gui::obj_show(busy_overlay, false);
}

// ---- option menu

namespace {

// One record per menu ties the callback and value to the box and the layer. It is kept in
// open_menus so option_menu_close can find a menu from either object.
struct option_menu_state {
    option_menu_cb cb;
    void *value;
    obj *box;
    obj *layer;
    option_menu_state *next; // the menus open now
};
option_menu_state *open_menus;

// Unlinks the record from open_menus and frees it when the dimming layer is deleted, whatever
// deleted it.
void option_layer_event(gui::event *e)
{
    if (e->code != gui::ev_delete)
        return;
    auto *st = static_cast<option_menu_state *>(e->user_data);
    for (option_menu_state **p = &open_menus; *p; p = &(*p)->next)
        if (*p == st) {
            *p = st->next;
            break;
        }
    std::free(st);
}

void option_clicked(gui::event *e)
{
    // The button's parent is the box. It is passed to the callback so the callback can hand it to
    // option_menu_close.
    obj *box = e->current->parent;
    auto *st = static_cast<option_menu_state *>(gui::event_user_data(e));
    if (st && st->cb)
        st->cb(box, e->current, st->value);
}

} // namespace

obj *option_menu(obj *parent, const char *title, const char *const *options, option_menu_cb cb,
                 void *value)
{
    obj *layer = bare_layer(parent ? parent : gui::screen_active());
    gui::set_bg_color(layer, gui::color_black);
    gui::set_bg_opa(layer, 102);
    gui::obj_set_flag(layer, gui::flag_ignore_layout, true);
    // The clickable layer under the box takes the touches that miss it, so the page below gets
    // none while the menu is open.
    gui::obj_set_flag(layer, gui::flag_clickable, true);
    // When calloc fails, st is null: the menu still appears, but its buttons call nothing and
    // option_menu_close cannot find it.
    auto *st = static_cast<option_menu_state *>(std::calloc(1, sizeof(option_menu_state)));
    gui::obj_listen(layer, option_layer_event, gui::ev_delete, st);

    obj *box = gui::obj_create(layer);
    gui::set_size(box, gui::size_content, gui::size_content);
    gui::set_pad_all(box, 24);
    gui::set_bg_color(box, pal_panel_light);
    gui::set_bg_opa(box, gui::opa_cover);
    gui::set_radius(box, 4);
    gui::set_border_width(box, 0);
    set_flex(box, gui::flex_flow::row_wrap, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, -1);
    gui::set_pad_row(box, 16);
    gui::set_pad_column(box, 48);
    gui::set_text_font(box, font_get(24));
    gui::set_shadow_width(box, 20);
    gui::set_shadow_color(box, gui::color_white);
    gui::set_shadow_opa(box, gui::opa_cover);
    gui::obj_set_flag(box, gui::flag_scrollable, false);
    gui::obj_center(box);
    if (st) {
        st->cb = cb;
        st->value = value;
        st->box = box;
        st->layer = layer;
        // The newest menu goes first in open_menus.
        st->next = open_menus;
        open_menus = st;
    }

    obj *t = gui::label_create(box);
    gui::set_text_color(t, gui::color_white);
    gui::label_set_text(t, lang_text(title ? title : ""));

    // Stops at the first null or empty text; a null options array gives a menu with only its
    // title.
    for (int i = 0; options && options[i] && options[i][0]; i++) {
        obj *b = flat_button_create(box);
        gui::set_size(b, 120, 52);
        flat_button_set_text(b, lang_text(options[i]));
        gui::obj_listen(b, option_clicked, gui::ev_clicked, st);
    }
    return box;
}

void option_menu_close(obj *menu)
{
    // Accept the box or the layer; anything else is not a menu.
    for (option_menu_state *st = open_menus; st && menu; st = st->next)
        if (st->box == menu || st->layer == menu) {
            // Deleting the layer takes the box and buttons with it. The loop returns at once
            // because the layer's delete handler unlinks and frees st.
            gui::obj_delete(st->layer);
            return;
        }
}
