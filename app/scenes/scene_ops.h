// Calling and saving scenes from the UI: the confirmation menu, the request, the
// progress overlay and the result. One scene operation at a time.
#pragma once

using scene_done_cb = void (*)(int arg);

// Asks "call/save scene n. Continue?"; on OK starts the request and the 100 ms
// progress timer, then calls done_cb(cb_arg) when given. Refused (nothing
// happens) while a confirmation is open, an operation is in progress or a call
// is pending in the store; a save while a save is pending is refused with
// "保存失败!".
void scene_confirm(bool is_call, int scene, scene_done_cb done_cb, int cb_arg);

// A confirmation is open or a progress timer runs.
bool scene_op_busy();

// Tests: the open confirmation menu's box (null when none), and forgetting
// every operation (timers and menu dropped).
namespace gui {
struct obj;
}
gui::obj *scene_confirm_menu();
void scene_ops_reset();
