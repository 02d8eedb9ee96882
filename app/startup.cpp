#include "app/startup.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/cmdline.h"
#include "app/diag.h"
#include "app/factory.h"
#include "app/link/link_start.h"
#include "app/link/probe.h"
#include "app/link_status.h"
#include "app/main_loop.h"
#include "app/offline_banner.h"
#include "app/page.h"
#include "app/pending.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/screenshot.h"
#include "app/shell_hooks.h"
#include "app/start_dialog.h"
#include "app/store_wiring.h"
#include "app/supervise.h"
#include "app/ui_common.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/group.h"
#include "gui/image.h"
#include "gui/indev.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/ini.h"
#include "platform/link.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"
#include "platform/window.h"

// Build texts of the device this program is made for.
#ifndef KL57_DEVICE_CODE
#define KL57_DEVICE_CODE "0xE002"
#endif
#ifndef KL57_DEVICE_VARIANT
#define KL57_DEVICE_VARIANT "0x3A"
#endif

namespace {

bool debug_switch_on()
{
    char value[13];
    ini_get(native_cfg_path, "app", "DEBUG", "", value, sizeof value);
    return std::strcmp(value, "yes") == 0;
}

void wheel_key(gui::event *e)
{
    uint32_t key = gui::event_key(e);
    if (key == gui::key_left)
        wheel_turned(+1);
    else if (key == gui::key_right)
        wheel_turned(-1);
}

} // namespace

namespace {
gui::group *wheel_group;
gui::obj *wheel_obj;
void wheel_obj_deleted(gui::event *) { wheel_obj = nullptr; }
} // namespace

void wheel_attach()
{
    gui::indev *enc = window_encoder();
    if (!enc || wheel_group)
        return;
    gui::obj *o = gui::obj_create(gui::screen_active());
    gui::set_size(o, 1, 1);
    gui::obj_set_flag(o, gui::flag_hidden, true);
    gui::obj_set_flag(o, gui::flag_clickable, false);
    gui::obj_listen(o, wheel_key, gui::ev_key, nullptr);
    gui::obj_listen(o, wheel_obj_deleted, gui::ev_delete, nullptr);
    gui::group *g = gui::group_create();
    gui::group_add(g, o);
    gui::indev_set_group(enc, g);
    gui::group_focus(o);
    gui::group_set_editing(g, true);
    wheel_group = g;
    wheel_obj = o;
}

void wheel_detach()
{
    if (!wheel_group)
        return;
    if (gui::indev *enc = window_encoder())
        gui::indev_set_group(enc, nullptr);
    if (wheel_obj)
        gui::obj_delete(wheel_obj);
    gui::group_delete(wheel_group);
    wheel_group = nullptr;
}

void app_shutdown()
{
    app_ready = false;
    supervise_stop();
    call_later_cancel_all();
    toast_hide();
    text_edit_cancel();
    edit_button_hide();
    wheel_detach();
    link_status_stop();
    offline_banner_remove();
    link_close();
}

int app_init(int argc, char **argv)
{
    device_code = uint16_t(parse_number(KL57_DEVICE_CODE));
    device_variant = uint8_t(parse_number(KL57_DEVICE_VARIANT));

    if (factory_marker_set())
        factory_mode = true;
    if (g_store_options.print_friendly_writes)
        id_names_startup();

    lang_startup();

    local_device = probe_local_datacenter();
    print_message("local device: %s\r\n", local_device ? "true" : "false");

    print_message("parsing cmdline...\n");
    int status = cmdline_pass(2, argc, argv);
    if (status != CMD_GO_ON)
        return status;
    print_message("parse cmdline finished!\n");

    fonts_create();
    gui::set_text_font(gui::screen_active(), font_get(16));

    // Pages and data.
    param_meta_init();
    if (g_shell.register_stand_ins)
        g_shell.register_stand_ins();
    register_pages_finish();
    strip_table_ensure();
    defaults_init();
    fill_defaults(param_store, PARAM_COUNT);
    param_store_init(); // also clears the panel-side values
    store_wiring_install();
    main_loop_init();
    media_init();
    link_set_wakeup(request_main_wakeup);
    window_set_input_wakeup(request_main_wakeup);
    link_start();
    ch_icons_load();
    player_register_scanner();
    busy_create();
    page_tree_create();
    navigate(root_view, PAGE_BRIEF, true);
    start_page_open();
    app_ready = true;
    // The first pass draws the first frame without waiting out its 20 ms.
    request_main_wakeup();

    // With the UDP link a mixer is picked from the device list, unless the
    // command line named one.
    if (link_connect_given())
        full_sync();
    else if (link_type == LINK_UDP)
        device_list_open();

    wheel_attach();
    link_status_start();
    offline_banner_install();
    supervise_start();
    return CMD_GO_ON;
}

// Decoded images and glyphs are kept for the program's life; handing them back
// at the end lets the leak checker see only real leaks.
static void release_caches()
{
    gui::image_cache_drop(nullptr);
    gui::glyph_cache_clear();
}

int app_run(int argc, char **argv)
{
    // Each diagnostic line is seen when it is printed, also when standard output
    // goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // A bad command line is reported before anything is written or shown.
    int status = cmdline_check(argc, argv);
    if (status != CMD_GO_ON)
        return status;

    if (shift_key_held())
        factory_mode = true;
    if (factory_switches(false))
        factory_mode = true;

    // Other programs on this computer read the defaults from the preset file.
    if (preset_file_sync(preset_file_name) < 0) {
        char dir[4096];
        preset_temp_dir(dir, sizeof dir);
        print_message("preset file '%s%s' is not a writable regular file; left alone\n", dir,
                      preset_file_name);
    }

    // A peer that goes away must not end the process.
    std::signal(SIGPIPE, SIG_IGN);

    status = cmdline_pass(1, argc, argv);
    if (status != CMD_GO_ON)
        return status;

    // Before the debug start dialog, which draws with the resource disk's font.
    resdisk_mount();

    if (debug_switch_on()) {
        debug_mode = true;
        // The dialog speaks the language of the settings file.
        lang_startup();
        if (start_dialog_run() == 0)
            return 0;
    }
    std::srand(tick_ms());

    if (screenshot_requested()) {
        if (!screenshot_display_open())
            return -1;
    } else {
        if (!window_open(model_text))
            return -1;
        window_set_quit_flag(&quit_requested);
    }

    status = app_init(argc, argv);
    if (status != CMD_GO_ON) {
        app_shutdown();
        window_close();
        return status;
    }

    if (screenshot_requested()) {
        status = screenshot_take();
        app_shutdown();
        release_caches();
        return status;
    }
    while (!quit_requested)
        main_loop_pass();

    app_shutdown();
    window_close();
    release_caches();
    return 0;
}
