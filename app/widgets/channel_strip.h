// The channel strip: the console strip of the layer and channel pages. From the top: a
// value line, ENTER, MUTE, SOLO and +48V buttons, the pan text and slider, the fader with
// one, two or four meters beside it, and the name bar; a small icon floats over the lower
// part. Every user action goes to one owner callback with an action code.
#pragma once

#include <cstdint>

#include "gui/color.h"
#include "gui/obj.h"

extern const gui::obj_class channel_strip_class;

enum strip_action : int {
    STRIP_ACT_ENTER = 1,
    STRIP_ACT_MUTE = 2, // reported after the button's checked state changed
    STRIP_ACT_SOLO = 3,
    STRIP_ACT_PHANTOM = 4,
    STRIP_ACT_NAME = 5,
    STRIP_ACT_PAN = 6, // after the pan text was updated
    STRIP_ACT_FADER = 7,
};
using strip_event_cb = void (*)(gui::obj *strip, int action, void *user_data);

constexpr int STRIP_METERS = 4;

gui::obj *strip_create(gui::obj *parent);
void strip_set_event_cb(gui::obj *strip, strip_event_cb fn, void *user_data);
void strip_set_index(gui::obj *strip, int index);
int strip_get_index(const gui::obj *strip);

void strip_set_mute(gui::obj *strip, bool on);
void strip_set_monitor(gui::obj *strip, bool on);
void strip_set_phantom(gui::obj *strip, bool on);
bool strip_get_mute(const gui::obj *strip);
bool strip_get_monitor(const gui::obj *strip);
bool strip_get_phantom(const gui::obj *strip);

// The pan slider (clamped) and its text: "L n%", "R n%" or "L = R".
void strip_set_pan(gui::obj *strip, int value);
int strip_get_pan(const gui::obj *strip);
// The fader and the value line (the fader level's text).
void strip_set_fader(gui::obj *strip, float db);
float strip_get_fader(const gui::obj *strip);

// 0: one meter, 1: two, 2: four.
void strip_set_meter_layout(gui::obj *strip, int layout);
int strip_get_meter_layout(const gui::obj *strip);
// k = 0..3 one meter, -1 every existing meter.
void strip_set_meter_range(gui::obj *strip, int k, int min, int max);
void strip_set_meter_value(gui::obj *strip, int k, int value);
// 0 for a missing meter.
int strip_get_meter_value(const gui::obj *strip, int k);

void strip_hide_phantom(gui::obj *strip);
void strip_show_phantom(gui::obj *strip);
void strip_hide_pan(gui::obj *strip);
// The caption above the fader, and the name bar.
void strip_set_label(gui::obj *strip, const char *text);
void strip_set_name(gui::obj *strip, const char *text);
// Applies whichever of the four differs from the icon's current setting.
void strip_set_icon(gui::obj *strip, const char *path, gui::opa recolour_opa, gui::color recolour,
                    uint16_t zoom);

// The source indicator panel over the +48V and pan rows: chips of the strips in a 64-bit
// set (one bit per strip number).
void strip_show_source_panel(gui::obj *strip);
void strip_set_source_panel(gui::obj *strip, uint32_t bits_0_31, uint32_t bits_32_63);
// A text badge at the +48V row.
void strip_show_badge(gui::obj *strip);
void strip_set_badge_text(gui::obj *strip, const char *text);

// Parts, for pages that restyle them and for tests.
enum strip_part : int {
    STRIP_PART_VALUE_LINE,
    STRIP_PART_ENTER,
    STRIP_PART_MUTE,
    STRIP_PART_SOLO,
    STRIP_PART_PHANTOM,
    STRIP_PART_PAN_TEXT,
    STRIP_PART_PAN,
    STRIP_PART_FADER_CAPTION,
    STRIP_PART_FADER,
    STRIP_PART_METER_COLUMN,
    STRIP_PART_NAME,
    STRIP_PART_ICON,
    STRIP_PART_SOURCE_PANEL,
    STRIP_PART_BADGE,
};
gui::obj *strip_part_obj(const gui::obj *strip, int part);
gui::obj *strip_meter(const gui::obj *strip, int k);
// The chip of strip number s on the source panel (null without a panel or for a strip
// that has none), and the section headers 0 IN, 1 OUT, 2 EFX.
gui::obj *strip_source_chip(const gui::obj *strip, int s);
gui::obj *strip_source_header(const gui::obj *strip, int section);
// The text on a box button (ENTER, MUTE, SOLO, +48V).
gui::obj *strip_box_label(const gui::obj *box);
