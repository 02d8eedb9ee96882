// The fader: a vertical dB control on a fixed 61-point scale from -120 dB ("-inf") to
// +10 dB, with a tick scale on both sides of the track, a fill from the knob down and a
// knob (drawn, or an image) that the user drags. It sends ev_value_changed (no parameter)
// while the user drags it; fader_set_value sends nothing.
#pragma once

#include <cstdint>

#include "gui/color.h"
#include "gui/obj.h"

extern const gui::obj_class fader_class;

constexpr int FADER_SCALE_POINTS = 61;
constexpr int FADER_TICK_COUNT = 10;
// The standard scale, ascending, and the dB values of the ticks.
extern const float fader_standard_scale[FADER_SCALE_POINTS];
extern const float fader_tick_values[FADER_TICK_COUNT];

gui::obj *fader_create(gui::obj *parent);
// Puts the standard scale back, recomputes ticks and layout and redraws.
void fader_reset_scale(gui::obj *fader);
// Stores the value (dB) and redraws; values outside the scale draw at the nearer end.
void fader_set_value(gui::obj *fader, float db);
float fader_get_value(const gui::obj *fader);
// The value rounded to the nearest integer, halves away from zero.
int fader_get_rounded(const gui::obj *fader);
// A knob image (its size becomes the knob size) or null for the drawn 30 x 18 knob. An
// image that cannot be read leaves the drawn knob. The travel follows at the next resize.
void fader_set_knob_src(gui::obj *fader, const char *path);
const char *fader_get_knob_src(const gui::obj *fader);
// Knob centre limits, relative to the fader's top.
int16_t fader_get_travel_top(const gui::obj *fader);
int16_t fader_get_travel_bottom(const gui::obj *fader);
// Look settings (each redraws).
void fader_set_fill_colour(gui::obj *fader, gui::color c);
void fader_set_tick_length(gui::obj *fader, int16_t length);
// -1: automatic (from the knob width; 8 px with the drawn knob).
void fader_set_tick_gap(gui::obj *fader, int16_t gap);
void fader_set_tick_colour(gui::obj *fader, gui::color c);
// The gap in use, and the knob's rectangle at the current value (relative).
int16_t fader_get_tick_gap(const gui::obj *fader);
gui::area fader_knob_area(const gui::obj *fader);
// Track rectangle (relative).
gui::area fader_track_area(const gui::obj *fader);
bool fader_is_dragging(const gui::obj *fader);

// Desktop conventions: a double click on the knob sets 0 dB, and a drag while
// the fine-step hook answers true (Shift held) moves the knob an eighth as far
// as the pointer, from where it is. Null: no fine steps.
constexpr uint32_t FADER_DOUBLE_CLICK_MS = 400;
constexpr int FADER_FINE_DIVISOR = 8;
extern bool (*fader_fine_hook)();

// A dB value within the standard scale's ends (-120 .. +10); NaN gives -120. Level texts
// and bars read it, so that a value beyond the ends reads as the end the knob is drawn at.
float fader_clamp_db(float db);

// The position law on a scale t[0..n-1]: permille of the travel (0 bottom, 1000 top) of a
// value, and the value at a permille.
int fader_value_to_pos(const float *t, int n, float v);
float fader_pos_to_value(const float *t, int n, int pos);
