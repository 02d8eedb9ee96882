// The effects page, the channel information page and the aux volume link page
// in the headless display: popups, titles, reads, the channel cards, the way
// back to where the user started, the aux link tiles and the goldens.
#include <algorithm>
#include <cstring>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/chinfo_page.h"
#include "app/pages/efx_page.h"
#include "app/pages/home.h"
#include "app/pages/outlink_page.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/shell_hooks.h"
#include "app/widgets/buttons.h"
#include "app/widgets/channel_card.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/level_meter.h"
#include "app/widgets/value_box.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "page_fixture.h"

namespace {

// Null counts as not shown. Otherwise the object is shown only if neither it nor any ancestor up
// the parent chain carries flag_hidden.
bool shown(const gui::obj *o)
{
    if (!o)
        return false;
    for (; o; o = o->parent)
        if (gui::obj_has_flag(o, gui::flag_hidden))
            return false;
    return true;
}

bool contains(const std::vector<int> &v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

param_id fx(unsigned index, param_code code) { return id_of(CH_FX, index, code); }

// The page id of whatever view the home page's host currently shows.
page_id current_page() { return view_page_id(host_current(home_page_host())); }

bool checked(const gui::obj *o) { return gui::obj_has_state(o, gui::state_checked); }

// Turns a null object or a null label text into "", so EXPECT_STREQ never compares against null.
const char *text_of(const gui::obj *o)
{
    const char *t = o ? gui::label_text(o) : nullptr;
    return t ? t : "";
}

const char *button_text(const gui::obj *b) { return text_of(flat_button_label(b)); }

} // namespace

// Adds helpers to open the effects page with a chosen origin, to reach the channel information
// view held inside a page, and to look up a card by channel kind and index.
class EffectPages : public ChannelPages {
protected:
    // The effects page as the brief page opens it.
    chan_page *open_fx(unsigned index, int origin = ORIGIN_BRIEF)
    {
        {
            // The return scope lives in its own block around show_channel_page, and is gone before
            // the clock advances. Its origin is what the back-navigation test relies on to land on
            // the brief page.
            chan_return_scope scope(origin, 0);
            show_channel_page(CH_FX, int(index));
        }
        // 50 ms lets the page's opening work, such as its reads, run before the state is handed
        // back.
        advance(50);
        return efx_page_state;
    }
    // Finds the holder page's view, takes its first child as the host, and returns the host's
    // current view only when that view is the channel information page. Otherwise it returns null.
    gui::obj *info_view(page_id holder)
    {
        gui::obj *v = find_view(g_shell.root, holder);
        gui::obj *host = v ? page_of_view(v)->child_at(v, 0) : nullptr;
        gui::obj *cur = host ? host_current(host) : nullptr;
        return cur && view_page_id(cur) == PAGE_CHINFO ? cur : nullptr;
    }
    // A linear search over the information page's cards by kind and index. It returns null when no
    // card matches, which the tests use to prove a card is absent.
    gui::obj *card_of(gui::obj *info, unsigned kind, unsigned index)
    {
        for (int i = 0; i < chinfo_card_count(info); i++) {
            unsigned k, x;
            gui::obj *c = chinfo_card_at(info, i, &k, &x);
            if (k == kind && x == index)
                return c;
        }
        return nullptr;
    }
};

// Opening return 1 reads both program words and writes nothing. The title comes from program 3 and
// the value from type 21. The edit image stays hidden for a factory program, and the information
// host stays hidden until INPUT is tapped.
TEST_F(EffectPages, OpeningShowsTheReturnAndReadsBothPrograms)
{
    param_set_quiet(5127, 3);
    param_set_quiet(fx(1, 229), 21);
    take_writes();
    chan_page *p = open_fx(1);
    ASSERT_TRUE(p);
    EXPECT_EQ(current_page(), PAGE_EFX);
    EXPECT_EQ(efx_page_index, 1u);
    std::vector<int> reads = take_reads();
    EXPECT_TRUE(contains(reads, 5126));
    EXPECT_TRUE(contains(reads, 5127));
    EXPECT_TRUE(take_writes().empty());
    EXPECT_STREQ(value_box_get_title(p->fx_box), "EFF3");
    EXPECT_STREQ(value_box_get_value(p->fx_box), effect_type_name(21));
    EXPECT_STREQ(value_box_get_title(p->fx_param[0]), effect_param1_label(21));
    EXPECT_STREQ(value_box_get_title(p->sends[0]), "AUX1");
    EXPECT_STREQ(value_box_get_title(p->sends[7]), "MAIN(R)");
    EXPECT_FALSE(shown(efx_edit_image()));
    EXPECT_FALSE(shown(p->host));

    // Titles by program number; the first processor's program is not this one's.
    const struct {
        int program;
        const char *title;
    } titles[] = {{0, "EFF0"}, {16, "EFF16"}, {17, "EFF(USER1)"}, {18, "EFF(USER2)"}};
    for (const auto &t : titles) {
        param_set(5127, uint16_t(t.program));
        EXPECT_STREQ(value_box_get_title(p->fx_box), t.title) << t.program;
    }
    // Return 1 follows 5127 only, so changing 5126 leaves the last title, EFF(USER2).
    param_set(5126, 5);
    EXPECT_STREQ(value_box_get_title(p->fx_box), "EFF(USER2)");
}

// The checked tile is the type's tile within its processor. Type 3 on return 0 checks tile 2, and
// type 20 on return 1 checks tile 20 - 17 = 3. No tile is checked when the type is 0 or belongs to
// the other processor, or when the program is a user program or 0. OK then writes the tapped tile
// + 1 into that processor's program word.
TEST_F(EffectPages, ProgramPopupChecksTheTypesTileAndOkWritesTheProgram)
{
    const struct {
        unsigned index;
        int type, program, checked_tile, tap_tile;
        param_id id;
    } cases[] = {
        {0, 3, 3, 2, 6, 5126},   {1, 20, 4, 3, 0, 5127},
        {0, 0, 1, -1, 15, 5126}, // no type from the mixer: no tile, no read before the tiles
        {1, 5, 2, -1, 2, 5127},  // a type of the other processor
        {0, 3, 17, -1, 1, 5126}, // a user program: none checked
        {1, 18, 0, -1, 5, 5127}, // no program yet: none checked
    };
    for (const auto &c : cases) {
        param_set_quiet(fx(c.index, 229), uint16_t(c.type));
        param_set_quiet(fx_program_id(c.index), uint16_t(c.program));
        open_fx(c.index);
        take_writes();
        tap(efx_select_label());
        ASSERT_TRUE(efx_popup_layer(0)) << c.index;
        for (int t = 0; t < 16; t++)
            EXPECT_EQ(checked(efx_popup_tile(0, t)), t == c.checked_tile) << c.type << " " << t;
        EXPECT_STREQ(button_text(efx_popup_tile(0, 4)),
                     c.index == 0 ? "5. REVERB VOCAL2" : "5. REVERB VOCAL2");
        tap(efx_popup_tile(0, c.tap_tile));
        tap(efx_popup_button(0, true));
        EXPECT_FALSE(efx_popup_layer(0));
        EXPECT_EQ(take_writes(), (pair_list {{c.id, c.tap_tile + 1}})) << c.index;
    }
    // OK without a tile, CANCEL and the dark layer change nothing.
    param_set_quiet(fx(0, 229), 0);
    open_fx(0);
    take_writes();
    tap(efx_select_label());
    tap(efx_popup_button(0, true));
    EXPECT_FALSE(efx_popup_layer(0));
    tap(efx_select_label());
    tap(efx_popup_tile(0, 3));
    tap(efx_popup_button(0, false));
    EXPECT_FALSE(efx_popup_layer(0));
    tap(efx_select_label());
    tap_at(20, 790); // the dark layer
    EXPECT_FALSE(efx_popup_layer(0));
    EXPECT_TRUE(take_writes().empty());
}

// The type popup's write does not trigger reads of codes 230..233. A type arriving through
// page_param does read all four.
TEST_F(EffectPages, TypePopupOnlyForUserProgramsStoresTypeAndDefaultsWithoutReadingBack)
{
    param_set_quiet(5127, 2);
    chan_page *p = open_fx(1);
    // A factory program: no edit image, and a long press opens nothing.
    tap(p->fx_box);
    EXPECT_EQ(p->selected, 5127);
    EXPECT_FALSE(shown(efx_edit_image()));
    gui::point c = centre(p->fx_box);
    touch(c.x, c.y, true);
    advance(800);
    touch(c.x, c.y, false);
    EXPECT_FALSE(efx_popup_layer(1));

    // A user program: the edit image while the effect box is selected.
    param_set(5127, 17);
    EXPECT_TRUE(shown(efx_edit_image()));
    tap(p->sends[0]);
    EXPECT_FALSE(shown(efx_edit_image()));
    tap(p->fx_box);
    ASSERT_TRUE(shown(efx_edit_image()));
    take_writes();
    take_reads();
    tap(efx_edit_image());
    ASSERT_TRUE(efx_popup_layer(1));
    EXPECT_STREQ(button_text(efx_popup_tile(1, 4)), "REVERB VOCAL2");
    tap(efx_popup_tile(1, 4));
    tap(efx_popup_button(1, true));
    EXPECT_FALSE(efx_popup_layer(1));
    int d1 = 0, d2 = 0;
    effect_param_defaults(21, &d1, &d2);
    EXPECT_EQ(take_writes(), (pair_list {{fx(1, 229), 21}, {fx(1, 230), d1}, {fx(1, 231), d2}}));
    std::vector<int> reads = take_reads();
    for (param_code code = 230; code <= 233; code++)
        EXPECT_FALSE(contains(reads, fx(1, code))) << code;
    EXPECT_STREQ(value_box_get_value(p->fx_box), "REVERB VOCAL2");

    // The same type from the mixer asks for its parameters.
    page_param(g_shell.root, fx(1, 229), 22, true, true);
    reads = take_reads();
    for (param_code code = 230; code <= 233; code++)
        EXPECT_TRUE(contains(reads, fx(1, code))) << code;

    // A long press on the effect box opens it too.
    touch(c.x, c.y, true);
    advance(800);
    touch(c.x, c.y, false);
    EXPECT_TRUE(efx_popup_layer(1));
    tap(efx_popup_button(1, false));
}

// Type 1's first parameter, at 60 against a maximum of 30, fills its bar to 100. The second, at 25
// out of 100, shows 25 and the text "2.5s". The send word 0x8000 | 1200 reads "0.0dB", so the flag
// bit plays no part in the text.
TEST_F(EffectPages, ParametersSendsAndTheProgramKnob)
{
    param_set_quiet(fx(0, 229), 1);
    param_set_quiet(fx(0, 230), 60); // above the hall reverb's 30
    param_set_quiet(fx(0, 231), 25);
    param_set_quiet(fx(0, 183), 0x8000 | 1200);
    chan_page *p = open_fx(0);
    EXPECT_EQ(value_box_get_progress(p->fx_param[0]), 100);
    EXPECT_EQ(value_box_get_progress(p->fx_param[1]), 25);
    EXPECT_STREQ(value_box_get_value(p->fx_param[1]), "2.5s");
    EXPECT_STREQ(value_box_get_value(p->sends[0]), "0.0dB");

    // Selecting a box makes its id the page's selection, and + writes exactly one pair to that id.
    // A zero `after` leaves the written value unchecked, as for both sends. Control 4 is the
    // effect box, whose step moves program 4 to 5.
    const struct {
        int control;
        param_id id;
        uint16_t before, after;
    } cases[] = {
        {0, fx(0, 230), 10, 11}, {1, fx(0, 231), 99, 100}, {2, fx(0, 183), 1200, 0},
        {3, fx(0, 199), 0, 0},   {4, 5126, 4, 5},
    };
    for (const auto &c : cases) {
        // Controls 0 and 1 are the two parameter bars, 2 is the first send, 3 is the seventh send,
        // and 4 is the effect box.
        gui::obj *box = c.control < 2    ? p->fx_param[c.control]
                        : c.control == 2 ? p->sends[0]
                        : c.control == 3 ? p->sends[6]
                                         : p->fx_box;
        param_set(c.id, c.before);
        take_writes();
        tap(box);
        EXPECT_EQ(p->selected, c.id) << c.control;
        tap(p->adjust.plus);
        pair_list w = take_writes();
        ASSERT_EQ(w.size(), 1u) << c.control;
        EXPECT_EQ(w[0].first, c.id);
        if (c.after) {
            EXPECT_EQ(w[0].second, c.after) << c.control;
        }
    }
    // A remote send change shows in its box.
    page_param(g_shell.root, fx(0, 200), 1100, true, true);
    param_set_quiet(fx(0, 200), 1100);
    page_param(g_shell.root, fx(0, 200), 1100, true, true);
    EXPECT_STREQ(value_box_get_value(p->sends[7]), format_value(16, 1100));
}

TEST_F(EffectPages, ResetBypassAndTheStripWriteTheReturnsCodes)
{
    chan_page *p = open_fx(1);
    take_writes();
    // RESET writes the return's 26 codes from 203 up to 228.
    tap(p->reset);
    pair_list w = take_writes();
    ASSERT_EQ(w.size(), 26u);
    EXPECT_EQ(w.front().first, fx(1, 203));
    EXPECT_EQ(w.back().first, fx(1, 228));
    // BYPASS writes 0 to code 203 and shows the button checked. The next tap writes 1 and unchecks
    // it.
    tap(p->bypass);
    EXPECT_EQ(take_writes(), (pair_list {{fx(1, 203), 0}}));
    EXPECT_TRUE(checked(p->bypass));
    tap(p->bypass);
    EXPECT_EQ(take_writes(), (pair_list {{fx(1, 203), 1}}));
    EXPECT_FALSE(checked(p->bypass));
}

TEST_F(EffectPages, MetersArePostFaderAndStopWithThePage)
{
    // `byte` packs a signed dB value into one byte. `shown_as` maps that byte through
    // meter_segment_table and scales by 10, as the strip meter stores it.
    auto byte = [](int db) { return uint16_t(uint8_t(int8_t(db))); };
    auto shown_as = [](int db) { return meter_segment_table[uint8_t(int8_t(db))] * 10; };
    param_set_quiet(fx(1, PC_FX_FADER), 1100); // -10 dB
    // Word 2865 holds return 1's meter, -20 dB in the low byte and -3 dB in the high byte.
    param_set_quiet(2865, uint16_t(byte(-20) | byte(-3) << 8));
    chan_page *p = open_fx(1);
    // Reads only go out while both the link and the read latch flags are set. They are cleared at
    // the end so later tests start with the link down.
    link_alive = true;
    read_finished_latch = true;
    take_reads();
    advance(60);
    EXPECT_TRUE(contains(take_reads(), 2865));
    // The low byte, -20 dB, plus the fader's -10 dB shows as -30. The second meter stays 0.
    EXPECT_EQ(strip_get_meter_value(p->strip, 0), shown_as(-30)); // the low byte, after the fader
    EXPECT_EQ(strip_get_meter_value(p->strip, 1), 0);
    navigate_to(g_shell.root, PAGE_LAYER); // hidden: both timers go
    take_reads();
    advance(120);
    EXPECT_FALSE(contains(take_reads(), 2865));
    link_alive = false;
    read_finished_latch = false;
}

// An effect target lists 25 cards. Inputs 20..25 have none, and the effect returns' cards are
// hidden. Input 0 is mono and shows one level, while input 26 shows a second meter and level.
TEST_F(EffectPages, ChannelInformationShowsTheCardsOfTheLayers)
{
    chan_page *p = open_fx(0);
    tap(p->input_btn);
    gui::obj *info = info_view(PAGE_EFX);
    ASSERT_TRUE(info);
    EXPECT_TRUE(shown(info));
    ASSERT_EQ(chinfo_card_count(info), 25);
    for (unsigned i = 20; i <= 25; i++)
        EXPECT_FALSE(card_of(info, CH_INPUT, i)) << i;
    // An effect target: no effect-return cards.
    EXPECT_FALSE(shown(card_of(info, CH_FX, 0)));
    EXPECT_FALSE(shown(card_of(info, CH_FX, 1)));
    EXPECT_TRUE(shown(card_of(info, CH_INPUT, 0)));
    EXPECT_STREQ(text_of(channel_card_part_obj(card_of(info, CH_INPUT, 0), CARD_PART_NAME)), "CH1");
    EXPECT_STREQ(text_of(channel_card_part_obj(card_of(info, CH_INPUT, 32), CARD_PART_NAME)),
                 "DIGI");
    // A mono input into an effect: one level.
    EXPECT_FALSE(shown(channel_card_part_obj(card_of(info, CH_INPUT, 0), CARD_PART_LEVEL_TEXT2)));
    EXPECT_FALSE(shown(channel_card_part_obj(card_of(info, CH_INPUT, 0), CARD_PART_LEVEL_BAR2)));
    gui::obj *pair = card_of(info, CH_INPUT, 26);
    EXPECT_TRUE(shown(channel_card_part_obj(pair, CARD_PART_METER2)));
    EXPECT_TRUE(shown(channel_card_part_obj(pair, CARD_PART_LEVEL_TEXT2)));

    // A send change of any channel shows within 50 ms, with its P flag.
    param_set_quiet(id_of(CH_INPUT, 27, PC_IN_SEND_FX), 1100);
    param_set(id_of(CH_INPUT, 5, PC_IN_SEND_FX), 0x8000 | 1200);
    advance(55);
    gui::obj *c5 = card_of(info, CH_INPUT, 5);
    EXPECT_STREQ(text_of(channel_card_part_obj(c5, CARD_PART_LEVEL_TEXT1)), "0.0dB");
    EXPECT_TRUE(shown(channel_card_part_obj(c5, CARD_PART_BADGE)));
    EXPECT_STREQ(text_of(channel_card_part_obj(pair, CARD_PART_LEVEL_TEXT2)),
                 format_value(16, 1100));
    param_set(id_of(CH_INPUT, 5, PC_IN_SEND_FX), 1200);
    advance(55);
    EXPECT_FALSE(shown(channel_card_part_obj(c5, CARD_PART_BADGE)));

    // An output target shows the effect returns by their strip's name, with
    // both levels for a stereo target.
    open(CH_OUTPUT, 0);
    tap(output_page_state->input_btn);
    gui::obj *out_info = info_view(PAGE_OUTPUT);
    ASSERT_TRUE(out_info);
    gui::obj *fx1 = card_of(out_info, CH_FX, 0);
    EXPECT_TRUE(shown(fx1));
    EXPECT_STREQ(text_of(channel_card_part_obj(fx1, CARD_PART_NAME)), "FX1");
    param_set_quiet(fx(0, 184), 1150);
    param_set(fx(0, 183), 1000);
    advance(55);
    EXPECT_STREQ(text_of(channel_card_part_obj(fx1, CARD_PART_LEVEL_TEXT1)),
                 format_value(16, 1000));
    if (strip_link_role(CH_OUTPUT, 0) == ROLE_FIRST) {
        EXPECT_STREQ(text_of(channel_card_part_obj(fx1, CARD_PART_LEVEL_TEXT2)),
                     format_value(16, 1150));
    }
    tap(chinfo_back_button(out_info));
    EXPECT_FALSE(shown(out_info));
}

// Back from a page opened by a card returns to the page holding that card, with the information
// view still shown. The channel page's own back then ends at its original origin, the brief page
// or the layer page.
TEST_F(EffectPages, BackFromACardsPageEndsWhereTheUserStarted)
{
    gui::obj *home_host = home_page_host();
    // Brief page -> FX1 -> INPUT -> a card -> back -> back.
    chan_page *p = open_fx(0);
    tap(p->input_btn);
    gui::obj *info = info_view(PAGE_EFX);
    ASSERT_TRUE(info);
    tap(card_of(info, CH_INPUT, 3));
    EXPECT_EQ(current_page(), PAGE_INPUT);
    EXPECT_EQ(input_page_index, 3u);
    tap(input_page_state->back);
    EXPECT_EQ(current_page(), PAGE_EFX);
    EXPECT_EQ(efx_page_index, 0u);
    EXPECT_TRUE(shown(info));
    tap(chinfo_back_button(info));
    EXPECT_FALSE(shown(info));
    tap(p->back);
    EXPECT_EQ(current_page(), PAGE_BRIEF);

    // The same from the output page, opened from the layer page, through an
    // effect return's card.
    open(CH_OUTPUT, 2, ORIGIN_LAYER);
    tap(output_page_state->input_btn);
    info = info_view(PAGE_OUTPUT);
    ASSERT_TRUE(info);
    tap(card_of(info, CH_FX, 1));
    EXPECT_EQ(current_page(), PAGE_EFX);
    EXPECT_EQ(efx_page_index, 1u);
    tap(efx_page_state->back);
    EXPECT_EQ(current_page(), PAGE_OUTPUT);
    EXPECT_EQ(output_page_index, 2u);
    EXPECT_TRUE(shown(info));
    tap(chinfo_back_button(info));
    tap(output_page_state->back);
    EXPECT_EQ(current_page(), PAGE_LAYER);
    (void)home_host;
}

// With the link flags down, 120 ms issue no reads. With them up, word 2 is read within 60 ms. Its
// low byte 0xF6 is input 1's meter, and the card shows meter_segment_table[0xF6] * 10. Once the
// view is closed, word 2 is no longer read even with the link up.
TEST_F(EffectPages, InformationMetersMoveOnlyWithTheLink)
{
    chan_page *p = open_fx(0);
    tap(p->input_btn);
    gui::obj *info = info_view(PAGE_EFX);
    take_reads();
    advance(120);
    EXPECT_TRUE(take_reads().empty());
    link_alive = true;
    read_finished_latch = true;
    param_set_quiet(2, 0x00F6); // inputs 1 and 2: -10 dB and 0 dB
    advance(60);
    EXPECT_TRUE(contains(take_reads(), 2));
    gui::obj *m = channel_card_part_obj(card_of(info, CH_INPUT, 0), CARD_PART_METER1);
    EXPECT_EQ(meter_get_value(m), meter_segment_table[0xF6] * 10);
    link_alive = false;
    read_finished_latch = false;
    // Hiding the page stops its timer.
    tap(chinfo_back_button(info));
    take_reads();
    link_alive = true;
    read_finished_latch = true;
    advance(120);
    std::vector<int> reads = take_reads();
    EXPECT_FALSE(contains(reads, 2));
    link_alive = false;
    read_finished_latch = false;
}

// Navigating away stops the information view's reads of word 2, and coming back to the output page
// restarts them within 60 ms.
TEST_F(EffectPages, InformationRefreshResumesWhenItsPageComesBack)
{
    open(CH_OUTPUT, 0);
    tap(output_page_state->input_btn);
    gui::obj *info = info_view(PAGE_OUTPUT);
    ASSERT_TRUE(info);
    link_alive = true;
    read_finished_latch = true;
    navigate_to(g_shell.root, PAGE_LAYER);
    advance(60);
    take_reads();
    advance(120);
    EXPECT_FALSE(contains(take_reads(), 2)); // hidden: no refresh
    navigate_to(g_shell.root, PAGE_OUTPUT);
    ASSERT_TRUE(shown(info));
    advance(60);
    EXPECT_TRUE(contains(take_reads(), 2));
    link_alive = false;
    read_finished_latch = false;
    tap(chinfo_back_button(info));
}

// The aux link button is hidden on output 3 and shown on MAIN L. Opening the link page reads
// ID_AUX_LINK. Each tile toggles its own bit of the stored word: tile 0 gives 1, then tile 2 gives
// 1 | 4 = 5.
TEST_F(EffectPages, AuxVolumeLinkTilesWriteTheirBitsOnly)
{
    open(CH_OUTPUT, 3);
    EXPECT_FALSE(shown(output_page_state->aux_link));
    param_set_quiet(ID_AUX_LINK, 0);
    open(CH_OUTPUT, OUTPUT_MAIN_L);
    ASSERT_TRUE(shown(output_page_state->aux_link));
    take_reads();
    tap(output_page_state->aux_link);
    gui::obj *view = find_view(g_shell.root, PAGE_OUTLINK);
    ASSERT_TRUE(view && shown(view));
    EXPECT_TRUE(contains(take_reads(), ID_AUX_LINK));
    EXPECT_STREQ(button_text(outlink_tile(view, 0)), strip_display_name(CH_OUTPUT, 0));
    take_writes();
    tap(outlink_tile(view, 0));
    EXPECT_EQ(take_writes(), (pair_list {{ID_AUX_LINK, 1}}));
    tap(outlink_tile(view, 2));
    EXPECT_EQ(take_writes(), (pair_list {{ID_AUX_LINK, 5}}));

    // Bit 7 from the mixer: no tile for it, and the next tap clears it.
    param_set(ID_AUX_LINK, 0x0081);
    for (int i = 0; i < OUTLINK_TILES; i++)
        EXPECT_EQ(checked(outlink_tile(view, i)), i == 0) << i;
    take_writes();
    tap(outlink_tile(view, 1));
    EXPECT_EQ(take_writes(), (pair_list {{ID_AUX_LINK, 3}}));
    tap(outlink_close_button(view));
    EXPECT_FALSE(shown(view));
}

TEST_F(EffectPages, Goldens)
{
    // Every stored parameter is announced so each page renders with values. Each golden call is
    // then expected to return an empty string after 200 ms of settling.
    for (int id = 0; id <= ID_LAST; id++)
        announce_stored(param_id(id));
    chan_page *p = open_fx(0);
    advance(200);
    EXPECT_EQ(golden("efx_page"), "");
    tap(efx_select_label());
    advance(200);
    EXPECT_EQ(golden("efx_program_popup"), "");
    tap(efx_popup_button(0, false));
    tap(p->input_btn);
    advance(200);
    EXPECT_EQ(golden("chinfo_page"), "");
    open(CH_OUTPUT, OUTPUT_MAIN_L);
    tap(output_page_state->aux_link);
    advance(200);
    EXPECT_EQ(golden("outlink_page"), "");
}
