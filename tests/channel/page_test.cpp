// The channel pages in the headless display: opening, selection and the adjust
// column, typed values, the popup, remote changes, the dialogs and the toast.
#include <algorithm>
#include <cstring>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/dyn_core.h"
#include "app/pages/home.h"
#include "app/pages/rename_popup.h"
#include "app/pending.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/eq_graph.h"
#include "app/widgets/option_box.h"
#include "app/widgets/value_box.h"
#include "gui/display.h"
#include "gui/headless.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/widgets_switch.h"
#include "page_fixture.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

namespace {

bool shown(const gui::obj *o)
{
    if (!o)
        return false;
    for (; o; o = o->parent)
        if (gui::obj_has_flag(o, gui::flag_hidden))
            return false;
    return true;
}

// Whether the label of a strip button shows at all.
bool caption_drawn(const gui::obj *button)
{
    const gui::obj *label = gui::obj_child_count(button) ? gui::obj_child(button, 0) : nullptr;
    return label && gui::get_opa(button) > 0 && gui::get_opa(label) > 0 &&
           gui::get_text_opa(label) > 0;
}

bool contains(const std::vector<int> &v, int x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

} // namespace

TEST_F(ChannelPages, OpeningAnInputReadsItsChannelAndShowsIt)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    ASSERT_TRUE(p);
    EXPECT_EQ(input_page_index, 3u);
    std::vector<int> reads = take_reads();
    for (param_code c = 0; c < 72; c++)
        EXPECT_TRUE(contains(reads, in_id(3, c))) << c;
    EXPECT_TRUE(take_writes().empty());
    EXPECT_TRUE(shown(p->gain));
    EXPECT_TRUE(shown(p->link));
    EXPECT_EQ(strip_get_meter_layout(p->strip), 0);
    EXPECT_STREQ(value_box_get_title(p->sends[0]), "AUX1");
    EXPECT_STREQ(value_box_get_title(p->sends[6]), "FX1");

    // A stereo pair: two meters, no GAIN, no LINK, and the partner's MAIN(R).
    open(CH_INPUT, 26);
    reads = take_reads();
    EXPECT_TRUE(contains(reads, in_id(27, 30)));
    EXPECT_FALSE(shown(p->gain));
    EXPECT_FALSE(shown(p->link));
    EXPECT_EQ(strip_get_meter_layout(p->strip), 1);
    param_set(in_id(27, 30), 1000);
    EXPECT_STREQ(value_box_get_value(p->sends[9]), "-20.0dB");
}

TEST_F(ChannelPages, StepsGoToTheSelectedControlOnly)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    param_set_quiet(in_id(3, PC_IN_GAIN), 20);
    take_writes();
    tap(p->adjust.plus);
    EXPECT_TRUE(take_writes().empty()); // nothing selected

    tap(p->gain);
    EXPECT_EQ(p->selected, in_id(3, PC_IN_GAIN));
    tap(p->adjust.plus);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GAIN), 21}}));
    tap(p->adjust.minus);
    tap(p->adjust.minus);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GAIN), 19}}));
    page_step(g_shell.root, 2, +1, true); // the encoder
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GAIN), 20}}));
    EXPECT_STREQ(value_box_get_value(p->gain), "20");
    // The panel's encoder 2 (the window's wheel): a signed value gives the way.
    panel_encoder(2, 1);
    panel_encoder(2, 0xFFFF);
    panel_encoder(2, 0xFFFF);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GAIN), 19}}));
    lock_mode = 1; // a locked panel turns nothing
    panel_encoder(2, 1);
    lock_mode = 0;
    EXPECT_TRUE(take_writes().empty());
    // Encoders 0 and 1 are the effect returns' levels, whatever the page.
    param_set_quiet(id_of(CH_FX, 1, PC_FX_FADER), 1000);
    panel_encoder(1, 3);
    pair_list w = take_writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].first, id_of(CH_FX, 1, PC_FX_FADER));
    EXPECT_GT(w[0].second, 1000);

    // The drag pad: one step per drag step (5 px for the gain), upwards positive.
    gui::point c = centre(p->adjust.pad);
    touch(c.x, c.y, true);
    touch(c.x, c.y - 6, true);
    touch(c.x, c.y - 11, true);
    touch(c.x, c.y - 11, false);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GAIN), 21}}));
}

TEST_F(ChannelPages, EditPenTypesAValueClampedToItsRange)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    tap(p->phase);
    EXPECT_FALSE(shown(edit_button_obj())); // PHASE has no pen
    tap(p->gain);
    ASSERT_TRUE(shown(edit_button_obj()));
    tap(edit_button_obj());
    ASSERT_TRUE(text_edit_active());
    text_edit_type("75");
    text_edit_control('\r');
    EXPECT_FALSE(text_edit_active());
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GAIN), 60}}));
}

TEST_F(ChannelPages, BandBoxRowsEditTheirOwnCode)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    gui::obj *band2 = p->eq_box[EQ_BOX_BAND1 + 1];
    option_box_set_selected(band2, 1);
    tap(band2); // the middle row: the gain
    EXPECT_EQ(p->selected, in_id(3, 58));
    ASSERT_TRUE(shown(edit_button_obj()));
    tap(edit_button_obj());
    ASSERT_TRUE(text_edit_active());
    text_edit_type("3");
    text_edit_control('\r');
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, 58), 530}}));

    // The slope row of a filter box steps the slope; no pen there.
    gui::obj *hp = p->eq_box[EQ_BOX_HP];
    option_box_set_selected(hp, 2);
    chan_page_select(p, hp);
    EXPECT_EQ(p->selected, in_id(3, PC_IN_HPF_TYPE));
    EXPECT_EQ(p->step_mode, 1);
    EXPECT_FALSE(shown(edit_button_obj()));
}

TEST_F(ChannelPages, RemoteChangesFollowAndOutOfTableWordsAreIgnored)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    eq_band *hp = eq_graph_get_low_cut(p->graph);
    ASSERT_TRUE(hp);
    param_set(in_id(3, PC_IN_HPF_TYPE), 20); // Butterworth 24 dB
    EXPECT_EQ(hp->type, 20);
    param_set(in_id(3, PC_IN_HPF_TYPE), 999); // no such filter
    EXPECT_EQ(hp->type, 20);

    // The fifth band's codes reach no box and no graph band.
    for (param_code c = 68; c <= 71; c++)
        page_param(g_shell.root, in_id(3, c), 500, true, true);
    EXPECT_EQ(eq_graph_get_band_count(p->graph), 4);

    param_set(in_id(3, PC_IN_SEND_OUT + 2), 0x8000 | 1100);
    EXPECT_STREQ(value_box_get_value(p->sends[2]), "-10.0dB");
    param_set(in_id(4, PC_IN_GAIN), 44); // another channel
    EXPECT_STRNE(value_box_get_value(p->gain), "44");
    param_set(in_id(3, PC_IN_ON), 0);
    EXPECT_TRUE(strip_get_mute(p->strip));

    // The pair's bit of the link word checks LINK; another pair's does not.
    param_set_quiet(ID_INPUT_LINKS, 1 << 1);
    announce_stored(ID_INPUT_LINKS);
    EXPECT_TRUE(gui::obj_has_state(p->link, gui::state_checked));
    param_set_quiet(ID_INPUT_LINKS, 1 << 2);
    announce_stored(ID_INPUT_LINKS);
    EXPECT_FALSE(gui::obj_has_state(p->link, gui::state_checked));

    // The output's seventh band follows too.
    open(CH_OUTPUT, 3);
    chan_page *o = output_page_state;
    param_set(out_id(3, 118), 5000);
    EXPECT_NEAR(eq_band_get_freq(eq_graph_get_band(o->graph, 6)), 5000, 1);
}

TEST_F(ChannelPages, RenamePopupStoresNameAndIconAndCancelsItsEntryOnClose)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    tap(p->rename);
    ASSERT_TRUE(rename_popup_obj());
    tap(rename_popup_name_button());
    ASSERT_TRUE(text_edit_active());
    text_edit_type("Kick");
    text_edit_control('\r');
    ASSERT_GT(ch_icons_count(), 2);
    tap(rename_popup_tile(2));
    tap(rename_popup_ok());
    EXPECT_FALSE(rename_popup_obj());
    EXPECT_STREQ(chan_name(3), "Kick");
    EXPECT_STREQ(gui::label_text(strip_part_obj(p->strip, STRIP_PART_NAME)), "Kick");
    EXPECT_EQ(param_get(ID_STRIP_ICON + 3), 2);

    // Closing with the entry open ends the entry; no name is stored.
    tap(p->rename);
    tap(rename_popup_name_button());
    ASSERT_TRUE(text_edit_active());
    rename_popup_close();
    EXPECT_FALSE(text_edit_active());
    EXPECT_STREQ(chan_name(3), "Kick");

    // A page switch closes it too, with its entry.
    tap(p->rename);
    tap(rename_popup_name_button());
    ASSERT_TRUE(text_edit_active());
    navigate_to(g_shell.root, PAGE_BRIEF);
    EXPECT_FALSE(rename_popup_obj());
    EXPECT_FALSE(text_edit_active());
}

TEST_F(ChannelPages, BackFollowsTheReturnTarget)
{
    // Where back leads from each page and origin; the channel information
    // origins reopen that page's channel information over it.
    const struct {
        unsigned kind;
        int origin;
        page_id page, sub_page; // sub_page: shown in the page's host, 0 none
    } cases[] = {
        {CH_INPUT, ORIGIN_BRIEF, PAGE_BRIEF, 0},
        {CH_INPUT, ORIGIN_LAYER, PAGE_LAYER, 0},
        {CH_INPUT, 5, PAGE_LAYER, 0}, // anything else: the layer page
        {CH_INPUT, ORIGIN_OUTPUT_INFO, PAGE_OUTPUT, PAGE_CHINFO},
        {CH_INPUT, ORIGIN_FX_INFO, PAGE_EFX, PAGE_CHINFO},
        {CH_OUTPUT, ORIGIN_BRIEF, PAGE_BRIEF, 0},
        {CH_OUTPUT, ORIGIN_LAYER, PAGE_LAYER, 0},
        {CH_OUTPUT, ORIGIN_OUTPUT_INFO, PAGE_LAYER, 0}, // an output knows only these two
    };
    gui::obj *home_host = page_of_view(g_shell.root)->child_at(g_shell.root, 0);
    for (const auto &c : cases) {
        open(c.kind, 3, c.origin);
        chan_page *p = c.kind == CH_INPUT ? input_page_state : output_page_state;
        p->return_index = 5; // the origin's index (an output or effect return)
        tap(p->back);
        gui::obj *view = host_current(home_host);
        EXPECT_EQ(view_page_id(view), c.page) << c.kind << " " << c.origin;
        if (!c.sub_page)
            continue;
        gui::obj *host = page_of_view(view)->child_at(view, 0);
        EXPECT_TRUE(shown(host)) << c.origin;
        EXPECT_EQ(view_page_id(host_current(host)), c.sub_page) << c.origin;
        if (c.page == PAGE_OUTPUT) {
            EXPECT_EQ(output_page_index, 5u);
        }
    }
}

TEST_F(ChannelPages, EqHandleDragWritesFrequencyAndGainAndSelectsTheBox)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    gui::display_refresh(disp);
    eq_band *b = eq_graph_get_band(p->graph, 1);
    ASSERT_TRUE(b);
    int32_t x, y;
    eq_graph_handle_centre(p->graph, b, &x, &y);
    take_writes();
    touch(x, y, true);
    for (int i = 1; i <= 4; i++)
        touch(x + 10 * i, y - 8 * i, true);
    touch(x + 40, y - 32, false);
    pair_list w = take_writes();
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].first, in_id(3, 57));
    EXPECT_EQ(w[1].first, in_id(3, 58));
    EXPECT_GT(w[1].second, 500); // the gain went up
    EXPECT_EQ(p->selected, in_id(3, 57));
}

TEST_F(ChannelPages, OutputPageSourcePanelAndCompressor)
{
    param_set_quiet(5277, 0x0005);
    open(CH_OUTPUT, 16);
    chan_page *p = output_page_state;
    ASSERT_TRUE(p);
    EXPECT_TRUE(shown(p->aux_link)); // the main outputs reach the aux volume link
    std::vector<int> reads = take_reads();
    EXPECT_TRUE(contains(reads, 5277));
    for (int id = 4640; id <= 4645; id++)
        EXPECT_TRUE(contains(reads, id)) << id; // the compressor opened in the background
    gui::obj *chip = strip_source_chip(p->strip, 38);
    ASSERT_TRUE(chip);
    EXPECT_TRUE(shown(chip));
    EXPECT_FALSE(shown(strip_source_chip(p->strip, 39)));

    tap(p->comp);
    gui::obj *view = find_view(g_shell.root, PAGE_OUTCOMP);
    dyn_page *d = dyn_page_of(view);
    ASSERT_TRUE(d && shown(view));
    // The switch follows the mixer, not only taps.
    param_set(out_id(16, PC_OUT_COMP_ON), 1);
    EXPECT_TRUE(gui::switch_checked(d->comp_switch));
    page_param(g_shell.root, out_id(16, PC_OUT_COMP_ON), 0, true, true);
    EXPECT_FALSE(gui::switch_checked(d->comp_switch));
    take_writes();
    tap(d->comp_switch);
    EXPECT_EQ(take_writes(), (pair_list {{out_id(16, PC_OUT_COMP_ON), 1}}));

    // RATIO moves the other way.
    param_set_quiet(out_id(16, PC_OUT_COMP_RATIO), 20);
    tap(d->boxes[1]);
    tap(d->adjust.plus);
    EXPECT_EQ(take_writes(), (pair_list {{out_id(16, PC_OUT_COMP_RATIO), 19}}));
    tap(d->close);
    EXPECT_FALSE(shown(view));
}

TEST_F(ChannelPages, InputDynamicsSwitchToggles)
{
    open(CH_INPUT, 3);
    tap(input_page_state->gate);
    gui::obj *view = find_view(g_shell.root, PAGE_IN_CHARTS);
    dyn_page *d = dyn_page_of(view);
    ASSERT_TRUE(d && shown(view));
    param_set(in_id(3, PC_IN_GATE_ON), 5);
    take_writes();
    tap(d->gate_switch);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GATE_ON), 0}}));
    EXPECT_FALSE(gui::switch_checked(d->gate_switch));
    // Input 4's threshold leaves this dialog alone.
    param_set(in_id(4, PC_IN_GATE_THRESH), 12);
    EXPECT_STRNE(value_box_get_value(d->boxes[0]), "-12dB");
    param_set(in_id(3, PC_IN_GATE_THRESH), 12);
    EXPECT_STREQ(value_box_get_value(d->boxes[0]), "-12dB");
}

TEST_F(ChannelPages, HeadphoneToastStaysTwoSecondsAfterTheLastChange)
{
    show_headphone_toast();
    EXPECT_TRUE(headphone_toast_visible());
    advance(1500);
    show_headphone_toast();
    advance(1500);
    EXPECT_TRUE(headphone_toast_visible());
    advance(700);
    EXPECT_FALSE(headphone_toast_visible());
    // Its timer ends with what it draws on.
    show_headphone_toast();
    gui::obj_delete_children(gui::layer_top(disp));
    advance(300);
    EXPECT_FALSE(headphone_toast_visible());
    show_headphone_toast();
    EXPECT_TRUE(headphone_toast_visible());
    advance(2100);
    EXPECT_FALSE(headphone_toast_visible());
}

TEST_F(ChannelPages, GoldensAtDefaults)
{
    // What other pages show (the top bar's level bars) follows the defaults too.
    for (int id = 0; id <= ID_LAST; id++)
        announce_stored(param_id(id));
    open(CH_INPUT, 2);
    advance(200);
    EXPECT_EQ(golden("input_page"), "");
    tap(input_page_state->gate);
    advance(200);
    EXPECT_EQ(golden("input_dynamics"), "");
    open(CH_OUTPUT, 16);
    advance(200);
    EXPECT_EQ(golden("output_page"), "");
    tap(output_page_state->comp);
    advance(200);
    EXPECT_EQ(golden("output_compressor"), "");
    open(CH_INPUT, 26);
    tap(input_page_state->rename);
    advance(200);
    EXPECT_EQ(golden("rename_popup"), "");
}

TEST_F(ChannelPages, OutputStripShowsItsMeterAndNoPhantomCaption)
{
    open(CH_OUTPUT, 3);
    chan_page *p = output_page_state;
    EXPECT_TRUE(shown(strip_meter(p->strip, 0)));
    gui::obj *phantom = strip_part_obj(p->strip, STRIP_PART_PHANTOM);
    ASSERT_TRUE(phantom);
    EXPECT_FALSE(caption_drawn(phantom));
    EXPECT_FALSE(gui::obj_has_flag(phantom, gui::flag_clickable));
    // The hidden AUX VOL LINK leaves its room to the other buttons.
    gui::layout_update(disp);
    gui::obj *row = p->input_btn->parent;
    EXPECT_GE(p->input_btn->coords.x2, row->coords.x2 - 2);

    // The panel stays empty for an aux output, also when the link set changes.
    param_set(5277, 0x0005);
    EXPECT_FALSE(shown(strip_source_chip(p->strip, 38)));

    // A stereo input: +48V neither drawn nor clickable; a mono one has it back.
    open(CH_INPUT, 26);
    phantom = strip_part_obj(input_page_state->strip, STRIP_PART_PHANTOM);
    EXPECT_FALSE(caption_drawn(phantom));
    open(CH_INPUT, 3);
    EXPECT_TRUE(caption_drawn(phantom));
    EXPECT_TRUE(gui::obj_has_flag(phantom, gui::flag_clickable));
}

TEST_F(ChannelPages, BandArrowsScrollTheSevenBands)
{
    open(CH_OUTPUT, 3);
    chan_page *p = output_page_state;
    advance(100);
    gui::obj *row = p->band_row;
    gui::obj *band7 = p->eq_box[EQ_BOX_BAND1 + 6];
    gui::layout_update(disp);
    // Band 7 starts out of view: only the right arrow shows.
    EXPECT_GT(band7->coords.x2, row->coords.x2);
    EXPECT_FALSE(shown(p->arrow_left));
    ASSERT_TRUE(shown(p->arrow_right));
    tap(p->arrow_right);
    advance(1000);
    gui::layout_update(disp);
    EXPECT_LE(band7->coords.x2, row->coords.x2);
    EXPECT_TRUE(shown(p->arrow_left));
    EXPECT_FALSE(shown(p->arrow_right));
    tap(p->arrow_left);
    advance(1000);
    gui::layout_update(disp);
    EXPECT_GE(p->eq_box[EQ_BOX_BAND1]->coords.x1, row->coords.x1);
    EXPECT_FALSE(shown(p->arrow_left));
    EXPECT_TRUE(shown(p->arrow_right));
}

TEST_F(ChannelPages, LongPressOnAnAuxSendTogglesItsPFlag)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    param_set_quiet(in_id(3, 14), 1100);
    param_set_quiet(in_id(3, PC_IN_SEND_FX), 1100);
    take_writes();
    const struct {
        gui::obj *box;
        pair_list writes;
    } cases[] = {
        {p->sends[1], {{in_id(3, 14), 0x8000 | 1100}}},
        {p->sends[6], {}}, // FX sends have no P flag
        {p->sends[8], {}},
    };
    for (const auto &c : cases) {
        gui::point at = centre(c.box);
        touch(at.x, at.y, true);
        advance(1000);
        touch(at.x, at.y, false);
        EXPECT_EQ(take_writes(), c.writes) << value_box_get_title(c.box);
    }
}

TEST_F(ChannelPages, SignedZeroThresholdReadsZero)
{
    open(CH_OUTPUT, 2);
    tap(output_page_state->comp);
    dyn_page *d = dyn_page_of(find_view(g_shell.root, PAGE_OUTCOMP));
    ASSERT_TRUE(d);
    param_set(out_id(2, PC_OUT_COMP_THRESH), 0x8000);
    EXPECT_STREQ(value_box_get_value(d->boxes[0]), "0.0dB");
    param_set(out_id(2, PC_OUT_COMP_THRESH), 0x8000 | 55);
    EXPECT_STREQ(value_box_get_value(d->boxes[0]), "-5.5dB");
}

TEST_F(ChannelPages, TypedCharactersShowInTheNextFrame)
{
    open(CH_INPUT, 3);
    gui::obj *bar = strip_part_obj(input_page_state->strip, STRIP_PART_NAME);
    tap(bar);
    ASSERT_TRUE(text_edit_active());
    gui::display_refresh(disp);
    gui::obj *field = text_edit_field_obj();
    ASSERT_TRUE(field);
    auto pixels = [&] {
        std::vector<gui::color> v;
        for (gui::coord y = field->coords.y1; y <= field->coords.y2; y++)
            for (gui::coord x = field->coords.x1; x <= field->coords.x2; x++)
                v.push_back(gui::headless_pixel(disp, x, y));
        return v;
    };
    for (const char *ch : {"K", "i", "c", "k", "声"}) {
        std::vector<gui::color> before = pixels();
        text_edit_type(ch);
        advance(16); // one refresh period of the display
        EXPECT_NE(pixels(), before) << ch;
    }
    text_edit_cancel();
}

TEST_F(ChannelPages, MetersShowTheLouderOfInputs13And15AndPostFaderOutputs)
{
    // Nothing is asked for while the link is down.
    open(CH_INPUT, 12);
    take_reads();
    advance(120);
    EXPECT_TRUE(take_reads().empty());

    link_alive = true;
    read_finished_latch = true;
    auto byte = [](int db) { return uint16_t(uint8_t(int8_t(db))); };
    auto shown_as = [](int db) { return meter_segment_table[uint8_t(int8_t(db))] * 10; };
    // Input index 12 and 14 share no meter word: 8 and 9, both low bytes.
    param_set_quiet(8, uint16_t(byte(-40) | byte(-5) << 8));
    param_set_quiet(9, uint16_t(byte(-10) | byte(-1) << 8));
    advance(60);
    std::vector<int> reads = take_reads();
    EXPECT_TRUE(contains(reads, 8));
    EXPECT_TRUE(contains(reads, 9));
    chan_page *p = input_page_state;
    EXPECT_EQ(strip_get_meter_value(p->strip, 0), shown_as(-10));

    // Output index 3: the high byte of 2855, plus its own fader at -10 dB.
    param_set_quiet(out_id(3, PC_OUT_FADER), 1100);
    param_set_quiet(2855, uint16_t(byte(-50) | byte(-20) << 8));
    open(CH_OUTPUT, 3);
    advance(60);
    EXPECT_TRUE(contains(take_reads(), 2855));
    EXPECT_EQ(strip_get_meter_value(output_page_state->strip, 0), shown_as(-30));
    link_alive = false;
    read_finished_latch = false;
    // Down: the meter shows no level rather than the last one.
    advance(40);
    EXPECT_EQ(strip_get_meter_value(output_page_state->strip, 0), 0);
}

TEST_F(ChannelPages, EachSelectableControlStepsItsOwnCode)
{
    open(CH_INPUT, 26); // the first of a stereo pair: MAIN(R) is the partner's
    chan_page *p = input_page_state;
    gui::obj *pan = strip_part_obj(p->strip, STRIP_PART_PAN);
    const struct {
        gui::obj *control;
        param_id id;
    } cases[] = {
        {pan, in_id(26, PC_IN_PAN)},           {p->sends[0], in_id(26, 13)},
        {p->sends[5], in_id(26, 18)},          {p->sends[6], in_id(26, 33)},
        {p->sends[7], in_id(26, 34)},          {p->sends[8], in_id(26, 29)},
        {p->sends[9], in_id(27, 30)},          {p->phase, in_id(26, PC_IN_PHASE)},
        {p->eq_box[EQ_BOX_LP], in_id(26, 51)},
    };
    for (const auto &c : cases) {
        param_set_quiet(c.id, 0);
        chan_page_select(p, c.control);
        take_writes();
        tap(p->adjust.plus);
        // The store writes the partner of a linked pair too.
        pair_list w = take_writes();
        EXPECT_TRUE(std::any_of(w.begin(), w.end(), [&](auto &x) { return x.first == c.id; }))
            << c.id;
        EXPECT_FALSE(std::any_of(w.begin(), w.end(), [&](auto &x) {
            return x.first != c.id && x.first != c.id + 72 && x.first != c.id - 72;
        })) << c.id;
    }
}
