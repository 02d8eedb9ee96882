/*
 * Builds and runs a modal popup over the active screen that renames one channel strip and picks
 * its icon. rename_popup_open allocates a popup_state, records it in open_popup and builds the
 * layer. Every click and text callback first checks open_popup, so a callback that arrives after
 * the popup closed does nothing. Tile taps and typed names stay inside the state until OK, which
 * writes the icon parameter, passes the name on and closes the popup. Closing deletes the layer,
 * and the layer's delete handler frees the tiles and the state.
 */
#include "app/pages/rename_popup.h"
#include "app/palette.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/pages/channel_core.h"
#include "app/pages/channel_ui.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// The name buffer holds this many bytes plus a terminator, and copy_utf8 trims typed text to fit
// it.
constexpr int KEPT_NAME = 64; // bytes of a typed name kept until OK

// Allocated by rename_popup_open and owned by its layer: layer_deleted frees it and its tiles
// array whichever way the layer goes.
struct popup_state {
    obj *layer, *name_button, *ok;
    obj **tiles;
    int tile_count;
    // The strip's kind and index as given to rename_popup_open; strip_no_of turns them into the
    // strip number used for the icon parameter.
    unsigned kind, index;
    int icon; // highlighted icon, -1 when none
    // icon_chosen is set only by a tap, so the highlight of the stored icon at open never counts
    // as a choice. name_typed is set whenever text entry returns, even with an empty text.
    bool icon_chosen, name_typed;
    char name[KEPT_NAME + 1];
};

// The one open popup, null when closed; the handlers below read it instead of their event data.
popup_state *open_popup;

// Paints the tile at `icon` green and every other tile grey. With -1, no tile turns green.
void highlight(popup_state *p, int icon)
{
    for (int i = 0; i < p->tile_count; i++)
        gui::set_bg_color(p->tiles[i], i == icon ? pal_green : 0xAD55);
    p->icon = icon;
}

// Finds the tapped tile by comparing the event target with each tile. The tile's image and label
// are not clickable, so the tile is the target.
void tile_clicked(gui::event *e)
{
    popup_state *p = open_popup;
    if (!p)
        return;
    obj *t = gui::event_target(e);
    for (int i = 0; i < p->tile_count; i++)
        if (p->tiles[i] == t) {
            highlight(p, i);
            p->icon_chosen = true;
        }
}

// Copies at most `cap` bytes of UTF-8 text, never cutting a character.
void copy_utf8(char *dst, size_t cap, const char *src)
{
    // Past cap, the cut moves back over continuation bytes (10xxxxxx) so it lands on a character
    // start. Example: cap 64 with a 3-byte character at bytes 62..64: src[64] and src[63] are
    // continuations, so n ends at 62 and only the whole characters before it are copied. dst needs
    // cap+1 bytes.
    size_t n = std::strlen(src);
    if (n > cap) {
        n = cap;
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            n--;
    }
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Text entry callback. Comparing owner with open_popup drops an entry that finishes after its
// popup closed or was replaced. An empty name shows the strip's long name on the button, but the
// empty text is still what OK passes on.
void name_done(void *owner, uint16_t, const char *text)
{
    auto *p = static_cast<popup_state *>(owner);
    if (p != open_popup)
        return;
    copy_utf8(p->name, KEPT_NAME, text);
    p->name_typed = true;
    channel_button_set_name(p->name_button,
                            p->name[0] ? p->name : strip_long_name(p->kind, p->index));
}

void name_clicked(gui::event *)
{
    popup_state *p = open_popup;
    if (!p)
        return;
    // The entry starts from the name typed earlier in this popup, else from the strip's current
    // display name.
    const char *now = p->name_typed ? p->name : strip_display_name(p->kind, p->index);
    owned_text_entry(p->name_button, p, now, name_done);
}

void ok_clicked(gui::event *)
{
    popup_state *p = open_popup;
    if (!p)
        return;
    // A strip number out of range writes nothing, but the popup still closes.
    strip_no s = strip_no_of(p->kind, p->index);
    if (s < STRIP_COUNT) {
        // Only a tile the user tapped changes the icon: a stored number the
        // tiles do not show (or no icon files at all) stays as it is.
        if (p->icon_chosen && p->icon >= 0)
            param_set(param_id(ID_STRIP_ICON + s), uint16_t(p->icon));
        if (p->name_typed)
            chan_name_typed(p->kind, p->index, p->name);
    }
    rename_popup_close();
}

// Back discards the tile choice and the typed name: nothing has been stored yet.
void back_clicked(gui::event *) { rename_popup_close(); }

// Runs on any deletion of the layer, including one that rename_popup_close did not start. That is
// why it forgets the entry and clears open_popup again, clearing open_popup only when this state
// is still the open one.
void layer_deleted(gui::event *e)
{
    auto *p = static_cast<popup_state *>(gui::event_user_data(e));
    value_edit_forget(p);
    if (open_popup == p)
        open_popup = nullptr;
    std::free(p->tiles);
    delete p;
}

obj *header_button(obj *parent, int width)
{
    obj *b = flat_button_create(parent);
    gui::set_size(b, width, gui::pct(100));
    gui::set_bg_color(b, pal_control_bg);
    gui::set_bg_color(b, gui::palette_main(gui::palette::blue), gui::state_pressed);
    return b;
}

} // namespace

// Returns a static buffer that the next call overwrites. Example: "3.鼓_Drum.png" gives "Drum" in
// English, else "鼓". The number part must be 1..31 bytes, and both names and the extension must be
// non-empty and under 128 bytes. The first '_' after the first dot splits the names, so the
// English part cannot hold a dot.
const char *icon_label_of(const char *file_name)
{
    static char out[128];
    out[0] = 0;
    if (!file_name)
        return out;
    // <number>.<zh>_<en>.<ext>
    const char *dot1 = std::strchr(file_name, '.');
    if (!dot1 || dot1 == file_name || dot1 - file_name >= 32)
        return out;
    const char *under = std::strchr(dot1 + 1, '_');
    if (!under)
        return out;
    const char *dot2 = std::strchr(under + 1, '.');
    if (!dot2 || !dot2[1])
        return out;
    const char *zh = dot1 + 1, *en = under + 1;
    size_t zl = size_t(under - zh), el = size_t(dot2 - en);
    if (zl == 0 || el == 0 || zl >= 128 || el >= 128 || std::strlen(dot2 + 1) >= 128)
        return out;
    if (lang_en) {
        std::memcpy(out, en, el);
        out[el] = 0;
    } else {
        std::memcpy(out, zh, zl);
        out[zl] = 0;
    }
    return out;
}

void rename_popup_open(unsigned kind, unsigned index)
{
    // At most one popup exists: opening closes the previous one first. An invalid strip leaves
    // none open.
    rename_popup_close();
    strip_no s = strip_no_of(kind, index);
    if (s >= STRIP_COUNT)
        return;
    auto *p = new popup_state {};
    p->kind = kind;
    p->index = index;
    open_popup = p;

    p->layer = gui::obj_create(gui::screen_active());
    // A screen-sized layer at 50% black dims the page. Ignoring layout keeps it over the screen
    // whatever layout the screen's children use.
    set_box_style(p->layer, gui::pct(100), gui::pct(100), 0, gui::opa_pct(50), 0x0000, 0, 0);
    gui::obj_set_flag(p->layer, gui::flag_ignore_layout, true);
    // The state travels as the delete event's user data, so cleanup finds it even after open_popup
    // was cleared.
    gui::obj_listen(p->layer, layer_deleted, gui::ev_delete, p);

    obj *panel = gui::obj_create(p->layer);
    set_box_style(panel, gui::pct(84), gui::pct(90), 12, gui::opa_cover, pal_panel, 12, 0);
    gui::set_shadow_width(panel, 20);
    gui::set_shadow_color(panel, pal_white);
    gui::set_shadow_opa(panel, gui::opa_cover);
    gui::obj_center(panel);
    set_flex(panel, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 12);

    obj *head = gui::obj_create(panel);
    set_box_style(head, gui::pct(100), 80, 0, gui::opa_0, 0, 0, 0);
    set_flex(head, gui::flex_flow::row, gui::flex_align::space_between, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(head, gui::flag_scrollable, false);
    obj *back = header_button(head, 100);
    obj *back_img = gui::img_create(back);
    gui::img_set_src(back_img, res_path("res/common/img_back.png"));
    gui::obj_center(back_img);
    gui::obj_listen(back, back_clicked, gui::ev_clicked, nullptr);

    p->name_button = channel_button_create(head);
    gui::set_size(p->name_button, 200, gui::pct(100));
    gui::set_bg_color(p->name_button, 0xFD67, gui::state_pressed);
    gui::set_bg_color(p->name_button, 0xFD67, gui::state_checked);
    channel_button_set_title(p->name_button, lang_text("重命名"));
    channel_button_set_name(p->name_button, strip_display_name(kind, index));
    gui::obj_listen(p->name_button, name_clicked, gui::ev_clicked, nullptr);

    p->ok = header_button(head, 100);
    flat_button_set_text(p->ok, lang_text("确认"));
    gui::obj_listen(p->ok, ok_clicked, gui::ev_clicked, nullptr);

    obj *grid = gui::obj_create(panel);
    set_box_style(grid, gui::pct(100), -1, 4, gui::opa_0, 0, 0, 0);
    set_flex(grid, gui::flex_flow::row_wrap, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 12);

    int n = ch_icons_count();
    // With no icons, or a failed calloc, tile_count stays 0. The grid is then empty and OK keeps
    // the stored icon.
    p->tiles = n > 0 ? static_cast<obj **>(std::calloc(size_t(n), sizeof(obj *))) : nullptr;
    p->tile_count = p->tiles ? n : 0;
    for (int i = 0; i < p->tile_count; i++) {
        obj *t = gui::obj_create(grid);
        set_box_style(t, 96, 96, 4, gui::opa_cover, 0xAD55, 8, 0);
        set_flex(t, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
                 gui::flex_align::center, 2);
        gui::obj_set_flag(t, gui::flag_scrollable, false);
        obj *img = gui::img_create(t);
        gui::img_set_src(img, ch_icon_path(i));
        gui::obj_set_flag(img, gui::flag_clickable, false);
        obj *l = gui::label_create(t);
        gui::label_set_text(l, icon_label_of(ch_icon_name(i)));
        gui::set_text_color(l, pal_white);
        gui::set_text_font(l, font_get(14));
        gui::obj_set_flag(l, gui::flag_clickable, false);
        gui::obj_listen(t, tile_clicked, gui::ev_clicked, nullptr);
        p->tiles[i] = t;
    }
    // The stored icon is highlighted only when a tile shows it; a number at or past the tile count
    // highlights nothing.
    int icon = param_get(param_id(ID_STRIP_ICON + s));
    highlight(p, icon < p->tile_count ? icon : -1);
}

void rename_popup_close()
{
    // Clearing open_popup before the delete makes every late callback a no-op.
    popup_state *p = open_popup;
    if (!p)
        return;
    open_popup = nullptr;
    // A text entry of the popup ends with it: its callback never sees the
    // popup again.
    value_edit_forget(p);
    gui::obj_delete(p->layer);
}

// These test accessors return null while no popup is open.
obj *rename_popup_obj() { return open_popup ? open_popup->layer : nullptr; }

obj *rename_popup_name_button() { return open_popup ? open_popup->name_button : nullptr; }

obj *rename_popup_ok() { return open_popup ? open_popup->ok : nullptr; }

obj *rename_popup_tile(int i)
{
    return open_popup && i >= 0 && i < open_popup->tile_count ? open_popup->tiles[i] : nullptr;
}
