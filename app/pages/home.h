// Services of the home page for the other pages. (The shell reaches the home page
// through its own hooks, app/shell_hooks.h, which the home page sets.)
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

// Delivers the stored value of `id` to every shown page (not during a quiet set).
void announce_stored(param_id id);
