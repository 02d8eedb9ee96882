/*
 * Extends the scene UI fixture for the settings pages. SetUp builds the strip table before the
 * base rebuilds the page tree, then clears the lock state and factory mode. TearDown closes an
 * open text entry and the reset dialog, restores English and lets page toasts expire before the
 * base tears down. The helpers turn the base's recorded frames back into strings, and deliver
 * answers and results as text frames with the query and set codes.
 */
#include "tests/settings/settings_fixture.h"

#include "app/app_state.h"
#include "app/pages/settings.h"
#include "app/protocol/frame.h"
#include "app/protocol/lang.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/ui_common.h"
#include "platform/text_edit.h"

void SettingsTest::SetUp()
{
    strip_table_ensure(); // as start-up does: the top bar's layer buttons depend on it
    SceneUiTest::SetUp();
    lock_state_reset();
    factory_mode = false;
}

void SettingsTest::TearDown()
{
    // An entry still open from the test is cancelled before the pages it belongs to are torn down.
    if (text_edit_active())
        text_edit_cancel();
    close_reset_dialog();
    lock_state_reset();
    // Tests switch the language, so English is restored for whatever runs next.
    lang_select("en");
    lang_en = true;
    factory_mode = false;
    advance(2100); // the page toasts go
    SceneUiTest::TearDown();
}

gui::obj *SettingsTest::show(page_id page)
{
    navigate(root_view, page, true);
    advance(5);
    return find_view(root_view, page);
}

static std::vector<std::string> texts_of(const std::vector<sent_frame> &frames)
{
    std::vector<std::string> out;
    for (const sent_frame &f : frames)
        out.emplace_back(f.payload.begin(), f.payload.end());
    return out;
}

std::vector<std::string> SettingsTest::sets() const { return texts_of(sent_with(MSG_TEXT_SET)); }

std::vector<std::string> SettingsTest::queries() const
{
    return texts_of(sent_with(MSG_TEXT_QUERY));
}

void SettingsTest::answer(const std::string &text)
{
    receive(MSG_TEXT_QUERY, std::vector<uint8_t>(text.begin(), text.end()));
}

void SettingsTest::result(const std::string &text)
{
    receive(MSG_TEXT_SET, std::vector<uint8_t>(text.begin(), text.end()));
}

void SettingsTest::type(const char *text)
{
    ASSERT_TRUE(text_edit_active());
    // The text is typed between control 0x01 and a carriage return, and the return accepts the
    // entry.
    text_edit_control(0x01);
    text_edit_type(text);
    text_edit_control('\r');
}

std::string SettingsTest::toast_shown() const
{
    // A text from show_toast_text comes first; otherwise the other toast's text is used while it
    // is visible.
    if (*show_toast_text())
        return show_toast_text();
    return toast_visible() ? toast_text() : "";
}
