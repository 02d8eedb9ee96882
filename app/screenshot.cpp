#include "app/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/diag.h"
#include "app/main_loop.h"
#include "app/page.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_id.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/protocol/sync_queues.h"
#include "app/shell_hooks.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/obj.h"
#include "gui/timer.h"
#include "platform/link.h"
#include "platform/window.h"

namespace {

using obj_ptr = gui::obj *;

std::string file;
std::string page;
bool select_given;
int select_a, select_b;
gui::display *display;

constexpr uint32_t READ_WAIT_MS = 20000;
// Long enough for meters to rise and animations to end.
constexpr uint32_t SETTLE_MS = 600;

bool parse_pair(const char *text, int *a, int *b)
{
    char *end = nullptr;
    long x = std::strtol(text, &end, 10);
    if (end == text || *end != ',')
        return false;
    const char *second = end + 1;
    long y = std::strtol(second, &end, 10);
    if (end == second || *end || x < -1000 || x > 1000 || y < -1000 || y > 1000)
        return false;
    *a = int(x);
    *b = int(y);
    return true;
}

page_id page_by_name(const char *name)
{
    for (int id = 1; id < PAGE_TABLE_SIZE; id++) {
        const page_desc *d = page_desc_of(id);
        if (d && d->name && std::strcmp(d->name, name) == 0)
            return page_id(id);
    }
    return 0;
}

// Pages that show one channel (or one layer) need a select to show anything;
// these are what they show when --select is left out. A dialog lives in the
// host of the page named as its parent and is opened over it.
struct page_shot {
    const char *name;
    const char *parent; // null: a page of the home page's host
    int a, b;
};
constexpr page_shot page_shots[] = {
    {"layer", nullptr, 0, -1},
    {"input", nullptr, CH_INPUT, 0},
    {"efx", nullptr, CH_FX, 0},
    {"output", nullptr, CH_OUTPUT, 16},
    {"dca", nullptr, CH_DCA, 0},
    {"in_charts", "input", CH_INPUT, 0},
    {"outcomp", "output", CH_OUTPUT, 16},
    {"chinfo", "output", CH_OUTPUT, 0},
    {"outlink", "output", CH_OUTPUT, 0},
};

const page_shot *shot_of(const char *name)
{
    for (const page_shot &s : page_shots)
        if (std::strcmp(s.name, name) == 0)
            return &s;
    return nullptr;
}

// The names --page takes, on standard error.
void list_pages(FILE *out)
{
    std::fputs("pages:", out);
    for (int id = 1; id < PAGE_TABLE_SIZE; id++) {
        const page_desc *d = page_desc_of(id);
        if (d && d->name && *d->name)
            std::fprintf(out, " %s", d->name);
    }
    std::fputs("\n", out);
}

// Shows the page as a user reaches it: through its parent's host for a dialog,
// with the select given or the page's own default.
void open_page(page_id id)
{
    const page_desc *d = page_desc_of(id);
    const page_shot *shot = d && d->name ? shot_of(d->name) : nullptr;
    int a = select_given ? select_a : shot ? shot->a : 0;
    int b = select_given ? select_b : shot ? shot->b : 0;
    bool select = select_given || shot;
    page_id parent = shot && shot->parent ? page_by_name(shot->parent) : 0;
    if (!parent) {
        navigate(root_view, id, true);
        if (select)
            page_select(find_view(root_view, id), a, b, true);
        return;
    }
    navigate(root_view, parent, true);
    obj_ptr pv = find_view(root_view, parent);
    page_select(pv, a, b, true);
    const page_desc *pd = page_of_view(pv);
    obj_ptr host = pd && pd->child_at ? pd->child_at(pv, 0) : nullptr;
    if (!host || !is_page_host(host))
        return;
    gui::obj_show(host, true);
    gui::obj_bring_to_front(host);
    if (obj_ptr v = host_show_page(host, id))
        page_select(v, a, b, true);
}

void run_for(uint32_t ms)
{
    uint32_t start = gui::tick_now();
    while (gui::tick_since(start) < ms)
        main_loop_pass();
}

} // namespace

int screenshot_option(int pass, const char *arg, const char *value)
{
    if (std::strcmp(arg, "--screenshot") == 0) {
        if (!value || !*value)
            return -1;
        file = value;
        return 1;
    }
    if (std::strcmp(arg, "--page") == 0) {
        if (!value || !*value)
            return -1;
        page = value;
        return 1;
    }
    if (std::strcmp(arg, "--select") == 0) {
        if (!value || !parse_pair(value, &select_a, &select_b))
            return -1;
        select_given = true;
        return 1;
    }
    if (std::strcmp(arg, "--lang") == 0) {
        if (!value || (std::strcmp(value, "en") != 0 && std::strcmp(value, "zh") != 0))
            return -1;
        // The language table is ready in the second pass.
        if (pass == 2) {
            lang_select(value);
            lang_en = std::strcmp(value, "en") == 0;
        }
        return 1;
    }
    return 0;
}

bool screenshot_requested() { return !file.empty(); }

bool screenshot_display_open()
{
    if (!display)
        display = gui::headless_new(WINDOW_WIDTH, WINDOW_HEIGHT);
    if (display)
        gui::display_set_default(display);
    return display != nullptr;
}

int screenshot_take()
{
    page_id id = page_by_name(page.empty() ? "brief" : page.c_str());
    if (!id) {
        std::fprintf(stderr, "kl57: no page named '%s'\n", page.c_str());
        list_pages(stderr);
        return 1;
    }
    if (link_type != LINK_DEMO && link_type != LINK_STOPPED) {
        uint32_t start = gui::tick_now();
        while (!read_finished_latch && gui::tick_since(start) < READ_WAIT_MS)
            main_loop_pass();
        if (!read_finished_latch) {
            std::fprintf(stderr, "the full read did not finish within %u ms\n", READ_WAIT_MS);
            return 1;
        }
        // The channel names are asked for after the read, one a pass.
        start = gui::tick_now();
        while ((!queue_empty(&chan_name_req) || chan_names_pending()) &&
               gui::tick_since(start) < READ_WAIT_MS)
            main_loop_pass();
    }
    // The one-second link watch may not have come round since the read ended:
    // show the indicator as the link is now.
    shell_set_online(link_alive);
    open_page(id);
    run_for(SETTLE_MS);
    gui::display_refresh(display);
    if (!gui::headless_screenshot(display, file.c_str())) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }
    std::printf("screenshot of page %s written to %s\n", page_desc_of(id)->name, file.c_str());
    return 0;
}

bool start_page_open()
{
    if (screenshot_requested() || page.empty())
        return false;
    page_id id = page_by_name(page.c_str());
    if (!id) {
        std::fprintf(stderr, "kl57: no page named '%s'; starting on the first page\n",
                     page.c_str());
        list_pages(stderr);
        return false;
    }
    open_page(id);
    return true;
}
