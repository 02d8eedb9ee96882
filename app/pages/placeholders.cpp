// Stand-in pages. A page file of its own replaces its row here simply by
// registering its descriptor: stand-ins are only made for ids nobody registered.
#include "app/pages/placeholders.h"

#include <cstdint>
#include <cstdlib>

#include "app/page.h"
#include "app/pages/home.h"
#include "app/palette.h"
#include "app/pending.h"
#include "app/protocol/param_store.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

constexpr int MAX_CHILDREN = 8;

// One row of the start-up page tree: a page id, its name, and the ids hosted under it, with
// missing entries zero.
struct stand_in {
    page_id id;
    const char *name;
    page_id children[MAX_CHILDREN]; // pages hosted under this one, 0 ends
};

// The page tree of start-up.
const stand_in stand_ins[] = {
    {PAGE_HOME, "home", {3, 4, 5, 6, 7, 8, 9, 10}},
    {PAGE_BRIEF, "brief", {}},
    {PAGE_LAYER, "layer", {}},
    {PAGE_INPUT, "input", {11}},
    {PAGE_EFX, "efx", {12}},
    {PAGE_OUTPUT, "output", {14, 13, 12}},
    {PAGE_DCA, "dca", {}},
    {PAGE_PLAYER, "player", {}},
    {PAGE_SETTING, "setting", {15, 16, 17, 18, 19, 20, 21}},
    {PAGE_IN_CHARTS, "in_charts", {}},
    {PAGE_CHINFO, "chinfo", {}},
    {PAGE_OUTLINK, "outlink", {}},
    {PAGE_OUTCOMP, "outcomp", {}},
    {PAGE_SET_SCENE, "set_scene", {}},
    {PAGE_SET_COPY, "set_copy", {}},
    {PAGE_SET_MUTE_GROUP, "set_mute_group", {}},
    {PAGE_NETWORK, "network", {}},
    {PAGE_SET_LANG, "set_lang", {}},
    {PAGE_SET_SYS, "set_sys", {}},
    {PAGE_SYS_FACTORY_MODE, "sys_factory_mode", {}},
};

// Linear search of stand_ins; null for an id with no row.
const stand_in *stand_in_of(page_id id)
{
    for (const stand_in &s : stand_ins)
        if (s.id == id)
            return &s;
    return nullptr;
}

struct view_state {
    obj *host;
    obj *link_label;      // home only
    radio_group *buttons; // one per hosted page
};

obj *home_host;
view_state *home_state;

// The online indicator of the home stand-in's bar.
void stand_in_set_online(bool online)
{
    if (!home_state || !home_state->link_label)
        return;
    gui::set_text_color(home_state->link_label, online ? pal_online : pal_offline);
    gui::label_set_text(home_state->link_label, online ? "online" : "offline");
}

void stand_in_set_link_text(const char *text)
{
    if (home_state && home_state->link_label)
        gui::label_set_text(home_state->link_label, text);
}

void view_deleted(gui::event *e)
{
    auto *st = static_cast<view_state *>(gui::event_user_data(e));
    if (st == home_state) {
        home_state = nullptr;
        home_host = nullptr;
        g_shell.root = nullptr;
        g_shell.set_online = nullptr;
        g_shell.set_link_text = nullptr;
        set_page_shown_hook(nullptr, nullptr);
    }
    radio_destroy(st->buttons);
    std::free(st);
}

void child_clicked(gui::event *e)
{
    // The page id travels as an integer stored in the user-data pointer, as set in bar_button.
    auto id = page_id(reinterpret_cast<intptr_t>(gui::event_user_data(e)));
    navigate(root_view, id, true);
}

// Keeps the bar buttons of the hosting page in step with the page shown.
void page_shown(obj *host, obj *view, void *)
{
    // Only a host whose parent is a page view, and whose view_state owns that very host, has bar
    // buttons to update. Any other host is ignored.
    obj *parent = host ? host->parent : nullptr;
    if (!is_page_view(parent))
        return;
    auto *st = static_cast<view_state *>(gui::obj_user_data(parent));
    if (!st || st->host != host || !st->buttons)
        return;
    int n = 0;
    obj *const *members = radio_members(st->buttons, &n);
    for (int i = 0; i < n; i++)
        if (members[i] && gui::obj_user_data(members[i]) ==
                              reinterpret_cast<void *>(intptr_t(view_page_id(view))))
            radio_select(st->buttons, members[i]);
}

obj *bar_button(obj *bar, page_id id)
{
    obj *b = flat_button_create(bar);
    gui::set_size(b, gui::size_content, gui::pct(100));
    gui::set_min_width(b, 96);
    gui::set_pad_hor(b, 8);
    gui::obj_set_flag(b, gui::flag_checkable, true);
    const page_desc *d = page_desc_of(id);
    const stand_in *s = stand_in_of(id);
    flat_button_set_text(b, d && d->name ? d->name : s ? s->name : "?");
    gui::obj_set_user_data(b, reinterpret_cast<void *>(intptr_t(id)));
    gui::obj_listen(b, child_clicked, gui::ev_clicked, reinterpret_cast<void *>(intptr_t(id)));
    return b;
}

void stand_in_create(obj *view, page_id id)
{
    const stand_in *s = stand_in_of(id);
    auto *st = static_cast<view_state *>(std::calloc(1, sizeof(view_state)));
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_flex(view, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 0);
    gui::set_text_font(view, font_get(16));
    gui::set_text_color(view, gui::color_white);

    int n = 0;
    // Counts children up to the first zero or MAX_CHILDREN; for example, the output row {14, 13,
    // 12} gives n = 3.
    while (s && n < MAX_CHILDREN && s->children[n])
        n++;
    // A leaf shows only its centred name. Its host stays null, so stand_in_child_count reports 0.
    if (n == 0) {
        obj *l = gui::label_create(view);
        gui::set_text_font(l, font_get(24));
        gui::set_text_color(l, pal_caption);
        gui::label_set_text(l, s ? s->name : "");
        gui::obj_set_flag(l, gui::flag_ignore_layout, true);
        gui::obj_center(l);
        return;
    }

    bool home = id == PAGE_HOME;
    obj *bar = gui::obj_create(view);
    set_box_style(bar, gui::pct(100), home ? 64 : 48, 4, gui::opa_cover,
                  home ? pal_panel : pal_panel_dark, 0, 0);
    set_flex(bar, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(bar, gui::flag_scrollable, false);
    // n > 0 means s was found, so s->name is safe to read here. Home has no title, because its bar
    // starts with the buttons.
    if (!home) {
        obj *title = gui::label_create(bar);
        gui::label_set_text(title, s->name);
        gui::set_pad_hor(title, 12);
    }
    obj *buttons[MAX_CHILDREN];
    for (int i = 0; i < n; i++)
        buttons[i] = bar_button(bar, s->children[i]);
    // The radio group keeps one bar button selected; page_shown moves the selection when the host
    // changes page.
    st->buttons = radio_create(buttons, n);
    if (home) {
        obj *spacer = gui::obj_create(bar);
        set_box_style(spacer, -1, 8, 0, gui::opa_0, 0, 0, 0);
        st->link_label = gui::label_create(bar);
        gui::set_pad_hor(st->link_label, 12);
    }

    st->host = host_create(view);
    // Height 0 plus flex grow 1 makes the host take exactly the column height below the bar.
    gui::set_height(st->host, 0);
    gui::set_flex_grow(st->host, 1);
    if (home) {
        g_shell.root = view;
        g_shell.set_online = stand_in_set_online;
        g_shell.set_link_text = stand_in_set_link_text;
        home_host = st->host;
        home_state = st;
        set_page_shown_hook(page_shown, nullptr);
        stand_in_set_online(false);
        host_set_show_on_add(st->host, true);
        for (int i = 0; i < n; i++)
            host_add_page(st->host, s->children[i]);
        host_show_page(st->host, PAGE_LAYER);
    } else {
        for (int i = 0; i < n; i++)
            host_add_page(st->host, s->children[i]);
        host_show_page(st->host, s->children[0]);
    }
}

int stand_in_child_count(obj *view)
{
    auto *st = static_cast<view_state *>(gui::obj_user_data(view));
    return st && st->host ? 1 : 0;
}

// Index 0 is the only child; any other index gives null.
obj *stand_in_child_at(obj *view, int i)
{
    auto *st = static_cast<view_state *>(gui::obj_user_data(view));
    return st && i == 0 ? st->host : nullptr;
}

} // namespace

void placeholders_register()
{
    for (const stand_in &s : stand_ins) {
        if (page_registered(s.id))
            continue;
        page_desc d {};
        d.id = s.id;
        d.name = s.name;
        d.create = stand_in_create;
        d.child_count = stand_in_child_count;
        d.child_at = stand_in_child_at;
        register_page(&d);
    }
}

// The shell finds the stand-ins through its hook; real pages register first
// (from their static initialisers), so the stand-ins only fill the gaps.
[[maybe_unused]] static const bool stand_ins_hooked =
    (g_shell.register_stand_ins = placeholders_register, true);

// The home page's service, until the home page itself is built.
__attribute__((weak)) void announce_stored(param_id id)
{
    // Passes the current stored value to the root page only while a root exists and quiet mode is
    // off. Being a weak symbol, any strong definition of announce_stored replaces it at link time.
    if (g_shell.root && !param_quiet_active())
        page_param(g_shell.root, id, param_get(id), false, true);
}
