// (Runs after page_test.cpp: typing on a name bar changes the strip for good.)
// Faults found in use of the channel pages: edits that outlive a channel
// switch, the popup's icon, the main right output's solo, blank names.
#include <algorithm>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_page.h"
#include "app/pages/channel_ui.h"
#include "app/pages/dyn_core.h"
#include "app/pages/rename_popup.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/shell_hooks.h"
#include "app/widgets/channel_strip.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "page_fixture.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

namespace {

// The channel switch of the panel's keys and the layer buttons: a select on
// the page already shown.
void switch_channel(unsigned kind, unsigned index)
{
    page_select(g_shell.root, int(kind), int(index), true);
}

// Replaces the whole text of the open entry and accepts it.
void type_over(const char *text)
{
    text_edit_control(0x01); // select all
    text_edit_control(0x08); // and delete it
    text_edit_type(text);
    text_edit_control('\r');
}

} // namespace

TEST_F(ChannelPages, DynamicsDialogDropsItsSelectionWhenTheChannelChanges)
{
    const struct {
        unsigned kind, from, to;
        page_id dialog;
    } cases[] = {
        {CH_INPUT, 3, 4, PAGE_IN_CHARTS},
        {CH_OUTPUT, 3, 4, PAGE_OUTCOMP},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.dialog);
        open(c.kind, c.from);
        chan_page *p = c.kind == CH_INPUT ? input_page_state : output_page_state;
        tap(c.kind == CH_INPUT ? p->gate : p->comp);
        dyn_page *d = dyn_page_of(find_view(g_shell.root, c.dialog));
        ASSERT_TRUE(d);
        tap(d->boxes[1]); // the compressor threshold
        ASSERT_GT(d->selected, 0);
        take_writes();

        switch_channel(c.kind, c.to);
        EXPECT_EQ(d->selected, SEL_NONE);
        EXPECT_FALSE(value_edit_shown_for(d->boxes[1]));
        page_step(g_shell.root, 2, +1, true); // the wheel
        EXPECT_TRUE(take_writes().empty());

        // Open again, select, then hide the host without the close button:
        // the hidden dialog takes no step either.
        tap(c.kind == CH_INPUT ? p->gate : p->comp);
        tap(d->boxes[1]);
        gui::obj_show(p->host, false);
        page_step(g_shell.root, 2, +1, true);
        EXPECT_TRUE(take_writes().empty());
    }
}

TEST_F(ChannelPages, NameBeingTypedIsCancelledByAChannelSwitch)
{
    open(CH_INPUT, 3);
    chan_page *p = input_page_state;
    tap(strip_part_obj(p->strip, STRIP_PART_NAME));
    ASSERT_TRUE(text_edit_active());
    switch_channel(CH_INPUT, 4);
    EXPECT_FALSE(text_edit_active());
    text_edit_type("Kick");
    text_edit_control('\r');
    EXPECT_STREQ(chan_name(4), "");
    EXPECT_STREQ(chan_name(3), "");
}

TEST_F(ChannelPages, RenamePopupWritesTheIconOnlyWhenOneWasChosen)
{
    ASSERT_GT(ch_icons_count(), 3);
    const uint16_t stored[] = {uint16_t(ch_icons_count() + 5), 3};
    for (uint16_t icon : stored) {
        SCOPED_TRACE(icon);
        param_set_quiet(param_id(ID_STRIP_ICON + 5), icon);
        open(CH_INPUT, 5);
        take_writes();
        tap(input_page_state->rename);
        tap(rename_popup_name_button());
        text_edit_type("Vox");
        text_edit_control('\r');
        tap(rename_popup_ok());
        EXPECT_STREQ(chan_name(5), "Vox");
        EXPECT_TRUE(take_writes().empty());
        EXPECT_EQ(param_get(param_id(ID_STRIP_ICON + 5)), icon);
    }
    // A tapped tile is written.
    tap(input_page_state->rename);
    tap(rename_popup_tile(1));
    tap(rename_popup_ok());
    EXPECT_EQ(take_writes(), (pair_list {{ID_STRIP_ICON + 5, 1}}));
}

TEST_F(ChannelPages, MainRightSoloUsesItsOwnWord)
{
    // The main pair at no solo.
    for (unsigned o : {OUTPUT_MAIN_L, OUTPUT_MAIN_R})
        for (param_code c : {PC_OUT_SOLO, PC_OUT_SOLO2})
            param_set_quiet(out_id(o, c), 0);
    open(CH_OUTPUT, OUTPUT_MAIN_R);
    chan_page *p = output_page_state;
    EXPECT_FALSE(strip_get_monitor(p->strip));
    take_writes();
    tap(strip_part_obj(p->strip, STRIP_PART_SOLO));
    pair_list w = take_writes();
    EXPECT_NE(
        std::find(w.begin(), w.end(),
                  std::make_pair(int(out_id(OUTPUT_MAIN_R, PC_OUT_SOLO2)), int(SOLO_ON_LEVEL))),
        w.end());
    EXPECT_EQ(param_get(out_id(OUTPUT_MAIN_R, PC_OUT_SOLO)), 0);
    EXPECT_TRUE(strip_get_monitor(p->strip)); // the button stays in
    // The mixer switches it off and on again in code 85.
    param_set_quiet(out_id(OUTPUT_MAIN_R, PC_OUT_SOLO2), 0);
    page_param(g_shell.root, out_id(OUTPUT_MAIN_R, PC_OUT_SOLO2), 0, true, true);
    EXPECT_FALSE(strip_get_monitor(p->strip));
    param_set_quiet(out_id(OUTPUT_MAIN_R, PC_OUT_SOLO2), SOLO_ON_LEVEL);
    page_param(g_shell.root, out_id(OUTPUT_MAIN_R, PC_OUT_SOLO2), SOLO_ON_LEVEL, true, true);
    EXPECT_TRUE(strip_get_monitor(p->strip));
}

TEST_F(ChannelPages, BlankNamesAreTheDefaultNameOnThePageAndInThePopup)
{
    const struct {
        const char *typed, *stored;
    } cases[] = {{"  ", ""}, {" Kick  ", "Kick"}, {"", ""}};
    // Typing on the name bar changes its font for good; the later tests'
    // pictures want the bar as it was.
    open(CH_INPUT, 3);
    gui::obj *bar = strip_part_obj(input_page_state->strip, STRIP_PART_NAME);
    const gui::font *font = gui::get_text_font(bar);
    const gui::coord pads[] = {gui::get_pad_top(bar), gui::get_pad_bottom(bar),
                               gui::get_pad_left(bar), gui::get_pad_right(bar)};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        open(CH_INPUT, 3);
        chan_page *p = input_page_state;
        tap(strip_part_obj(p->strip, STRIP_PART_NAME));
        type_over(c.typed);
        EXPECT_STREQ(chan_name(3), c.stored);
        const char *shown = c.stored[0] ? c.stored : strip_long_name(CH_INPUT, 3);
        EXPECT_STREQ(gui::label_text(strip_part_obj(p->strip, STRIP_PART_NAME)), shown);

        chan_name_typed(CH_INPUT, 3, "Other");
        tap(p->rename);
        tap(rename_popup_name_button());
        type_over(c.typed);
        tap(rename_popup_ok());
        EXPECT_STREQ(chan_name(3), c.stored);
        EXPECT_STREQ(gui::label_text(strip_part_obj(p->strip, STRIP_PART_NAME)), shown);
    }
    gui::set_text_font(bar, font);
    gui::set_pad_top(bar, pads[0]);
    gui::set_pad_bottom(bar, pads[1]);
    gui::set_pad_left(bar, pads[2]);
    gui::set_pad_right(bar, pads[3]);
}
