// Text entry in the headless display: the field over an area, the character
// rules, accept and cancel, taps outside, and the edit-pen button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/headless.h"
#include "gui/indev.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/timer.h"
#include "platform/text_edit.h"

namespace {

// Tests for the headless text-entry request. Each test opens a request through the fixture, which
// places the field over a fixed area with id 9 and the fixture as user pointer. It then drives the
// field with typed text, control codes, keys or taps, and checks the field contents or the calls
// recorded by done. The clipboard is routed to clip_text through the get/set pair registered in
// SetUp. TearDown cancels any request still open so it cannot carry into the next test. The
// edit-pen tests use their own pen callback and globals instead of done.
struct done_call {
    uint16_t id;
    uint8_t flags;
    std::string text;
    void *user;
};
// Every accept appends here in call order; SetUp clears it, so an empty vector means the request
// ended without accepting.
std::vector<done_call> done_calls;

void done(gui::obj *, uint16_t id, uint8_t flags, void *user, const char *text)
{
    // text is copied into a std::string here, so the record does not depend on the buffer the
    // caller passes.
    done_calls.push_back({id, flags, text, user});
}

std::string clip_text;
std::string clip_get() { return clip_text; }
void clip_set(const std::string &s) { clip_text = s; }

// A full tap for the headless touch device: press, let 40 ms of timers run, release, and run 40 ms
// more, so the press and the release are each processed before the next step.
void tap(int x, int y)
{
    gui::display *d = test_display();
    gui::headless_touch(d, x, y, true);
    advance(40);
    gui::headless_touch(d, x, y, false);
    advance(40);
}

class TextEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        fresh_screen();
        done_calls.clear();
        // The hooks are set again for every test, so pastes read and copies write only this file's
        // clip_text.
        text_edit_set_clipboard(clip_get, clip_set);
    }
    // Ends a request a test left open without accepting it, so the next fresh_screen starts with
    // no field active.
    void TearDown() override { text_edit_cancel(); }
    void open(uint16_t flags, const char *initial)
    {
        // The area spans x 100..399 and y 100..139, which the first test checks and the tap test
        // uses.
        gui::area a = gui::area_of(100, 100, 300, 40);
        text_edit_open(done, &a, nullptr, 9, flags, this, initial);
    }
};

} // namespace

TEST_F(TextEntry, OpensOverTheAreaWithTheTextSelected)
{
    open(0, "Vocal");
    ASSERT_TRUE(text_edit_active());
    gui::layout_update();
    gui::obj *f = text_edit_field_obj();
    EXPECT_EQ(f->coords.x1, 100);
    EXPECT_EQ(f->coords.y1, 100);
    EXPECT_EQ(gui::obj_width(f), 300);
    EXPECT_GE(gui::obj_height(f), 40);
    // The mask behind the field is shown while the request is active; accepting hides it again.
    EXPECT_FALSE(gui::obj_has_flag(text_edit_mask_obj(), gui::flag_hidden));
    // Typing replaces the selected text.
    text_edit_type("K");
    text_edit_type("ick");
    EXPECT_EQ(text_edit_field().text, "Kick");
    text_edit_control(TF_ENTER);
    ASSERT_EQ(done_calls.size(), 1u);
    EXPECT_EQ(done_calls[0].text, "Kick");
    EXPECT_EQ(done_calls[0].id, 9);
    EXPECT_EQ(done_calls[0].user, this);
    EXPECT_FALSE(text_edit_active());
    // The field object outlives the request and is only hidden, so text_edit_field_obj can still
    // be queried after Enter.
    EXPECT_TRUE(gui::obj_has_flag(text_edit_field_obj(), gui::flag_hidden));
    EXPECT_TRUE(gui::obj_has_flag(text_edit_mask_obj(), gui::flag_hidden));
}

TEST_F(TextEntry, EmptyTextNeedsBit14AndFlagsPassOnlyTheLowByte)
{
    // 0x12AB has neither 0x4000 nor 0x8000 set, so the empty text left by Backspace cannot be
    // accepted and Enter ends the request with no done call.
    open(0x12AB, "x");
    text_edit_control(TF_BACKSPACE);
    text_edit_control(TF_ENTER);
    EXPECT_TRUE(done_calls.empty()); // cancelled silently
    EXPECT_FALSE(text_edit_active());

    // With the empty-ok bit added, the same empty text is accepted; done receives 0xAB, the low
    // byte of the flags, and the higher bits are dropped.
    open(TEXT_EDIT_EMPTY_OK | 0x2AB, "x");
    text_edit_key(tf_key::del);
    text_edit_control(TF_ENTER);
    ASSERT_EQ(done_calls.size(), 1u);
    EXPECT_EQ(done_calls[0].text, "");
    EXPECT_EQ(done_calls[0].flags, 0xAB);
}

TEST_F(TextEntry, EscCancels)
{
    open(TEXT_EDIT_EMPTY_OK, "abc");
    text_edit_type("z");
    text_edit_control(TF_ESC);
    EXPECT_TRUE(done_calls.empty());
    EXPECT_FALSE(text_edit_active());
    // Enter or Esc inside committed text ends the request there.
    open(0, "");
    // The carriage return inside the typed text accepts with what came before it, so done sees
    // "ab".
    text_edit_type("ab\rcd");
    ASSERT_EQ(done_calls.size(), 1u);
    EXPECT_EQ(done_calls[0].text, "ab");
}

TEST_F(TextEntry, AtMost31CharactersAreTyped)
{
    open(0, "");
    std::string thirty_one(31, 'a');
    // Thirty-one characters is the most the field takes by typing.
    text_edit_type(thirty_one.c_str());
    EXPECT_EQ(text_edit_field().text, thirty_one);
    text_edit_type("b"); // the 32nd is refused
    // A three-byte character is refused at the limit just like a letter, since the count is in
    // characters.
    text_edit_type("中");
    EXPECT_EQ(tf_length(text_edit_field()), 31);
    text_edit_control(TF_BACKSPACE); // backspace still works
    EXPECT_EQ(tf_length(text_edit_field()), 30);
    // With one place free, only the first character of "中文" is taken, which leaves 31 characters
    // and 93 bytes.
    text_edit_type("中文"); // counted in characters, not bytes
    EXPECT_EQ(tf_length(text_edit_field()), 31);
    EXPECT_EQ(text_edit_field().text, std::string(30, 'a') + "中");
    // Home followed by Delete removes the first 'a'. Undo brings it back to 31, so removing and
    // undoing both work when the field is full.
    text_edit_key(tf_key::home);
    text_edit_key(tf_key::del); // Delete works at the limit
    EXPECT_EQ(tf_length(text_edit_field()), 30);
    text_edit_control(TF_CTRL_Z); // and so does undo
    EXPECT_EQ(tf_length(text_edit_field()), 31);
}

TEST_F(TextEntry, PastedCarriageReturnsAreRemovedAndTheResultIsCutAt255Bytes)
{
    open(0, "");
    clip_text = "line1\r\nline2\r";
    // Ctrl-V on the empty field inserts the clipboard with every '\r' removed, so both "\r\n" and
    // the lone trailing '\r' lose their carriage return.
    text_edit_control(TF_CTRL_V);
    text_edit_control(TF_ENTER);
    ASSERT_EQ(done_calls.size(), 1u);
    EXPECT_EQ(done_calls[0].text, "line1\nline2");

    // A long paste: 100 three-byte characters; 255 bytes hold exactly 85 of them.
    clip_text.clear();
    for (int i = 0; i < 100; i++)
        clip_text += "中";
    open(0, "");
    text_edit_control(TF_CTRL_V);
    text_edit_control(TF_ENTER);
    ASSERT_EQ(done_calls.size(), 2u);
    // Pasting is not held to the 31-character typing limit. The accepted text is cut at 255 bytes,
    // which is 85 of the 100 characters.
    EXPECT_EQ(done_calls[1].text.size(), 255u);
    // A cut never splits a character.
    clip_text = "a";
    for (int i = 0; i < 100; i++)
        clip_text += "中";
    open(0, "");
    text_edit_control(TF_CTRL_V);
    text_edit_control(TF_ENTER);
    // With one leading byte, 1 + 3 × 85 = 256 bytes is over the limit, so the cut stops after 84
    // characters: 1 + 252 = 253 bytes.
    EXPECT_EQ(done_calls[2].text.size(), 253u);
}

TEST_F(TextEntry, CopyCutAndCursorKeys)
{
    open(0, "abc");
    clip_text.clear();
    // The opening selection covers "abc", so copying needs no select-all first.
    text_edit_control(TF_CTRL_C);
    EXPECT_EQ(clip_text, "abc");
    text_edit_key(tf_key::left); // leaves the selection at the start
    text_edit_type("x");
    EXPECT_EQ(text_edit_field().text, "xabc");
    text_edit_key(tf_key::end);
    text_edit_control(TF_BACKSPACE);
    EXPECT_EQ(text_edit_field().text, "xab");
    text_edit_control(TF_CTRL_A);
    // Ctrl-A then Ctrl-X empties the field and puts the whole text on the clipboard.
    text_edit_control(TF_CTRL_X);
    EXPECT_EQ(text_edit_field().text, "");
    EXPECT_EQ(clip_text, "xab");
    // Composing text is held apart from text and does not count as typed.
    text_edit_compose("ni");
    EXPECT_EQ(text_edit_field().composing, "ni");
    // Committing the composed character clears the composition and inserts the character.
    text_edit_type("你");
    EXPECT_EQ(text_edit_field().composing, "");
    EXPECT_EQ(text_edit_field().text, "你");
}

TEST_F(TextEntry, ATapOutsideAcceptsOnlyWithBit15)
{
    open(0, "keep");
    // (900, 600) lies outside the field. Without the tap-accepts flag, the tap ends the request
    // without calling done.
    tap(900, 600);
    EXPECT_TRUE(done_calls.empty());
    EXPECT_FALSE(text_edit_active());

    open(TEXT_EDIT_TAP_ACCEPTS, "keep");
    // (200, 120) is inside the field's area, so the tap neither accepts nor cancels.
    tap(200, 120); // on the field itself: nothing
    EXPECT_TRUE(text_edit_active());
    tap(900, 600);
    ASSERT_EQ(done_calls.size(), 1u);
    EXPECT_EQ(done_calls[0].text, "keep");
}

TEST_F(TextEntry, ANewRequestReplacesTheOld)
{
    open(0, "first");
    gui::area a = gui::area_of(10, 10, 100, 40);
    // Opening a second request while one is active replaces it. The first request's done is never
    // called, and only the second one's id and text reach done.
    text_edit_open(done, &a, nullptr, 2, 0, nullptr, "second");
    text_edit_control(TF_ENTER);
    ASSERT_EQ(done_calls.size(), 1u);
    EXPECT_EQ(done_calls[0].id, 2);
    EXPECT_EQ(done_calls[0].text, "second");
}

namespace {
int pen_calls;
uint16_t pen_id, pen_flags;
// Unlike done, the pen callback receives the full 16-bit flags.
void pen(gui::obj *, uint16_t id, uint16_t flags, void *)
{
    pen_calls++;
    pen_id = id;
    pen_flags = flags;
}
} // namespace

TEST_F(TextEntry, EditPenSitsAtTheRightEndOfTheArea)
{
    gui::obj *box = gui::obj_create(gui::screen_active());
    gui::obj_move_to(box, 200, 300);
    gui::set_size(box, 400, 60);
    gui::set_border_width(box, 2);
    gui::layout_update();
    // With an object and no area, the button is parented to box and placed against its right edge.
    edit_button_show(pen, nullptr, false, box, 5, 0x8001, nullptr);
    gui::layout_update();
    gui::obj *b = edit_button_obj();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->parent, box);
    // box spans x 200..599, so the button ends at 597, two pixels in from the right edge because
    // of the border.
    EXPECT_EQ(b->coords.x2, box->coords.x2 - 2); // inside the border
    EXPECT_EQ(b->coords.y1, box->coords.y1);
    pen_calls = 0;
    gui::obj_send(b, gui::ev_short_clicked);
    EXPECT_EQ(pen_calls, 1);
    EXPECT_EQ(pen_id, 5);
    EXPECT_EQ(pen_flags, 0x8001);

    gui::area a = gui::area_of(50, 60, 300, 40);
    // With an area and no object, the button moves to the active screen and aligns to the area. It
    // ends at x = 50 + 300 − 1 = 349, at the area's top y of 60.
    edit_button_show(pen, &a, true, nullptr, 6, 0, nullptr);
    gui::layout_update();
    EXPECT_EQ(b->parent, gui::screen_active());
    EXPECT_EQ(b->coords.x2, 349);
    EXPECT_EQ(b->coords.y1, 60);
    // Hiding leaves the object in place but hidden, and a click on it then no longer reaches the
    // pen callback.
    edit_button_hide();
    EXPECT_TRUE(gui::obj_has_flag(b, gui::flag_hidden));
    pen_calls = 0;
    gui::obj_send(b, gui::ev_short_clicked);
    EXPECT_EQ(pen_calls, 0);
}
