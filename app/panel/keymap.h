// The keyboard of the desktop window as a second panel: the key map below sends
// the same panel key actions as the mixer's panel (layers, pages, mute and solo,
// scene keys, the lock key); F1 opens a help overlay that lists it.
#pragma once

#include <cstdint>

enum keymap_action : uint8_t { KEYMAP_HELP, KEYMAP_PANEL, KEYMAP_MUTE, KEYMAP_SOLO };

// One line of the key map as the help overlay lists it: the keys, what they do
// (a Chinese UI text), and the panel key they send (the first of a run).
struct keymap_entry {
    const char *keys;
    const char *text;
    keymap_action action;
    int panel_key;
};
extern const keymap_entry keymap_table[]; // ends with keys == nullptr

// One key press of the window (the window's key codes: lower-case letters,
// gui::key_f1 + n, gui::key_esc; gui::key_mod bits). True when the map took it.
bool keymap_press(uint32_t key, uint16_t mods);
void keymap_help_show(bool show);
bool keymap_help_shown();
// Where the map sends its panel keys (panel_key; tests record them here).
extern void (*keymap_panel_key)(uint16_t key);
// Hands the window's keys to the map.
void keymap_install();
