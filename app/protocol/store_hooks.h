// What the parameter store and the device text messages need from the modules
// above the core: the clock, diagnostics, the page tree, the hardware panel, the
// dialogs and pages of the settings. Start-up fills the pointers; every pointer
// left null does nothing (reads give 0 / false / "none"), so the store runs in
// tests without a display. Sending goes through link_hooks.h.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

struct store_hooks {
    // ---- main loop and diagnostics
    uint32_t (*now_ms)();            // monotonic milliseconds
    void (*print)(const char *text); // one diagnostic text, as print_message
    void (*wakeup)();                // request_main_wakeup
    void (*keepalive)();             // a code-6 frame arrived (link alive)

    // ---- page tree, from the root down (nothing happens without a tree)
    void (*page_param)(param_id id, uint16_t value, bool remote);
    void (*page_name)(strip_no s, const char *name);
    void (*page_mode_name)(int scene, const char *name);

    // ---- hardware panel
    void (*led_notify)(param_id id);
    void (*led_refresh_all)();
    void (*panel_refresh_faders)();
    int (*panel_position)(param_id id); // panel position of a fader id, -1 none
    void (*panel_key)(uint16_t key);
    void (*panel_fader)(int position, uint16_t value);
    void (*panel_encoder)(int encoder, uint16_t value);
    void (*lock_mode_apply)(int mode); // set lock_mode and show it

    // ---- other modules
    void (*lock_state_changed)(bool locked);
    bool (*lock_dialog_active)();
    void (*headphone_changed)();                            // the output page's headphone toast
    void (*copy_busy_clear)();                              // the copy page's busy flag
    void (*media_report)(const uint8_t *frame, int length); // code 42

    // ---- device text messages
    void (*show_device_name)(const char *name);
    void (*show_firmware)(const char *version);
    void (*network_value)(const char *key, const char *value);
    void (*network_add_ssids)(const char *names, int count); // NUL-separated
    void (*network_saved)();
    void (*toast)(const char *text, uint16_t colour, int duration_ms, bool modal);
    void (*password_changed)(); // the password page: change accepted
    void (*reset_done)();       // the factory-reset dialog: closes
    // Another model answered the identification: stop reconnecting, the heartbeat
    // and the online lock, and show the connection-issues layer for good.
    void (*incompatible_device)();
};

extern store_hooks g_store_hooks;

// Switches of the program that the store reads (debug options of the start dialog).
struct store_options {
    bool disable_spectrum;      // leave spectrum ids out of queued reads
    bool take_over_panel;       // mirror faders to the hardware panel
    bool print_friendly_writes; // print every written pair with its name
};

extern store_options g_store_options;

// Null-safe callers used inside the core.
uint32_t hook_now();
void hook_print(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
