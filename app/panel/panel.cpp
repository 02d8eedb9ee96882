// The panel's outputs: LED words collected and sent every 50 ms, the LED table
// recomputed from the mixer state and the page shown, the blink of the mute
// group LEDs, and the motor-fader positions of the current layer.
// Sections: state, page shown, LED words and sending, LED table, fader positions,
// wiring
#include <cstring>
#include <initializer_list>

#include "app/app_state.h"
#include "app/page.h"
#include "app/panel/panel.h"
#include "app/panel/panel_internal.h"
#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/shell_hooks.h"
#include "gui/timer.h"
#include "platform/ini.h"

// ---- state

// The channel pages replace these with the index they show.
__attribute__((weak)) unsigned efx_page_index = 0;
__attribute__((weak)) int dca_page_index = 0;
__attribute__((weak)) unsigned input_page_index = 0;
__attribute__((weak)) unsigned output_page_index = 0;
// The media scanner replaces this with the module's player state.
__attribute__((weak)) int media_player_state() { return 0; }

namespace {

uint16_t words[LED_WORDS];
bool changed[LED_WORDS];
gui::timer *send_timer;
bool send_queued; // an async send waits for the end of this pass
bool sent_once;
uint32_t last_send_ms;
gui::timer *recompute_timer;
gui::timer *group_timer;
bool group_phase;

// One-shot timers forget themselves when they have run.
gui::timer *one_shot(gui::timer_cb cb, uint32_t ms)
{
    gui::timer *t = gui::timer_add(cb, ms, nullptr);
    gui::timer_set_repeat(t, 1);
    return t;
}

bool panel_outputs_on() { return local_device || g_store_options.take_over_panel; }

} // namespace

// ---- page shown

uint16_t panel_page_shown()
{
    if (!g_shell.root)
        return 0;
    const page_desc *d = page_of_view(g_shell.root);
    if (!d || !d->child_at)
        return 0;
    gui::obj *host = d->child_at(g_shell.root, 0);
    gui::obj *view = host && is_page_host(host) ? host_current(host) : nullptr;
    return view ? view_page_id(view) : 0;
}

bool panel_slot_strip(int slot, unsigned *kind, unsigned *index)
{
    if (slot < 0 || slot > 12)
        return false;
    for (strip_no s = 0; s < STRIP_COUNT; s++) {
        const strip_rec &r = strip_table[s];
        if (r.kind != CH_NONE && r.layer == current_layer && r.slot == slot &&
            r.role != ROLE_SECOND) {
            *kind = r.kind;
            *index = r.index;
            return true;
        }
    }
    return false;
}

// ---- LED words and sending

namespace {

void send_words()
{
    sent_once = true;
    last_send_ms = gui::tick_now();
    uint8_t payload[4 * LED_PAIRS_PER_FRAME];
    int n = 0;
    bool on = panel_outputs_on();
    for (int k = 0; k < LED_WORDS; k++) {
        if (!changed[k])
            continue;
        changed[k] = false;
        frame_put16(payload + 4 * n, uint16_t(LED_ID_BASE + k));
        frame_put16(payload + 4 * n + 2, words[k]);
        if (++n == LED_PAIRS_PER_FRAME) {
            if (on)
                link_hook_send_frame(MSG_PANEL_VALUES, payload, 4 * n);
            n = 0;
        }
    }
    if (n > 0 && on)
        link_hook_send_frame(MSG_PANEL_VALUES, payload, 4 * n);
}

void send_now(gui::timer *)
{
    send_timer = nullptr;
    send_words();
}

void send_soon(void *)
{
    send_queued = false;
    send_words();
}

// Changes collect until the end of the pass they happen in, and LED frames go
// out at most every 50 ms: a change after a quiet spell goes out at once, one
// during the spell when the 50 ms are up.
void mark(int k)
{
    changed[k] = true;
    if (send_timer || send_queued)
        return;
    uint32_t since = gui::tick_since(last_send_ms);
    if (!sent_once || since >= LED_DELAY_MS) {
        send_queued = true;
        gui::async_call(send_soon, nullptr);
    } else {
        send_timer = one_shot(send_now, LED_DELAY_MS - since);
    }
}

} // namespace

void led_set(int led, bool on, bool force)
{
    if (led < 0 || led >= LED_COUNT)
        return;
    int k = led / 16;
    uint16_t bit = uint16_t(1u << (led % 16));
    uint16_t w = on ? uint16_t(words[k] | bit) : uint16_t(words[k] & ~bit);
    if (w == words[k] && !force)
        return;
    words[k] = w;
    mark(k);
}

bool led_get(int led)
{
    return led >= 0 && led < LED_COUNT && (words[led / 16] >> (led % 16) & 1) != 0;
}

uint16_t led_word(int k) { return k >= 0 && k < LED_WORDS ? words[k] : 0; }

// ---- LED table

namespace {

bool muted(unsigned kind, unsigned index)
{
    param_id id = id_of(kind, index, PCODE_MUTE);
    if (id > ID_LAST || id == PARAM_ID_NONE)
        return false;
    return kind == CH_DCA ? param_get(id) != 0 : param_get(id) == 0;
}

bool soloed(unsigned kind, unsigned index)
{
    if (kind == CH_DCA)
        return solo_word_on(param_get(id_of(CH_DCA, index, PC_DCA_SOLO)));
    return channel_solo(kind, index);
}

} // namespace

bool panel_page_channel(unsigned *kind, unsigned *index)
{
    switch (panel_page_shown()) {
    case PAGE_INPUT: *kind = CH_INPUT, *index = input_page_index; return true;
    case PAGE_OUTPUT: *kind = CH_OUTPUT, *index = output_page_index; return true;
    case PAGE_EFX: *kind = CH_FX, *index = efx_page_index; return true;
    case PAGE_DCA: *kind = CH_DCA, *index = unsigned(dca_page_index); return true;
    default: return false;
    }
}

namespace {

bool group_on(int g) { return param_get(id_of(CH_MUTE_GROUP, unsigned(g), PC_MG_ON)) != 0; }

void group_tick(gui::timer *)
{
    group_phase = !group_phase;
    for (int g = 0; g < 4; g++)
        led_set(LED_GROUP + g, group_phase && group_on(g), false);
}

void recompute(bool force)
{
    unsigned page_kind = 0, page_index = 0;
    bool channel_shown = panel_page_channel(&page_kind, &page_index);
    uint16_t page = panel_page_shown();

    for (int s = 0; s < 13; s++) {
        unsigned kind, index;
        bool has = panel_slot_strip(s, &kind, &index);
        led_set(s, has && channel_shown && kind == page_kind && index == page_index, force);
        led_set(LED_MUTE + s, has && muted(kind, index), force);
        led_set(LED_SOLO + s, has && soloed(kind, index), force);
    }
    led_set(LED_MAIN_PAGE, channel_shown && page_kind == CH_OUTPUT && page_index == OUTPUT_MAIN_L,
            force);
    for (unsigned e = 0; e < 2; e++)
        led_set(LED_FX_PAGE + int(e), channel_shown && page_kind == CH_FX && page_index == e,
                force);
    led_set(LED_MUTE + 13, muted(CH_OUTPUT, OUTPUT_MAIN_L), force);
    led_set(LED_SOLO + 13, soloed(CH_OUTPUT, OUTPUT_MAIN_L), force);
    for (unsigned e = 0; e < 2; e++) {
        led_set(LED_MUTE + 14 + int(e), muted(CH_FX, e), force);
        led_set(LED_SOLO + 14 + int(e), soloed(CH_FX, e), force);
    }
    // While a scene key blinks, its timer owns the scene LEDs.
    if (!scene_blink_running()) {
        uint16_t scene = param_get(ID_CUR_SCENE);
        for (int k = 0; k < 4; k++)
            led_set(LED_SCENE + k, scene == uint16_t(k + 1), force);
    }
    led_set(LED_PLAYER, page == PAGE_PLAYER, force);
    led_set(LED_BRIEF, page == PAGE_BRIEF, force);
    led_set(LED_SETTINGS, page == PAGE_SETTING, force);
    // In mode 2 the blink timer owns LED 57.
    if (lock_mode != 2)
        led_set(LED_LOCK, lock_mode == 1, force);
    for (int l = 0; l < 3; l++) {
        led_set(LED_LAYER + l, current_layer == l, force);
        for (int i = 0; i < 13; i++)
            led_set(LED_LAYER_ROW + 13 * l + i, current_layer == l, force);
    }
    bool any = false;
    for (int g = 0; g < 4; g++)
        any = any || group_on(g);
    if (any && !group_timer) {
        group_timer = gui::timer_add(group_tick, LED_GROUP_BLINK_MS, nullptr);
        group_phase = false;
        group_tick(nullptr);
    } else if (!any) {
        if (group_timer)
            gui::timer_remove(group_timer);
        group_timer = nullptr;
        for (int g = 0; g < 4; g++)
            led_set(LED_GROUP + g, false, force);
    }
}

void recompute_due(gui::timer *)
{
    recompute_timer = nullptr;
    recompute(false);
}

} // namespace

void led_notify(param_id id)
{
    if (id > ID_LAST || recompute_timer || !panel_outputs_on())
        return;
    unsigned type = meta_chan_type(id);
    // The scene LEDs follow the current scene, which belongs to no channel.
    if ((type < CH_INPUT || type > CH_MUTE_GROUP) && id != ID_CUR_SCENE)
        return;
    recompute_timer = one_shot(recompute_due, LED_DELAY_MS);
}

void led_recompute() { recompute(false); }

void led_refresh_all()
{
    std::memset(words, 0, sizeof words);
    for (int k = 0; k < LED_WORDS; k++)
        mark(k);
    recompute(true);
}

// ---- fader positions

int panel_position(param_id id)
{
    if (id > ID_LAST || meta_kind(id) != 15)
        return -1;
    unsigned kind = meta_chan_type(id), index = meta_chan_index(id);
    if (kind == CH_OUTPUT && index == OUTPUT_MAIN_L)
        return 13;
    strip_no s = strip_no_of(kind, index);
    if (s >= STRIP_COUNT)
        return -1;
    const strip_rec &r = strip_table[s];
    if (r.layer != current_layer || r.slot == NO_SLOT)
        return -1;
    return r.slot;
}

void panel_refresh_faders()
{
    if (status_table[STATUS_READ_COMPLETE] != 1 || !g_store_options.take_over_panel)
        return;
    for (int p = 0; p < 13; p++) {
        unsigned kind, index;
        param_id id =
            panel_slot_strip(p, &kind, &index) ? id_of(kind, index, PCODE_FADER) : PARAM_ID_NONE;
        panel_value_queue(p, id <= ID_LAST && id != PARAM_ID_NONE ? param_get(id) : 0);
    }
    panel_value_queue(13, param_get(id_of(CH_OUTPUT, OUTPUT_MAIN_L, PCODE_FADER)));
}

// ---- wiring

void panel_install()
{
    store_hooks &h = g_store_hooks;
    h.led_notify = led_notify;
    h.led_refresh_all = led_refresh_all;
    h.panel_refresh_faders = panel_refresh_faders;
    h.panel_position = panel_position;
    h.panel_key = panel_key;
    h.panel_fader = panel_fader;
    h.panel_encoder = panel_encoder;
    h.lock_mode_apply = lock_mode_apply;
    // The option of the start dialog and the command line, kept in the ini file
    // for scripted starts.
    char value[8];
    ini_get(native_cfg_path, "app", "TAKE_OVER_PANEL", "", value, sizeof value);
    if (std::strcmp(value, "yes") == 0)
        g_store_options.take_over_panel = true;
}

void panel_reset()
{
    for (gui::timer **t : {&send_timer, &recompute_timer, &group_timer})
        if (*t) {
            gui::timer_remove(*t);
            *t = nullptr;
        }
    if (send_queued)
        gui::async_cancel(send_soon, nullptr);
    send_queued = sent_once = false;
    std::memset(words, 0, sizeof words);
    std::memset(changed, 0, sizeof changed);
    panel_keys_reset();
}
