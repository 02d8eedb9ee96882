// The channel card: level, meters with their fall, stereo parts.
#include <cmath>

#include "app/protocol/param_conv.h"
#include "app/protocol/value_text.h"
#include "app/widgets/channel_card.h"
#include "app/widgets/level_meter.h"
#include "gui/widgets_bar.h"
#include "tests/mwidgets/fixture.h"

using namespace gui;
using mwtest::MixerWidgetTest;

TEST_F(MixerWidgetTest, CardMeterFallsByFivePerUpdate)
{
    // A fresh card's first meter reads 20, so the test needs a loud input whose scaled table entry
    // is above 20; the ASSERT below checks this.
    obj *c = channel_card_create(scr);
    obj *m = channel_card_part_obj(c, CARD_PART_METER1);
    EXPECT_EQ(meter_get_value(m), 20);
    uint8_t loud = 0xFD; // -3 dB
    // The shown meter value is the segment table entry times 10, so `high` is the height a loud
    // input should reach at once.
    int high = meter_segment_table[loud] * 10;
    ASSERT_GT(high, 20);
    // Feeding the same loud value three times keeps the meter at `high`: a rise shows at once, and
    // holding the level does not creep.
    for (int i = 0; i < 3; i++) {
        channel_card_set_meter(c, false, loud);
        EXPECT_EQ(meter_get_value(m), high);
    }
    uint8_t silent = 0x80; // -128 dB
    ASSERT_EQ(meter_segment_table[silent], 0);
    // After silence the meter falls 5 per update instead of dropping to 0. With `high` = h, the
    // four calls give h-5, h-10, h-15 and h-20.
    for (int i = 1; i <= 4; i++) {
        channel_card_set_meter(c, false, silent);
        EXPECT_EQ(meter_get_value(m), high - 5 * i);
    }
    // A true first argument routes the value to the second meter, which shows it at once, apart
    // from the first meter's fall.
    channel_card_set_meter(c, true, loud);
    EXPECT_EQ(meter_get_value(channel_card_part_obj(c, CARD_PART_METER2)), high);
}

TEST_F(MixerWidgetTest, CardLevelAndStereoParts)
{
    obj *c = channel_card_create(scr);
    channel_card_set_level(c, false, -10.0f);
    // Level word 1100 of 0..1300 (rounded down to whole percent).
    EXPECT_EQ(bar_value(channel_card_part_obj(c, CARD_PART_LEVEL_BAR1)), 53);
    EXPECT_STREQ(label_text(channel_card_part_obj(c, CARD_PART_LEVEL_TEXT1)), "-10.0dB");

    // Beyond the fader's ends: the end's text and bar, never a wrapped level word.
    struct {
        float db;
        int percent;
        const char *text;
    } beyond[] = {{-130.0f, 0, "-\xE2\x88\x9E"}, {15.0f, 100, "10.0dB"}, {NAN, 0, "-\xE2\x88\x9E"}};
    for (auto b : beyond) {
        channel_card_set_level(c, false, b.db);
        EXPECT_EQ(bar_value(channel_card_part_obj(c, CARD_PART_LEVEL_BAR1)), b.percent) << b.db;
        EXPECT_STREQ(label_text(channel_card_part_obj(c, CARD_PART_LEVEL_TEXT1)), b.text);
    }

    channel_card_set_level(c, true, 0.0f); // not stereo yet: nothing
    EXPECT_EQ(channel_card_part_obj(c, CARD_PART_LEVEL_BAR2), nullptr);
    // Turning stereo on creates the second level bar and text; before that, the lookup for them
    // gives nullptr.
    channel_card_set_stereo(c, true);
    obj *bar2 = channel_card_part_obj(c, CARD_PART_LEVEL_BAR2);
    obj *text2 = channel_card_part_obj(c, CARD_PART_LEVEL_TEXT2);
    ASSERT_NE(bar2, nullptr);
    // The second bar goes directly before the first meter in the card's child order.
    EXPECT_EQ(obj_index(bar2) + 1, obj_index(channel_card_part_obj(c, CARD_PART_METER1)));
    // A new second bar starts at 50 percent until a right-channel level is set.
    EXPECT_EQ(bar_value(bar2), 50);
    channel_card_set_level(c, true, 0.0f);
    EXPECT_EQ(bar_value(bar2), 80); // 0 dB: level word 1200 of 0..1300
    // Turning stereo off only hides the second bar and text. Turning it back on returns the same
    // object, shown again.
    channel_card_set_stereo(c, false);
    EXPECT_TRUE(obj_has_flag(bar2, flag_hidden));
    EXPECT_TRUE(obj_has_flag(text2, flag_hidden));
    channel_card_set_stereo(c, true);
    EXPECT_EQ(channel_card_part_obj(c, CARD_PART_LEVEL_BAR2), bar2);
    EXPECT_FALSE(obj_has_flag(bar2, flag_hidden));

    // The second meter exists from creation but stays hidden with stereo on, until
    // channel_card_show_meter2 shows it.
    EXPECT_TRUE(obj_has_flag(channel_card_part_obj(c, CARD_PART_METER2), flag_hidden));
    channel_card_show_meter2(c, true);
    EXPECT_FALSE(obj_has_flag(channel_card_part_obj(c, CARD_PART_METER2), flag_hidden));
    channel_card_set_name(c, "Kick");
    channel_card_set_caption(c, "Drums");
    EXPECT_STREQ(label_text(channel_card_part_obj(c, CARD_PART_NAME)), "Kick");
    EXPECT_STREQ(label_text(channel_card_part_obj(c, CARD_PART_CAPTION)), "Drums");
}
