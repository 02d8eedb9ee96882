/*
 * Sets up channel page tests on a 1280x800 headless display whose millisecond clock only the test
 * moves. The display, resources, language, fonts and page tree are built once per process. SetUp
 * then resets defaults, names, link flags and store hooks before each test. Helpers drive time,
 * inject touches, find object centres, open channel pages, drain the send and read queues, and
 * compare the screen with golden PNGs.
 */
#include "page_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/home.h"
#include "app/pages/placeholders.h"
#include "app/pages/rename_popup.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "gui/display.h"
#include "gui/font.h"
#include "gui/headless.h"
#include "gui/image.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/timer.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

gui::display *ChannelPages::disp;

namespace {
// Starts at 1000 and only grows. clock_source hands it to the toolkit as its tick.
uint32_t now_ms = 1000;
uint32_t clock_source() { return now_ms; }
bool tree_built;
} // namespace

void ChannelPages::SetUp()
{
    // disp is static, so the display and the resources and fonts loaded here survive between
    // tests.
    if (!disp) {
        disp = gui::headless_new(1280, 800);
        gui::tick_set_source(clock_source);
        resdisk_mount();
        lang_register(lang_list);
        lang_select("en");
        lang_en = true;
        fonts_create();
        gui::set_text_font(gui::screen_active(disp), font_get(16));
        ch_icons_load();
    }
    // The page tree is also built only once. Later tests reuse the same objects, which is why the
    // per-test state below has to be reset each time.
    if (!tree_built) {
        param_meta_init();
        placeholders_register();
        register_pages_finish();
        strip_table_ensure();
        defaults_init();
        fill_defaults(param_store, PARAM_COUNT);
        param_store_init();
        page_tree_create();
        tree_built = true;
    }
    lang_select("en");
    lang_en = true;
    // Every test starts from the defaults, on the brief page, with empty queues.
    fill_defaults(param_store, PARAM_COUNT);
    store_names_init();
    g_link = {};
    link_alive = false; // no meters unless a test brings the link up
    read_finished_latch = false;
    // The hooks are installed again for each test. They forward store changes to the pages only
    // while a root exists.
    g_store_hooks.page_param = [](param_id id, uint16_t v, bool remote) {
        if (g_shell.root)
            page_param(g_shell.root, id, v, remote, true);
    };
    g_store_hooks.page_name = [](strip_no s, const char *n) {
        if (g_shell.root)
            page_name(g_shell.root, uint8_t(s), n, true);
    };
    rename_popup_close();
    // Navigating and advancing 50 ms lets the brief page settle. Queues are then reset after it,
    // so anything the navigation queued is dropped before the test begins.
    navigate_to(root_view, PAGE_BRIEF);
    advance(50);
    sync_queues_init();
}

void ChannelPages::TearDown()
{
    text_edit_cancel();
    rename_popup_close();
}

void ChannelPages::advance(uint32_t ms)
{
    while (ms > 0) {
        // Steps of at most 5 ms: advance(12) runs the toolkit three times, at +5, +10 and +12.
        uint32_t step = ms > 5 ? 5 : ms;
        now_ms += step;
        ms -= step;
        gui::process();
    }
}

void ChannelPages::touch(gui::coord x, gui::coord y, bool down)
{
    gui::headless_touch(disp, x, y, down);
    // Each touch event is followed by 40 ms of processing, so the toolkit sees the press or
    // release before the next one.
    advance(40);
}

void ChannelPages::tap_at(gui::coord x, gui::coord y)
{
    touch(x, y, true);
    touch(x, y, false);
}

gui::point ChannelPages::centre(gui::obj *o)
{
    // Layout is refreshed first, because coords can be stale after a page change.
    gui::layout_update(disp);
    // Integer midpoint: x1=10 and x2=21 give 15.
    return gui::point {(o->coords.x1 + o->coords.x2) / 2, (o->coords.y1 + o->coords.y2) / 2};
}

void ChannelPages::tap(gui::obj *o)
{
    gui::point p = centre(o);
    tap_at(p.x, p.y);
}

gui::obj *ChannelPages::open(unsigned kind, unsigned index, int origin)
{
    page_id id = kind == CH_INPUT ? PAGE_INPUT : PAGE_OUTPUT;
    {
        // The return origin applies only inside this block, during navigation and selection.
        chan_return_scope scope(origin, 0);
        navigate_to(g_shell.root, id);
        page_select(g_shell.root, int(kind), int(index), true);
    }
    advance(50);
    return find_view(g_shell.root, id);
}

pair_list ChannelPages::take_writes()
{
    pair_list out;
    // The value paired with each id is the store's current value, not a value saved in the queue.
    // Every id is removed afterwards, not only the ones listed.
    for (int id = 0; id <= ID_LAST; id++)
        if (queue_has(&send_pending, id))
            out.emplace_back(id, param_get(param_id(id)));
    for (int id = 0; id <= ID_LAST; id++)
        queue_remove(&send_pending, id);
    return out;
}

std::vector<int> ChannelPages::take_reads()
{
    std::vector<int> out;
    for (int id = 0; id <= ID_LAST; id++)
        if (queue_has(&read_pending, id)) {
            out.push_back(id);
            queue_remove(&read_pending, id);
        }
    return out;
}

std::string ChannelPages::golden(const char *name)
{
    gui::display_refresh(disp);
    const char *src = std::getenv("KL57_SOURCE_DIR");
    std::string ref = std::string(src ? src : ".") + "/tests/channel/golden/" + name + ".png";
    const char *upd = std::getenv("KL57_UPDATE_GOLDEN");
    // Update mode runs when the variable is set, non-empty and does not start with '0'. It writes
    // the reference image and returns "" on success.
    if (upd && upd[0] && upd[0] != '0')
        return gui::headless_screenshot(disp, ref.c_str()) ? "" : "cannot write " + ref;
    int w = 0, h = 0;
    gui::color *want = gui::png_read_565(ref.c_str(), &w, &h);
    if (!want)
        return "no reference " + ref + " (run with KL57_UPDATE_GOLDEN=1)";
    std::string err;
    if (w != gui::display_width(disp) || h != gui::display_height(disp)) {
        err = "size differs";
    } else {
        const gui::color *got = gui::headless_pixels(disp);
        int bad = 0;
        for (int i = 0; i < w * h; i++) {
            gui::color a = got[i], b = want[i];
            // The per-pixel distance is the largest 8-bit channel difference. A difference above
            // 12 counts as one differing pixel.
            int d = std::max({std::abs(gui::color_r8(a) - gui::color_r8(b)),
                              std::abs(gui::color_g8(a) - gui::color_g8(b)),
                              std::abs(gui::color_b8(a) - gui::color_b8(b))});
            if (d > 12)
                bad++;
        }
        if (bad)
            err = std::to_string(bad) + " pixels differ";
    }
    std::free(want);
    // On any mismatch, the current screen is saved next to the working directory for inspection.
    if (!err.empty()) {
        std::string out = std::string(name) + ".actual.png";
        gui::headless_screenshot(disp, out.c_str());
        err += "; actual image in " + out;
    }
    return err;
}
