/*
 * Builds and runs the dialog frame shared by the dynamics and compressor dialogs. dyn_page_create
 * makes the dimmed view, the panel and the close button, and stores the dyn_page as the view's
 * user data. The owning page then adds boxes with dyn_box and headers with dyn_header, and calls
 * dyn_page_finish once to put the boxes into one radio group and add the adjust column. Picking a
 * box selects its parameter for this channel; the wheel (control 2) then steps that parameter. The
 * dyn_page is deleted together with its view.
 */
#include "app/pages/dyn_core.h"
#include "app/palette.h"

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/value_text.h"
#include "app/ui_common.h"
#include "app/widgets/value_box.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/widgets_switch.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// A null member means no selection: the drag step goes back to 10 px and the edit pen is hidden.
// Otherwise the box's tag code becomes this channel's id, an id past ID_LAST leaves SEL_NONE, and
// the pen is attached only for a positive selection.
void select_box(dyn_page *d, obj *member)
{
    if (!member) {
        d->selected = SEL_NONE;
        d->adjust.drag_px = 10;
        value_edit_hide(d);
        return;
    }
    param_id id = dyn_id(d, param_code(tag_get(member)));
    d->selected = id <= ID_LAST ? int(id) : SEL_NONE;
    d->adjust.drag_px = drag_px_per_step(id);
    if (d->selected > 0)
        value_edit_attach(member, id, d);
}

void radio_changed(radio_group *g, obj *member)
{
    auto *d = static_cast<dyn_page *>(radio_user_data(g));
    if (d)
        select_box(d, member);
}

void step(void *user, int direction)
{
    auto *d = static_cast<dyn_page *>(user);
    // The ratio parameter is stepped with reverse set, so the same turn moves it the other way
    // from the other boxes.
    bool reverse = d->selected > 0 && meta_param_code(param_id(d->selected)) == d->ratio_code;
    chan_step(d->selected, direction, 0, reverse);
}

void close_clicked(gui::event *e)
{
    auto *d = static_cast<dyn_page *>(gui::event_user_data(e));
    dyn_page_clear_selection(d);
    // The host of the owning page holds this view.
    if (obj *host = d->view->parent)
        gui::obj_show(host, false);
}

void view_deleted(gui::event *e)
{
    // The pen and the radio group are released before the dyn_page they point back to is deleted.
    auto *d = static_cast<dyn_page *>(gui::event_user_data(e));
    value_edit_forget(d);
    radio_destroy(d->radio);
    delete d;
}

} // namespace

param_id dyn_id(const dyn_page *d, param_code code)
{
    param_id id = id_of(d->type, d->index, code);
    // Any id past ID_LAST becomes PARAM_ID_NONE, so callers can test one value.
    return id <= ID_LAST ? id : PARAM_ID_NONE;
}

dyn_page *dyn_page_create(obj *view, unsigned type)
{
    // Value-initialised, so every boxes slot starts null; dyn_box relies on that to find the next
    // free slot.
    auto *d = new dyn_page {};
    d->view = view;
    d->type = type;
    d->selected = SEL_NONE;
    // Inputs and outputs keep their compressor ratio under different codes, so the reversed
    // parameter is chosen by the channel type.
    d->ratio_code = type == CH_INPUT ? PC_IN_COMP_RATIO : PC_OUT_COMP_RATIO;
    d->adjust.drag_px = 10;
    d->adjust.step = step;
    d->adjust.user = d;
    gui::obj_set_user_data(view, d);
    gui::obj_listen(view, view_deleted, gui::ev_delete, d);

    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_pct(60), 0x0000, 0, 0);
    gui::set_text_color(view, pal_white);
    gui::set_text_font(view, font_get(18));
    gui::obj_set_flag(view, gui::flag_scrollable, false);

    d->panel = dialog_panel_create(view, gui::pct(80), gui::pct(80), 12, 12);
    set_flex(d->panel, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 4);

    d->close = dialog_close_create(d->panel);
    gui::obj_listen(d->close, close_clicked, gui::ev_clicked, d);
    return d;
}

obj *dialog_close_create(obj *panel)
{
    obj *close = gui::obj_create(panel);
    set_box_style(close, 48, 48, 0, gui::opa_cover, 0x0000, gui::radius_circle, 2);
    gui::set_bg_color(close, pal_red, gui::state_pressed);
    gui::set_border_color(close, 0xC618);
    // The close button is placed by hand, outside the panel's row flex.
    gui::obj_set_flag(close, gui::flag_ignore_layout, true);
    gui::obj_set_flag(close, gui::flag_scrollable, false);
    gui::obj_place(close, gui::align::top_left, -6, -6);
    obj *x = gui::label_create(close);
    gui::label_set_text(x, "\xEF\x80\x8D"); // the close glyph
    gui::set_text_color(x, 0xC618);
    gui::obj_center(x);
    gui::obj_set_flag(x, gui::flag_clickable, false);
    return close;
}

dyn_page *dyn_page_of(obj *view)
{
    return view ? static_cast<dyn_page *>(gui::obj_user_data(view)) : nullptr;
}

obj *dyn_box(dyn_page *d, obj *parent, const char *title, const char *value, param_code code)
{
    obj *b = value_box_create(parent);
    value_box_set_title(b, lang_text(title));
    value_box_set_value(b, lang_text(value));
    gui::set_height(b, gui::pct(100));
    gui::set_flex_grow(b, 1);
    tag_set(b, int(code));
    // Each box takes the first empty slot. A box made after all DYN_BOXES slots are full is still
    // returned but not stored, so it joins no radio group.
    for (obj *&slot : d->boxes)
        if (!slot) {
            slot = b;
            break;
        }
    return b;
}

obj *dyn_header(obj *parent, const char *title, int width_pct)
{
    obj *row = gui::obj_create(parent);
    set_box_style(row, gui::pct(width_pct), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::space_between, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    obj *l = gui::label_create(row);
    gui::label_set_text(l, lang_text(title));
    gui::set_text_font(l, font_get(24));
    obj *sw = gui::switch_create(row);
    return sw;
}

void dyn_page_finish(dyn_page *d)
{
    // Null slots are skipped, so the radio group gets only the boxes that were actually made, in
    // creation order.
    obj *members[DYN_BOXES];
    int n = 0;
    for (obj *b : d->boxes)
        if (b)
            members[n++] = b;
    d->radio = radio_create(members, n);
    radio_set_user_data(d->radio, d);
    radio_set_callback(d->radio, radio_changed);
    obj *col = adjust_column_create(d->panel, &d->adjust, 100);
    gui::set_bg_opa(col, gui::opa_cover);
    gui::set_bg_color(col, pal_panel_dark);
    // The adjust column is added after the close button, so the button is raised again to stay on
    // top.
    gui::obj_bring_to_front(d->close);
}

void dyn_page_clear_selection(dyn_page *d)
{
    radio_select(d->radio, nullptr);
    select_box(d, nullptr);
}

void dyn_page_show(obj *view)
{
    dyn_page *d = dyn_page_of(view);
    if (!d)
        return;
    gui::obj_bring_to_front(d->close);
    dyn_page_clear_selection(d);
}

void dyn_page_hide(obj *view)
{
    if (dyn_page *d = dyn_page_of(view))
        dyn_page_clear_selection(d);
}

void dyn_page_step(obj *view, int control, int direction)
{
    dyn_page *d = dyn_page_of(view);
    // A dialog that is not on screen edits nothing: its host may be hidden
    // while the dialog stays the host's current page.
    if (!d || control != 2)
        return;
    // Walks from the view up to the root; one hidden ancestor is enough to drop the step.
    for (const obj *o = view; o; o = o->parent)
        if (gui::obj_has_flag(o, gui::flag_hidden))
            return;
    step(d, direction);
}

void dyn_page_follow(dyn_page *d, unsigned index)
{
    // Whatever was selected belonged to the channel shown before: neither the
    // wheel nor the edit pen may keep changing it.
    dyn_page_clear_selection(d);
    d->index = index;
    d->opened = true;
}

void dyn_box_show(dyn_page *d, param_code code)
{
    param_id id = dyn_id(d, code);
    // Every box tagged with the code is updated, with both the text and the progress bar.
    for (obj *b : d->boxes)
        if (b && tag_get(b) == int(code)) {
            value_box_set_value(b, format_param(id));
            value_box_set_progress(b, id_percent(id));
        }
}
