/*
 * Shows a non-clickable label at the foot of the top layer while the link is offline and not still
 * connecting. The label is created on first need and afterwards hidden rather than deleted.
 * offline_banner_install registers refresh as the shell's offline_changed hook, so each change of
 * link state re-evaluates it.
 */
#include "app/offline_banner.h"

#include "app/link_status.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/shell_hooks.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"

namespace {

gui::obj *banner;

// The pointer is cleared when the GUI deletes the label by any route, so the next refresh that
// needs it makes a new one.
void banner_deleted(gui::event *) { banner = nullptr; }

void make_banner()
{
    banner = gui::label_create(gui::layer_top());
    gui::label_set_text(banner, lang_text("离线: 更改不会发送到调音台"));
    gui::set_text_font(banner, font_get(24));
    gui::set_text_color(banner, gui::color_white);
    gui::set_bg_color(banner, 0xC800);
    gui::set_bg_opa(banner, gui::opa_pct(90));
    gui::set_radius(banner, 6);
    gui::set_pad_hor(banner, 16);
    gui::set_pad_ver(banner, 6);
    // Touches go through to the page under it.
    gui::obj_set_flag(banner, gui::flag_clickable, false);
    gui::obj_place(banner, gui::align::bottom_mid, 0, -12);
    gui::obj_listen(banner, banner_deleted, gui::ev_delete, nullptr);
}

} // namespace

void offline_banner_refresh()
{
    // Not in the first seconds of making a link: a mixer that is about to
    // answer is no news.
    bool show = link_offline() && !link_connecting();
    if (show && !banner)
        make_banner();
    // A hidden flag equal to show means the label is in the wrong state, and only then is it
    // changed. For example, show true with hidden set leads to the label being shown.
    if (banner && gui::obj_has_flag(banner, gui::flag_hidden) == show)
        gui::obj_show(banner, show);
}

void offline_banner_install()
{
    g_shell.offline_changed = offline_banner_refresh;
    offline_banner_refresh();
}

void offline_banner_remove()
{
    g_shell.offline_changed = nullptr;
    if (banner)
        gui::obj_delete(banner);
    // Cleared even when no banner existed, so a later install starts from nothing.
    banner = nullptr;
}

gui::obj *offline_banner_obj() { return banner; }

bool offline_banner_shown() { return banner && !gui::obj_has_flag(banner, gui::flag_hidden); }
