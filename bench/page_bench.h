// Shared by the page benchmarks: the program's whole page tree on a 1280 x 800
// headless display at the store's defaults, in English, with channel icons from
// the resource disk, the link replaced by `send` and the toolkit's time read
// from `clock`. (A header, since every .cpp here is a benchmark program.)
#pragma once

#include <cstdint>

#include "app/page.h"
#include "app/pages/placeholders.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/resdisk.h"

inline gui::display *page_bench_start(uint32_t (*clock)(), int (*send)(const uint8_t *, int))
{
    gui::display *disp = gui::headless_new(1280, 800);
    gui::tick_set_source(clock);
    resdisk_mount();
    lang_register(lang_list);
    lang_select("en");
    lang_en = true;
    fonts_create();
    gui::set_text_font(gui::screen_active(disp), font_get(16));
    ch_icons_load();
    strip_hook.icon_count = ch_icons_count;
    strip_hook.icon_path = ch_icon_path;
    param_meta_init();
    placeholders_register();
    register_pages_finish();
    strip_table_ensure();
    defaults_init();
    fill_defaults(param_store, PARAM_COUNT);
    param_store_init();
    g_link = {};
    g_link.send = send;
    g_link.type = [] { return 2; };
    g_store_hooks.page_param = [](param_id id, uint16_t v, bool remote) {
        if (g_shell.root)
            page_param(g_shell.root, id, v, remote, true);
    };
    page_tree_create();
    return disp;
}
