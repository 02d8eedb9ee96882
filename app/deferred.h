// Deferred calls on the toolkit's timers. Main thread only.
#pragma once

#include <cstdint>

// ---- a one-shot call after delay_ms (from the toolkit's timers).
using later_cb = void (*)(void *user_1, void *user_2);
void call_later(later_cb cb, void *user_1, void *user_2, uint32_t delay_ms);
// Drops every call still waiting (shutdown).
void call_later_cancel_all();
