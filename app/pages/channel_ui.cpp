/*
 * Builds the adjust column, a plus button, a drag pad and a minus button, which all report steps
 * through the column's `step` callback. It also runs a single edit pen and a single text entry
 * shared by every page, held in file-scope variables and keyed by an owner pointer.
 * value_edit_attach shows the pen over a box, a tap on the pen opens text entry over the value,
 * and accepted text reaches the owner's callback only while that owner still holds the entry.
 * value_edit_forget drops both for an owner and cancels its entry. The last helpers compute meter
 * readings: a falling display level and a post-fader level that includes DCA faders.
 */
#include "app/pages/channel_ui.h"
#include "app/palette.h"

#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/pages/channel_core.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "app/widgets/option_box.h"
#include "app/widgets/value_box.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/indev.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

using gui::obj;

namespace {

// The plus button steps by +1 and any other target steps by -1. It also listens to long-press
// repeat, so holding a button keeps stepping.
void step_clicked(gui::event *e)
{
    auto *a = static_cast<adjust_column *>(gui::event_user_data(e));
    int dir = gui::event_target(e) == a->plus ? +1 : -1;
    if (a->step)
        a->step(a->user, dir);
}

// Active arrows are fully opaque and recoloured green. Idle arrows are 30% opaque with no
// recolour.
void arrows_active(adjust_column *a, bool on)
{
    for (obj *img : {a->arrow_up, a->arrow_down}) {
        gui::set_image_opa(img, on ? gui::opa_cover : gui::opa_pct(30));
        gui::set_image_recolor(img, pal_green);
        gui::set_image_recolor_opa(img, on ? gui::opa_cover : gui::opa_0);
    }
}

void pad_event(gui::event *e)
{
    auto *a = static_cast<adjust_column *>(gui::event_user_data(e));
    gui::indev *in = gui::event_indev(e);
    // With no input device the point is taken as 0,0.
    gui::point p = in ? gui::indev_point(in) : gui::point {0, 0};
    switch (gui::event_code_of(e)) {
    case gui::ev_pressed:
        a->pressed = true;
        a->last_y = p.y;
        arrows_active(a, true);
        break;
    case gui::ev_pressing: {
        if (!a->pressed)
            break;
        // A drag_px of zero or less falls back to 5 pixels per step.
        int px = a->drag_px > 0 ? a->drag_px : 5;
        int moved = a->last_y - p.y; // upwards positive
        // With px 5, last_y 100 and the finger at 88, moved is 12. That gives two upward steps,
        // leaves last_y at 90 and carries 2 pixels into the next event.
        while (moved >= px || moved <= -px) {
            int dir = moved > 0 ? +1 : -1;
            a->last_y -= dir * px;
            moved -= dir * px;
            if (a->step)
                a->step(a->user, dir);
        }
        break;
    }
    // A lost press ends the drag the same way a release does, so the arrows are not left lit.
    case gui::ev_released:
    case gui::ev_press_lost:
        a->pressed = false;
        arrows_active(a, false);
        break;
    default: break;
    }
}

obj *step_button(obj *parent, const char *text, adjust_column *a)
{
    obj *b = flat_button_create(parent);
    gui::set_size(b, gui::pct(100), 48);
    gui::set_bg_color(b, pal_control_bg);
    gui::set_border_width(b, 2);
    gui::set_border_color(b, pal_frame);
    gui::set_border_opa(b, gui::opa_cover);
    gui::set_bg_color(b, pal_pressed_orange, gui::state_pressed);
    flat_button_set_text(b, text);
    if (obj *l = flat_button_label(b))
        gui::set_text_font(l, font_get(24));
    gui::obj_listen(b, step_clicked, gui::ev_short_clicked, a);
    gui::obj_listen(b, step_clicked, gui::ev_long_pressed_repeat, a);
    return b;
}

// ---- edit pen and text entry
void *edit_owner; // page whose edit pen is shown
obj *edit_box;
void *entry_owner; // page whose text entry is open
void (*entry_done)(void *, uint16_t, const char *);
// Each open increments this value and passes it to the close hook. A close arriving from an
// earlier request then no longer matches and leaves the newer owner in place.
uintptr_t entry_gen; // tells the end of one request from the next

void entry_closed(void *gen)
{
    if (uintptr_t(gen) != entry_gen)
        return;
    entry_owner = nullptr;
    entry_done = nullptr;
}

// Text is delivered only to the owner that still holds the entry and has a callback.
void entry_accepted(obj *, uint16_t id, uint8_t, void *user, const char *text)
{
    if (user && user == entry_owner && entry_done)
        entry_done(user, id, text);
}

void entry_open(obj *over, const gui::area &a, void *owner, uint16_t id, uint16_t flags,
                const char *initial, void (*done)(void *, uint16_t, const char *))
{
    text_edit_open(entry_accepted, &a, over, id, flags, owner, initial);
    entry_owner = owner;
    entry_done = done;
    text_edit_on_close(entry_closed, reinterpret_cast<void *>(++entry_gen));
}

void value_typed(void *, uint16_t id, const char *text) { chan_typed_value(id, text); }

void pen_clicked(obj *box, uint16_t id, uint16_t, void *user)
{
    // Taps are ignored from a page that no longer holds the pen, and on a box other than the one
    // it was attached to.
    if (user != edit_owner || box != edit_box)
        return;
    // Over the value: the value area of a value box, the chosen row of an option box.
    gui::area a = box->coords;
    if (value_box_is(box)) {
        a = value_box_get_value_area(box);
    } else {
        int row = option_box_get_selected(box);
        if (row >= 0)
            a = option_box_get_row_area(box, row);
    }
    // The entry starts with the formatted current value, and accepted text goes through
    // chan_typed_value.
    entry_open(box, a, user, id, TEXT_EDIT_TAP_ACCEPTS, format_param(id), value_typed);
}

} // namespace

obj *adjust_column_create(obj *parent, adjust_column *a, int width)
{
    obj *col = gui::obj_create(parent);
    set_box_style(col, width, gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    gui::set_max_width(col, width);
    set_flex(col, gui::flex_flow::column, gui::flex_align::space_between, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(col, gui::flag_scrollable, false);
    a->plus = step_button(col, "+", a);
    a->pad = gui::obj_create(col);
    set_box_style(a->pad, gui::pct(100), -1, 0, gui::opa_cover, pal_control_bg, 6, 0);
    gui::obj_set_flag(a->pad, gui::flag_scrollable, false);
    // Press lock keeps the pad pressed when the finger slides off it, so a drag keeps stepping.
    gui::obj_set_flag(a->pad, gui::flag_press_lock, true);
    gui::obj_listen(a->pad, pad_event, gui::ev_all, a);
    a->arrow_up = gui::img_create(a->pad);
    gui::img_set_src(a->arrow_up, res_path("res/assets/arrow/img_arrow_up.png"));
    gui::obj_place(a->arrow_up, gui::align::top_mid, 0, 16);
    a->arrow_down = gui::img_create(a->pad);
    gui::img_set_src(a->arrow_down, res_path("res/assets/arrow/img_arrow_down.png"));
    gui::obj_place(a->arrow_down, gui::align::bottom_mid, 0, -40);
    obj *hint = gui::img_create(a->pad);
    gui::img_set_src(hint, res_path("res/common/img_drag.png"));
    gui::set_image_opa(hint, gui::opa_pct(50));
    gui::obj_place(hint, gui::align::bottom_left, 12, -12);
    // The images are not clickable, so presses over them reach the pad.
    for (obj *o : {a->arrow_up, a->arrow_down, hint})
        gui::obj_set_flag(o, gui::flag_clickable, false);
    arrows_active(a, false);
    a->minus = step_button(col, "-", a);
    return col;
}

void value_edit_attach(obj *box, param_id id, void *owner)
{
    edit_owner = owner;
    edit_box = box;
    // The layout is updated before coordinates are read, so the pen sits over the box's final
    // position.
    gui::layout_update();
    gui::area a = box->coords;
    edit_button_show(pen_clicked, &a, true, box, id, 0, owner);
}

void value_edit_hide(void *owner)
{
    // Only the current owner can hide the pen. Calls from other pages do nothing.
    if (edit_owner && edit_owner == owner) {
        edit_button_hide();
        edit_owner = nullptr;
        edit_box = nullptr;
    }
}

void value_edit_forget(void *owner)
{
    value_edit_hide(owner);
    if (entry_owner && entry_owner == owner) {
        text_edit_cancel();
        entry_owner = nullptr;
        entry_done = nullptr;
    }
}

// This is true for this box whichever owner holds the pen.
bool value_edit_shown_for(const obj *box) { return edit_owner && edit_box == box; }

void owned_text_entry(obj *over, void *owner, const char *initial,
                      void (*done)(void *, uint16_t, const char *))
{
    // The entry is placed over the whole object with id 0 and accepts empty text.
    gui::layout_update();
    entry_open(over, over->coords, owner, 0, TEXT_EDIT_TAP_ACCEPTS | TEXT_EDIT_EMPTY_OK, initial,
               done);
}

// Meters run only once the read-finished latch is set.
bool meters_running() { return read_finished_latch; }

int meter_next(int current, int level_db, double offset_db)
{
    // Truncation goes toward zero, so -3.7 becomes -3. The clamp then keeps the value between -127
    // and 100.
    int target = int(std::trunc(level_db + offset_db));
    target = std::clamp(target, -127, 100);
    // The cast through int8_t maps negative levels to the top of the table, so -1 indexes entry
    // 255.
    int v = meter_segment_table[uint8_t(int8_t(target))] * 10;
    // The reading can fall by at most 5 per call. With current 300 and a table entry of 20, the
    // result is max(200, 295) = 295.
    return std::max(v, current - 5);
}

double meter_post_fader_db(unsigned type, unsigned index)
{
    double db = id_real(id_of(type, index, PCODE_FADER));
    strip_no s = strip_no_of(type, index);
    // The fader level of each of the four DCAs that the strip belongs to is added to the channel's
    // own fader.
    for (unsigned d = 0; d < 4; d++)
        if (strip_in_dca(d, s))
            db += id_real(id_of(CH_DCA, d, PCODE_FADER));
    return db;
}
