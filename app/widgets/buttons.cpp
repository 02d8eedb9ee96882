/*
 * Implements three button widget classes on the toolkit's base class. Grad and flat buttons share
 * one instance layout and event handler. Their text label is made only when the first non-empty
 * text arrives, so every text call must be ready for a null label. A channel button is built once
 * at creation as a column: a transparent top holder with the title label, then a name bar that
 * grows to fill the rest and holds the name label. Its event handler copies the button's pressed
 * or checked state onto the title and the bar so that they restyle with it. Each public function
 * checks the object's class pointer before casting, so calls on any other kind of object do
 * nothing or return null.
 */
#include "app/widgets/buttons.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "app/palette.h"
#include "app/widgets/widget_base.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// The toolkit object must be the first member, so an obj pointer of this class can be cast to the
// struct; the class records sizeof(text_button) so the extra field is allocated with the object.
struct text_button {
    obj base;
    obj *label;
};

// Every part pointer is set once in channel_button_create and never replaced, so the setters and
// accessors below can use them without creating anything.
struct channel_button {
    obj base;
    obj *title;
    obj *name_bar;
    obj *name;
    obj *top;
};

void text_button_event(const gui::obj_class *cls, gui::event *e) { gui::class_event_base(cls, e); }

// The title and the name bar follow the button's pressed or checked look. A press that
// is lost (a scroll took over, the pointer left) ends the pressed look too.
void channel_button_event(const gui::obj_class *cls, gui::event *e)
{
    gui::class_event_base(cls, e);
    // Events that bubble up from the title or name bar, and events on a button being deleted, are
    // left to the base handler alone.
    if (e->target_deleted || e->target != e->current)
        return;
    switch (e->code) {
    case gui::ev_pressed:
    case gui::ev_released:
    case gui::ev_press_lost:
    case gui::ev_value_changed: {
        channel_button *b = (channel_button *)e->target;
        // A press shows the checked look only while it lasts: once neither state is set, on is
        // false and the title and bar drop their checked state, which swaps the title text back to
        // white and the bar back to its normal colour.
        bool on = gui::obj_has_state(&b->base, gui::state_checked) ||
                  gui::obj_has_state(&b->base, gui::state_pressed);
        if (b->title)
            gui::obj_set_state(b->title, gui::state_checked, on);
        if (b->name_bar)
            gui::obj_set_state(b->name_bar, gui::state_checked, on);
        break;
    }
    default: break;
    }
}

// Both text-button classes share the text_button layout, so the text functions accept either one
// and reject anything else, null included.
bool is_text_button(const obj *o)
{
    return o && (o->cls == &grad_button_class || o->cls == &flat_button_class);
}

} // namespace

// The classes differ only in their name, instance size and default size; grad and flat buttons
// share one instance layout and event handler.
const gui::obj_class grad_button_class = {
    &gui::base_class, nullptr, nullptr, text_button_event, sizeof(text_button), 80, 40, 0, 0,
    "grad_button"};
const gui::obj_class flat_button_class = {
    &gui::base_class, nullptr, nullptr, text_button_event, sizeof(text_button), 80, 40, 0, 0,
    "flat_button"};
const gui::obj_class channel_button_class = {
    &gui::base_class, nullptr, nullptr, channel_button_event, sizeof(channel_button), 100, 60, 0, 0,
    "channel_button"};

obj *grad_button_create(obj *parent)
{
    // A failed creation returns null before any style is applied, so callers must check the
    // result.
    obj *o = widget_create_themed(&grad_button_class, parent);
    if (!o)
        return nullptr;
    gui::set_pad_all(o, 0);
    gui::set_radius(o, 4);
    gui::set_bg_opa(o, gui::opa_cover);
    gui::set_bg_color(o, pal_button_top);
    gui::set_bg_grad_color(o, pal_panel_dark);
    gui::set_bg_grad_dir(o, gui::grad_dir::ver);
    gui::set_border_width(o, 1);
    gui::set_border_opa(o, 102);
    // Pressed and checked get the same gradient, so a toggled grad button looks just like one
    // being held down.
    for (gui::selector s : {gui::state_pressed, gui::state_checked}) {
        gui::set_bg_color(o, pal_selected_blue, s);
        gui::set_bg_grad_color(o, pal_selected_blue_dark, s);
    }
    // Corner clipping is set for the default state and again for the checked state, so content
    // stays inside the rounded corners in both.
    gui::set_clip_corner(o, true);
    gui::set_clip_corner(o, true, gui::state_checked);
    return o;
}

obj *flat_button_create(obj *parent)
{
    obj *o = widget_create_themed(&flat_button_class, parent);
    if (!o)
        return nullptr;
    gui::set_pad_all(o, 0);
    gui::set_radius(o, 4);
    gui::set_bg_opa(o, gui::opa_cover);
    gui::set_bg_color(o, pal_button_top);
    gui::set_border_width(o, 1);
    gui::set_border_opa(o, 102);
    // Scheme 0 falls into the default case and gives the default pressed and checked colours.
    flat_button_set_scheme(o, 0);
    return o;
}

void flat_button_set_text(obj *button, const char *text)
{
    if (!is_text_button(button))
        return;
    text_button *b = (text_button *)button;
    // A null pointer and an empty string are both treated as empty text.
    bool empty = !text || !text[0];
    // The label is created lazily, so a button that only ever gets empty text never gets a label
    // at all.
    if (!b->label) {
        if (empty)
            return;
        b->label = gui::label_create(button);
        gui::set_text_color(b->label, gui::color_white);
        gui::set_text_align(b->label, gui::text_align::center);
        gui::obj_center(b->label);
    }
    gui::label_set_text(b->label, empty ? "" : text);
    gui::obj_show(b->label, !empty);
}

void flat_button_set_text_fmt(obj *button, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The first pass only measures: with a null buffer, vsnprintf returns the length the text
    // would need. For example, "%d dB" with 12 gives n = 5 and a 6-byte buffer, which leaves room
    // for the terminator.
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    char *buf = (char *)malloc(size_t(n) + 1);
    if (!buf)
        return;
    // The first pass used up the argument list, so it is started again before the second pass
    // writes the text.
    va_start(ap, fmt);
    vsnprintf(buf, size_t(n) + 1, fmt, ap);
    va_end(ap);
    flat_button_set_text(button, buf);
    free(buf);
}

obj *flat_button_label(const obj *button)
{
    return is_text_button(button) ? ((const text_button *)button)->label : nullptr;
}

void flat_button_set_scheme(obj *button, int scheme)
{
    // Schemes 1 to 4 derive the border from the background by lightening it by 76, which keeps
    // each border in the same hue as its fill.
    struct colours {
        gui::color bg, border;
    };
    colours c;
    switch (scheme) {
    case 1: c = {0xE002, gui::color_lighten(0xE002, 76)}; break;
    case 2: c = {0xF4C0, gui::color_lighten(0xF4C0, 76)}; break;
    case 3: c = {0x156C, gui::color_lighten(0x156C, 76)}; break;
    case 4: c = {0x2567, gui::color_lighten(0x2567, 76)}; break;
    // Schemes 5 to 7 and the default give both colours directly instead of deriving the border.
    case 5: c = {0x12E3, 0x1E26}; break;
    case 6: c = {0x8050, 0xC8D9}; break;
    case 7: c = {0xE505, 0xFEE5}; break;
    default: c = {pal_selected_blue, 0x061E}; break;
    }
    // Only the pressed and checked states are recoloured. The border turns fully opaque there,
    // against the opacity of 102 set at creation for the default state.
    for (gui::selector s : {gui::state_pressed, gui::state_checked}) {
        gui::set_bg_color(button, c.bg, s);
        gui::set_border_color(button, c.border, s);
        gui::set_border_opa(button, gui::opa_cover, s);
    }
}

obj *channel_button_create(obj *parent)
{
    obj *o = widget_create_themed(&channel_button_class, parent);
    if (!o)
        return nullptr;
    channel_button *b = (channel_button *)o;
    // With space_between along the column, the top holder sits at the top and the name bar at the
    // bottom. The bar's flex grow then takes up whatever height is left.
    gui::flex_set(o, gui::flex_flow::column);
    gui::flex_align_set(o, gui::flex_align::space_between, gui::flex_align::center,
                        gui::flex_align::center);
    gui::set_pad_gap(o, 0);
    gui::set_pad_all(o, 0);
    gui::set_radius(o, 4);
    gui::set_bg_color(o, pal_frame);
    gui::set_bg_opa(o, gui::opa_cover);
    gui::set_border_width(o, 1);
    gui::set_border_color(o, pal_frame);
    gui::set_border_opa(o, gui::opa_cover);
    // The background and border colours apply to both states, matching how the event handler
    // treats pressed and checked alike.
    for (gui::selector s : {gui::state_checked, gui::state_pressed}) {
        gui::set_bg_color(o, 0xFCC0, s);
        gui::set_border_color(o, 0xFCC0, s);
    }
    gui::set_clip_corner(o, true);

    // The top holder is sized to its content and is neither clickable nor scrollable, so presses
    // on it go to the button.
    b->top = gui::obj_create(o);
    gui::set_size(b->top, gui::pct(100), gui::size_content);
    gui::set_bg_opa(b->top, gui::opa_0);
    gui::set_border_width(b->top, 0);
    gui::set_pad_all(b->top, 0);
    gui::obj_set_flag(b->top, gui::flag_clickable | gui::flag_scrollable, false);

    b->title = gui::label_create(b->top);
    gui::set_pad_all(b->title, 0);
    gui::set_text_font(b->title, font_get(16));
    gui::set_text_color(b->title, gui::color_white);
    // The title turns black in the checked state, which channel_button_event sets while the button
    // is pressed or checked.
    gui::set_text_color(b->title, gui::color_black, gui::state_checked);
    gui::set_text_align(b->title, gui::text_align::center);
    gui::obj_set_flag(b->title, gui::flag_checkable, true);
    gui::obj_center(b->title);

    // The name bar stretches to the full width and fills the remaining column height. It is never
    // shorter than 16, even when the name is hidden.
    b->name_bar = gui::obj_create(o);
    gui::set_width(b->name_bar, gui::pct(100));
    gui::set_flex_grow(b->name_bar, 1);
    gui::set_min_height(b->name_bar, 16);
    gui::set_pad_all(b->name_bar, 0);
    gui::set_bg_opa(b->name_bar, gui::opa_cover);
    gui::set_bg_color(b->name_bar, pal_control_bg);
    gui::set_bg_color(b->name_bar, 0x146A, gui::state_checked);
    gui::set_bg_color(b->name_bar, 0x146A, gui::state_pressed);
    gui::set_radius(b->name_bar, 0);
    gui::set_border_width(b->name_bar, 0);
    gui::obj_set_flag(b->name_bar, gui::flag_clickable | gui::flag_scrollable, false);

    b->name = gui::label_create(b->name_bar);
    gui::set_text_color(b->name, gui::color_white);
    gui::set_text_align(b->name, gui::text_align::center);
    gui::obj_center(b->name);
    return o;
}

void channel_button_set_title(obj *button, const char *text)
{
    // A null text clears the title; a non-channel button is ignored.
    if (button && button->cls == &channel_button_class)
        gui::label_set_text(((channel_button *)button)->title, text ? text : "");
}

void channel_button_set_name(obj *button, const char *text)
{
    if (!button || button->cls != &channel_button_class)
        return;
    obj *name = ((channel_button *)button)->name;
    bool empty = !text || !text[0];
    gui::label_set_text(name, empty ? "" : text);
    // Hiding the name label when it is empty leaves only the coloured bar showing.
    gui::obj_show(name, !empty);
}

obj *channel_button_title(const obj *button)
{
    // Null for a non-channel button; for a channel button the part is always non-null, because
    // every part is made at creation.
    return button && button->cls == &channel_button_class ? ((channel_button *)button)->title
                                                          : nullptr;
}

obj *channel_button_name_bar(const obj *button)
{
    return button && button->cls == &channel_button_class ? ((channel_button *)button)->name_bar
                                                          : nullptr;
}

obj *channel_button_name(const obj *button)
{
    return button && button->cls == &channel_button_class ? ((channel_button *)button)->name
                                                          : nullptr;
}
