// The hardware panel mirror: the mixer's motor faders, keys, encoders and LEDs,
// driven by this program when it takes the panel over. Fader positions of the
// current layer go out as code-99 pairs 104 + p (the store's panel queue),
// LED words as code-99 pairs 157 + k, collected for 50 ms; key presses, fader
// moves and encoder steps come in as code-96 pairs and become parameter
// changes and page events. The lock mode limits the keys and blocks the
// touchscreen. Main thread only; the timers are toolkit timers.
//
// The panel learns what is shown through the shell's hooks (the home page's
// host) and the channel pages' shown indexes; it includes no page.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

// ---- LEDs: 101 words of 16 LEDs (LEDs 0..104 are used)
constexpr int LED_WORDS = 101;
constexpr int LED_COUNT = 105;
constexpr param_id LED_ID_BASE = 157;   // word k travels as 157 + k
constexpr param_id PANEL_ID_BASE = 104; // fader position p travels as 104 + p
constexpr int LED_PAIRS_PER_FRAME = 62;
// A recompute waits this long after the first notification; LED frames go out
// at most this often.
constexpr uint32_t LED_DELAY_MS = 50;
constexpr uint32_t LED_LOCK_BLINK_MS = 200;  // LED 57 in lock mode 2
constexpr uint32_t LED_SCENE_BLINK_MS = 200; // a scene key after its call or save
constexpr uint32_t LED_GROUP_BLINK_MS = 500; // the LEDs of the mute groups that are on

// The LEDs with a meaning of their own.
enum : int {
    LED_MAIN_PAGE = 13,
    LED_FX_PAGE = 14, // 14, 15
    LED_MUTE = 16,    // 16 + slot; 29 main, 30, 31 effects
    LED_SOLO = 32,    // 32 + slot; 45 main, 46, 47 effects
    LED_SCENE = 50,   // 50 + k: current scene k + 1
    LED_PLAYER = 54,
    LED_BRIEF = 55,
    LED_SETTINGS = 56,
    LED_LOCK = 57,
    LED_LAYER = 58,     // 58 + l
    LED_GROUP = 61,     // 61 + g, mute groups 0..3
    LED_LAYER_ROW = 65, // 65 + 13 l .. 77 + 13 l
};

// Schedules a recompute in 50 ms for a change of `id` (none when one waits).
void led_notify(param_id id);
// Sets the LEDs from the state now, marking only the words whose bits change.
void led_recompute();
// Every LED off, every word marked, then the recompute writing every LED.
void led_refresh_all();
bool led_get(int led);
uint16_t led_word(int k);

// ---- motor faders
// Panel position of a fader id: 13 for the main fader, the fader slot of a strip
// on the current layer, else -1.
int panel_position(param_id id);
// The current layer's fader words into the panel mirror, each position queued
// (only after the full read, with the panel taken over).
void panel_refresh_faders();

// ---- panel events (code 96)
void panel_key(uint16_t key); // bit 15: a long press
void panel_fader(int position, uint16_t value);
void panel_encoder(int encoder, uint16_t value);

// Keys with a meaning of their own.
enum : int {
    KEY_SELECT = 0, // 0..12 the channel page of the slot
    KEY_MAIN = 13,
    KEY_FX = 14,    // 14, 15
    KEY_MUTE = 16,  // 16..28 slots, 29 main, 30, 31 effects
    KEY_SOLO = 32,  // 32..44 slots, 45 main, 46, 47 effects
    KEY_SCENE = 50, // 50..53 scenes 1..4
    KEY_PLAYER = 54,
    KEY_BRIEF = 55,
    KEY_SETTINGS = 56,
    KEY_LOCK = 57,
    KEY_NEXT_LAYER = 58,
    KEY_LAYER = 59, // 59..61 layers 1..3
    KEY_GROUP = 62, // 62..65 mute groups 1..4
};
constexpr uint16_t KEY_LONG = 0x8000;

// The strip (kind, index) in fader slot `slot` of the current layer; false for an
// empty slot or one out of range.
bool panel_slot_strip(int slot, unsigned *kind, unsigned *index);

// The channel of the channel page shown (input, output, effects or DCA page);
// false when none is shown.
bool panel_page_channel(unsigned *kind, unsigned *index);
// The mute key (solo: the solo key) of a channel: of its slot on the current
// layer, of the main output or of effect 1 or 2; -1 when it has none.
int panel_strip_key_of(bool solo, unsigned kind, unsigned index);
// The same toggle for a channel without a key, under the same key rules.
void panel_strip_toggle(bool solo, unsigned kind, unsigned index);
// Whether the lock mode lets a key value (bit 15: long) through.
bool panel_key_passes(uint16_t value);

// ---- lock mode: 0 normal, 1 keys limited, 2 keys locked (parameter 5140)
constexpr param_id ID_LOCK_MODE = 5140;
extern int lock_mode;
// Stores the mode, writes it to 5140 (quietly) and shows it.
void lock_mode_set(int mode);
// The mode on LED 57 and on the touchscreen (the mask with its reason).
void lock_mode_show(int mode);
// The read-finished step's setter: the mode from 5140, shown.
void lock_mode_apply(int mode);
// The mask over the window while the mode blocks it (null when none), and
// whether the blink of LED 57 runs.
bool lock_mask_shown();
bool lock_blink_running();
// The mask's unlock button (tests).
namespace gui {
struct obj;
}
gui::obj *lock_mask_unlock_button();
// The one-second supervision's check: the mask by the lock mode and the page shown.
void lock_mask_update();

// ---- scene keys
bool scene_blink_running();

// ---- what the panel reads from modules above it, as stand-ins until they land
// The media module's player state (5 while recording); 0 until the scanner is in.
int media_player_state();
// The index each channel page shows (0 before it exists).
extern unsigned input_page_index;
extern unsigned output_page_index;
extern unsigned efx_page_index;
extern int dca_page_index; // as the DCA page keeps it

// The page shown inside the home page (0 when none).
uint16_t panel_page_shown();

// Wires the panel into the store's hooks and reads TAKE_OVER_PANEL from the
// program's ini file. Start-up runs it once.
void panel_install();
// Tests: every LED, timer, queue and mode back to the start.
void panel_reset();
