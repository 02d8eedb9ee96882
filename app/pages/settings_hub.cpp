// Page 10: the settings hub. A menu column of the settings pages 15..21 and a
// content column whose page host shows the page of the checked row. The hub
// hosts whatever page is registered under each id.
#include <cstdint>
#include <cstdlib>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/settings.h"
#include "app/protocol/lang.h"
#include "app/protocol/store_hooks.h"
#include "app/ui_common.h"
#include "gui/color.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// One row per menu entry. The last row is the factory row, which hub_on_show hides by its
// position.
constexpr int ROWS = 7;
constexpr uint16_t HUB_BG = 0x3186;
constexpr uint16_t ROW_CHECKED = 0x763E;
// Opacity on a 0..255 scale: 102 is 40% and 77 is 30%.
constexpr gui::opa OPA_40 = 102;
constexpr gui::opa OPA_30 = 77;

struct menu_entry {
    page_id page;
    const char *icon;
    const char *title;
};

// Row order follows this table, and the factory entry must stay last because hub_on_show hides
// rows[ROWS - 1]. The titles are Chinese keys passed through lang_text.
const menu_entry menu[ROWS] = {
    {PAGE_SET_SCENE, "0:res/setting/png_icon_mode.png", "模式"},
    {PAGE_SET_COPY, "0:res/setting/png_icon_copy.png", "复制"},
    {PAGE_SET_MUTE_GROUP, "0:res/setting/png_icon_mute.png", "静音编组"},
    {PAGE_NETWORK, "0:res/setting/png_icon_network.png", "网络"},
    {PAGE_SET_LANG, "0:res/setting/png_icon_lang.png", "语言"},
    {PAGE_SET_SYS, "0:res/setting/png_icon_setting.png", "系统"},
    {PAGE_SYS_FACTORY_MODE, "0:res/setting/png_icon_setting.png", "工厂"},
};

// Allocated with calloc in hub_create, kept as the view's user data and freed in view_deleted.
// lines[0] stays null.
struct setting_state {
    obj *view;
    obj *menu;
    obj *header;
    obj *header_title;
    obj *rows[ROWS];
    obj *row_titles[ROWS];
    obj *lines[ROWS]; // the line above each row (none above the first)
    obj *content;
    obj *content_title;
    obj *host;
    radio_group *group;
};

// The live hub, null when there is none; every exported accessor below reads it.
setting_state *hub;

// The title of a menu row's page; "undef" for an id that is no settings page.
const char *title_of(page_id page)
{
    for (const menu_entry &m : menu)
        if (m.page == page)
            return lang_text(m.title);
    return "undef";
}

// Gives -1 for an object that is not one of the rows.
int row_index(const setting_state *st, const obj *row)
{
    for (int i = 0; i < ROWS; i++)
        if (st->rows[i] == row)
            return i;
    return -1;
}

// Sets the content title and lets the host show the row's page.
void show_row(setting_state *st, int i)
{
    gui::label_set_text(st->content_title, title_of(menu[i].page));
    host_show_page(st->host, menu[i].page);
}

// A page shown in the host by a way other than the menu (a navigation to it, a
// screenshot) checks its row. The hub's hook sits in front of the one it found.
page_shown_hook next_hook;
void *next_user;

// When a page reaches the hub's host by any path, the matching row is checked and the title is
// set, so the menu follows the page. Every call, whatever the host, then goes on to the hook that
// was installed before.
void page_shown(obj *host, obj *view, void *user)
{
    setting_state *st = hub;
    if (st && host == st->host) {
        for (int i = 0; i < ROWS; i++)
            if (view_page_id(view) == menu[i].page) {
                radio_select(st->group, st->rows[i]);
                gui::label_set_text(st->content_title, title_of(menu[i].page));
            }
    }
    if (next_hook)
        next_hook(host, view, next_user);
    (void)user;
}

// Radio callback. The group's user data is the hub state. An object that is not a row shows
// nothing.
void row_chosen(radio_group *group, obj *row)
{
    auto *st = static_cast<setting_state *>(radio_user_data(group));
    int i = row_index(st, row);
    if (i >= 0)
        show_row(st, i);
}

// The header's back arrow leaves settings for the layer page, selects within that page and
// refreshes the LEDs when that hook is set. It needs root_view.
void header_clicked(gui::event *)
{
    if (!root_view)
        return;
    navigate(root_view, PAGE_LAYER, true);
    if (obj *layer = find_view(root_view, PAGE_LAYER))
        page_select(layer, 0, -2, false);
    if (g_store_hooks.led_refresh_all)
        g_store_hooks.led_refresh_all();
}

// A 1 px separator. The holder spans the 208 px menu, and the 188 px line at x 12 ends at 200.
obj *menu_line(obj *parent)
{
    // A holder of the full width; the line inside starts 12 px in.
    obj *holder = gui::obj_create(parent);
    set_box_style(holder, gui::pct(100), 1, 0, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(holder, gui::flag_scrollable, false);
    obj *line = gui::obj_create(holder);
    set_box_style(line, 188, 1, 0, OPA_40, 0, 0, 0);
    gui::set_bg_color(line, gui::palette_main(gui::palette::grey));
    gui::obj_set_x(line, 12);
    return holder;
}

obj *make_row(setting_state *st, int i)
{
    obj *row = gui::obj_create(st->menu);
    // Unchecked rows are fully transparent. The checked state shows ROW_CHECKED at 30%, which is
    // the only mark of the chosen row.
    set_box_style(row, gui::pct(100), 64, 0, gui::opa_0, ROW_CHECKED, 0, 0);
    gui::set_bg_opa(row, OPA_30, gui::state_checked);
    gui::set_pad_left(row, 12);
    gui::set_pad_right(row, 8);
    set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 12);
    gui::obj_set_flag(row, gui::flag_clickable, true);
    gui::obj_set_flag(row, gui::flag_checkable, true);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    obj *icon = gui::img_create(row);
    gui::img_set_src(icon, menu[i].icon);
    gui::set_image_recolor(icon, gui::color_white);
    gui::set_image_recolor_opa(icon, gui::opa_cover);
    obj *title = gui::label_create(row);
    gui::set_text_font(title, font_get(24));
    gui::set_text_color(title, gui::color_white);
    gui::set_flex_grow(title, 1);
    // The arrow ignores layout and sits at the right edge, so the title's right padding keeps its
    // dots from running under it.
    gui::set_pad_right(title, 16); // clear of the arrow
    gui::label_set_long(title, gui::label_long::dots);
    // The arrows are the symbol glyphs of the UI font.
    obj *arrow = gui::label_create(row);
    gui::set_text_font(arrow, font_get(24));
    gui::set_text_color(arrow, gui::color_white);
    gui::label_set_text(arrow, "\xEF\x81\x94"); // U+F054
    gui::obj_set_flag(arrow, gui::flag_ignore_layout, true);
    gui::obj_place(arrow, gui::align::right_mid);
    st->row_titles[i] = title;
    return row;
}

// When the current hub dies, its hook is removed only if it is still the installed one, and the
// replaced hook returns. A hook installed on top later is left alone. A stale hub only frees its
// own group and state.
void view_deleted(gui::event *e)
{
    auto *st = static_cast<setting_state *>(gui::event_user_data(e));
    if (st == hub) {
        hub = nullptr;
        void *user = nullptr;
        if (page_shown_hook_get(&user) == page_shown)
            set_page_shown_hook(next_hook, next_user);
        next_hook = nullptr;
    }
    radio_destroy(st->group);
    std::free(st);
}

// A failed calloc leaves an empty view and no hub. A newer view becomes the hub even while an
// older one still lives.
void hub_create(obj *view, page_id)
{
    auto *st = static_cast<setting_state *>(std::calloc(1, sizeof(setting_state)));
    if (!st)
        return;
    st->view = view;
    hub = st;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 4, gui::opa_cover, HUB_BG, 0, 0);
    gui::set_pad_left(view, 0);
    set_flex(view, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 0);
    gui::obj_set_flag(view, gui::flag_scrollable, false);
    gui::set_text_color(view, gui::color_white);

    st->menu = gui::obj_create(view);
    set_box_style(st->menu, 208, gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    set_flex(st->menu, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 4);

    st->header = gui::obj_create(st->menu);
    set_box_style(st->header, gui::pct(100), 56, 0, gui::opa_0, 0, 0, 0);
    gui::set_pad_left(st->header, 12);
    set_flex(st->header, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(st->header, gui::flag_clickable, true);
    gui::obj_set_flag(st->header, gui::flag_scrollable, false);
    obj *back = gui::label_create(st->header);
    gui::set_text_font(back, font_large ? font_large : font_get(30));
    gui::label_set_text(back, "\xEF\x81\x93"); // U+F053
    st->header_title = gui::label_create(st->header);
    gui::set_text_font(st->header_title, font_large ? font_large : font_get(30));
    gui::obj_listen(st->header, header_clicked, gui::ev_clicked, st);

    for (int i = 0; i < ROWS; i++) {
        if (i > 0)
            st->lines[i] = menu_line(st->menu);
        st->rows[i] = make_row(st, i);
    }
    // The radio group keeps one row checked at a time and calls row_chosen on a change.
    st->group = radio_create(st->rows, ROWS);
    radio_set_user_data(st->group, st);
    radio_set_callback(st->group, row_chosen);

    obj *divider = gui::obj_create(view);
    set_box_style(divider, 1, gui::pct(100), 0, OPA_40, 0, 0, 0);
    gui::set_bg_color(divider, gui::palette_main(gui::palette::grey));

    st->content = gui::obj_create(view);
    set_box_style(st->content, -1, gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    gui::set_pad_left(st->content, 4);
    set_flex(st->content, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::start, 0);
    gui::obj_set_flag(st->content, gui::flag_scrollable, false);
    obj *bar = gui::obj_create(st->content);
    set_box_style(bar, gui::pct(100), 36, 0, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(bar, gui::flag_scrollable, false);
    st->content_title = gui::label_create(bar);
    gui::set_text_font(st->content_title, font_get(24));
    gui::set_text_color(st->content_title, gui::color_white);
    gui::obj_center(st->content_title);
    st->host = host_create(st->content);
    // Zero height plus flex grow makes the host take the column height left under the 36 px title
    // bar.
    gui::set_width(st->host, gui::pct(100));
    gui::set_height(st->host, 0);
    gui::set_flex_grow(st->host, 1);
    // Every menu page is added, the factory page included, whether or not its row is shown.
    for (const menu_entry &m : menu)
        host_add_page(st->host, m.page);
    void *user = nullptr;
    page_shown_hook found = page_shown_hook_get(&user);
    // The hook is installed only when it is not already ours. Otherwise a second hub would record
    // itself as the next hook and forward to itself forever.
    if (found != page_shown) {
        next_hook = found;
        next_user = user;
        set_page_shown_hook(page_shown, nullptr);
    }
}

// Each show starts on the first row, whatever page was open before.
void hub_on_show(obj *view)
{
    auto *st = static_cast<setting_state *>(gui::obj_user_data(view));
    if (!st)
        return;
    // The factory row only on a factory unit.
    gui::obj_show(st->rows[ROWS - 1], factory_mode);
    // The separator above the factory row hides and shows with it.
    gui::obj_show(st->lines[ROWS - 1], factory_mode);
    setting_refresh_texts();
    radio_select(st->group, st->rows[0]);
    show_row(st, 0);
}

// The host is the hub's single child, for code that walks the page tree.
int hub_child_count(obj *view)
{
    auto *st = static_cast<setting_state *>(gui::obj_user_data(view));
    return st && st->host ? 1 : 0;
}

obj *hub_child_at(obj *view, int i)
{
    auto *st = static_cast<setting_state *>(gui::obj_user_data(view));
    return st && i == 0 ? st->host : nullptr;
}

// Positional page descriptor: besides the id and name, only create, on-show and the two child
// callbacks are set.
const page_desc hub_desc = {
    PAGE_SETTING, "setting", hub_create, nullptr,         hub_on_show,
    nullptr,      nullptr,   nullptr,    nullptr,         nullptr,
    nullptr,      nullptr,   nullptr,    hub_child_count, hub_child_at,
};

// A static registrar adds the hub's descriptor to the page list when the program starts.
page_registrar registrar(&hub_desc);

} // namespace

// Rewrites every text in the current language. The content title is rewritten only when some row
// is checked.
void setting_refresh_texts()
{
    setting_state *st = hub;
    if (!st)
        return;
    gui::label_set_text(st->header_title, lang_text("设置"));
    int checked = -1;
    for (int i = 0; i < ROWS; i++) {
        gui::label_set_text(st->row_titles[i], title_of(menu[i].page));
        if (radio_selected(st->group) == st->rows[i])
            checked = i;
    }
    if (checked >= 0)
        gui::label_set_text(st->content_title, title_of(menu[checked].page));
}

obj *setting_header() { return hub ? hub->header : nullptr; }

// Null when no hub exists or the page has no menu row.
obj *setting_row(int page)
{
    for (int i = 0; hub && i < ROWS; i++)
        if (menu[i].page == page)
            return hub->rows[i];
    return nullptr;
}

const char *setting_content_title() { return hub ? gui::label_text(hub->content_title) : ""; }

// Counts the rows without the hidden flag: 6 normally, 7 when hub_on_show showed the factory row.
int setting_visible_rows()
{
    int n = 0;
    for (int i = 0; hub && i < ROWS; i++)
        if (!gui::obj_has_flag(hub->rows[i], gui::flag_hidden))
            n++;
    return n;
}
