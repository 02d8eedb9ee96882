/*
 * Shows the debug start dialog in its own window and turns the user's choices into the program's
 * serial and debug settings. start_dialog_build places two editable drop-down lists (port, speed),
 * two buttons and nine check boxes, and keeps the caller's result pointer in result_out. The
 * button handlers write 1 or 0 through that pointer, and confirm first copies every control into
 * the globals. start_dialog_run loops until that result is set or the window is asked to quit,
 * then clears controls and result_out. Each combo keeps its state in a calloc'd struct that is
 * freed when its drop-down is deleted.
 */
#include "app/start_dialog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/app_state.h"
#include "app/protocol/lang.h"
#include "app/protocol/store_hooks.h"
#include "gui/button.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/sdl_backend.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_checkbox.h"
#include "gui/widgets_dropdown.h"
#include "platform/link.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

using gui::obj;

namespace {

constexpr gui::color WINDOW_COLOUR = 0xF7BE; // light grey, as dialogs are
// The typed-text cut buffer is FIELD_MAX + 1 bytes, so at most 11 characters plus the terminator
// survive.
constexpr int FIELD_MAX = 11;                // characters of the port and speed texts

// Indexed by start_control; filled by start_dialog_build and set back to null after
// start_dialog_run.
obj *controls[SD_CONTROL_COUNT];
// Null outside a build, so the handlers check it before writing.
int *result_out;

// The order must match SD_CHECK_FIRST + i and the checked(i) reads in confirm_clicked; each text
// goes through lang_text when shown.
const char *const check_texts[9] = {
    "禁用频谱",         "禁用联机锁屏",     "禁用心跳包", "禁用重连",         "打印蓝牙模块数据",
    "打印串口发送数据", "打印串口接收数据", "接管面板",   "打印友好的写操作",
};

// Moves, then sizes, and returns o so a create call can be wrapped in place.
obj *place(obj *o, int x, int y, int w, int h)
{
    gui::obj_move_to(o, x, y);
    gui::set_size(o, w, h);
    return o;
}

obj *text_label(obj *parent, const char *text, int x, int y, int w, int h)
{
    obj *l = place(gui::label_create(parent), x, y, w, h);
    gui::label_set_text(l, lang_text(text));
    gui::set_pad_top(l, 6);
    return l;
}

// ---- an editable drop-down list: the text box takes typed text (text entry
// over it), the arrow opens the list, a chosen entry becomes the text.

struct combo {
    obj *box;
    obj *text;
    obj *list;
    bool digits; // a number: only digits may be typed
};

bool digit(uint32_t c) { return c >= '0' && c <= '9'; }

// Text entry callback: snprintf truncates the typed text, so a 15-character entry keeps only its
// first 11 characters.
void combo_typed(obj *, uint16_t, uint8_t, void *user, const char *text)
{
    auto *c = static_cast<combo *>(user);
    char cut[FIELD_MAX + 1];
    std::snprintf(cut, sizeof cut, "%s", text);
    gui::label_set_text(c->text, cut);
}

// Opens text entry over the box's area, starting from the label's current text and limited to
// FIELD_MAX characters; a digits combo filters keys through digit().
void combo_text_clicked(gui::event *e)
{
    auto *c = static_cast<combo *>(gui::event_user_data(e));
    text_edit_open(combo_typed, &c->box->coords, c->box, 0, TEXT_EDIT_TAP_ACCEPTS, c,
                   gui::label_text(c->text));
    text_edit_set_typed_max(FIELD_MAX);
    // The text keeps the dialog's font while it is typed.
    text_edit_set_font(gui::get_text_font(c->text));
    if (c->digits)
        text_edit_set_allowed(digit);
}

// A list choice overwrites any typed text; if no selected text can be read, the label stays as it
// was.
void combo_chosen(gui::event *e)
{
    auto *c = static_cast<combo *>(gui::event_user_data(e));
    char buf[64];
    if (gui::dropdown_selected_text(c->list, buf, sizeof buf))
        gui::label_set_text(c->text, buf);
}

void combo_deleted(gui::event *e) { std::free(gui::event_user_data(e)); }

// calloc leaves every field zeroed until set. The label is w - 34 px wide, so for w = 130 it
// covers 96 px and leaves the arrow free. Its first text is the selected entry: index 4 of the
// port list is "COM5", and index 2 of the speeds is "128000".
obj *combo_create(obj *parent, int x, int y, int w, const char *options, int selected, bool digits)
{
    auto *c = static_cast<combo *>(std::calloc(1, sizeof(combo)));
    c->digits = digits;
    // The drop-down spans the whole control, so its list is as wide; the text box
    // lies over all of it but the arrow.
    obj *box = place(gui::dropdown_create(parent), x, y, w, 30);
    gui::dropdown_set_options(box, options);
    gui::dropdown_set_selected(box, uint32_t(selected));
    gui::dropdown_set_text(box, "");
    gui::set_radius(box, 0);
    gui::set_shadow_width(box, 0);
    gui::set_border_width(box, 1);
    gui::set_border_color(box, gui::hex(0x7A7A7A));
    gui::set_bg_color(box, gui::color_white);
    gui::set_pad_left(box, 0);
    gui::set_pad_ver(box, 0);
    gui::set_pad_right(box, 6);
    c->box = box;
    c->list = box;
    c->text = place(gui::label_create(box), 0, 0, w - 34, 28);
    gui::set_pad_top(c->text, 5);
    gui::set_pad_left(c->text, 4);
    gui::obj_set_flag(c->text, gui::flag_floating, true);
    gui::label_set_long(c->text, gui::label_long::clip);
    gui::obj_set_flag(c->text, gui::flag_clickable, true);
    char buf[64];
    gui::dropdown_selected_text(box, buf, sizeof buf);
    gui::label_set_text(c->text, buf);
    gui::obj_listen(c->text, combo_text_clicked, gui::ev_clicked, c);
    gui::obj_listen(box, combo_chosen, gui::ev_value_changed, c);
    gui::obj_listen(box, combo_deleted, gui::ev_delete, c);
    gui::obj_set_user_data(box, c);
    return box;
}

// Reads the label rather than the drop-down selection, so typed text wins; gives "" when the box
// has no combo.
const char *combo_text(obj *box)
{
    auto *c = static_cast<combo *>(gui::obj_user_data(box));
    return c ? gui::label_text(c->text) : "";
}

bool checked(int i) { return gui::checkbox_checked(controls[SD_CHECK_FIRST + i]); }

// The port is copied bounded by serial_port_name's size. atoi turns an empty speed into 0. Check
// box 2 is inverted because it disables the heartbeat.
void confirm_clicked(gui::event *)
{
    std::snprintf(serial_port_name, sizeof serial_port_name, "%s", combo_text(controls[SD_PORT]));
    serial_speed = std::atoi(combo_text(controls[SD_SPEED]));
    g_store_options.disable_spectrum = checked(0);
    disable_online_lock = checked(1);
    heartbeat_enabled = !checked(2);
    disable_reconnect = checked(3);
    // checked(4), the wireless module's data, has nothing to print here.
    trace_tx = checked(5);
    trace_rx = checked(6);
    g_store_options.take_over_panel = checked(7);
    g_store_options.print_friendly_writes = checked(8);
    if (result_out)
        *result_out = 1;
}

// Leaves every setting as it was; only the result changes.
void cancel_clicked(gui::event *)
{
    if (result_out)
        *result_out = 0;
}

// The handler is registered with null user data; the buttons act only through the globals.
obj *push_button(obj *parent, const char *text, int x, int y, gui::event_cb cb)
{
    obj *b = place(gui::button_create(parent), x, y, 90, 40);
    gui::set_radius(b, 2);
    gui::set_shadow_width(b, 0);
    gui::set_bg_color(b, gui::hex(0xE1E1E1));
    gui::set_bg_color(b, gui::hex(0xCCE4F7), gui::state_pressed);
    gui::set_border_width(b, 1);
    gui::set_border_color(b, gui::hex(0xADADAD));
    gui::set_text_color(b, gui::color_black);
    obj *l = gui::label_create(b);
    gui::label_set_text(l, lang_text(text));
    gui::obj_center(l);
    gui::obj_listen(b, cb, gui::ev_clicked, nullptr);
    return b;
}

} // namespace

// Null for an out-of-range index, and for every index once start_dialog_run has returned.
obj *start_dialog_control(int which)
{
    return which >= 0 && which < SD_CONTROL_COUNT ? controls[which] : nullptr;
}

// The check boxes stand 30 px apart from y = 30, so the ninth sits at y = 270; only that last one
// starts checked.
obj *start_dialog_build(obj *screen, int *result)
{
    result_out = result;
    obj *root = gui::obj_create(screen);
    gui::set_size(root, gui::pct(100), gui::pct(100));
    gui::set_pad_all(root, 0);
    gui::set_radius(root, 0);
    gui::set_border_width(root, 0);
    gui::set_shadow_width(root, 0);
    gui::set_bg_color(root, WINDOW_COLOUR);
    gui::set_bg_opa(root, gui::opa_cover);
    gui::set_text_color(root, gui::color_black);
    gui::set_text_font(root, font_get(16));
    gui::obj_set_flag(root, gui::flag_scrollable, false);

    text_label(root, "通信端口：", 80, 30, 90, 30);
    controls[SD_PORT] =
        combo_create(root, 190, 30, 130,
                     "COM1\nCOM2\nCOM3\nCOM4\nCOM5\nCOM6\nCOM7\nCOM8\nCOM9\nCOM10", 4, false);
    text_label(root, "波特率：", 80, 80, 80, 30);
    controls[SD_SPEED] = combo_create(root, 190, 80, 130, "19200\n115200\n128000", 2, true);
    controls[SD_OK] = push_button(root, "确认", 90, 140, confirm_clicked);
    controls[SD_CANCEL] = push_button(root, "取消", 220, 140, cancel_clicked);
    for (int i = 0; i < 9; i++) {
        obj *c = place(gui::checkbox_create(root), 360, 30 + 30 * i, 200, 20);
        gui::checkbox_set_text(c, lang_text(check_texts[i]));
        gui::checkbox_set_checked(c, i == 8);
        controls[SD_CHECK_FIRST + i] = c;
    }
    return root;
}

int start_dialog_run()
{
    gui::sdl_config cfg {};
    cfg.title = lang_text("启动");
    cfg.width = START_DIALOG_WIDTH;
    cfg.height = START_DIALOG_HEIGHT;
    // -1 only when the window cannot be opened; the controls are never built.
    if (!gui::sdl_open(&cfg))
        return -1;
    int result = -1;
    start_dialog_build(gui::screen_active(), &result);
    while (result < 0 && !gui::sdl_quit_requested()) {
        uint32_t wait = gui::process();
        // process() returns how long the GUI can wait; the sleep is capped at 20 ms so input stays
        // responsive.
        std::this_thread::sleep_for(std::chrono::milliseconds(wait < 20 ? wait : 20));
    }
    // Closes any open text entry before the window and its combos go away.
    text_edit_cancel();
    gui::sdl_close();
    for (obj *&c : controls)
        c = nullptr;
    result_out = nullptr;
    // A result still negative means the window was closed without a button, which is reported as
    // 0.
    return result < 0 ? 0 : result;
}
