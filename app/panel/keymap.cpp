// The keyboard of the desktop window as a second panel: a fixed key map that
// sends the same panel key actions as the mixer's panel, and the help overlay
// that lists it (F1). Keys typed into a text field never get here: the window
// gives them to the field while text input is on.
#include "app/panel/keymap.h"

#include "app/app_state.h"
#include "app/page.h"
#include "app/palette.h"
#include "app/panel/panel.h"
#include "app/pending.h"
#include "app/protocol/lang.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "app/ui_layout.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/indev.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/sdl_backend.h"
#include "gui/style.h"
#include "platform/resdisk.h"

// Rows of the help overlay: key label, description key for lang_text, action kind and panel key.
// The entry with null keys ends the table, and the help loop stops there. keymap_press does not
// read this table, so its switch has to be kept in step by hand.
const keymap_entry keymap_table[] = {
    {"F1", "显示或关闭按键帮助", KEYMAP_HELP, 0},
    {"F2 F3 F4", "分层1-3", KEYMAP_PANEL, KEY_LAYER},
    {"L", "下一个分层", KEYMAP_PANEL, KEY_NEXT_LAYER},
    {"B", "主页（概览）", KEYMAP_PANEL, KEY_BRIEF},
    {"P", "多媒体", KEYMAP_PANEL, KEY_PLAYER},
    {"C", "系统设置", KEYMAP_PANEL, KEY_SETTINGS},
    {"M", "静音：指针下的通道，否则本页的通道", KEYMAP_MUTE, 0},
    {"S", "独奏：指针下的通道，否则本页的通道", KEYMAP_SOLO, 0},
    {"F9-F12", "调用场景1-4（Shift：保存）", KEYMAP_PANEL, KEY_SCENE},
    {"K", "面板锁定键（Shift：长按）", KEYMAP_PANEL, KEY_LOCK},
    {nullptr, nullptr, KEYMAP_HELP, 0},
};

// Every key action reaches the panel through this pointer. It starts as panel_key and can be
// pointed at another handler.
void (*keymap_panel_key)(uint16_t key) = panel_key;

namespace {

// The open help overlay, or null. help_deleted resets it however the layer gets deleted.
gui::obj *help_layer;

void help_deleted(gui::event *) { help_layer = nullptr; }
// A click anywhere on the overlay closes it.
void help_clicked(gui::event *) { keymap_help_show(false); }

// The channel (kind, index) of a strip number.
bool strip_channel(int s, unsigned *kind, unsigned *index)
{
    // Strip numbers are laid out as input, FX, output and DCA ranges, and each index counts from
    // its range's base: strip STRIP_FX_BASE + 2 gives CH_FX index 2. Out-of-range numbers,
    // including negative ones, return false and leave kind and index unwritten.
    if (s < 0 || s >= int(STRIP_COUNT))
        return false;
    unsigned n = unsigned(s);
    if (n < STRIP_FX_BASE)
        *kind = CH_INPUT, *index = n;
    else if (n < STRIP_OUTPUT_BASE)
        *kind = CH_FX, *index = n - STRIP_FX_BASE;
    else if (n < STRIP_DCA_BASE)
        *kind = CH_OUTPUT, *index = n - STRIP_OUTPUT_BASE;
    else
        *kind = CH_DCA, *index = n - STRIP_DCA_BASE;
    return true;
}

// The strip under the pointer, else the channel of the page shown.
bool mute_solo_target(unsigned *kind, unsigned *index)
{
    // Falls back to the page's channel when there is no pointer, no strip_at hook, or no strip
    // under the pointer.
    gui::indev *pointer = gui::indev_first(gui::indev_type::pointer);
    if (pointer && g_shell.strip_at) {
        gui::point p = gui::indev_point(pointer);
        if (strip_channel(g_shell.strip_at(p.x, p.y), kind, index))
            return true;
    }
    return panel_page_channel(kind, index);
}

// Only key-down events are handled. Releases are never consumed.
bool sdl_key(uint32_t key, uint16_t mods, bool down) { return down && keymap_press(key, mods); }

} // namespace

// Returns true when the key is consumed. Nothing is consumed before app_ready or while Ctrl or Alt
// is held. F1 and Esc work even with the device list open.
bool keymap_press(uint32_t key, uint16_t mods)
{
    if (!app_ready || (mods & (gui::mod_ctrl | gui::mod_alt)))
        return false;
    bool shift = (mods & gui::mod_shift) != 0;
    if (key == gui::key_f1) {
        keymap_help_show(!help_layer);
        return true;
    }
    if (key == gui::key_esc && help_layer) {
        keymap_help_show(false);
        return true;
    }
    // The device list takes the keys while it is open.
    if (device_list_is_open())
        return false;
    uint16_t long_press = shift ? KEY_LONG : 0;
    switch (key) {
    // F2 to F4 map to KEY_LAYER + 0 to 2, so F3 gives KEY_LAYER + 1. This relies on the
    // function-key codes being consecutive from key_f1.
    case gui::key_f1 + 1:
    case gui::key_f1 + 2:
    case gui::key_f1 + 3:
        keymap_panel_key(uint16_t(KEY_LAYER + int(key - gui::key_f1 - 1)));
        return true;
    case 'l': keymap_panel_key(KEY_NEXT_LAYER); return true;
    case 'b': keymap_panel_key(KEY_BRIEF); return true;
    case 'p': keymap_panel_key(KEY_PLAYER); return true;
    case 'c': keymap_panel_key(KEY_SETTINGS); return true;
    // F9 to F12 map to KEY_SCENE + 0 to 3, with KEY_LONG added when Shift is held: Shift+F11 gives
    // (KEY_SCENE + 2) | KEY_LONG.
    case gui::key_f1 + 8:
    case gui::key_f1 + 9:
    case gui::key_f1 + 10:
    case gui::key_f1 + 11:
        keymap_panel_key(uint16_t((KEY_SCENE + int(key - gui::key_f1 - 8)) | long_press));
        return true;
    case 'k': keymap_panel_key(uint16_t(KEY_LOCK | long_press)); return true;
    case 'm':
    case 's': {
        unsigned kind, index;
        if (!mute_solo_target(&kind, &index))
            return true;
        // A channel with its own panel key is handled like a press of that key. Otherwise it is
        // toggled directly.
        int k = panel_strip_key_of(key == 's', kind, index);
        if (k >= 0)
            keymap_panel_key(uint16_t(k));
        else
            panel_strip_toggle(key == 's', kind, index);
        return true;
    }
    default: return false;
    }
}

// Hiding deletes the layer. Asking to show it while it is already open does nothing. Showing
// builds a black layer at opacity 180 on the top layer, holding a centred card 720 wide.
void keymap_help_show(bool show)
{
    if (!show) {
        if (help_layer)
            gui::obj_delete(help_layer);
        help_layer = nullptr;
        return;
    }
    if (help_layer)
        return;
    help_layer = bare_layer(gui::layer_top());
    gui::set_bg_color(help_layer, gui::color_black);
    gui::set_bg_opa(help_layer, 180);
    gui::set_text_font(help_layer, font_get(16));
    gui::obj_set_flag(help_layer, gui::flag_clickable, true);
    gui::obj_listen(help_layer, help_deleted, gui::ev_delete, nullptr);
    gui::obj_listen(help_layer, help_clicked, gui::ev_clicked, nullptr);
    gui::obj *card = gui::obj_create(help_layer);
    set_box_style(card, 720, gui::size_content, 24, gui::opa_cover, pal_panel_darkest, 12, 1);
    gui::set_border_color(card, pal_panel_light);
    gui::obj_set_flag(card, gui::flag_scrollable, false);
    // The card and its rows are not clickable, leaving the layer's click listener as the one that
    // closes it.
    gui::obj_set_flag(card, gui::flag_clickable, false);
    set_flex(card, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 10);
    gui::obj_center(card);
    gui::obj *title = gui::label_create(card);
    gui::set_text_color(title, gui::color_white);
    gui::label_set_text(title, lang_text("键盘：面板按键（F1 或 Esc 关闭）"));
    for (const keymap_entry *e = keymap_table; e->keys; e++) {
        gui::obj *row = gui::obj_create(card);
        set_box_style(row, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
        set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
                 gui::flex_align::center, 16);
        gui::obj_set_flag(row, gui::flag_clickable, false);
        gui::obj_set_flag(row, gui::flag_scrollable, false);
        gui::obj *k = gui::label_create(row);
        gui::set_width(k, 140);
        gui::set_text_color(k, pal_selected_blue);
        // Key labels are shown as written. Only the descriptions go through lang_text.
        gui::label_set_text(k, e->keys);
        gui::obj *d = gui::label_create(row);
        gui::set_text_color(d, gui::color_white);
        gui::label_set_text(d, lang_text(e->text));
    }
}

bool keymap_help_shown() { return help_layer != nullptr; }

// Until this runs, no window key reaches keymap_press.
void keymap_install() { gui::sdl_set_key_hook(sdl_key); }
