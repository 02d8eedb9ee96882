// The channel card: an overview tile of one channel for the channel-information page.
// The name, a red "P" badge, the fader level as text and as a bar, one or two level
// meters, and a caption at the bottom. No touch behaviour of its own.
#pragma once

#include <cstdint>

#include "gui/obj.h"

extern const gui::obj_class channel_card_class;

gui::obj *channel_card_create(gui::obj *parent);
void channel_card_set_name(gui::obj *card, const char *text);
void channel_card_set_caption(gui::obj *card, const char *text);
// Level bar and text 1 (second = false) or 2 (when the card is stereo) from a fader level.
void channel_card_set_level(gui::obj *card, bool second, float db);
// A device meter byte through the meter segment table; a falling level drops by at most 5
// units per update.
void channel_card_set_meter(gui::obj *card, bool second, uint8_t meter_byte);
// Stereo: a second level text and bar, made on first use and kept.
void channel_card_set_stereo(gui::obj *card, bool on);
void channel_card_show_meter2(gui::obj *card, bool on);

// Parts, for pages and tests.
enum channel_card_part : int {
    CARD_PART_NAME,
    CARD_PART_BADGE,
    CARD_PART_LEVEL_TEXT1,
    CARD_PART_LEVEL_TEXT2,
    CARD_PART_LEVEL_BAR1,
    CARD_PART_LEVEL_BAR2,
    CARD_PART_METER1,
    CARD_PART_METER2,
    CARD_PART_CAPTION,
};
gui::obj *channel_card_part_obj(const gui::obj *card, int part);
