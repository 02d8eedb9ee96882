// Deferred calls on the toolkit's timers. Main thread only.
#pragma once

#include <cstdint>

namespace gui {
struct obj;
}

// ---- a one-shot call after delay_ms (from the toolkit's timers).
using later_cb = void (*)(void *user_1, void *user_2);
void call_later(later_cb cb, void *user_1, void *user_2, uint32_t delay_ms);
// The same for a call that works on an object: when `owner` is deleted before the
// call is due, the call is dropped, so it never runs on a deleted object. A null
// owner is a plain call_later.
void call_later_for(gui::obj *owner, later_cb cb, void *user_1, void *user_2, uint32_t delay_ms);
// Drops every call still waiting (shutdown).
void call_later_cancel_all();
