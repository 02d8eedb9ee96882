// Page 20: the system page. Device name, password and lock, factory reset, and
// the UI and firmware versions. The dialogs live in sys_dialogs.cpp.
#include <cstdlib>
#include <cstring>

#include "app/diag.h"
#include "app/page.h"
#include "app/pages/settings.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/text_msg.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/color.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

using gui::obj;

namespace {

// State of one system page, allocated with calloc in sys_create and freed in view_deleted. The
// caption labels are kept so sys_on_show can set their text again. clicked compares event targets
// with the name label and the three button pointers, and sys_part_obj hands out the controls.
struct set_sys_state {
    obj *view;
    obj *name_caption, *name;
    obj *lock_caption, *password_button, *lock_button;
    obj *reset_caption, *reset_button;
    obj *ui_caption, *ui_version;
    obj *fw_caption, *firmware;
};

// The live page's state, or null when no page exists. Every function below and clicked checks it
// before touching a widget, and view_deleted clears it.
set_sys_state *sys;

// Adds a full-width, 1-pixel separator in the frame colour to column, then a 64-high row that does
// not scroll and holds a 160-wide white caption. The caption is returned through caption_out. The
// row is returned so the caller can append its control after the caption.
obj *make_row(obj *column, const char *caption, obj **caption_out)
{
    obj *line = gui::obj_create(column);
    set_box_style(line, gui::pct(100), 1, 0, gui::opa_cover, pal_frame, 0, 0);
    obj *row = gui::obj_create(column);
    set_box_style(row, gui::pct(100), 64, 8, gui::opa_0, 0, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    obj *c = gui::label_create(row);
    gui::set_width(c, 160);
    gui::set_text_color(c, gui::color_white);
    gui::label_set_text(c, lang_text(caption));
    *caption_out = c;
    return row;
}

// Button as tall as its row and as wide as its text, but never under 120, labelled through
// lang_text.
obj *row_button(obj *row, const char *text)
{
    obj *b = flat_button_create(row);
    gui::set_size(b, gui::size_content, gui::pct(100));
    gui::set_min_width(b, 120);
    gui::set_pad_hor(b, 16);
    gui::set_radius(b, 4);
    flat_button_set_text(b, lang_text(text));
    return b;
}

// Completion callback of the text editor: the typed name goes to sys_take_device_name, which
// checks it, sends it and only then shows it. The other arguments are ignored.
void name_done(obj *, uint16_t, uint8_t, void *, const char *text) { sys_take_device_name(text); }

// A single handler serves the name label and the three buttons. It returns quietly once the page
// state is gone, and any other target does nothing.
void clicked(gui::event *e)
{
    set_sys_state *st = sys;
    if (!st)
        return;
    obj *t = e->current;
    if (t == st->name) {
        // The editor opens on the name label with its current text. The typing limit matches the
        // length check in sys_take_device_name.
        text_edit_open(name_done, nullptr, st->name, 0, 0, st, gui::label_text(st->name));
        text_edit_set_typed_max(DEVICE_NAME_MAX);
    } else if (t == st->password_button) {
        show_password_dialog();
    } else if (t == st->lock_button) {
        show_lock_dialog(LOCK_MODE_LOCK);
    } else if (t == st->reset_button) {
        show_reset_dialog(gui::screen_active());
    }
}

// The state arrives as the listener's user data. sys is cleared only if it still points at this
// block, so the state of a newer page stays current. The block is freed either way.
void view_deleted(gui::event *e)
{
    auto *st = static_cast<set_sys_state *>(gui::event_user_data(e));
    if (st == sys)
        sys = nullptr;
    std::free(st);
}

// If calloc fails, it returns before building anything: the view stays empty and sys keeps its old
// value. The state is stored both in sys and as the view's user data, which sys_on_show reads
// back.
void sys_create(obj *view, page_id)
{
    auto *st = static_cast<set_sys_state *>(std::calloc(1, sizeof(set_sys_state)));
    if (!st)
        return;
    st->view = view;
    sys = st;
    gui::obj_set_user_data(view, st);
    // Listening for deletion ties the state's lifetime to the view's.
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    gui::set_text_font(view, font_get(18));
    gui::obj_set_flag(view, gui::flag_scrollable, false);

    obj *column = gui::obj_create(view);
    set_box_style(column, gui::pct(50), gui::pct(100), 12, gui::opa_0, 0, 0, 0);
    set_flex(column, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 4);

    obj *row = make_row(column, "设备名称:", &st->name_caption);
    st->name = gui::label_create(row);
    gui::set_height(st->name, gui::size_content);
    gui::set_flex_grow(st->name, 1);
    gui::set_pad_all(st->name, 4);
    gui::set_bg_color(st->name, gui::color_white);
    gui::set_bg_opa(st->name, gui::opa_cover);
    gui::set_radius(st->name, 6);
    gui::set_text_color(st->name, gui::color_black);
    gui::label_set_long(st->name, gui::label_long::dots);
    // The starting name comes from g_text_settings.model. Later, sys_show_device_name or an
    // accepted edit replaces it.
    gui::label_set_text(st->name, g_text_settings.model);
    // The label is made clickable so its short-click listener gets taps. The buttons listen for
    // ev_clicked instead.
    gui::obj_set_flag(st->name, gui::flag_clickable, true);
    gui::obj_listen(st->name, clicked, gui::ev_short_clicked, st);

    row = make_row(column, "锁定:", &st->lock_caption);
    st->password_button = row_button(row, "修改密码...");
    st->lock_button = row_button(row, "锁定");

    row = make_row(column, "恢复出厂设置:", &st->reset_caption);
    st->reset_button = row_button(row, "重置");
    obj *spacer = gui::obj_create(row);
    set_box_style(spacer, -1, 8, 0, gui::opa_0, 0, 0, 0);

    row = make_row(column, "UI版本:", &st->ui_caption);
    st->ui_version = gui::label_create(row);
    gui::set_text_color(st->ui_version, gui::color_white);
    gui::label_set_text(st->ui_version, ui_version_text());

    row = make_row(column, "固件版本:", &st->fw_caption);
    st->firmware = gui::label_create(row);
    gui::set_text_color(st->firmware, gui::color_white);
    // Starts empty. Only sys_show_firmware fills it in.
    gui::label_set_text(st->firmware, "");

    for (obj *b : {st->password_button, st->lock_button, st->reset_button})
        gui::obj_listen(b, clicked, gui::ev_clicked, st);
}

// Runs each time the page is shown. lang_text is called again for every caption and button, so
// text changed on the language page shows up here. It then closes the password and reset dialogs
// and calls text_query_system.
void sys_on_show(obj *view)
{
    auto *st = static_cast<set_sys_state *>(gui::obj_user_data(view));
    if (!st)
        return;
    // The captions follow a language switched on the language page.
    static const char *const captions[] = {
        "设备名称:", "锁定:", "恢复出厂设置:", "UI版本:", "固件版本:"};
    // Must stay in the same order as captions: the loop pairs them by index over exactly 5
    // entries.
    obj *const labels[] = {st->name_caption, st->lock_caption, st->reset_caption, st->ui_caption,
                           st->fw_caption};
    for (int i = 0; i < 5; i++)
        gui::label_set_text(labels[i], lang_text(captions[i]));
    flat_button_set_text(st->password_button, lang_text("修改密码..."));
    flat_button_set_text(st->lock_button, lang_text("锁定"));
    flat_button_set_text(st->reset_button, lang_text("重置"));
    hide_password_dialog();
    close_reset_dialog();
    text_query_system();
}

// Only the create and on-show hooks are set. Every other slot is null.
const page_desc sys_desc = {
    PAGE_SET_SYS, "set_sys", sys_create, nullptr, sys_on_show, nullptr, nullptr, nullptr,
    nullptr,      nullptr,   nullptr,    nullptr, nullptr,     nullptr, nullptr,
};

// Registers the descriptor during static initialisation.
page_registrar registrar(&sys_desc);

} // namespace

// Does nothing without a page or with null text. sys_show_firmware follows the same rule.
void sys_show_device_name(const char *text)
{
    if (sys && text)
        gui::label_set_text(sys->name, text);
}

void sys_show_firmware(const char *text)
{
    if (sys && text)
        gui::label_set_text(sys->firmware, text);
}

// Returns false for null text without a toast. It also returns false, with a red 3-second toast,
// for text that is too long or cannot be sent. The label changes only after a successful send, and
// the function returns true even when no page is open.
bool sys_take_device_name(const char *text)
{
    if (!text)
        return false;
    // strlen counts bytes, so a multi-byte UTF-8 character counts several times. A name of exactly
    // DEVICE_NAME_MAX bytes passes.
    if (std::strlen(text) > DEVICE_NAME_MAX) {
        toast("设备名称不能超过32个字节.", pal_red, 3000, font_get(18), true);
        return false;
    }
    if (!text_set_device_name(text)) {
        toast("设备名称无法发送.", pal_red, 3000, font_get(18), true);
        return false;
    }
    if (sys)
        gui::label_set_text(sys->name, text);
    return true;
}

// Null when no page exists or when part matches no case.
obj *sys_part_obj(sys_part part)
{
    if (!sys)
        return nullptr;
    switch (part) {
    case SYS_NAME: return sys->name;
    case SYS_PASSWORD: return sys->password_button;
    case SYS_LOCK: return sys->lock_button;
    case SYS_RESET: return sys->reset_button;
    case SYS_UI_VERSION: return sys->ui_version;
    case SYS_FIRMWARE: return sys->firmware;
    }
    return nullptr;
}

obj *sys_page_view() { return sys ? sys->view : nullptr; }
