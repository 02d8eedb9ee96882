// The device list overlay: lists the mixers that answer a discovery, CONNECT
// makes the checked one the UDP target and starts the full read, DEMO closes the
// list without a mixer. It covers the screen and blocks the UI while it exists.
//
// The discovery round runs in steps from a timer, so the window keeps drawing
// (a spinner turns meanwhile). The mixer connected to last is offered first and
// checked; a single mixer found is checked too. An address typed into the field
// connects to that mixer at once. Enter connects, Esc closes the list as DEMO
// does, the arrow keys move the check.
#include <arpa/inet.h>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/diag.h"
#include "app/last_mixer.h"
#include "app/link/discovery.h"
#include "app/link_status.h"
#include "app/palette.h"
#include "app/pending.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/text_msg.h"
#include "app/shell_hooks.h"
#include "gui/button.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/group.h"
#include "gui/indev.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/scroll.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_spinner.h"
#include "platform/link.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"
#include "platform/window.h"

namespace {

constexpr uint32_t FIRST_ROUND_DELAY_MS = 100;
constexpr uint32_t POLL_MS = 20;

struct overlay_state {
    gui::obj *layer;
    gui::obj *list;
    gui::obj *spinner;
    gui::obj *status;
    gui::obj *address; // the typed address's box and its text
    gui::obj *address_text;
    gui::timer *first_round; // the first discovery, 100 ms after opening
    gui::timer *poll;        // steps of a running round
    gui::group *keys;        // Enter, Esc and the arrows reach the layer through it
    gui::group *keys_before; // the keypad's group before the list opened
    bool typing;             // a text entry over the address box is open
    bool had_link;           // a mixer was chosen when the list opened: Esc keeps it
    char typed[64];
    last_mixer last;
};

overlay_state *overlay = nullptr;

// The mixer connected to last, kept once its link has come up: an address
// where nothing answers is never offered first next time.
struct pending_mixer {
    bool waiting;
    uint32_t addr;
    uint16_t port;
    char name[32];
};
pending_mixer pending;

// Leaves the mixer of now, for another one or for demonstration mode.
void drop_link()
{
    target_ip.store(0);
    link_alive = false;
    shell_set_online(false);
    sync_reset();
}

gui::obj *text_button(gui::obj *parent, const char *text)
{
    gui::obj *b = gui::button_create(parent);
    gui::obj *l = gui::label_create(b);
    gui::label_set_text(l, lang_text(text));
    gui::obj_center(l);
    return b;
}

void show_checked()
{
    gui::obj *list = overlay->list;
    for (uint32_t i = 0; i < gui::obj_child_count(list); i++) {
        gui::obj *item = gui::obj_child(list, (int32_t)i);
        gui::obj_set_state(item, gui::state_checked, (int)i == device_selected);
        if ((int)i == device_selected)
            gui::obj_scroll_to_view(item, false);
    }
}

void set_status(const char *text, uint16_t colour)
{
    gui::label_set_text(overlay->status, text);
    gui::set_text_color(overlay->status, colour);
}

void item_clicked(gui::event *e)
{
    if (!overlay)
        return;
    // One checked entry at a time.
    device_list_check((int)(uintptr_t)gui::event_user_data(e));
    show_checked();
}

void add_item(int i)
{
    const found_device &d = device_list[i];
    gui::obj *item = gui::button_create(overlay->list);
    gui::set_width(item, gui::pct(100));
    gui::set_height(item, gui::size_content);
    gui::set_bg_color(item, pal_panel_dark);
    gui::set_bg_color(item, pal_checked_orange, gui::state_checked);
    gui::flex_set(item, gui::flex_flow::row);
    gui::flex_align_set(item, gui::flex_align::center, gui::flex_align::center,
                        gui::flex_align::center);
    gui::set_pad_column(item, 1);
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
    gui::obj_listen(item, item_clicked, gui::ev_short_clicked, (void *)(uintptr_t)i);
}

// The list as the discovery module holds it; answers only ever add entries, and a
// remembered entry may be renamed, so the whole list is drawn again.
void show_list()
{
    gui::obj_delete_children(overlay->list);
    for (int i = 0; i < device_count; i++)
        add_item(i);
    show_checked();
}

void stop_polling()
{
    if (overlay->poll)
        gui::timer_remove(overlay->poll);
    overlay->poll = nullptr;
    gui::spinner_run(overlay->spinner, false);
    gui::obj_show(overlay->spinner, false);
}

void round_over()
{
    stop_polling();
    if (device_selected < 0 && device_count == 1)
        device_list_check(0);
    show_list();
    print_message("device list: %d mixer(s) answered\n", device_list_answered());
    if (device_list_answered() == 0)
        set_status(lang_text("未找到调音台"), pal_caption);
    else
        set_status("", pal_caption);
}

void poll_round(gui::timer *)
{
    int before = device_count;
    char first_name[DEVICE_NAME_MAX + 1];
    std::snprintf(first_name, sizeof first_name, "%s", before ? device_list[0].name : "");
    bool over = discovery_poll(0);
    if (over) {
        round_over();
        return;
    }
    if (device_count != before || (before && std::strcmp(first_name, device_list[0].name) != 0))
        show_list();
}

// Empties the list (but for the mixer connected to last) and sends the requests;
// the answers are taken by a timer.
void start_round()
{
    if (overlay->first_round)
        gui::timer_remove(overlay->first_round);
    overlay->first_round = nullptr;
    stop_polling();
    discovery_identity who = {g_text_settings.device_code, g_text_settings.device_variant,
                              g_text_settings.model};
    bool started = discovery_start(who);
    if (device_list_offer(overlay->last.addr, overlay->last.port, overlay->last.name))
        device_list_check(0);
    show_list();
    if (!started) {
        round_over();
        return;
    }
    set_status(lang_text("正在搜索..."), pal_caption);
    gui::obj_show(overlay->spinner, true);
    gui::spinner_run(overlay->spinner, true);
    overlay->poll = gui::timer_add(poll_round, POLL_MS, nullptr);
}

void first_round_due(gui::timer *)
{
    overlay->first_round = nullptr; // a one-shot timer removes itself
    start_round();
}

void refresh_clicked(gui::event *) { start_round(); }

void close_overlay()
{
    if (overlay)
        gui::obj_delete_later(overlay->layer);
}

// Every way to a mixer goes over UDP: a list opened from another link switches.
void use_udp_link()
{
    if (link_type == LINK_UDP)
        return;
    link_type = LINK_UDP;
    link_open();
}

// Connects to the checked entry; false when none is checked.
bool connect_checked()
{
    if (device_selected < 0 || device_selected >= device_count)
        return false;
    found_device chosen = device_list[device_selected];
    drop_link();
    use_udp_link();
    if (!device_list_connect())
        return false;
    pending.waiting = true;
    pending.addr = chosen.addr;
    pending.port = chosen.port;
    std::snprintf(pending.name, sizeof pending.name, "%s", chosen.name);
    char addr[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &chosen.addr, addr, sizeof addr);
    print_message("device list: connecting to %s port %u\n", addr, (unsigned)link_udp_port);
    link_status_set_demo(false);
    close_overlay();
    return true;
}

// Connects to the typed address; false (and says why) when it is none.
bool connect_typed()
{
    uint32_t addr;
    uint16_t port;
    if (!overlay->typed[0])
        return false;
    if (!link_parse_address(overlay->typed, &addr, &port)) {
        char why[128];
        std::snprintf(why, sizeof why, lang_text("不是调音台地址: %s"), overlay->typed);
        set_status(why, pal_red);
        return false;
    }
    // A listed mixer keeps its name; any other is checked as a new entry.
    int at = -1;
    for (int i = 0; i < device_count; i++)
        if (device_list[i].addr == addr)
            at = i;
    if (at < 0) {
        discovery_cancel();
        if (!device_list_offer(addr, port, ""))
            return false;
        at = 0;
    } else if (port) {
        device_list[at].port = port;
    }
    device_list_check(at);
    return connect_checked();
}

void connect_clicked(gui::event *)
{
    if (overlay && !connect_checked())
        connect_typed();
}

void demo_clicked(gui::event *)
{
    print_message("device list: closed without a mixer (demo)\n");
    pending.waiting = false;
    drop_link();
    link_status_set_demo(true);
    close_overlay();
}

// Esc: the list closes; a mixer chosen before stays connected.
void cancel_pressed(gui::event *e)
{
    if (overlay && overlay->had_link) {
        print_message("device list: closed; the link stays\n");
        close_overlay();
        return;
    }
    demo_clicked(e);
}

void move_check(int step)
{
    if (device_count == 0)
        return;
    int i = device_selected < 0 ? (step > 0 ? 0 : device_count - 1) : device_selected + step;
    if (i < 0 || i >= device_count)
        return;
    device_list_check(i);
    show_checked();
}

void key_pressed(gui::event *e)
{
    if (!overlay)
        return;
    switch (gui::event_key(e)) {
    case gui::key_enter: connect_clicked(e); break;
    case gui::key_up:
    case gui::key_left: move_check(-1); break;
    case gui::key_down:
    case gui::key_right: move_check(1); break;
    default: break;
    }
}

void show_typed()
{
    bool none = !overlay->typed[0];
    gui::label_set_text(overlay->address_text, none ? "a.b.c.d" : overlay->typed);
    gui::set_text_color(overlay->address_text, none ? pal_text_dim : pal_white);
}

void address_typed(gui::obj *, uint16_t, uint8_t, void *, const char *text)
{
    if (!overlay)
        return;
    std::snprintf(overlay->typed, sizeof overlay->typed, "%s", text);
    show_typed();
    // Enter in the field connects to what was typed.
    connect_typed();
}

void typing_over(void *)
{
    if (overlay)
        overlay->typing = false;
}

void address_clicked(gui::event *)
{
    if (!overlay)
        return;
    // A tap outside the field cancels; Enter accepts and connects.
    text_edit_open(address_typed, nullptr, overlay->address, 0, 0, nullptr, overlay->typed);
    text_edit_on_close(typing_over, nullptr);
    overlay->typing = true;
}

void layer_deleted(gui::event *)
{
    if (overlay->first_round)
        gui::timer_remove(overlay->first_round);
    if (overlay->poll)
        gui::timer_remove(overlay->poll);
    discovery_cancel();
    if (overlay->typing)
        text_edit_cancel();
    if (gui::indev *keypad = window_keypad())
        if (gui::indev_group(keypad) == overlay->keys)
            gui::indev_set_group(keypad, overlay->keys_before);
    gui::group_delete(overlay->keys);
    delete overlay;
    overlay = nullptr;
}

gui::obj *plain_row(gui::obj *parent)
{
    gui::obj *row = gui::obj_create(parent);
    gui::set_width(row, gui::pct(100));
    gui::set_height(row, gui::size_content);
    gui::set_bg_opa(row, 0);
    gui::set_border_width(row, 0);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    gui::flex_set(row, gui::flex_flow::row);
    return row;
}

} // namespace

void device_list_open()
{
    // Looking at the list keeps the link: only CONNECT or DEMO leave it.
    device_list_on_connect = full_sync;
    if (overlay) {
        gui::obj_bring_to_front(overlay->layer);
        return;
    }
    overlay = new overlay_state {};
    overlay->had_link = target_ip.load() != 0 || link_type != LINK_UDP;
    last_mixer_load(&overlay->last);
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
    gui::flex_align_set(layer, gui::flex_align::center, gui::flex_align::center,
                        gui::flex_align::center);
    gui::set_pad_row(layer, 16);
    gui::obj_listen(layer, layer_deleted, gui::ev_delete, nullptr);
    gui::obj_listen(layer, key_pressed, gui::ev_key, nullptr);
    gui::obj_listen(layer, cancel_pressed, gui::ev_cancel, nullptr); // the keypad's Esc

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
    gui::obj_set_flag(panel, gui::flag_scrollable, false);

    gui::obj *header = plain_row(panel);
    gui::set_pad_all(header, 8);
    gui::flex_align_set(header, gui::flex_align::space_between, gui::flex_align::center,
                        gui::flex_align::center);
    gui::obj *title = gui::label_create(header);
    gui::label_set_text(title, lang_text("设备列表:"));
    gui::set_text_color(title, pal_white);
    gui::obj_listen(text_button(header, "重新搜索"), refresh_clicked, gui::ev_clicked, nullptr);

    gui::obj *list = gui::obj_create(panel);
    overlay->list = list;
    gui::set_width(list, gui::pct(100));
    gui::set_height(list, 200);
    gui::set_pad_all(list, 0);
    gui::set_bg_opa(list, 0);
    gui::set_border_width(list, 1);
    gui::set_border_opa(list, 102);
    gui::flex_set(list, gui::flex_flow::column);

    // While a round runs: the spinner and "searching"; after it, "no mixer found"
    // when nobody answered, or why a typed address was refused.
    gui::obj *state_row = plain_row(panel);
    gui::set_height(state_row, 24);
    gui::set_pad_column(state_row, 8);
    gui::flex_align_set(state_row, gui::flex_align::center, gui::flex_align::center,
                        gui::flex_align::center);
    overlay->spinner = gui::spinner_create(state_row, 1000, 60);
    gui::set_size(overlay->spinner, 20, 20);
    gui::set_arc_width(overlay->spinner, 3);
    gui::set_arc_width(overlay->spinner, 3, gui::part_indicator);
    gui::set_arc_color(overlay->spinner, pal_green, gui::part_indicator);
    gui::obj_show(overlay->spinner, false);
    overlay->status = gui::label_create(state_row);
    gui::set_text_font(overlay->status, font_get(16));
    gui::label_set_text(overlay->status, "");

    gui::obj *address_row = plain_row(panel);
    gui::set_pad_column(address_row, 8);
    gui::flex_align_set(address_row, gui::flex_align::start, gui::flex_align::center,
                        gui::flex_align::center);
    gui::obj *address_title = gui::label_create(address_row);
    gui::label_set_text(address_title, lang_text("调音台地址"));
    gui::set_text_color(address_title, pal_white);
    gui::obj *box = gui::obj_create(address_row);
    overlay->address = box;
    gui::set_height(box, 36);
    gui::set_flex_grow(box, 1);
    gui::set_pad_hor(box, 8);
    gui::set_pad_ver(box, 0);
    gui::set_radius(box, 4);
    gui::set_bg_color(box, pal_panel_dark);
    gui::set_bg_opa(box, gui::opa_cover);
    gui::set_border_width(box, 1);
    gui::set_border_color(box, pal_panel_light);
    gui::obj_set_flag(box, gui::flag_scrollable, false);
    gui::obj_set_flag(box, gui::flag_clickable, true);
    gui::obj_listen(box, address_clicked, gui::ev_clicked, nullptr);
    overlay->address_text = gui::label_create(box);
    gui::obj_place(overlay->address_text, gui::align::left_mid);
    show_typed();

    gui::obj *buttons = plain_row(panel);
    gui::flex_align_set(buttons, gui::flex_align::space_evenly, gui::flex_align::center,
                        gui::flex_align::center);
    gui::obj_listen(text_button(buttons, "连接"), connect_clicked, gui::ev_clicked, nullptr);
    gui::obj_listen(text_button(buttons, "演示模式"), demo_clicked, gui::ev_clicked, nullptr);

    // The keyboard: the layer is the one object of a group of its own.
    overlay->keys = gui::group_create();
    gui::group_add(overlay->keys, layer);
    if (gui::indev *keypad = window_keypad()) {
        overlay->keys_before = gui::indev_group(keypad);
        gui::indev_set_group(keypad, overlay->keys);
    }

    // The mixer connected to last can be chosen before the first round ends.
    device_list_clear();
    if (device_list_offer(overlay->last.addr, overlay->last.port, overlay->last.name))
        device_list_check(0);
    show_list();

    overlay->first_round = gui::timer_add(first_round_due, FIRST_ROUND_DELAY_MS, nullptr);
    gui::timer_set_repeat(overlay->first_round, 1);
}

bool device_list_is_open() { return overlay != nullptr; }

gui::obj *device_list_layer() { return overlay ? overlay->layer : nullptr; }

void device_list_link_up()
{
    if (!pending.waiting || link_type != LINK_UDP || target_ip.load() != pending.addr)
        return;
    pending.waiting = false;
    last_mixer_save(pending.addr, pending.port, pending.name);
}
