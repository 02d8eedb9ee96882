// The channel pages in the headless display: opening, selection and the adjust
// column, typed values, the popup, remote changes, the dialogs and the toast.
#include <algorithm>
#include <cstring>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/dyn_core.h"
#include "app/pages/home.h"
#include "app/pages/rename_popup.h"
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
    EXPECT_STREQ(value_box_get_value(p->sends[9]), format_value(16, 1000));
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

    // The drag pad: one step per drag step (5 px for the gain), upwards positive.
    gui::point c = centre(p->adjust.pad);
    touch(c.x, c.y, true);
    touch(c.x, c.y - 6, true);
    touch(c.x, c.y - 11, true);
    touch(c.x, c.y - 11, false);
    EXPECT_EQ(take_writes(), (pair_list {{in_id(3, PC_IN_GAIN), 22}}));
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
}

TEST_F(ChannelPages, BackFollowsTheReturnTarget)
{
    open(CH_INPUT, 3, ORIGIN_BRIEF);
    chan_page *p = input_page_state;
    tap(p->back);
    gui::obj *home_host = page_of_view(g_shell.root)->child_at(g_shell.root, 0);
    EXPECT_EQ(view_page_id(host_current(home_host)), PAGE_BRIEF);
    open(CH_OUTPUT, 3, ORIGIN_LAYER);
    tap(output_page_state->back);
    EXPECT_EQ(view_page_id(host_current(home_host)), PAGE_LAYER);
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
    EXPECT_FALSE(shown(p->aux_link));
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
