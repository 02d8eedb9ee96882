/*
 * Runs one scene call or save at a time from the single file-wide op record. scene_confirm opens a
 * confirmation menu, and menu_chosen starts the request and a 100 ms progress timer. progress_tick
 * polls the status table until the device reports completion or about five seconds pass. The
 * overlay appears only after about half a second, so a quick answer shows just the success toast.
 * A failure text stays for a second before fail_hide_tick clears it.
 */
#include "app/scenes/scene_ops.h"

#include "app/link_status.h"

#include <cstdint>
#include <cstdio>

#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/sync_tasks.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"

namespace {

constexpr uint32_t PROGRESS_MS = 100;
// op.ticks starts at 0 and rises once per 100 ms call, so the value 4 is seen on the fifth call.
constexpr int OVERLAY_TICK = 4; // about 500 ms: the overlay appears
constexpr int FAIL_TICK = 49;   // about 5 s: the failure text
constexpr uint32_t FAIL_SHOWN_MS = 1000;
constexpr uint16_t COLOUR_OK = 0x07E0;
constexpr uint16_t COLOUR_FAIL = 0xF800;

struct scene_op {
    bool is_call;
    int scene;
    scene_done_cb done_cb;
    int cb_arg;
    gui::obj *menu;
    gui::timer *progress;
    int ticks;
    gui::timer *fail_hide;
};
scene_op op;

void fail_hide_tick(gui::timer *t)
{
    gui::timer_remove(t);
    op.fail_hide = nullptr;
    if (busy_label)
        gui::label_set_text(busy_label, "");
    busy_hide();
}

void progress_tick(gui::timer *t)
{
    // The scene number travels as the timer's user data, set when menu_chosen created the timer.
    int n = static_cast<int>(reinterpret_cast<intptr_t>(gui::timer_user_data(t)));
    // Completion is tested before the tick count, so a reply that arrives on the last tick still
    // counts as success.
    bool done = status_table[op.is_call ? STATUS_CALL_DONE : STATUS_SAVE_DONE] != 0;
    if (done) {
        gui::timer_remove(t);
        op.progress = nullptr;
        toast(op.is_call ? "调用成功!" : "保存成功!", COLOUR_OK, 1000, nullptr, false);
        busy_hide();
        return;
    }
    if (op.ticks == OVERLAY_TICK) {
        // The overlay text is set only while it is hidden, so text another operation already shows
        // there is not replaced.
        if (busy_overlay && gui::obj_has_flag(busy_overlay, gui::flag_hidden)) {
            char text[64];
            std::snprintf(text, sizeof text,
                          lang_text(op.is_call ? "调用模式%d..." : "保存到模式%d..."), n);
            busy_show(text);
        }
    } else if (op.ticks >= FAIL_TICK) {
        if (busy_label) {
            gui::label_set_text(busy_label, lang_text(op.is_call ? "调用失败!" : "保存失败!"));
            gui::set_text_color(busy_label, COLOUR_FAIL);
        }
        gui::timer_remove(t);
        op.progress = nullptr;
        // The progress timer ends here and a hide timer takes over; fail_hide_tick removes itself
        // on its first call.
        op.fail_hide = gui::timer_add(fail_hide_tick, FAIL_SHOWN_MS, nullptr);
        return;
    }
    op.ticks++;
}

void menu_deleted(gui::event *) { op.menu = nullptr; }

void menu_chosen(gui::obj *box, gui::obj *button, void *)
{
    // Children of the box: the title, then "确认" and "取消".
    bool confirmed = gui::obj_index(button) == 1;
    option_menu_close(box);
    op.menu = nullptr;
    if (!confirmed)
        return;
    if (!op.is_call && scene_save_pending()) {
        // The earlier save still waits for its answer; this one would never be sent.
        toast("保存失败!", COLOUR_FAIL, 1500, nullptr, false);
        return;
    }
    // A failure text still on screen is dropped at once, so its hide timer cannot clear the new
    // operation's overlay a second later.
    if (!op.progress) {
        if (op.fail_hide) {
            gui::timer_remove(op.fail_hide);
            op.fail_hide = nullptr;
            busy_hide();
        }
        op.ticks = 0;
        op.progress = gui::timer_add(progress_tick, PROGRESS_MS,
                                     reinterpret_cast<void *>(static_cast<intptr_t>(op.scene)));
        if (op.is_call)
            scene_call_start(op.scene);
        else
            scene_save_start(op.scene);
    }
    // done_cb runs whenever the user confirmed and the save was not refused, even if a progress
    // timer was already running.
    if (op.done_cb)
        op.done_cb(op.cb_arg);
}

} // namespace

void scene_confirm(bool is_call, int scene, scene_done_cb done_cb, int cb_arg)
{
    // Checks run in this order, so a request made while a menu or operation is open is ignored
    // without any toast.
    if (op.progress || op.menu || scene_call_pending())
        return;
    if (scene < 1 || scene > 16)
        return;
    // Nothing would answer: say so now rather than after the five seconds of
    // waiting.
    if (link_offline()) {
        toast("离线: 无法操作场景", COLOUR_FAIL, 2000, nullptr, false);
        return;
    }
    if (!is_call && scene_save_pending()) {
        toast("保存失败!", COLOUR_FAIL, 1500, nullptr, false);
        return;
    }
    op.is_call = is_call;
    op.scene = scene;
    op.done_cb = done_cb;
    op.cb_arg = cb_arg;
    char title[96];
    std::snprintf(title, sizeof title,
                  lang_text(is_call ? "调用场景%d. 是否继续?" : "保存场景%d. 是否继续?"), scene);
    static const char *const options[] = {"确认", "取消", nullptr};
    op.menu = option_menu(g_shell.root, title, options, menu_chosen, nullptr);
    // menu_deleted clears op.menu however the box goes away, so scene_op_busy does not stay true.
    gui::obj_listen(op.menu, menu_deleted, gui::ev_delete, nullptr);
}

bool scene_op_busy() { return op.progress || op.menu; }

gui::obj *scene_confirm_menu() { return op.menu; }

void scene_ops_reset()
{
    if (op.menu)
        option_menu_close(op.menu);
    if (op.progress)
        gui::timer_remove(op.progress);
    if (op.fail_hide)
        gui::timer_remove(op.fail_hide);
    // Zeroing the record also drops done_cb and resets the tick count.
    op = {};
}
