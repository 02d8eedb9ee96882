// The start dialog's controls and results, in the headless display.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_state.h"
#include "app/protocol/store_hooks.h"
#include "app/start_dialog.h"
#include "app_fixture.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/headless.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/widgets_checkbox.h"
#include "platform/link.h"
#include "platform/text_edit.h"

namespace {

void tap(gui::coord x, gui::coord y)
{
    gui::display *d = test_display();
    gui::headless_touch(d, x, y, true);
    advance(40);
    gui::headless_touch(d, x, y, false);
    advance(40);
}

void tap_obj(gui::obj *o)
{
    gui::layout_update();
    tap((o->coords.x1 + o->coords.x2) / 2, (o->coords.y1 + o->coords.y2) / 2);
}

} // namespace

TEST(StartDialog, ControlsAndConfirmedChoices)
{
    fresh_screen();
    int result = -1;
    start_dialog_build(gui::screen_active(), &result);
    gui::layout_update();
    gui::obj *port = start_dialog_control(SD_PORT);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->coords.x1, 190);
    EXPECT_EQ(port->coords.y1, 30);
    EXPECT_EQ(gui::obj_width(port), 130);
    gui::obj *check9 = start_dialog_control(SD_CHECK_FIRST + 8);
    EXPECT_EQ(check9->coords.y1, 270);
    EXPECT_TRUE(gui::checkbox_checked(check9));
    EXPECT_FALSE(gui::checkbox_checked(start_dialog_control(SD_CHECK_FIRST)));

    // The port text is typed over the box (at most 11 characters).
    tap(230, 45);
    ASSERT_TRUE(text_edit_active());
    text_edit_type("COM12345678901");
    text_edit_control(TF_ENTER);
    // The speed is picked as typed text too.
    tap(230, 95);
    ASSERT_TRUE(text_edit_active());
    text_edit_type("57600");
    text_edit_control(TF_ENTER);

    gui::checkbox_set_checked(start_dialog_control(SD_CHECK_FIRST + 0), true);
    gui::checkbox_set_checked(start_dialog_control(SD_CHECK_FIRST + 2), true);
    gui::checkbox_set_checked(start_dialog_control(SD_CHECK_FIRST + 5), true);
    gui::checkbox_set_checked(start_dialog_control(SD_CHECK_FIRST + 8), false);
    heartbeat_enabled = true;
    trace_tx = false;
    tap_obj(start_dialog_control(SD_OK));
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(serial_port_name, "COM12345678");
    EXPECT_EQ(serial_speed, 57600);
    EXPECT_TRUE(g_store_options.disable_spectrum);
    EXPECT_FALSE(heartbeat_enabled);
    EXPECT_TRUE(trace_tx);
    EXPECT_FALSE(trace_rx);
    EXPECT_FALSE(g_store_options.print_friendly_writes);
    heartbeat_enabled = true;
    trace_tx = false;
    g_store_options = {};
}

TEST(StartDialog, CancelLeavesTheSettings)
{
    fresh_screen();
    int result = -1;
    start_dialog_build(gui::screen_active(), &result);
    std::strcpy(serial_port_name, "COM8");
    tap_obj(start_dialog_control(SD_CANCEL));
    EXPECT_EQ(result, 0);
    EXPECT_STREQ(serial_port_name, "COM8");
}
