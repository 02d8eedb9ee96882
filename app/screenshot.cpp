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
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/protocol/sync_queues.h"
#include "app/shell_hooks.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/timer.h"
#include "platform/link.h"
#include "platform/window.h"

namespace {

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
        std::fprintf(stderr, "no page named '%s'\n", page.c_str());
        return 2;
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
    navigate(root_view, id, true);
    if (select_given)
        page_select(find_view(root_view, id), select_a, select_b, true);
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
        print_message("no page named '%s'; starting on the first page\n", page.c_str());
        return false;
    }
    navigate(root_view, id, true);
    if (select_given)
        page_select(find_view(root_view, id), select_a, select_b, true);
    return true;
}
