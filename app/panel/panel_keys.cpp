// The panel's inputs: keys (the key table with long presses), motor-fader moves
// and encoder steps; the lock modes with LED 57 and the mask over the window;
// the scene keys with their confirmation and blink.
// Sections: helpers, lock mode and mask, scene keys, keys, faders, encoders
#include <cstdio>

#include "app/overlay.h"
#include "app/page.h"
#include "app/palette.h"
#include "app/panel/panel.h"
#include "app/panel/panel_internal.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/value_text.h"
#include "app/shell_hooks.h"
#include "app/ui_layout.h"
#include "gui/button.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/resdisk.h"

// Turns the panel's incoming key values, fader moves and encoder steps into parameter writes, page
// navigation and layer changes, each first filtered by the lock mode held here as 0, 1 or 2.
// panel_key splits off bit 15 as the long-press flag, drops everything while a scene blink runs or
// the lock dialog is up, then dispatches by key number and passes unmatched keys on to the pages.
// lock_mode_set and lock_mode_apply both end in lock_mode_show, which starts or stops the LED 57
// blink and shows or hides the mask layer over the window; lock_mask_update repeats that choice
// each second. Scene keys hand a confirm callback to the shell, and the blink it starts owns the
// scene LEDs until it ends.
int lock_mode = 0;

namespace {

// ---- helpers

bool lock_dialog_active()
{
    // The hook is optional; with none installed, no lock dialog counts as active.
    return g_store_hooks.lock_dialog_active && g_store_hooks.lock_dialog_active();
}

// Returns the view it selected in, or null when there is no root or no view for the page, in which
// case nothing is selected.
gui::obj *open_page(page_id page, int a, int b)
{
    if (!g_shell.root)
        return nullptr;
    navigate(g_shell.root, page, true);
    gui::obj *view = find_view(g_shell.root, page);
    if (view)
        page_select(view, a, b, false);
    return view;
}

void to_pages(uint16_t key)
{
    if (g_shell.root)
        page_key(g_shell.root, key, true);
}

// The channel page of (kind, index), as a tap on its strip opens it.
void open_channel_page(unsigned kind, unsigned index)
{
    // Indexed by kind, so CH_INPUT..CH_DCA must run input, effects, output, DCA; slot 0 is never
    // used because the check below rejects other kinds.
    static const page_id pages[] = {0, PAGE_INPUT, PAGE_EFX, PAGE_OUTPUT, PAGE_DCA};
    if (!g_shell.root || kind < CH_INPUT || kind > CH_DCA)
        return;
    navigate(g_shell.root, pages[kind], true);
    page_select(g_shell.root, int(kind), int(index), true);
}

// Ids above ID_LAST and PARAM_ID_NONE name no stored parameter; every write in this file checks
// both first.
bool real_id(param_id id) { return id <= ID_LAST && id != PARAM_ID_NONE; }

void mute_toggle(unsigned kind, unsigned index)
{
    // Mute groups flip their on word; every other kind flips its mute word. Any nonzero value
    // becomes 0 and 0 becomes 1.
    param_id id = id_of(kind, index, kind == CH_MUTE_GROUP ? PC_MG_ON : PCODE_MUTE);
    if (real_id(id))
        param_set(id, param_get(id) == 0 ? 1 : 0);
}

void solo_toggle(unsigned kind, unsigned index)
{
    if (kind == CH_DCA) {
        dca_solo_write(index, !channel_solo(CH_DCA, index));
        return;
    }
    // Turning a channel's solo on clears every DCA solo that is on; turning it off leaves the DCA
    // solos as they are.
    bool on = !channel_solo(kind, index);
    channel_solo_set(kind, index, on);
    if (!on)
        return;
    for (unsigned d = 0; d < DCA_COUNT; d++)
        if (channel_solo(CH_DCA, d))
            dca_solo_write(d, false);
}

// ---- lock mode and mask

gui::timer *lock_blink;
gui::obj *mask_card, *mask_text, *mask_button;

// Inverts the LED's current bit, so the blink starts from whatever state LED 57 had.
void lock_blink_tick(gui::timer *) { led_set(LED_LOCK, !led_get(LED_LOCK), false); }

void lock_blink_stop()
{
    if (lock_blink)
        gui::timer_remove(lock_blink);
    lock_blink = nullptr;
}

// The lock key: short 1 <-> 0, long 2 <-> 0.
void lock_key(bool is_long)
{
    if (!is_long) {
        if (lock_mode == 0 || lock_mode == 1)
            lock_mode_set(lock_mode == 0 ? 1 : 0);
        return;
    }
    // A long press switches only between 0 and 2; from mode 1 it does nothing, just as a short
    // press does nothing in mode 2. After the switch the current layer's fader positions are
    // queued again.
    if (lock_mode == 0 || lock_mode == 2) {
        lock_mode_set(lock_mode == 0 ? 2 : 0);
        panel_refresh_faders();
    }
}

// The button undoes whichever mode is on: in mode 2 it acts as a long press (2 to 0), otherwise as
// a short one (1 to 0).
void unlock_clicked(gui::event *) { lock_key(lock_mode == 2); }

bool player_shown() { return panel_page_shown() == PAGE_PLAYER; }

// The shared input-blocking mask, and over it on the top layer a dimmed layer
// with a card that says what locked the window and the way out. (The top layer
// is drawn over the whole screen; a see-through object on the screen itself is
// not redrawn where opaque pages lie under it.)
gui::obj *lock_layer;
int lock_text_mode; // the mode the card's text tells of

void lock_layer_deleted(gui::event *)
{
    // Runs however the layer gets deleted, so the card, text and button pointers never outlive it.
    lock_layer = mask_card = mask_text = mask_button = nullptr;
}

void mask_show()
{
    // The input block is requested on every call, even when the layer already exists.
    block_input_show();
    if (!lock_layer) {
        lock_layer = bare_layer(gui::layer_top());
        gui::set_bg_color(lock_layer, gui::color_black);
        gui::set_bg_opa(lock_layer, 140);
        gui::set_text_font(lock_layer, font_get(16));
        gui::obj_set_flag(lock_layer, gui::flag_clickable, true);
        gui::obj_listen(lock_layer, lock_layer_deleted, gui::ev_delete, nullptr);
        // -1 matches no mode, so the text below is written once after each creation.
        lock_text_mode = -1;
        mask_card = gui::obj_create(lock_layer);
        set_box_style(mask_card, 560, gui::size_content, 24, gui::opa_cover, pal_panel_darkest, 12,
                      1);
        gui::set_border_color(mask_card, pal_panel_light);
        set_flex(mask_card, gui::flex_flow::column, gui::flex_align::center,
                 gui::flex_align::center, gui::flex_align::center, 16);
        gui::obj_set_flag(mask_card, gui::flag_scrollable, false);
        gui::obj_center(mask_card);
        gui::obj *title = gui::label_create(mask_card);
        gui::set_text_color(title, gui::color_white);
        gui::label_set_text(title, lang_text("面板已锁定"));
        mask_text = gui::label_create(mask_card);
        gui::set_width(mask_text, gui::pct(100));
        gui::label_set_long(mask_text, gui::label_long::wrap);
        gui::set_text_align(mask_text, gui::text_align::center);
        gui::set_text_color(mask_text, pal_caption);
        mask_button = gui::button_create(mask_card);
        gui::set_size(mask_button, 200, 56);
        gui::set_bg_color(mask_button, pal_selected_blue);
        gui::obj_listen(mask_button, unlock_clicked, gui::ev_clicked, nullptr);
        gui::obj *l = gui::label_create(mask_button);
        gui::set_text_color(l, gui::color_white);
        gui::label_set_text(l, lang_text("解锁"));
        gui::obj_center(l);
    }
    // The supervision asks every second: an idle window redraws nothing.
    if (lock_text_mode == lock_mode)
        return;
    lock_text_mode = lock_mode;
    // The mode 2 text tells of a long press and Shift+K, the mode 1 text of a press and K,
    // matching lock_key's short and long rules.
    gui::label_set_text(mask_text,
                        lang_text(lock_mode == 2 ? "所有面板按键已锁定。长按面板的锁定键（键盘 "
                                                   "Shift+K）或按下面的按钮解锁。"
                                                 : "触摸屏被面板锁定。按面板的锁定键（键盘 "
                                                   "K）或按下面的按钮解锁。"));
}

void mask_hide()
{
    block_input_hide();
    // Deleting the layer fires lock_layer_deleted, which clears the card pointers too.
    if (lock_layer)
        gui::obj_delete(lock_layer);
    lock_layer = nullptr;
}

// ---- scene keys

gui::timer *scene_timer;
int scene_count;
int scene_led;

void scene_tick(gui::timer *)
{
    // The count starts at 10 and the LED is lit while it is odd: ticks see 10, 9, ... 1, giving
    // off, on, ... on, ten ticks of 200 ms, about 2 s.
    led_set(scene_led, (scene_count & 1) != 0, false);
    if (--scene_count > 0)
        return;
    gui::timer_remove(scene_timer);
    scene_timer = nullptr;
    for (int k = 0; k < 4; k++)
        led_set(LED_SCENE + k, false, false);
    // When the blink ends, the scene LEDs are set again from the current scene, since recompute
    // skipped them while the timer ran.
    uint16_t scene = param_get(ID_CUR_SCENE);
    if (scene >= 1 && scene <= 4)
        led_set(LED_SCENE + scene - 1, true, false);
}

// Run when the user confirms the call or save of a scene key.
void scene_blink(int key_offset)
{
    // A blink already running or an offset outside 0..3 is ignored; all four scene LEDs go dark
    // before the first tick.
    if (scene_timer || key_offset < 0 || key_offset > 3)
        return;
    scene_count = 10;
    scene_led = LED_SCENE + key_offset;
    scene_timer = gui::timer_add(scene_tick, LED_SCENE_BLINK_MS, nullptr);
    for (int k = 0; k < 4; k++)
        led_set(LED_SCENE + k, false, false);
}

void scene_key(int key, bool is_long)
{
    // Key 50 gives scene 1 and key 53 scene 4. A short press asks to call the scene (first
    // argument true), a long one to save it.
    int scene = key - (KEY_SCENE - 1);
    if (is_long)
        hook_print("save scene %d\n", scene);
    if (g_shell.scene_confirm)
        g_shell.scene_confirm(!is_long, scene, scene_blink, key - KEY_SCENE);
}

// ---- keys

bool passes_lock(int key, bool is_long)
{
    // Mode 2 lets only a long lock key through. Mode 1 lets the 16 solo keys (slots, main, both
    // effects), player, brief, lock and the three layer keys through; for example mute key 16 is
    // dropped while solo key 40 passes.
    if (lock_mode == 2)
        return is_long && key == KEY_LOCK;
    if (lock_mode == 1)
        return (key >= KEY_SOLO && key <= KEY_SOLO + 15) || key == KEY_PLAYER || key == KEY_BRIEF ||
               key == KEY_LOCK || (key >= KEY_LAYER && key <= KEY_LAYER + 2);
    return true;
}

void layer_key(int n)
{
    // A layer at or beyond layer_count is ignored. An installed select_layer hook does the whole
    // change; otherwise the layer is set here, the layer page opened, every LED rewritten and the
    // faders queued.
    if (n >= layer_count)
        return;
    if (g_shell.select_layer) {
        g_shell.select_layer(n);
        return;
    }
    current_layer = n;
    open_page(PAGE_LAYER, 0, -1);
    led_refresh_all();
    panel_refresh_faders();
}

void slot_key(int key, int slot, void (*action)(unsigned, unsigned))
{
    unsigned kind, index;
    // An empty slot sends the key on to the pages instead.
    if (panel_slot_strip(slot, &kind, &index))
        action(kind, index);
    else
        to_pages(uint16_t(key));
}

void select_strip(unsigned kind, unsigned index)
{
    open_channel_page(kind, index);
    led_refresh_all();
}

} // namespace

void lock_mode_set(int mode)
{
    lock_mode = mode;
    param_set_quiet(ID_LOCK_MODE, uint16_t(mode));
    lock_mode_show(mode);
}

void lock_mode_apply(int mode)
{
    lock_mode = mode == 1 || mode == 2 ? mode : 0;
    lock_mode_show(lock_mode);
}

void lock_mode_show(int mode)
{
    if (mode == 2) {
        if (!lock_blink)
            lock_blink = gui::timer_add(lock_blink_tick, LED_LOCK_BLINK_MS, nullptr);
        mask_show();
        return;
    }
    lock_blink_stop();
    led_set(LED_LOCK, mode == 1, false);
    if (mode == 1 && !player_shown())
        mask_show();
    else
        mask_hide();
}

void lock_mask_update()
{
    if (lock_mode == 0 || (lock_mode == 1 && player_shown()))
        mask_hide();
    else
        mask_show();
}

bool lock_mask_shown() { return block_input_shown() && lock_layer; }
bool lock_blink_running() { return lock_blink != nullptr; }
gui::obj *lock_mask_unlock_button() { return mask_button; }
bool scene_blink_running() { return scene_timer != nullptr; }

void panel_key(uint16_t value)
{
    bool is_long = (value & KEY_LONG) != 0;
    int key = value & 0x7FFF;
    // A running scene blink drops every key, the lock key included.
    if (scene_timer || lock_dialog_active() || !passes_lock(key, is_long))
        return;
    // Keys 0..12 are slot numbers themselves, so the key doubles as the slot.
    if (key <= 12) {
        slot_key(key, key, select_strip);
    } else if (key == KEY_MAIN) {
        open_channel_page(CH_OUTPUT, OUTPUT_MAIN_L);
        led_refresh_all();
        to_pages(uint16_t(key));
    } else if (key == KEY_FX || key == KEY_FX + 1) {
        open_channel_page(CH_FX, unsigned(key - KEY_FX));
        led_refresh_all();
        to_pages(uint16_t(key));
    } else if (key >= KEY_MUTE && key <= KEY_MUTE + 12) {
        slot_key(key, key - KEY_MUTE, mute_toggle);
    } else if (key == KEY_MUTE + 13) {
        mute_toggle(CH_OUTPUT, OUTPUT_MAIN_L);
    } else if (key == KEY_MUTE + 14 || key == KEY_MUTE + 15) {
        mute_toggle(CH_FX, unsigned(key - KEY_MUTE - 14));
    } else if (key >= KEY_SOLO && key <= KEY_SOLO + 12) {
        slot_key(key, key - KEY_SOLO, solo_toggle);
    } else if (key == KEY_SOLO + 13) {
        solo_toggle(CH_OUTPUT, OUTPUT_MAIN_L);
    } else if (key == KEY_SOLO + 14 || key == KEY_SOLO + 15) {
        solo_toggle(CH_FX, unsigned(key - KEY_SOLO - 14));
    } else if (key >= KEY_SCENE && key <= KEY_SCENE + 3) {
        scene_key(key, is_long);
    } else if (key == KEY_PLAYER) {
        // The player page opens with 5 while the media module reports state 5, else with 2.
        open_page(PAGE_PLAYER, media_player_state() == 5 ? 5 : 2, 0);
        led_refresh_all();
    } else if (key == KEY_BRIEF) {
        if (g_shell.root)
            navigate(g_shell.root, PAGE_BRIEF, true);
        led_refresh_all();
        panel_refresh_faders();
    } else if (key == KEY_SETTINGS) {
        open_page(PAGE_SETTING, 0, 0);
        led_refresh_all();
    } else if (key == KEY_LOCK) {
        lock_key(is_long);
    } else if (key == KEY_NEXT_LAYER) {
        if (g_shell.next_layer)
            g_shell.next_layer();
    } else if (key >= KEY_LAYER && key <= KEY_LAYER + 2) {
        layer_key(key - KEY_LAYER);
    } else if (key >= KEY_GROUP && key <= KEY_GROUP + 3) {
        mute_toggle(CH_MUTE_GROUP, unsigned(key - KEY_GROUP));
    } else {
        // Keys 48, 49 and anything above 65 reach the pages with the long-press bit still set.
        to_pages(value);
    }
}

int panel_strip_key_of(bool solo, unsigned kind, unsigned index)
{
    int base = solo ? KEY_SOLO : KEY_MUTE;
    // Main and effects 1 and 2 keep fixed keys on every layer; e.g. the solo key of a strip in
    // slot 3 of the current layer is 35, and a strip on another layer or without a slot gets -1.
    if (kind == CH_OUTPUT && index == OUTPUT_MAIN_L)
        return base + 13;
    if (kind == CH_FX && index < 2)
        return base + 14 + int(index);
    strip_no s = strip_no_of(kind, index);
    if (s >= STRIP_COUNT)
        return -1;
    const strip_rec &r = strip_table[s];
    return r.layer == current_layer && r.slot != NO_SLOT ? base + r.slot : -1;
}

void panel_strip_toggle(bool solo, unsigned kind, unsigned index)
{
    // Judged as a short plain mute or solo key: mode 1 lets solo through and drops mute, mode 2
    // drops both. The channel must also have a strip number.
    if (strip_no_of(kind, index) >= STRIP_COUNT || scene_timer || lock_dialog_active() ||
        !passes_lock(solo ? KEY_SOLO : KEY_MUTE, false))
        return;
    (solo ? solo_toggle : mute_toggle)(kind, index);
}

bool panel_key_passes(uint16_t value)
{
    return passes_lock(value & 0x7FFF, (value & KEY_LONG) != 0);
}

// ---- faders

void panel_fader(int position, uint16_t value)
{
    // Position 14 is never taken. Mode 1 lets fader moves through; only mode 2 blocks them.
    if (position == 14 || lock_dialog_active() || lock_mode == 2)
        return;
    param_id id = PARAM_ID_NONE;
    unsigned kind, index;
    if (position == 13)
        id = id_of(CH_OUTPUT, OUTPUT_MAIN_L, PCODE_FADER);
    else if (panel_slot_strip(position, &kind, &index))
        id = id_of(kind, index, PCODE_FADER);
    if (!real_id(id))
        return;
    uint8_t k = meta_kind(id);
    // For kind 16 the top two bits of the stored word are kept and ORed with the panel's value;
    // other kinds take the value as sent.
    param_set(id, k == 16 ? uint16_t(value | (param_get(id) & 0xC000)) : value);
    // The panel's own move is not sent back to it as a position.
    int p = k == 15 ? panel_position(id) : -1;
    if (p >= 0)
        queue_answer(&panel_pending, p);
}

// ---- encoders

void panel_encoder(int encoder, uint16_t value)
{
    if (lock_mode != 0 || lock_dialog_active() || !g_shell.root)
        return;
    // A zero delta is no step at all.
    if (value == 0)
        return;
    // The value is read as a signed 16-bit delta and only its sign is used, so +3 moves one step
    // just as +1 does.
    int direction = int16_t(value) < 0 ? -1 : +1;
    // Encoders 0 and 1 step the effects faders directly whatever page is shown; the rest go to the
    // page's own step handling.
    if (encoder == 0 || encoder == 1) {
        param_id id = id_of(CH_FX, unsigned(encoder), PC_FX_FADER);
        if (real_id(id))
            step_param(id, direction, 0);
        return;
    }
    page_step(g_shell.root, encoder, direction, true);
}

void panel_keys_reset()
{
    // Leaves the LED words alone; panel_reset clears those itself after this returns.
    lock_blink_stop();
    if (scene_timer)
        gui::timer_remove(scene_timer);
    scene_timer = nullptr;
    lock_mode = 0;
    mask_hide();
}
