// Entry points of modules that the shell calls but that other parts of the
// program provide (media scanner, device list, hardware panel, scene file).
// Until a module is linked in, the weak definitions in pending.cpp stand in and
// do nothing, so that the shell runs on its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gui {
struct obj;
}

// USB media scanner.
void media_init();
void media_step();
void media_on_report(const uint8_t *frame, int length);

// The device list overlay (UDP link only; app/device_list.cpp).
void device_list_open();
bool device_list_is_open();
// The overlay's full-screen layer (nullptr while closed); it takes the keys.
gui::obj *device_list_layer();

// Hardware panel: lock mode 0 normal, 1 keys limited, 2 locked; encoder steps.
extern int lock_mode;
void panel_encoder(int encoder, uint16_t value);
// The one-second supervision's lock mask: shown or removed by lock_mode.
void lock_mask_update();
// Wires the hardware panel into the store's hooks (app/panel).
void panel_install();

// One notch of the window's wheel (+1 up, -1 down): the control under the
// pointer, else the panel's encoder 2 (app/pages/wheel.cpp).
void wheel_turned(int direction);

// The link to a mixer came up: the device list remembers the mixer chosen last.
void device_list_link_up();

// Scene files: the byte scramble applied on writing and undone on reading (the
// same operation both ways).
void scene_scramble(uint8_t *bytes, size_t length);

// The player page's scanner callbacks.
void player_register_scanner();

// The flat push button of the mixer's widget set.
gui::obj *flat_button_create(gui::obj *parent);
void flat_button_set_text(gui::obj *button, const char *text);

// Fills the store hooks that the settings pages answer (app/pages/settings_hooks.cpp).
void settings_hooks_install();
