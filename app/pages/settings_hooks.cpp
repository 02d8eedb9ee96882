// The store's hooks that the settings pages answer: the device text messages
// (device name, firmware, network values, hotspot list, saved settings,
// password and reset results) and the panel lock state.
#include "app/pages/settings.h"
#include "app/pending.h"
#include "app/protocol/store_hooks.h"

void settings_hooks_install()
{
    store_hooks &h = g_store_hooks;
    h.show_device_name = sys_show_device_name;
    h.show_firmware = sys_show_firmware;
    h.network_value = network_show_value;
    h.network_add_ssids = network_add_ssids;
    h.network_saved = network_show_saved;
    h.password_changed = password_dialog_changed;
    h.reset_done = close_reset_dialog;
    h.lock_state_changed = lock_state_changed;
    h.lock_dialog_active = lock_dialog_active;
}
