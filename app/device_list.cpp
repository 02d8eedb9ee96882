// The device list overlay: lists the mixers that answer a discovery, CONNECT
// makes the checked one the UDP target and starts the full read, DEMO closes the
// list without a mixer. It covers the screen and blocks the UI while it exists.
#include <arpa/inet.h>
#include <cstdio>

#include "app/app_state.h"
#include "app/link/discovery.h"
#include "app/palette.h"
#include "app/pending.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/text_msg.h"
#include "gui/button.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/link.h"
#include "platform/resdisk.h"

namespace {

struct overlay_state {
    gui::obj *layer;
    gui::obj *list;
    gui::timer *discovery;   // the first discovery, 100 ms after opening
};

overlay_state *overlay = nullptr;

gui::obj *text_button(gui::obj *parent, const char *text)
{
    gui::obj *b = gui::button_create(parent);
    gui::obj *l = gui::label_create(b);
    gui::label_set_text(l, lang_text(text));
    gui::obj_center(l);
    return b;
}

void item_clicked(gui::event *e)
{
    gui::obj *list = overlay ? overlay->list : nullptr;
    if (!list)
        return;
    // One checked entry at a time.
    for (uint32_t i = 0; i < gui::obj_child_count(list); i++) {
        gui::obj *item = gui::obj_child(list, (int32_t)i);
        gui::obj_set_state(item, gui::state_checked, item == e->current);
    }
}

void fill_list()
{
    gui::obj *list = overlay->list;
    gui::obj_delete_children(list);
    discovery_identity who = {g_text_settings.device_code, g_text_settings.device_variant,
                              g_text_settings.model};
    discover(who);
    for (int i = 0; i < device_count; i++) {
        const found_device &d = device_list[i];
        gui::obj *item = gui::button_create(list);
        gui::set_width(item, gui::pct(100));
        gui::set_height(item, gui::size_content);
        gui::set_bg_color(item, pal_panel_dark);
        gui::set_bg_color(item, pal_checked_orange, gui::state_checked);
        gui::flex_set(item, gui::flex_flow::row);
        gui::flex_align_set(item, gui::flex_align::center, gui::flex_align::center, gui::flex_align::center);
        gui::set_pad_column(item, 1);
        gui::obj_set_user_data(item, (void *)(uintptr_t)i);
        gui::obj *name = gui::label_create(item);
        gui::label_set_text(name, d.name);
        gui::set_text_color(name, pal_white);
        char addr[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &d.addr, addr, sizeof addr);
        gui::obj *where = gui::label_create(item);
        if (d.name[0]) {
            gui::label_set_text_fmt(where, "(%s)", addr);
            gui::set_text_color(where, pal_text_dim);
            gui::set_text_font(where, font_get(16));
        } else {
            gui::label_set_text(where, addr);
            gui::set_text_color(where, pal_white);
        }
        gui::obj_listen(item, item_clicked, gui::ev_short_clicked, nullptr);
    }
}

void discover_later(gui::timer *)
{
    overlay->discovery = nullptr;   // a one-shot timer removes itself
    fill_list();
}

void refresh_clicked(gui::event *) { fill_list(); }

void close_overlay()
{
    if (overlay)
        gui::obj_delete_later(overlay->layer);
}

void connect_clicked(gui::event *)
{
    if (!overlay)
        return;
    gui::obj *list = overlay->list;
    for (uint32_t i = 0; i < gui::obj_child_count(list); i++) {
        gui::obj *item = gui::obj_child(list, (int32_t)i);
        if (gui::obj_has_state(item, gui::state_checked)) {
            device_list_check((int)(uintptr_t)gui::obj_user_data(item));
            if (device_list_connect())
                close_overlay();
            return;
        }
    }
}

void demo_clicked(gui::event *) { close_overlay(); }

void layer_deleted(gui::event *)
{
    if (overlay->discovery)
        gui::timer_remove(overlay->discovery);
    delete overlay;
    overlay = nullptr;
}

} // namespace

void device_list_open()
{
    target_ip.store(0);
    link_alive = false;
    sync_reset();
    device_list_on_connect = full_sync;
    if (overlay) {
        gui::obj_bring_to_front(overlay->layer);
        return;
    }
    overlay = new overlay_state{};
    gui::obj *layer = gui::obj_create(gui::screen_active());
    overlay->layer = layer;
    gui::obj_resize(layer, gui::pct(100), gui::pct(100));
    gui::set_bg_color(layer, pal_black);
    gui::set_bg_opa(layer, 204);
    gui::set_border_width(layer, 0);
    gui::set_radius(layer, 0);
    gui::obj_set_flag(layer, gui::flag_clickable | gui::flag_ignore_layout, true);
    gui::obj_set_flag(layer, gui::flag_scrollable, false);
    gui::flex_set(layer, gui::flex_flow::column);
    gui::flex_align_set(layer, gui::flex_align::center, gui::flex_align::center, gui::flex_align::center);
    gui::set_pad_row(layer, 16);
    gui::obj_listen(layer, layer_deleted, gui::ev_delete, nullptr);

    gui::obj *panel = gui::obj_create(layer);
    gui::set_width(panel, gui::pct(35));
    gui::set_height(panel, gui::size_content);
    gui::set_pad_all(panel, 16);
    gui::set_bg_color(panel, pal_black);
    gui::set_bg_opa(panel, gui::opa_cover);
    gui::set_radius(panel, 8);
    gui::set_border_width(panel, 0);
    gui::set_shadow_color(panel, pal_green);
    gui::set_shadow_width(panel, 20);
    gui::set_shadow_opa(panel, gui::opa_cover);
    gui::flex_set(panel, gui::flex_flow::column);
    gui::set_pad_row(panel, 8);

    gui::obj *header = gui::obj_create(panel);
    gui::set_width(header, gui::pct(100));
    gui::set_height(header, gui::size_content);
    gui::set_pad_all(header, 8);
    gui::set_bg_opa(header, 0);
    gui::set_border_width(header, 0);
    gui::flex_set(header, gui::flex_flow::row);
    gui::flex_align_set(header, gui::flex_align::space_between, gui::flex_align::center, gui::flex_align::center);
    gui::obj *title = gui::label_create(header);
    gui::label_set_text(title, lang_text("DEVICE LIST:"));
    gui::set_text_color(title, pal_white);
    gui::obj_listen(text_button(header, "REFRESH"), refresh_clicked, gui::ev_clicked, nullptr);

    gui::obj *list = gui::obj_create(panel);
    overlay->list = list;
    gui::set_width(list, gui::pct(100));
    gui::set_height(list, 200);
    gui::set_pad_all(list, 0);
    gui::set_bg_opa(list, 0);
    gui::set_border_width(list, 1);
    gui::set_border_opa(list, 102);
    gui::flex_set(list, gui::flex_flow::column);

    gui::obj *buttons = gui::obj_create(panel);
    gui::set_width(buttons, gui::pct(100));
    gui::set_height(buttons, gui::size_content);
    gui::set_bg_opa(buttons, 0);
    gui::set_border_width(buttons, 0);
    gui::flex_set(buttons, gui::flex_flow::row);
    gui::flex_align_set(buttons, gui::flex_align::space_evenly, gui::flex_align::center, gui::flex_align::center);
    gui::obj_listen(text_button(buttons, "CONNECT"), connect_clicked, gui::ev_clicked, nullptr);
    gui::obj_listen(text_button(buttons, "DEMO"), demo_clicked, gui::ev_clicked, nullptr);

    overlay->discovery = gui::timer_add(discover_later, 100, nullptr);
    gui::timer_set_repeat(overlay->discovery, 1);
}

bool device_list_is_open() { return overlay != nullptr; }
