// The hardware panel and the keyboard map reach the pages they act on through
// the shell's hooks: the layer key, the layer keys, the scene confirmation and
// the console strip under the pointer. Set once at start, before main.
#include "app/page.h"
#include "app/pages/brief_page.h"
#include "app/pages/home.h"
#include "app/pages/layer_page.h"
#include "app/panel/keymap.h"
#include "app/protocol/strips.h"
#include "app/scenes/scene_ops.h"
#include "app/shell_hooks.h"
#include "app/widgets/fader.h"
#include "gui/area.h"
#include "gui/obj.h"
#include "platform/window.h"

namespace {

bool shows_point(gui::obj *o, int x, int y)
{
    gui::area a;
    return o && !gui::obj_has_flag(o, gui::flag_hidden) && gui::obj_visible_area(o, &a) &&
           gui::area_has_point(a, gui::point {gui::coord(x), gui::coord(y)});
}

// The console strip (layer page or brief page) under a screen point.
int strip_at(int x, int y)
{
    for (strip_no s = 0; s < STRIP_COUNT; s++)
        if (shows_point(layer_page_strip(s), x, y))
            return int(s);
    for (int n = 0; n < brief_strip_count(); n++) {
        const brief_strip *b = brief_strip_at(n);
        if (b && shows_point(b->container, x, y)) {
            strip_no s = strip_no_of(b->kind, b->index);
            return s < STRIP_COUNT ? int(s) : -1;
        }
    }
    return -1;
}

} // namespace

namespace {

struct panel_wiring {
    panel_wiring()
    {
        g_shell.next_layer = next_layer;
        g_shell.select_layer = select_layer;
        g_shell.scene_confirm = scene_confirm;
        g_shell.strip_at = strip_at;
        // The window's keyboard is a second panel; Shift makes fader drags fine.
        keymap_install();
        fader_fine_hook = shift_key_held;
    }
};
const panel_wiring wiring;

} // namespace
