// The system page's dialogs: changing the panel password, locking and unlocking
// the panel, and the factory reset. The program never checks a password: it
// sends what was typed, the mixer decides and answers. Passwords are shown and
// typed as "*" only, and never printed.
// Sections: shared pieces, password dialog, lock dialog, lock state, reset dialog
#include <cstdio>
#include <cstring>

#include "app/page.h"
#include "app/pages/settings.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/store_hooks.h"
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
#include "gui/timer.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

using gui::obj;

namespace {

// ---- shared pieces ---------------------------------------------------------------

constexpr uint16_t LAYER_BG = 0x3186;
constexpr uint16_t BOX_BG = 0x2104;
// 8 characters of at most 4 UTF-8 bytes plus a terminator is 33 bytes. password_refusal caps a
// password at 8 characters, so any accepted text fits.
constexpr int PWD_BUF = 4 * PASSWORD_MAX_CHARS + 1; // 8 characters of up to 4 bytes

void message(const char *text, uint16_t colour, uint32_t ms)
{
    toast(text, colour, ms, font_get(18), true);
}

// "*" per character of `pwd`, into `out`.
void mask_into(char *out, size_t size, const char *pwd)
{
    size_t n = 0;
    for (int i = utf8_length(pwd); i > 0 && n + 1 < size; i--)
        out[n++] = '*';
    out[n] = '\0';
}

// A clickable, opaque, full-size layer: taps stop here and never reach the page below.
obj *full_layer(obj *parent)
{
    obj *layer = gui::obj_create(parent);
    set_box_style(layer, gui::pct(100), gui::pct(100), 0, gui::opa_cover, LAYER_BG, 0, 0);
    gui::obj_set_flag(layer, gui::flag_clickable, true); // swallows taps
    gui::obj_set_flag(layer, gui::flag_scrollable, false);
    gui::obj_set_flag(layer, gui::flag_ignore_layout, true);
    return layer;
}

obj *centre_box(obj *layer, int gap)
{
    obj *box = gui::obj_create(layer);
    set_box_style(box, gui::pct(50), gui::pct(50), 12, gui::opa_cover, BOX_BG, 12, 0);
    set_flex(box, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, gap);
    gui::obj_set_flag(box, gui::flag_scrollable, false);
    gui::obj_center(box);
    return box;
}

obj *value_label(obj *row)
{
    obj *l = gui::label_create(row);
    gui::set_pad_all(l, 4);
    gui::set_bg_color(l, gui::color_white);
    gui::set_bg_opa(l, gui::opa_cover);
    gui::set_radius(l, 6);
    gui::set_text_color(l, gui::color_black);
    gui::obj_set_flag(l, gui::flag_clickable, true);
    gui::label_set_text(l, "");
    return l;
}

obj *plain_row(obj *parent, int width, int pad, int gap)
{
    obj *row = gui::obj_create(parent);
    set_box_style(row, width, gui::size_content, pad, gui::opa_0, 0, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, gap);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    return row;
}

// A negative width makes the button grow, so the buttons of a row share its width equally.
obj *dialog_button(obj *row, const char *text, int width, int height)
{
    obj *b = flat_button_create(row);
    if (width < 0) {
        gui::set_height(b, height);
        gui::set_flex_grow(b, 1);
    } else {
        gui::set_size(b, width, height);
    }
    flat_button_set_text(b, lang_text(text));
    return b;
}

// Opens secret text entry over a label; the entry starts empty and an empty
// text is accepted (it may be meant).
void open_secret_entry(obj *label, uint16_t id, text_done_cb done)
{
    text_edit_open(done, nullptr, label, id, TEXT_EDIT_EMPTY_OK, nullptr, "");
    text_edit_set_secret(true);
}

// ---- password dialog ---------------------------------------------------------------

struct password_dialog {
    // pwd holds the three typed texts, indexed by pwd_field; the labels only ever show masks.
    obj *layer;
    obj *status; // what was sent
    obj *labels[3];
    obj *change, *cancel;
    char pwd[3][PWD_BUF];
};

// One instance, built on the first show inside the system page view. If that view is deleted, this
// layer goes with it and the handler below wipes the whole struct.
password_dialog pw;

void pw_layer_deleted(gui::event *)
{
    // The memset also nulls layer, so the next show builds a new dialog.
    std::memset(&pw, 0, sizeof pw); // no password stays in memory
}

// The entry id is the field index given in pw_clicked; other ids are ignored.
void pw_entry_done(obj *, uint16_t id, uint8_t, void *, const char *text)
{
    if (id < 3)
        password_dialog_take(pwd_field(id), text);
}

// One handler for the labels (short click, opening secret entry) and both buttons (click), told
// apart by the current target.
void pw_clicked(gui::event *e)
{
    obj *t = e->current;
    for (int i = 0; i < 3; i++)
        if (t == pw.labels[i])
            open_secret_entry(t, uint16_t(i), pw_entry_done);
    if (t == pw.change)
        password_dialog_submit();
    else if (t == pw.cancel)
        hide_password_dialog();
}

void pw_create(obj *parent)
{
    pw.layer = full_layer(parent);
    gui::obj_listen(pw.layer, pw_layer_deleted, gui::ev_delete, nullptr);
    obj *box = centre_box(pw.layer, 16);
    obj *title = gui::label_create(box);
    gui::set_text_font(title, font_get(24));
    gui::set_text_color(title, gui::color_white);
    gui::label_set_text(title, lang_text("修改密码"));
    static const char *const captions[3] = {"当前密码:", "新密码:", "确认密码:"};
    for (int i = 0; i < 3; i++) {
        obj *row = plain_row(box, gui::pct(100), 0, 8);
        obj *c = gui::label_create(row);
        gui::set_width(c, 200);
        gui::set_text_color(c, gui::color_white);
        gui::label_set_text(c, lang_text(captions[i]));
        pw.labels[i] = value_label(row);
        gui::set_flex_grow(pw.labels[i], 1);
        gui::obj_listen(pw.labels[i], pw_clicked, gui::ev_short_clicked, nullptr);
    }
    pw.status = gui::label_create(box);
    gui::set_text_color(pw.status, pal_caption);
    gui::label_set_text(pw.status, "");
    obj *row = plain_row(box, gui::pct(100), 0, 16);
    pw.change = dialog_button(row, "修改密码", -1, 48);
    pw.cancel = dialog_button(row, "取消", -1, 48);
    gui::obj_listen(pw.change, pw_clicked, gui::ev_clicked, nullptr);
    gui::obj_listen(pw.cancel, pw_clicked, gui::ev_clicked, nullptr);
}

// ---- lock dialog -------------------------------------------------------------------

struct lock_dialog {
    obj *layer;
    obj *note; // why the window is locked, in unlock mode
    obj *label;
    obj *action, *cancel;
    char pwd[PWD_BUF];
    bool active; // unlock mode: the mixer reported the lock
    int opened;  // unlock-mode openings (tests)
};

// Built on the active screen, not in a page, so an unlock prompt covers whatever page is shown.
lock_dialog lk;
// The last reported lock state, 0 or 1, starting unlocked. Only changes of it act.
int lock_previous; // the last reported state of parameter 5291

void lk_layer_deleted(gui::event *)
{
    // The unlock count survives the layer's deletion so tests can read it afterwards.
    int opened = lk.opened;
    std::memset(&lk, 0, sizeof lk);
    lk.opened = opened;
}

void lk_entry_done(obj *, uint16_t, uint8_t, void *, const char *text) { lock_dialog_take(text); }

void lk_clicked(gui::event *e)
{
    obj *t = e->current;
    if (t == lk.label)
        open_secret_entry(t, 0, lk_entry_done);
    else if (t == lk.action)
        lock_dialog_submit();
    else if (t == lk.cancel)
        hide_lock_dialog();
}

void lk_create()
{
    lk.layer = full_layer(gui::screen_active());
    gui::obj_listen(lk.layer, lk_layer_deleted, gui::ev_delete, nullptr);
    set_flex(lk.layer, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 16);
    gui::set_text_font(lk.layer, font_get(24));
    gui::set_text_color(lk.layer, gui::color_white);
    lk.note = gui::label_create(lk.layer);
    gui::set_text_align(lk.note, gui::text_align::center);
    gui::set_text_color(lk.note, pal_caption);
    gui::set_text_font(lk.note, font_get(20));
    obj *row = plain_row(lk.layer, gui::size_content, 0, 8);
    obj *c = gui::label_create(row);
    gui::label_set_text(c, lang_text("密码:"));
    lk.label = value_label(row);
    gui::set_width(lk.label, 272);
    gui::obj_listen(lk.label, lk_clicked, gui::ev_short_clicked, nullptr);
    row = plain_row(lk.layer, gui::size_content, 8, 24);
    lk.action = dialog_button(row, "锁定", 160, 48);
    lk.cancel = dialog_button(row, "取消", 160, 48);
    gui::obj_listen(lk.action, lk_clicked, gui::ev_clicked, nullptr);
    gui::obj_listen(lk.cancel, lk_clicked, gui::ev_clicked, nullptr);
}

// ---- reset dialog ------------------------------------------------------------------

struct reset_dialog {
    obj *layer;
    obj *question, *progress, *buttons, *ok, *cancel;
    gui::timer *timer;
    // Seconds waited so far; rs_tick shows it and stops at RESET_TIMEOUT_S.
    unsigned counter;
};

reset_dialog rs;

void rs_layer_deleted(gui::event *)
{
    // The timer goes before the labels it writes to disappear with the layer.
    if (rs.timer)
        gui::timer_remove(rs.timer);
    rs = {};
}

void rs_stop_timer()
{
    if (rs.timer)
        gui::timer_remove(rs.timer);
    rs.timer = nullptr;
}

// Runs each second. Confirm sets counter 0, the ticks show (0) through (59), and the next tick,
// about 61 s after confirm, reports the failure. The question and buttons then return, so confirm
// can retry.
void rs_tick(gui::timer *)
{
    if (rs.counter >= unsigned(RESET_TIMEOUT_S)) {
        // The mixer never answered: say so, and leave a retry to the user.
        rs_stop_timer();
        gui::set_text_color(rs.progress, pal_red);
        gui::label_set_text(rs.progress, lang_text("恢复出厂设置失败: 调音台没有回应."));
        gui::obj_show(rs.question, true);
        gui::obj_show(rs.buttons, true);
        return;
    }
    char text[160];
    // The translated text must keep exactly one %u for the counter.
    std::snprintf(text, sizeof text, lang_text("正在恢复出厂设置.\n请稍候...(%u)"), rs.counter);
    gui::label_set_text(rs.progress, text);
    rs.counter++;
}

void rs_clicked(gui::event *e)
{
    if (e->current == rs.ok)
        reset_dialog_confirm();
    else if (e->current == rs.cancel)
        close_reset_dialog();
}

void rs_create(obj *parent)
{
    rs.layer = full_layer(parent);
    gui::obj_listen(rs.layer, rs_layer_deleted, gui::ev_delete, nullptr);
    obj *box = centre_box(rs.layer, 32);
    gui::set_text_color(box, gui::color_white);
    rs.question = gui::label_create(box);
    gui::set_text_font(rs.question, font_get(24));
    rs.progress = gui::label_create(box);
    gui::set_text_font(rs.progress, font_get(20));
    gui::set_text_align(rs.progress, gui::text_align::center);
    // Ignoring layout, the progress text is centred over the box where the question and buttons
    // are; the callers show only one of them at a time.
    gui::obj_set_flag(rs.progress, gui::flag_ignore_layout, true);
    gui::obj_center(rs.progress);
    rs.buttons = plain_row(box, gui::pct(80), 0, 16);
    rs.ok = dialog_button(rs.buttons, "确认", -1, 48);
    rs.cancel = dialog_button(rs.buttons, "取消", -1, 48);
    gui::obj_listen(rs.ok, rs_clicked, gui::ev_clicked, nullptr);
    gui::obj_listen(rs.cancel, rs_clicked, gui::ev_clicked, nullptr);
}

} // namespace

// ---- shared ---------------------------------------------------------------------------

int utf8_length(const char *text)
{
    // Counts every byte that is not a continuation byte (10xxxxxx). A null text counts 0.
    int n = 0;
    for (const char *p = text; p && *p; p++)
        if ((static_cast<uint8_t>(*p) & 0xC0) != 0x80)
            n++;
    return n;
}

// Returns a Chinese message key, or null when accepted. A null text gets the whitespace message.
// Length is measured in characters: 8 Chinese characters (24 bytes) pass, 9 ASCII ones fail.
const char *password_refusal(const char *text)
{
    if (!text)
        return "密码不能包含空格.";
    if (utf8_length(text) > PASSWORD_MAX_CHARS)
        return "密码不能大于8个字符.";
    for (const char *p = text; *p; p++)
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            return "密码不能包含空格.";
    return nullptr;
}

// ---- password dialog -----------------------------------------------------------------

void show_password_dialog()
{
    // Needs the system page view as parent; without it nothing shows. Each show clears the three
    // fields, their labels and the status line.
    obj *parent = sys_page_view();
    if (!parent)
        return;
    if (!pw.layer)
        pw_create(parent);
    for (int i = 0; i < 3; i++) {
        std::memset(pw.pwd[i], 0, sizeof pw.pwd[i]);
        gui::label_set_text(pw.labels[i], "");
    }
    gui::label_set_text(pw.status, "");
    flat_button_set_text(pw.change, lang_text("修改密码"));
    flat_button_set_text(pw.cancel, lang_text("取消"));
    gui::obj_show(pw.layer, true);
    gui::obj_bring_to_front(pw.layer);
}

// Hiding wipes the stored passwords. The masked labels stay until the next show clears them.
void hide_password_dialog()
{
    if (!pw.layer)
        return;
    gui::obj_show(pw.layer, false);
    for (auto &p : pw.pwd)
        std::memset(p, 0, sizeof p);
}

bool password_dialog_shown() { return pw.layer && !gui::obj_has_flag(pw.layer, gui::flag_hidden); }

// A refused text shows a toast and keeps the field's earlier value.
bool password_dialog_take(pwd_field field, const char *text)
{
    if (!pw.layer || field < PWD_CURRENT || field > PWD_CONFIRM)
        return false;
    if (const char *why = password_refusal(text)) {
        message(why, pal_red, 3000);
        return false;
    }
    std::snprintf(pw.pwd[field], sizeof pw.pwd[field], "%s", text);
    char shown[PWD_BUF];
    mask_into(shown, sizeof shown, text);
    gui::label_set_text(pw.labels[field], shown);
    return true;
}

const char *password_dialog_label(pwd_field field)
{
    return pw.layer && field >= 0 && field < 3 ? gui::label_text(pw.labels[field]) : "";
}

// Only new and confirm are compared here, so two empty fields match and an empty password can be
// sent. The current password goes to the mixer unchecked. The dialog stays open until
// password_dialog_changed hides it.
void password_dialog_submit()
{
    if (!pw.layer)
        return;
    if (std::strcmp(pw.pwd[PWD_NEW], pw.pwd[PWD_CONFIRM]) != 0) {
        message("两次输入的密码不一致. 请重试.", pal_red, 3000);
        return;
    }
    if (!text_change_password(pw.pwd[PWD_CURRENT], pw.pwd[PWD_NEW])) {
        message("修改密码失败!", pal_red, 1500);
        return;
    }
    // The mixer decides whether an empty password is allowed; the dialog says
    // what went out.
    gui::label_set_text(
        pw.status,
        lang_text(pw.pwd[PWD_NEW][0] ? "已发送修改密码请求." : "已发送修改密码请求: 新密码为空."));
}

// Called through the store's password_changed hook once the mixer accepts.
void password_dialog_changed() { hide_password_dialog(); }

obj *password_dialog_part(int index)
{
    if (!pw.layer)
        return nullptr;
    if (index >= 0 && index < 3)
        return pw.labels[index];
    return index == 3 ? pw.change : index == 4 ? pw.cancel : index == 5 ? pw.status : nullptr;
}

// ---- lock dialog ---------------------------------------------------------------------

void show_lock_dialog(lock_dialog_mode mode)
{
    if (!lk.layer)
        lk_create();
    bool unlock = mode == LOCK_MODE_UNLOCK;
    std::memset(lk.pwd, 0, sizeof lk.pwd);
    gui::label_set_text(lk.label, "");
    flat_button_set_text(lk.action, lang_text(unlock ? "解锁" : "锁定"));
    flat_button_set_text(lk.cancel, lang_text("取消"));
    gui::obj_show(lk.cancel, !unlock);
    gui::label_set_text(lk.note, unlock ? lock_dialog_note() : "");
    gui::obj_show(lk.note, unlock);
    if (unlock) {
        lk.active = true;
        lk.opened++;
    }
    gui::obj_show(lk.layer, true);
    gui::obj_bring_to_front(lk.layer);
}

// A text entry open over the password label is cancelled first, so it does not outlive the hidden
// dialog.
void hide_lock_dialog()
{
    if (!lk.layer)
        return;
    if (text_edit_active())
        text_edit_cancel();
    gui::obj_show(lk.layer, false);
    std::memset(lk.pwd, 0, sizeof lk.pwd);
    lk.active = false;
}

bool lock_dialog_shown() { return lk.layer && !gui::obj_has_flag(lk.layer, gui::flag_hidden); }

bool lock_dialog_active() { return lk.active; }

int lock_dialog_opened_count() { return lk.opened; }

const char *lock_dialog_note()
{
    return lang_text(
        "调音台的面板已被锁定, 此窗口也随之锁定.\n输入面板密码并点击\"解锁\"即可解锁.");
}

bool lock_dialog_take(const char *text)
{
    if (!lk.layer)
        return false;
    if (const char *why = password_refusal(text)) {
        message(why, pal_red, 3000);
        return false;
    }
    std::snprintf(lk.pwd, sizeof lk.pwd, "%s", text);
    char shown[PWD_BUF];
    mask_into(shown, sizeof shown, text);
    gui::label_set_text(lk.label, shown);
    return true;
}

const char *lock_dialog_label() { return lk.layer ? gui::label_text(lk.label) : ""; }

// The mode is read back from the cancel button's visibility, which show_lock_dialog set. The
// dialog stays up until a lock state report hides it.
void lock_dialog_submit()
{
    if (!lk.layer)
        return;
    // Lock while "CANCEL" is offered (the user's own lock), unlock otherwise.
    bool lock = !gui::obj_has_flag(lk.cancel, gui::flag_hidden);
    if (!text_set_lock(lk.pwd, lock))
        message("FAIL!", pal_red, 1500);
}

obj *lock_dialog_part(int index)
{
    if (!lk.layer)
        return nullptr;
    return index == 0 ? lk.label : index == 1 ? lk.action : index == 2 ? lk.cancel : nullptr;
}

// ---- lock state ----------------------------------------------------------------------

void lock_state_changed(bool locked)
{
    int now = locked ? 1 : 0;
    if (lock_previous == 0 && now == 1) {
        show_lock_dialog(LOCK_MODE_UNLOCK);
    } else if (lock_previous == 1 && now == 0) {
        hide_lock_dialog();
        if (g_store_hooks.led_refresh_all)
            g_store_hooks.led_refresh_all();
        if (g_store_hooks.panel_refresh_faders)
            g_store_hooks.panel_refresh_faders();
    }
    lock_previous = now;
}

// lk = {} runs after the delete and zeroes the unlock count that the delete handler kept.
void lock_state_reset()
{
    lock_previous = 0;
    if (lk.layer)
        gui::obj_delete(lk.layer);
    lk = {};
}

// ---- reset dialog --------------------------------------------------------------------

void show_reset_dialog(obj *parent)
{
    if (!parent)
        return;
    if (!rs.layer)
        rs_create(parent);
    gui::label_set_text(rs.question, lang_text("确认要恢复出厂设置?"));
    flat_button_set_text(rs.ok, lang_text("确认"));
    flat_button_set_text(rs.cancel, lang_text("取消"));
    gui::obj_show(rs.question, true);
    gui::obj_show(rs.buttons, true);
    gui::obj_show(rs.progress, false);
    gui::obj_show(rs.layer, true);
    gui::obj_bring_to_front(rs.layer);
}

// The reset is sent on every confirm, but a running timer is not restarted. After a timeout the
// timer is gone, so a retry counts from 0 again.
void reset_dialog_confirm()
{
    if (!rs.layer)
        return;
    gui::obj_show(rs.question, false);
    gui::obj_show(rs.buttons, false);
    gui::set_text_color(rs.progress, gui::color_white);
    gui::label_set_text(rs.progress, lang_text("正在恢复出厂设置.\n请稍候."));
    gui::obj_show(rs.progress, true);
    send_factory_reset();
    if (!rs.timer) {
        rs.counter = 0;
        rs.timer = gui::timer_add(rs_tick, 1000, nullptr);
    }
}

// Also the store's reset_done hook: the mixer's answer stops the wait and hides the dialog.
void close_reset_dialog()
{
    rs_stop_timer();
    if (rs.layer)
        gui::obj_show(rs.layer, false);
}

bool reset_dialog_shown() { return rs.layer && !gui::obj_has_flag(rs.layer, gui::flag_hidden); }

const char *reset_dialog_progress() { return rs.layer ? gui::label_text(rs.progress) : ""; }

bool reset_dialog_running() { return rs.timer != nullptr; }

obj *reset_dialog_part(int index)
{
    if (!rs.layer)
        return nullptr;
    // Indices follow settings.h: 0 question, 1 progress, 2 OK, 3 cancel. The button row itself is
    // not reachable here.
    obj *parts[] = {rs.question, rs.progress, rs.ok, rs.cancel};
    return index >= 0 && index < 4 ? parts[index] : nullptr;
}
