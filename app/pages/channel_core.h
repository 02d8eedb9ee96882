// What the channel pages (input, output) and their dynamics dialogs do to the
// parameters, as plain functions over the store: which parameter a selected
// control edits, stepping it, RESET, BYPASS, LINK, the strip actions, typed
// values and names, and the drags of the EQ and dynamics graphs. The pages turn
// widget events into these calls and parameter events back into widget values.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

// ---- return target: where a channel page's back button leads. The caller sets
// it for the duration of the call that opens a channel page; the page copies it.
enum chan_origin : int {
    ORIGIN_LAYER = 0,
    ORIGIN_FX_INFO = 2,     // the effects page's channel information
    ORIGIN_OUTPUT_INFO = 3, // an output page's channel information
    ORIGIN_BRIEF = 8,
};
extern int chan_return_origin;
extern int chan_return_index;

// Sets the return target for its lifetime and puts the layer page back after.
struct chan_return_scope {
    chan_return_scope(int origin, int index)
    {
        chan_return_origin = origin;
        chan_return_index = index;
    }
    ~chan_return_scope()
    {
        chan_return_origin = ORIGIN_LAYER;
        chan_return_index = 0;
    }
};

// While a keep scope lives, a channel page that is opened or shown keeps the
// return target it has. The way back from a channel-information card reopens
// the page that holds the card list; that page must not forget where the user
// came to it from.
extern bool chan_return_keep;
struct chan_return_keep_scope {
    chan_return_keep_scope() { chan_return_keep = true; }
    ~chan_return_keep_scope() { chan_return_keep = false; }
};

// No control selected.
constexpr int SEL_NONE = -1;

// ---- EQ selector boxes: box 0 the high-pass, 1 the low-pass, 2.. band 1.. .
// Options: 0 frequency, 1 gain or filter family, 2 Q or filter slope.
constexpr int EQ_BOX_HP = 0;
constexpr int EQ_BOX_LP = 1;
constexpr int EQ_BOX_BAND1 = 2;
// Bands with a box on each page (the input's fifth band has none).
int eq_band_count(unsigned type);
// The code a selector box edits with this option; *step_mode becomes 1 for the
// slope option of a filter box (steps then move the slope, not the family).
// 0 for a box or option that does not exist.
param_code eq_box_code(unsigned type, int box, int option, int *step_mode);
// The reverse: which box and option show a code; false for codes without a
// box (band type words, the input's fifth band).
bool eq_code_box(unsigned type, param_code code, int *box, int *option);

// The parameter a selected control edits: id_of, except that MAIN(R) of an input
// that starts a stereo pair is code 30 of the partner.
param_id chan_selected_id(unsigned type, unsigned index, param_code code);

// One step of the selected parameter (nothing without a selection); `reverse`
// for controls that move the other way (compressor ratio). An effect program
// that changes also goes out at once, ahead of the queue.
void chan_step(int selected, int direction, int mode, bool reverse = false);

// A typed value for the id, through the value parser and clamped to the kind's
// range; written only when it changes. Returns the word now stored.
uint16_t chan_typed_value(param_id id, const char *text);

// ---- clicks
// Every code of the EQ section back to its default (input 46..71, output 87..120).
void chan_reset(unsigned type, unsigned index);
// EQ on: 0 becomes 1, anything else 0.
void chan_bypass_toggle(unsigned type, unsigned index);
// LINK of an input: unlink (centre both pans) or link (copy, pan hard left/right).
void input_link_click(unsigned index);
// Long press on a send box: bit 15 (the P flag) of the aux sends 1..6 only.
void chan_send_flag_toggle(unsigned index, param_code code);

// ---- strip actions (type 1 input, 3 output)
void chan_mute_click(unsigned type, unsigned index, bool checked_now);
void chan_solo_click(unsigned type, unsigned index);
void chan_phantom_click(unsigned index, bool checked);
void chan_pan_moved(unsigned index, uint16_t raw);
void chan_fader_moved(unsigned type, unsigned index, double db);
// A typed name: stored (cut to 31 bytes on a character boundary) and announced;
// an empty text returns the strip to its default long name.
void chan_name_typed(unsigned type, unsigned index, const char *text);

// ---- EQ graph drag. Handle 0 the high-pass, 1 the low-pass, 2.. band 1.. ;
// stores the frequency (and a band's gain). Returns the selector box to select.
int chan_eq_drag(unsigned type, unsigned index, int handle, double freq_hz, double gain_db);

// ---- dynamics dialogs
// Input switches toggle the stored word (gate code 2, compressor code 39).
void dyn_input_switch_click(unsigned index, param_code code);
// The output compressor's switch writes its own state into code 78.
void dyn_output_switch_set(unsigned index, bool on);
// Graph drags: threshold (clamped to its parameter's range), then ratio.
void dyn_comp_drag(unsigned type, unsigned index, double threshold_db, double ratio);
void dyn_gate_drag(unsigned index, double threshold_db);
// A real value limited to the range of the id's kind.
double clamp_to_kind(param_id id, double real);

// ---- effect returns
// The program parameter of a return's processor: 5126 for return 0, 5127 for
// every other return.
param_id fx_program_id(unsigned index);
// The type a tile 0..15 of the program and type popups names: tile + 1, plus 16
// for the second processor (every return but 0).
int fx_tile_type(unsigned index, int tile);
// The tile of an effect type for a return (-1 for a type outside 1..32 or one
// of the other processor).
int fx_type_tile(unsigned index, int type);
// Program popup OK: the program parameter := tile + 1.
void fx_program_choose(unsigned index, int tile);
// Type popup OK: code 229 := the tile's type, 230 and 231 := that type's
// defaults. While the three are stored fx_type_loading() is true: the page
// then does not read the parameters back.
void fx_type_choose(unsigned index, int tile);
bool fx_type_loading();
// The bar position of an effect parameter (0 or 1) in percent of its type's
// maximum, clamped to 0..100; -1 when the type has no range for it.
int fx_param_percent(unsigned index, int param);
