/*
 * Points the store's hook table at the shell, so the parameter store and the device text code can
 * read the clock, print, wake the main loop, report link activity, push parameter and name changes
 * into the page tree, show toasts and react to a device of another model. store_wiring_install
 * does all of this wiring in one pass. It also sets the strip icon source, copies the model and
 * device identity into the text settings and installs the panel. The connection-issues layer is
 * built at most once and stays up, dimming the screen and taking presses.
 */
#include "app/store_wiring.h"

#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/diag.h"
#include "app/page.h"
#include "app/palette.h"
#include "app/pending.h"
#include "app/protocol/lang.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/text_msg.h"
#include "app/shell_hooks.h"
#include "app/supervise.h"
#include "app/ui_common.h"
#include "gui/display.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// Null until the first connection_issues_show. After that it stays set, which answers
// connection_issues_shown and also stops a second layer from being built.
obj *issues_layer;

// The text goes in as an argument to "%s", so a percent sign in the device's text prints as it
// stands and is not read as a format.
void print_text(const char *text) { print_message("%s", text); }

void to_pages_param(param_id id, uint16_t value, bool remote)
{
    // Changes that arrive before the root view exists are dropped, not queued.
    if (g_shell.root)
        page_param(g_shell.root, id, value, remote, true);
}

void to_pages_name(strip_no s, const char *name)
{
    if (g_shell.root)
        page_name(g_shell.root, uint8_t(s), name, true);
}

void to_pages_mode_name(int scene, const char *name)
{
    if (g_shell.root)
        page_mode_name(g_shell.root, uint8_t(scene), name, true);
}

// A negative duration becomes 0 and does not wrap to a huge unsigned value; -1 would otherwise be
// 4294967295 ms.
void store_toast(const char *text, uint16_t colour, int duration_ms, bool modal)
{
    // The device's answers are shown in the dialogs' 18 px font.
    toast(text, colour, uint32_t(duration_ms < 0 ? 0 : duration_ms), font_get(18), modal);
}

void incompatible_device()
{
    // These flags stop the heartbeat and media reads in supervise_tick, and they stop any full
    // sync after the first one.
    disable_reconnect = true;
    disable_online_lock = true;
    heartbeat_enabled = false;
    connection_issues_show();
}

void wheel_to_panel(int encoder, uint16_t value) { panel_encoder(encoder, value); }

} // namespace

void connection_issues_show()
{
    if (issues_layer)
        return;
    obj *layer = gui::obj_create(gui::layer_sys());
    gui::set_size(layer, gui::pct(100), gui::pct(100));
    gui::set_pad_all(layer, 0);
    gui::set_border_width(layer, 0);
    gui::set_radius(layer, 0);
    gui::set_bg_color(layer, gui::color_black);
    // A dark, see-through backdrop. Because the layer is clickable, it takes presses, so nothing
    // beneath it can be used.
    gui::set_bg_opa(layer, 204);
    gui::obj_set_flag(layer, gui::flag_clickable, true);
    gui::obj_set_flag(layer, gui::flag_scrollable, false);
    obj *l = gui::label_create(layer);
    gui::set_bg_color(l, gui::color_black);
    gui::set_bg_opa(l, gui::opa_cover);
    gui::set_pad_all(l, 32);
    gui::set_radius(l, 8);
    gui::set_border_width(l, 1);
    gui::set_border_color(l, pal_panel_light);
    gui::set_border_opa(l, gui::opa_cover);
    gui::set_text_color(l, gui::color_white);
    gui::set_text_align(l, gui::text_align::center);
    gui::label_set_text(l, "Your device is experiencing connection issues.\n"
                           "This may be due to outdated browser cache.\n"
                           "You can clear your browser cache and try reconnecting to resolve "
                           "this problem.");
    gui::obj_center(l);
    issues_layer = layer;
}

bool connection_issues_shown() { return issues_layer != nullptr; }

void store_wiring_install()
{
    store_hooks &h = g_store_hooks;
    h.now_ms = tick_ms;
    h.print = print_text;
    h.wakeup = request_main_wakeup;
    h.keepalive = link_keepalive;
    h.page_param = to_pages_param;
    h.page_name = to_pages_name;
    h.page_mode_name = to_pages_mode_name;
    h.toast = store_toast;
    h.incompatible_device = incompatible_device;
    h.media_report = media_on_report;
    h.panel_encoder = wheel_to_panel;
    settings_hooks_install();
    // Strip icons come from the resource disk's icon folder.
    strip_hook.icon_count = ch_icons_count;
    strip_hook.icon_path = ch_icon_path;

    // snprintf cuts a model text that is too long to fit the field and always ends it with a
    // terminator.
    std::snprintf(g_text_settings.model, sizeof g_text_settings.model, "%s", model_text);
    g_text_settings.device_code = device_code;
    g_text_settings.device_variant = device_variant;

    // The hardware panel: LEDs, motor faders, keys, lock modes.
    panel_install();
}
