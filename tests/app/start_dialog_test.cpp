// The start dialog's controls and results, in the headless display.
#include <gtest/gtest.h>

#include <cstring>

#include "app/app_state.h"
#include "app/protocol/lang.h"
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
#include "gui/widgets_dropdown.h"
#include "platform/link.h"
#include "platform/resdisk.h"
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

gui::obj *find_label(gui::obj *o, const char *text)
{
    if (gui::obj_is_kind(o, &gui::label_class) && std::strcmp(gui::label_text(o), text) == 0)
        return o;
    for (uint32_t i = 0; i < gui::obj_child_count(o); i++)
        if (gui::obj *hit = find_label(gui::obj_child(o, (int32_t)i), text))
            return hit;
    return nullptr;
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

// English when chosen; the speed is typed as digits only, in the dialog's own
// font; the port list opens inside the dialog's 560 x 350 window.
TEST(StartDialog, EnglishDigitsOnlySpeedAndTheListInsideTheWindow)
{
    resdisk_mount();
    lang_register(lang_list);
    lang_select("en");
    fresh_screen();
    int result = -1;
    start_dialog_build(gui::screen_active(), &result);
    advance(20);
    gui::obj *root = gui::screen_active();
    for (const char *text : {"Port:", "Baud rate:", "OK", "CANCEL"})
        EXPECT_TRUE(find_label(root, text)) << text;
    EXPECT_STREQ(gui::checkbox_text(start_dialog_control(SD_CHECK_FIRST)), "No spectrum");

    // Letters and signs are refused, digits go in; a paste with a letter is
    // refused whole. The field covers the box exactly: it keeps the 16-pixel
    // font (the entry's own larger font would make it taller).
    gui::obj *speed = start_dialog_control(SD_SPEED);
    tap(230, 95);
    ASSERT_TRUE(text_edit_active());
    EXPECT_EQ(gui::obj_height(text_edit_field_obj()), gui::obj_height(speed));
    text_edit_type("5a7-6,0 0");
    EXPECT_EQ(text_edit_field().text, "57600");
    text_edit_set_clipboard([] { return std::string("12x"); }, nullptr);
    text_edit_control(TF_CTRL_V);
    EXPECT_EQ(text_edit_field().text, "57600");
    advance(20);
    gui::headless_screenshot(test_display(), "start_dialog_typing.png");
    text_edit_control(TF_ENTER);
    text_edit_set_clipboard(nullptr, nullptr);
    // The port takes any text still.
    tap(230, 45);
    ASSERT_TRUE(text_edit_active());
    text_edit_type("COM3");
    text_edit_control(TF_ENTER);
    tap_obj(start_dialog_control(SD_OK));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(serial_speed, 57600);
    EXPECT_STREQ(serial_port_name, "COM3");
    std::strcpy(serial_port_name, "COM8");
    serial_speed = 128000;
    g_store_options = {};
    heartbeat_enabled = true;

    // The drop-down list of ten ports opens inside the window.
    gui::display *d = gui::headless_new(START_DIALOG_WIDTH, START_DIALOG_HEIGHT);
    gui::display_set_default(d);
    start_dialog_build(gui::screen_active(d), &result);
    gui::obj *port = start_dialog_control(SD_PORT);
    gui::dropdown_open(port);
    advance(20);
    gui::obj *list = gui::dropdown_list(port);
    ASSERT_TRUE(list);
    EXPECT_GE(list->coords.y1, 0);
    EXPECT_LT(list->coords.y2, START_DIALOG_HEIGHT);
    EXPECT_LT(list->coords.x2, START_DIALOG_WIDTH);
    gui::headless_screenshot(d, "start_dialog_list.png");
    gui::display_delete(d);
    gui::display_set_default(test_display());
    lang_select("zh-cn");
}
