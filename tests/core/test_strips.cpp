/*
 * Tests how mixer channels map onto strip numbers 0..63 and what the strip module derives for each
 * strip. strip_table_build lays the default layers over the strips, giving each a layer, position,
 * link role and slot. Names come from the registered language tables and the optional strip_hook,
 * while icons, colours and DCA membership are read from param_store. All of these are globals, so
 * the fixture rebuilds the table and resets the hook before each test, and clears the hook and
 * param_store after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"

namespace {

struct strips : ::testing::Test {
    // Each test starts from a freshly built default table with the main pair linked, whatever an
    // earlier test changed.
    void SetUp() override
    {
        strip_table_build();
        lang_register(lang_list); // English
        strip_hook = {};
        main_pair_linked = true;
    }
    void TearDown() override
    {
        strip_hook = {};
        // Parameters a test wrote are zeroed so they cannot leak into the next test.
        std::fill(std::begin(param_store), std::end(param_store), 0);
    }
};

} // namespace

TEST_F(strips, StripNumbers)
{
    struct {
        unsigned kind, index;
        strip_no want;
    } cases[] = {
        {CH_INPUT, 0, 0},   {CH_INPUT, 33, 33},  {CH_FX, 0, 34},  {CH_FX, 3, 37},
        {CH_OUTPUT, 0, 38}, {CH_OUTPUT, 17, 55}, {CH_DCA, 0, 56}, {CH_DCA, 7, 63},
    };
    // Inputs 0..33 take strips 0..33, FX 0..3 take 34..37, outputs 0..17 take 38..55 and DCAs 0..7
    // take 56..63.
    for (auto &c : cases)
        EXPECT_EQ(strip_no_of(c.kind, c.index), c.want) << c.kind << "/" << c.index;
    struct {
        unsigned kind, index;
    } invalid[] = {
        {CH_INPUT, 34},     {CH_FX, 4}, {CH_OUTPUT, 18}, {CH_DCA, 8},
        {CH_MUTE_GROUP, 0}, {0, 0},     {7, 1},          {CH_INPUT, 256},
    };
    // Bad indexes, unknown kinds and mute groups give some number above 63, not one fixed marker
    // value.
    for (auto &c : invalid)
        EXPECT_GT(strip_no_of(c.kind, c.index), 63u) << c.kind << "/" << c.index;
}

TEST_F(strips, TableFromDefaultLayers)
{
    struct {
        strip_no s;
        strip_rec want;
    } cases[] = {
        {0, {CH_INPUT, 0, ROLE_NONE, 0, 0, 0, 0}},
        {12, {CH_INPUT, 12, ROLE_NONE, 0, 12, 12, 0}},
        {13, {CH_INPUT, 13, ROLE_NONE, 1, 0, 0, 0}},
        {19, {CH_INPUT, 19, ROLE_NONE, 1, 6, 6, 0}},
        {20, {CH_INPUT, 20, ROLE_NONE, 1, 7, NO_SLOT, 1}},
        {25, {CH_INPUT, 25, ROLE_NONE, 1, 12, NO_SLOT, 1}},
        {26, {CH_INPUT, 26, ROLE_FIRST, 1, 13, 7, 0}},
        {27, {CH_INPUT, 27, ROLE_SECOND, 1, 13, 7, 0}},
        {28, {CH_INPUT, 28, ROLE_FIRST, 1, 14, 8, 0}},
        {29, {CH_INPUT, 29, ROLE_SECOND, 1, 14, 8, 0}},
        {30, {0, 0, ROLE_NONE, NO_LAYER, 255, NO_SLOT, 0}}, // in no layer
        {32, {CH_INPUT, 32, ROLE_FIRST, 1, 15, 9, 0}},
        {33, {CH_INPUT, 33, ROLE_SECOND, 1, 15, 9, 0}},
        {34, {CH_FX, 0, ROLE_NONE, 2, 13, NO_SLOT, 0}},
        {36, {0, 0, ROLE_NONE, NO_LAYER, 255, NO_SLOT, 0}},
        {38, {CH_OUTPUT, 0, ROLE_NONE, 2, 7, 7, 0}},
        {43, {CH_OUTPUT, 5, ROLE_NONE, 2, 12, 12, 0}},
        {54, {0, 0, ROLE_NONE, NO_LAYER, 255, NO_SLOT, 0}},
        {56, {CH_DCA, 0, ROLE_NONE, 2, 3, 3, 0}},
        {59, {CH_DCA, 3, ROLE_NONE, 2, 6, 6, 0}},
        {60, {0, 0, ROLE_NONE, NO_LAYER, 255, NO_SLOT, 0}},
    };
    for (auto &c : cases) {
        // Linked inputs share a position and a slot: 26 and 27 both sit at position 13 with slot
        // 7, as first and second. Inputs 20..25 are in layer 1 but hidden, with no slot, and
        // strips 30, 36, 54 and 60 in no layer read back as zeros with position 255.
        const strip_rec &r = strip_table[c.s];
        const strip_rec &w = c.want;
        EXPECT_TRUE(r.kind == w.kind && r.index == w.index && r.role == w.role &&
                    r.layer == w.layer && r.position == w.position && r.slot == w.slot &&
                    r.hidden == w.hidden)
            << "strip " << c.s << ": " << int(r.kind) << " " << int(r.index) << " " << int(r.role)
            << " " << int(r.layer) << " " << int(r.position) << " " << int(r.slot) << " "
            << int(r.hidden);
    }
    // The default layout has three layers, and the build leaves the first one current.
    EXPECT_EQ(layer_count, 3);
    EXPECT_STREQ(layer_table[2].name, "DCA1-A6");
    EXPECT_EQ(current_layer, 0);
}

TEST_F(strips, StereoItemOnTheLastStripFillsNoPartner)
{
    static const layer_item items[] = {{CH_DCA, 7, 1, {0, 0, 0}, 0}};
    // layer_table is global, so its first entry is saved here and the table is rebuilt from it at
    // the end.
    layer_desc saved = layer_table[0];
    layer_table[0] = {"x", items, 1, nullptr};
    strip_table_build();
    // DCA 7 is strip 63, the last; only its first role is set, and strip 0, now outside the single
    // layer, has no layer.
    EXPECT_EQ(strip_table[63].role, ROLE_FIRST);
    EXPECT_EQ(strip_table[0].layer, NO_LAYER);
    layer_table[0] = saved;
    strip_table_build();
}

TEST_F(strips, Names)
{
    struct {
        unsigned kind, index;
        const char *lng, *shrt;
    } cases[] = {
        {CH_INPUT, 0, "CH1", "1"},    {CH_INPUT, 26, "CH27/28", "27/28"},
        {CH_INPUT, 27, "CH28", "28"}, {CH_INPUT, 32, "DIGI", "DIGI"},
        {CH_FX, 1, "FX2", "FX2"},     {CH_OUTPUT, 3, "AUX4", "A4"},
        {CH_OUTPUT, 16, "MAIN", "L"}, {CH_OUTPUT, 17, "MAIN", "R"},
        {CH_DCA, 7, "DCA8", "D8"},    {CH_DCA, 8, "", ""},
    };
    // A linked pair puts both numbers in the first channel's name while the second names only
    // itself; MAIN is one long name with L and R as short names; DCA 8 is out of range and gives
    // empty strings.
    for (auto &c : cases) {
        EXPECT_STREQ(strip_long_name(c.kind, c.index), c.lng);
        EXPECT_STREQ(strip_short_name(c.kind, c.index), c.shrt);
    }
    main_pair_linked = false;
    EXPECT_STREQ(strip_long_name(CH_OUTPUT, 16), "左声道"); // no English text
    EXPECT_STREQ(strip_long_name(CH_OUTPUT, 17), "右声道");
    // Switching the language changes the returned text; English is selected again because later
    // checks expect it.
    lang_select("zh-cn");
    EXPECT_STREQ(strip_long_name(CH_INPUT, 4), "通道5");
    EXPECT_STREQ(strip_long_name(CH_DCA, 0), "群组1");
    lang_select("en");

    // Display name: the datacenter's name unless it is empty.
    EXPECT_STREQ(strip_display_name(CH_INPUT, 0), "CH1"); // no hook
    // The hook gives an empty name for every strip except 5, so strip 6 falls back to its long
    // name.
    strip_hook.chan_name = [](strip_no s) { return s == 5 ? "Kick" : ""; };
    EXPECT_STREQ(strip_display_name(CH_INPUT, 5), "Kick");
    EXPECT_STREQ(strip_display_name(CH_INPUT, 6), "CH7");
    EXPECT_EQ(strip_link_role(CH_INPUT, 26), ROLE_FIRST);
    EXPECT_EQ(strip_link_role(CH_INPUT, 27), ROLE_SECOND);
    EXPECT_EQ(strip_link_role(CH_INPUT, 99), ROLE_NONE);
}

TEST_F(strips, IconsAndColours)
{
    // With 60 icons, only indexes 0..59 are valid.
    strip_hook.icon_count = [] { return 60; };
    // The path is formatted into one static buffer that every call reuses, so each result is
    // checked before the next call.
    strip_hook.icon_path = [](int i) {
        static char buf[32];
        std::snprintf(buf, sizeof buf, "icon%d", i);
        return static_cast<const char *>(buf);
    };
    struct {
        uint16_t icon, colour;
        const char *path;
        uint16_t rgb;
    } cases[] = {
        {5, 2, "icon5", 0x4C3D},
        {59, 8, "icon59", 0xA514},
        {60, 9, "icon0", 0xE5D5}, // out of range: icon 0, colour 0
        {0xFFFF, 0xFFFF, "icon0", 0xE5D5},
    };
    for (auto &c : cases) {
        // Output 2 is strip 38 + 2 = 40, so its icon and colour parameters sit 40 past their base
        // ids.
        param_store[ID_STRIP_ICON + 40] = c.icon;
        param_store[ID_STRIP_COLOUR + 40] = c.colour;
        EXPECT_STREQ(strip_icon_path(CH_OUTPUT, 2), c.path);
        EXPECT_EQ(strip_icon_colour(CH_OUTPUT, 2), c.rgb);
    }
    struct {
        unsigned kind, index;
        uint16_t rgb;
        const char *knob;
    } colours[] = {
        {CH_INPUT, 26, COLOUR_PALETTE_GREEN, "res/assets/slider/small/img_slider_green.png"},
        {CH_INPUT, 0, 0x8410, "res/assets/slider/small/img_slider_grey.png"},
        {CH_FX, 0, 0xF567, "res/assets/slider/small/img_slider_gold.png"},
        {CH_OUTPUT, 16, 0xE002, "res/assets/slider/small/img_slider_red.png"},
        {CH_OUTPUT, 0, 0x7458, "res/assets/slider/small/img_slider_blue.png"},
        {CH_DCA, 2, 0xF42C, "res/assets/slider/small/img_slider_orange.png"},
    };
    for (auto &c : colours) {
        EXPECT_EQ(strip_colour(c.kind, c.index), c.rgb);
        // true selects the small knob image; the check after the loop shows that false selects the
        // normal one.
        EXPECT_STREQ(strip_knob_image(c.kind, c.index, true), c.knob);
    }
    EXPECT_STREQ(strip_knob_image(CH_DCA, 0, false),
                 "res/assets/slider/normal/img_slider_orange.png");
}

TEST_F(strips, DcaMembership)
{
    // DCA 2: strips 0, 17, 38 and 63.
    param_store[id_of(CH_DCA, 2, 239)] = 0x0001;
    param_store[id_of(CH_DCA, 2, 240)] = 0x0002;
    param_store[id_of(CH_DCA, 2, 241)] = 0x0040;
    param_store[id_of(CH_DCA, 2, 242)] = 0x8000;
    // Four 16-bit words cover the 64 strips, bit b of word w meaning strip 16*w + b: 0x0002 in
    // word 1 is strip 17, 0x0040 in word 2 is 38, and 0x8000 in word 3 is 63.
    for (strip_no s = 0; s < 64; s++)
        EXPECT_EQ(strip_in_dca(2, s), s == 0 || s == 17 || s == 38 || s == 63) << s;
    // DCA 1 has no bits set, and DCA 8 and strip 64 lie outside the ranges 0..7 and 0..63.
    EXPECT_FALSE(strip_in_dca(1, 0));
    EXPECT_FALSE(strip_in_dca(8, 0));
    EXPECT_FALSE(strip_in_dca(2, 64));
}
