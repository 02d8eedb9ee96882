// What the files of the panel share among themselves.
#pragma once

// Sets one LED; marks its word for sending when a bit changes (always with force).
void led_set(int led, bool on, bool force);
// The key side back to the start: lock mode, blink timers, mask.
void panel_keys_reset();
