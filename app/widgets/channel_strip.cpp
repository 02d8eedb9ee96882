/*
 * Builds a channel strip widget as a flex column: a value line, enter, mute, solo and +48V boxes,
 * a pan text and slider, and a fader area. The fader area holds the fader, a meter column with
 * one, two or four meters, and a caption; a name bar and a free-floating icon follow. Clicks and
 * value changes on the children go through on_child, which turns them into a single callback with
 * an action code. The source panel and the badge are made on first use and float over the +48V and
 * pan rows. They are placed from layout coordinates at once and again by a deferred call, which is
 * cancelled when the strip goes. The source panel's chip table is heap memory kept in the panel's
 * user data and freed when the panel is deleted.
 */
#include "app/widgets/channel_strip.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/strips.h"
#include "app/protocol/value_text.h"
#include "app/widgets/fader.h"
#include "app/widgets/level_meter.h"
#include "app/widgets/pan_slider.h"
#include "app/widgets/widget_base.h"
#include "gui/event.h"
#include "gui/image.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_image.h"

using gui::obj;

namespace {

constexpr int FADER_KIND = 15; // the fader level's value kind

// Strip numbers of the panel's chips: inputs, effect returns, outputs.
constexpr int SRC_INPUTS = 34, SRC_FX = 4, SRC_OUTPUTS = 18;
constexpr int SRC_FX_FIRST = SRC_INPUTS;               // 34
constexpr int SRC_OUT_FIRST = SRC_INPUTS + SRC_FX;     // 38
constexpr int SRC_CHIPS = SRC_OUT_FIRST + SRC_OUTPUTS; // 56

// Chips are indexed by strip number, not by position on screen; headers are indexed by section
// number.
struct source_panel {
    obj *headers[3]; // IN, OUT, EFX
    obj *chips[SRC_CHIPS];
};

// meter_layout is 0, 1 or 2 for one, two or four meters, and the meters slots beyond that count
// are null. source_panel and badge are null until first shown. The style lives inside the object:
// strip_ctor initialises it and strip_dtor resets it.
struct channel_strip {
    gui::obj base;
    int index;
    strip_event_cb cb;
    void *user_data;
    gui::style style;
    obj *value_line;
    obj *enter, *mute, *solo, *phantom;
    obj *pan_text, *pan;
    obj *source_panel;
    obj *badge;
    obj *fader_caption;
    obj *fader_area, *fader_row;
    obj *meter_column;
    obj *fader;
    obj *meters[STRIP_METERS];
    int meter_layout;
    obj *name;
    obj *icon;
};

channel_strip *as_strip(const obj *o)
{
    return o && o->cls == &channel_strip_class ? (channel_strip *)o : nullptr;
}

// Without a callback, child actions are dropped silently.
void report(channel_strip *s, int action)
{
    if (s->cb)
        s->cb(&s->base, action, s->user_data);
}

// ---- the built-in default icon: a ring, drawn in the icon's recolour

constexpr int ICON_SIZE = 18;
// The image is built on the first successful call and cached in a static, so all strips share it.
// If allocation fails, null is returned and the next call tries again.
gui::image *default_icon()
{
    static gui::image *img = nullptr;
    if (img)
        return img;
    img = gui::image_new(ICON_SIZE, ICON_SIZE, gui::color_format::rgb565a8);
    if (!img)
        return nullptr;
    gui::color *px = gui::image_colors(img);
    uint8_t *alpha = gui::image_alpha(img);
    for (int y = 0; y < ICON_SIZE; y++)
        for (int x = 0; x < ICON_SIZE; x++) {
            // Doubled offsets from the centre keep the maths in integers: dx and dy are odd and
            // run from -17 to 17. Pixel (8, 8) gives d2 = 2, inside the dot. Corner (0, 0) gives
            // d2 = 578, past the ring and so transparent. Every pixel is white, so only the alpha
            // shapes the icon and the image recolour tints it.
            int dx = 2 * x - (ICON_SIZE - 1), dy = 2 * y - (ICON_SIZE - 1);
            int d2 = dx * dx + dy * dy; // four times the squared distance
            bool ring = d2 <= 17 * 17 && d2 >= 11 * 11;
            bool dot = d2 <= 5 * 5;
            px[y * ICON_SIZE + x] = gui::color_white;
            alpha[y * ICON_SIZE + x] = (ring || dot) ? 255 : 0;
        }
    return img;
}

// ---- boxes: content-high objects with one centred label

obj *make_box(obj *parent, const char *text, bool checkable, gui::color bg, gui::color active,
              gui::coord border)
{
    // The box is 90% wide with a label centred in it; its text is first looked up through
    // lang_text. The label is stored as the box's user data, which strip_box_label reads back.
    obj *b = gui::obj_create(parent);
    gui::set_size(b, gui::pct(90), gui::size_content);
    gui::set_pad_all(b, 8);
    gui::set_radius(b, 4);
    gui::set_border_width(b, border);
    gui::set_border_color(b, 0x0000);
    gui::set_border_opa(b, gui::opa_cover);
    gui::set_bg_opa(b, gui::opa_cover);
    gui::set_bg_color(b, bg);
    gui::set_bg_color(b, active, gui::state_pressed);
    // Only checkable boxes toggle and keep the active colour when checked. The enter box is not
    // checkable, so it only flashes its colour while pressed.
    if (checkable) {
        gui::set_bg_color(b, active, gui::state_checked);
        gui::obj_set_flag(b, gui::flag_checkable, true);
    }
    gui::obj_set_flag(b, gui::flag_scrollable, false);
    obj *l = gui::label_create(b);
    gui::label_set_text(l, lang_text(text));
    gui::set_text_color(l, gui::color_white);
    gui::obj_center(l);
    gui::obj_set_user_data(b, l);
    return b;
}

// Meters are placed by hand inside the meter column so they line up with the fader's travel
// instead of the full column height.
void place_meters(channel_strip *s)
{
    if (!s->fader || !s->meter_column)
        return;
    int top = fader_get_travel_top(s->fader), bottom = fader_get_travel_bottom(s->fader);
    // Example: travel top 20 and bottom 200 give height 182 and y 19, so a meter covers rows 19 to
    // 200.
    int height = bottom - top + 2;
    if (height < 0)
        height = 0;
    if (s->meter_layout == 0) {
        gui::set_pad_hor(s->meter_column, 4);
        if (s->meters[0]) {
            gui::obj_move_to(s->meters[0], 0, top - 1);
            gui::obj_resize(s->meters[0], gui::pct(100), height);
        }
        return;
    }
    gui::set_pad_hor(s->meter_column, 0);
    gui::coord c = gui::obj_width(s->meter_column);
    if (s->meter_layout == 1) {
        // Two meters with a gap of 4: a column width of 40 gives w = 18 and x = 0 and 22, so the
        // second meter ends exactly at 40.
        gui::coord w = (c - 4) / 2;
        const gui::coord xs[2] = {0, w + 4};
        for (int k = 0; k < 2; k++)
            if (s->meters[k]) {
                gui::obj_move_to(s->meters[k], xs[k], top - 1);
                gui::obj_resize(s->meters[k], w, height);
            }
    } else {
        gui::coord w = (c - 8) / 4;
        // Four meters with gaps of 2, 4 and 2: a column width of 40 gives w = 8 and x = 0, 10, 22
        // and 32, so the last meter ends at 40.
        const gui::coord xs[4] = {0, w + 2, 2 * w + 6, 3 * w + 8};
        for (int k = 0; k < 4; k++)
            if (s->meters[k]) {
                gui::obj_move_to(s->meters[k], xs[k], top - 1);
                gui::obj_resize(s->meters[k], w, height);
            }
    }
}

obj *new_meter(channel_strip *s)
{
    obj *m = meter_create(s->meter_column);
    meter_set_range(m, 0, 100);
    // A new meter starts at a random value between 0 and 100 until real values arrive.
    meter_set_value(m, rand() % 101);
    return m;
}

// ---- overlays (source panel and badge), placed over the +48V and pan rows

// Top-left of o relative to the strip's content origin.
gui::point content_pos(const channel_strip *s, const obj *o)
{
    // Subtracting the strip's own corner and insets gives a position usable with obj_move_to for a
    // child of the strip.
    const obj *st = &s->base;
    return gui::point {o->coords.x1 - st->coords.x1 - gui::obj_inset_left(st),
                       o->coords.y1 - st->coords.y1 - gui::obj_inset_top(st)};
}

void place_overlays(channel_strip *s)
{
    if (s->source_panel) {
        // The panel spans from the +48V box's top-left to the pan slider's bottom-right. Negative
        // sizes, possible before layout has run, are clamped to 0.
        gui::point a = content_pos(s, s->phantom);
        gui::point b = content_pos(s, s->pan);
        gui::coord w = b.x + gui::area_width(s->pan->coords) - a.x;
        gui::coord h = b.y + gui::area_height(s->pan->coords) - a.y;
        gui::obj_move_to(s->source_panel, a.x, a.y);
        gui::obj_resize(s->source_panel, w > 0 ? w : 0, h > 0 ? h : 0);
    }
    if (s->badge) {
        gui::point a = content_pos(s, s->phantom);
        gui::obj_move_to(s->badge, a.x, a.y);
    }
}

void deferred_place(void *p) { place_overlays((channel_strip *)p); }

void schedule_place(channel_strip *s)
{
    // Cancelling first keeps at most one deferred placement pending per strip, however many size
    // changes arrive.
    gui::async_cancel(deferred_place, s);
    gui::async_call(deferred_place, s);
}

void place_overlay_now(channel_strip *s)
{
    // The layout is updated first so the coordinates read by place_overlays are current. The
    // deferred call then places the overlays again once any layout that happens before it has run.
    gui::obj_update_layout(&s->base);
    place_overlays(s);
    schedule_place(s);
}

void source_panel_deleted(gui::event *e)
{
    // Only the panel's own delete event frees the chip table, and the pointer is cleared, so
    // strip_set_source_panel and the accessors see null afterwards.
    if (e->target != e->current)
        return;
    free(e->current->user_data);
    e->current->user_data = nullptr;
}

obj *source_section(obj *panel, const char *title, obj **header)
{
    obj *sec = gui::obj_create(panel);
    gui::set_size(sec, gui::pct(100), gui::size_content);
    gui::set_pad_all(sec, 0);
    gui::set_pad_gap(sec, 2);
    gui::set_bg_opa(sec, gui::opa_0);
    gui::set_border_width(sec, 0);
    gui::set_radius(sec, 0);
    gui::flex_set(sec, gui::flex_flow::row_wrap);
    gui::obj_set_flag(sec, gui::flag_clickable | gui::flag_scrollable, false);
    obj *h = gui::label_create(sec);
    gui::label_set_text(h, title);
    gui::set_width(h, gui::pct(100));
    gui::set_text_align(h, gui::text_align::center);
    gui::set_text_color(h, 0xC618);
    gui::set_text_font(h, widget_font_small());
    gui::obj_show(h, false);
    *header = h;
    return sec;
}

obj *source_chip(obj *section, const char *text, gui::color bg)
{
    obj *c = gui::label_create(section);
    gui::label_set_text(c, text);
    gui::set_pad_all(c, 2);
    gui::set_text_font(c, widget_font_small());
    gui::set_bg_opa(c, gui::opa_cover);
    gui::set_bg_color(c, bg);
    gui::obj_show(c, false);
    return c;
}

obj *make_source_panel(channel_strip *s)
{
    // The zeroed table belongs to the panel: it is stored as the panel's user data and freed by
    // source_panel_deleted. On failure, no panel is made and null is returned.
    source_panel *sp = (source_panel *)calloc(1, sizeof(source_panel));
    if (!sp)
        return nullptr;
    obj *p = gui::obj_create(&s->base);
    gui::obj_set_user_data(p, sp);
    gui::obj_listen(p, source_panel_deleted, gui::ev_delete, nullptr);
    // This size is only a starting point; place_overlays resizes the panel to cover the +48V and
    // pan rows.
    gui::set_size(p, gui::pct(90), 100);
    gui::set_pad_all(p, 2);
    gui::set_pad_gap(p, 2);
    gui::set_bg_opa(p, gui::opa_0);
    gui::set_radius(p, 4);
    gui::set_border_width(p, 1);
    gui::set_border_color(p, pal_panel_light);
    gui::set_border_opa(p, gui::opa_cover);
    gui::flex_set(p, gui::flex_flow::column);
    gui::obj_set_flag(p, gui::flag_clickable, false);

    gui::color in_bg = gui::palette_main(gui::palette::cyan);
    gui::color out_bg = gui::palette_main(gui::palette::red);
    // Short names are taken once, now.
    obj *in = source_section(p, "IN", &sp->headers[0]);
    // Sections are created as IN, OUT, EFX, so the outputs appear above the effect returns even
    // though their chip numbers come after them.
    for (int i = 0; i < SRC_INPUTS; i++)
        sp->chips[i] = source_chip(in, strip_short_name(CH_INPUT, unsigned(i)), in_bg);
    obj *out = source_section(p, "OUT", &sp->headers[1]);
    for (int i = 0; i < SRC_OUTPUTS; i++)
        sp->chips[SRC_OUT_FIRST + i] =
            source_chip(out, strip_short_name(CH_OUTPUT, unsigned(i)), out_bg);
    obj *fx = source_section(p, "EFX", &sp->headers[2]);
    for (int i = 0; i < SRC_FX; i++)
        sp->chips[SRC_FX_FIRST + i] = source_chip(fx, strip_short_name(CH_FX, unsigned(i)), in_bg);
    return p;
}

void set_faded(obj *o, bool faded)
{
    // A faded object is fully transparent and not clickable, but it keeps its place in the column,
    // so the rows below do not move and the overlays still have something to cover.
    gui::set_opa(o, faded ? gui::opa_0 : gui::opa_cover);
    // The opacity is the box's own; its label fades through the inherited text opacity.
    gui::set_text_opa(o, faded ? gui::opa_0 : gui::opa_cover);
    gui::obj_set_flag(o, gui::flag_clickable, !faded);
}

// ---- events

void on_child(gui::event *e)
{
    // user_data is the strip passed to obj_listen, and current is the child that the listener was
    // attached to.
    channel_strip *s = (channel_strip *)e->user_data;
    obj *t = e->current;
    if (e->code == gui::ev_clicked) {
        if (t == s->enter)
            report(s, STRIP_ACT_ENTER);
        else if (t == s->mute)
            report(s, STRIP_ACT_MUTE);
        else if (t == s->solo)
            report(s, STRIP_ACT_SOLO);
        else if (t == s->phantom)
            report(s, STRIP_ACT_PHANTOM);
        else if (t == s->name)
            report(s, STRIP_ACT_NAME);
    } else if (e->code == gui::ev_value_changed) {
        if (t == s->pan) {
            // Calling strip_set_pan with the slider's own value refreshes the pan text before the
            // callback runs.
            strip_set_pan(&s->base, pan_slider_get_value(s->pan));
            report(s, STRIP_ACT_PAN);
        } else if (t == s->fader) {
            report(s, STRIP_ACT_FADER);
        }
    } else if (e->code == gui::ev_size_changed && t == s->fader) {
        // The fader's travel depends on its size, so the meters are placed again whenever it is
        // resized.
        place_meters(s);
    }
}

void strip_ctor(const gui::obj_class *, obj *o)
{
    // The style must be initialised before strip_create adds it to the object.
    channel_strip *s = (channel_strip *)o;
    gui::style_init(&s->style);
}

void strip_dtor(const gui::obj_class *, obj *o)
{
    channel_strip *s = (channel_strip *)o;
    // A placement still waiting must not run on a strip that is gone.
    gui::async_cancel(deferred_place, s);
    gui::style_reset(&s->style);
}

void strip_event(const gui::obj_class *cls, gui::event *e)
{
    // Draw-main-end events return before the base handler runs, so the base class does nothing at
    // that stage for a strip.
    if (e->code == gui::ev_draw_main_end)
        return;
    gui::class_event_base(cls, e);
    if (e->target_deleted || e->target != e->current)
        return;
    channel_strip *s = (channel_strip *)e->target;
    // A resize moves the +48V and pan rows, so the overlays are placed again on a deferred call.
    if (e->code == gui::ev_size_changed)
        schedule_place(s);
    else if (e->code == gui::ev_delete)
        gui::async_cancel(deferred_place, s);
}

} // namespace

const gui::obj_class channel_strip_class = {
    &gui::base_class, strip_ctor, strip_dtor, strip_event, sizeof(channel_strip), 130, 260, 0, 0,
    "channel_strip"};

obj *strip_create(obj *parent)
{
    // The object is created and initialised directly, so the strip's own style is added before any
    // of the local style setters below.
    obj *o = gui::class_new_object(&channel_strip_class, parent);
    if (!o)
        return nullptr;
    gui::class_init_object(o);
    channel_strip *s = (channel_strip *)o;
    // The shared card style is set up in the strip's own style object, which stays alive until
    // strip_dtor resets it.
    widget_card_style_init(&s->style, 8);
    gui::obj_add_style(o, &s->style, gui::part_main);

    // 1. The strip: a column of everything below.
    gui::set_size(o, 100, gui::pct(100));
    gui::set_pad_all(o, 8);
    gui::set_bg_opa(o, gui::opa_cover);
    gui::set_bg_color(o, gui::color_white);
    gui::set_radius(o, 0);
    gui::set_border_width(o, 1);
    gui::flex_set(o, gui::flex_flow::column);
    gui::flex_align_set(o, gui::flex_align::start, gui::flex_align::center,
                        gui::flex_align::center);
    gui::set_pad_gap(o, 8);

    // 2. Value line.
    s->value_line = gui::label_create(o);
    gui::set_size(s->value_line, gui::pct(100), gui::size_content);
    gui::set_pad_all(s->value_line, 8);
    gui::set_bg_opa(s->value_line, gui::opa_cover);
    gui::set_bg_color(s->value_line, 0x422A);
    gui::set_radius(s->value_line, 0);
    gui::set_border_width(s->value_line, 1);
    gui::set_border_color(s->value_line, 0x1BD0);
    gui::set_border_opa(s->value_line, gui::opa_cover);
    gui::set_text_color(s->value_line, 0xFFE0);
    gui::set_text_align(s->value_line, gui::text_align::center);

    // 3, 4. Buttons.
    s->enter = make_box(o, "进入", false, 0x738E, gui::palette_main(gui::palette::light_blue), 0);
    s->mute = make_box(o, "静音", true, pal_cell, pal_red, 1);
    s->solo = make_box(o, "监听", true, pal_cell, pal_red, 1);
    s->phantom = make_box(o, "+48V", true, pal_cell, pal_red, 1);

    // 5, 6. Pan.
    s->pan_text = gui::label_create(o);
    gui::label_set_text(s->pan_text, "L = R");
    s->pan = pan_slider_create(o);
    gui::set_size(s->pan, gui::pct(90), 30);
    pan_slider_set_range(s->pan, -100, 100);

    // 7. Fader area: caption over a row of fader and meter column.
    s->fader_area = gui::obj_create(o);
    gui::set_width(s->fader_area, gui::pct(100));
    gui::set_flex_grow(s->fader_area, 1);
    gui::set_bg_opa(s->fader_area, gui::opa_0);
    gui::set_border_width(s->fader_area, 0);
    gui::set_pad_all(s->fader_area, 0);
    gui::obj_set_flag(s->fader_area, gui::flag_scrollable | gui::flag_clickable, false);

    s->fader_row = gui::obj_create(s->fader_area);
    gui::set_size(s->fader_row, gui::pct(100), gui::pct(100));
    gui::set_bg_opa(s->fader_row, gui::opa_0);
    gui::set_border_width(s->fader_row, 0);
    gui::set_pad_all(s->fader_row, 0);
    gui::flex_set(s->fader_row, gui::flex_flow::row);
    gui::flex_align_set(s->fader_row, gui::flex_align::center, gui::flex_align::center,
                        gui::flex_align::center);
    gui::set_pad_gap(s->fader_row, 4);
    gui::obj_set_flag(s->fader_row, gui::flag_scrollable | gui::flag_clickable, false);

    // The fader grows to take the row's width that the meter column leaves free.
    s->fader = fader_create(s->fader_row);
    gui::set_flex_grow(s->fader, 1);
    gui::set_height(s->fader, gui::pct(100));
    gui::set_pad_all(s->fader, 16);
    gui::set_bg_opa(s->fader, gui::opa_0);
    gui::set_text_color(s->fader, gui::color_white);
    fader_reset_scale(s->fader);

    // The meter column takes 16% of the row, or 24% in the four-meter layout. Its meters are
    // placed by absolute position in place_meters, not by a layout.
    s->meter_column = gui::obj_create(s->fader_row);
    gui::set_size(s->meter_column, gui::pct(16), gui::pct(100));
    gui::set_bg_opa(s->meter_column, gui::opa_0);
    gui::set_border_width(s->meter_column, 0);
    gui::set_pad_all(s->meter_column, 0);
    gui::obj_set_flag(s->meter_column, gui::flag_scrollable | gui::flag_clickable, false);
    s->meters[0] = new_meter(s);
    gui::obj_resize(s->meters[0], gui::pct(100), gui::pct(100));

    s->fader_caption = gui::label_create(s->fader_area);
    gui::set_width(s->fader_caption, gui::pct(100));
    gui::set_text_color(s->fader_caption, gui::color_white);
    gui::set_text_align(s->fader_caption, gui::text_align::right);
    gui::label_set_text(s->fader_caption, "CH");

    // 8. Name bar.
    s->name = gui::label_create(o);
    gui::set_size(s->name, gui::pct(100), gui::size_content);
    gui::set_pad_all(s->name, 4);
    gui::set_bg_opa(s->name, gui::opa_cover);
    gui::set_bg_color(s->name, 0x7458);
    gui::set_radius(s->name, 0);
    gui::set_border_width(s->name, 0);
    gui::set_text_align(s->name, gui::text_align::center);
    gui::label_set_text(s->name, "CH");
    // The name label is made clickable so that its clicks reach on_child as STRIP_ACT_NAME.
    gui::obj_set_flag(s->name, gui::flag_clickable, true);

    // 9. Icon.
    s->icon = gui::img_create(o);
    // The icon is left out of the flex column and pinned 32 above the strip's bottom-left corner.
    gui::obj_set_flag(s->icon, gui::flag_ignore_layout, true);
    gui::set_image_opa(s->icon, 153);
    gui::set_image_recolor(s->icon, 0xCE54);
    gui::set_image_recolor_opa(s->icon, gui::opa_cover);
    gui::img_set_src_image(s->icon, default_icon());
    gui::obj_place(s->icon, gui::align::bottom_left, 0, -32);

    // Every listener gets the strip as user data, which is how on_child finds the strip.
    for (obj *c : {s->enter, s->mute, s->solo, s->phantom, s->name})
        gui::obj_listen(c, on_child, gui::ev_clicked, s);
    gui::obj_listen(s->pan, on_child, gui::ev_value_changed, s);
    gui::obj_listen(s->fader, on_child, gui::ev_value_changed, s);
    gui::obj_listen(s->fader, on_child, gui::ev_size_changed, s);
    return o;
}

void strip_set_event_cb(obj *o, strip_event_cb fn, void *user_data)
{
    if (channel_strip *s = as_strip(o)) {
        s->cb = fn;
        s->user_data = user_data;
    }
}

void strip_set_index(obj *o, int index)
{
    if (channel_strip *s = as_strip(o))
        s->index = index;
}

int strip_get_index(const obj *o)
{
    channel_strip *s = as_strip(o);
    // A wrong object reads as index 0.
    return s ? s->index : 0;
}

namespace {
// The state change is followed by an explicit redraw request for the box.
void set_checked(obj *o, bool on)
{
    gui::obj_set_state(o, gui::state_checked, on);
    gui::obj_invalidate(o);
}
} // namespace

void strip_set_mute(obj *o, bool on)
{
    if (channel_strip *s = as_strip(o))
        set_checked(s->mute, on);
}

void strip_set_monitor(obj *o, bool on)
{
    if (channel_strip *s = as_strip(o))
        set_checked(s->solo, on);
}

void strip_set_phantom(obj *o, bool on)
{
    if (channel_strip *s = as_strip(o))
        set_checked(s->phantom, on);
}

bool strip_get_mute(const obj *o)
{
    channel_strip *s = as_strip(o);
    return s && gui::obj_has_state(s->mute, gui::state_checked);
}

bool strip_get_monitor(const obj *o)
{
    channel_strip *s = as_strip(o);
    return s && gui::obj_has_state(s->solo, gui::state_checked);
}

bool strip_get_phantom(const obj *o)
{
    channel_strip *s = as_strip(o);
    return s && gui::obj_has_state(s->phantom, gui::state_checked);
}

void strip_set_pan(obj *o, int value)
{
    channel_strip *s = as_strip(o);
    if (!s)
        return;
    pan_slider_set_value(s->pan, value);
    // The value is read back from the slider, so the text shows the value it actually accepted.
    // -30 gives "L 30%", 45 gives "R 45%" and 0 gives "L = R".
    int v = pan_slider_get_value(s->pan);
    if (v < 0)
        gui::label_set_text_fmt(s->pan_text, "L %d%%", -v);
    else if (v > 0)
        gui::label_set_text_fmt(s->pan_text, "R %d%%", v);
    else
        gui::label_set_text(s->pan_text, "L = R");
}

int strip_get_pan(const obj *o)
{
    channel_strip *s = as_strip(o);
    return s ? pan_slider_get_value(s->pan) : 0;
}

void strip_set_fader(obj *o, float db)
{
    channel_strip *s = as_strip(o);
    if (!s)
        return;
    fader_set_value(s->fader, db);
    // The fader gets the dB value as passed, while the value line shows the clamped level
    // converted through the same value kind as the channel card.
    gui::label_set_text(s->value_line,
                        format_value(FADER_KIND, real_to_raw(FADER_KIND, fader_clamp_db(db))));
}

float strip_get_fader(const obj *o)
{
    channel_strip *s = as_strip(o);
    return s ? fader_get_value(s->fader) : 0.0f;
}

void strip_set_meter_layout(obj *o, int layout)
{
    channel_strip *s = as_strip(o);
    if (!s || layout < 0 || layout > 2)
        return;
    // Example: layout 1 wants two meters, so slots 2 and up are deleted and slot 1 is made if
    // missing. Slot 0 is never deleted or made here.
    int wanted = layout == 0 ? 1 : layout == 1 ? 2 : 4;
    for (int k = STRIP_METERS - 1; k >= wanted; k--)
        if (s->meters[k]) {
            gui::obj_delete(s->meters[k]);
            s->meters[k] = nullptr;
        }
    for (int k = 1; k < wanted; k++)
        if (!s->meters[k])
            s->meters[k] = new_meter(s);
    s->meter_layout = layout;
    // Four meters get a wider column than one or two.
    gui::set_width(s->meter_column, gui::pct(layout == 2 ? 24 : 16));
    // The layout is updated first, so place_meters reads the new column width and fader travel.
    gui::obj_update_layout(o);
    place_meters(s);
}

int strip_get_meter_layout(const obj *o)
{
    channel_strip *s = as_strip(o);
    return s ? s->meter_layout : 0;
}

void strip_set_meter_range(obj *o, int k, int min, int max)
{
    channel_strip *s = as_strip(o);
    // k = -1 applies the range to every existing meter; any other k in range applies it to that
    // slot only.
    if (!s || k < -1 || k >= STRIP_METERS)
        return;
    for (int i = 0; i < STRIP_METERS; i++)
        if ((k == -1 || k == i) && s->meters[i])
            meter_set_range(s->meters[i], min, max);
}

void strip_set_meter_value(obj *o, int k, int value)
{
    channel_strip *s = as_strip(o);
    if (!s || k < -1 || k >= STRIP_METERS)
        return;
    for (int i = 0; i < STRIP_METERS; i++)
        if ((k == -1 || k == i) && s->meters[i])
            meter_set_value(s->meters[i], value);
}

int strip_get_meter_value(const obj *o, int k)
{
    channel_strip *s = as_strip(o);
    // A missing meter reads as 0.
    if (!s || k < 0 || k >= STRIP_METERS || !s->meters[k])
        return 0;
    return meter_get_value(s->meters[k]);
}

void strip_hide_phantom(obj *o)
{
    if (channel_strip *s = as_strip(o))
        set_faded(s->phantom, true);
}

void strip_show_phantom(obj *o)
{
    if (channel_strip *s = as_strip(o))
        set_faded(s->phantom, false);
}

void strip_hide_pan(obj *o)
{
    channel_strip *s = as_strip(o);
    if (!s)
        return;
    // The pan text is made transparent only; the slider is also made unclickable.
    gui::set_opa(s->pan_text, gui::opa_0);
    set_faded(s->pan, true);
}

void strip_set_label(obj *o, const char *text)
{
    if (channel_strip *s = as_strip(o))
        gui::label_set_text(s->fader_caption, text ? text : "");
}

void strip_set_name(obj *o, const char *text)
{
    if (channel_strip *s = as_strip(o))
        gui::label_set_text(s->name, text ? text : "");
}

void strip_set_icon(obj *o, const char *path, gui::opa recolour_opa, gui::color recolour,
                    uint16_t zoom)
{
    channel_strip *s = as_strip(o);
    if (!s)
        return;
    bool changed = false;
    // Each property is compared with the current one and set only when it differs, so a call that
    // changes nothing asks for no redraw. A null path leaves the source unchanged.
    const char *cur = gui::img_src_path(s->icon);
    if (path && (!cur || strcmp(cur, path) != 0)) {
        gui::img_set_src(s->icon, path);
        changed = true;
    }
    if (gui::get_image_recolor_opa(s->icon) != recolour_opa) {
        gui::set_image_recolor_opa(s->icon, recolour_opa);
        changed = true;
    }
    if (gui::get_image_recolor(s->icon) != recolour) {
        gui::set_image_recolor(s->icon, recolour);
        changed = true;
    }
    if (gui::img_zoom(s->icon) != zoom) {
        gui::img_set_zoom(s->icon, zoom);
        changed = true;
    }
    if (changed)
        gui::obj_invalidate(s->icon);
}

void strip_show_source_panel(obj *o)
{
    channel_strip *s = as_strip(o);
    if (!s)
        return;
    // The panel is made on the first call. If allocation fails, the function returns without
    // fading anything, and a later call tries again.
    if (!s->source_panel)
        s->source_panel = make_source_panel(s);
    if (!s->source_panel)
        return;
    // The +48V box and pan controls are faded and meter 0 is hidden while the panel covers them.
    // None of these functions shows them again.
    set_faded(s->phantom, true);
    gui::set_opa(s->pan_text, gui::opa_0);
    set_faded(s->pan, true);
    if (s->meters[0])
        gui::obj_show(s->meters[0], false);
    // Ignoring layout lets the panel sit over the faded rows instead of taking its own place in
    // the column.
    gui::obj_set_flag(s->source_panel, gui::flag_ignore_layout, true);
    gui::obj_bring_to_front(s->source_panel);
    place_overlay_now(s);
}

void strip_set_source_panel(obj *o, uint32_t bits_0_31, uint32_t bits_32_63)
{
    channel_strip *s = as_strip(o);
    if (!s || !s->source_panel)
        return;
    // The chip table is null once the panel's delete event has freed it.
    source_panel *sp = (source_panel *)s->source_panel->user_data;
    if (!sp)
        return;
    for (obj *h : sp->headers)
        gui::obj_show(h, false);
    for (obj *c : sp->chips)
        gui::obj_show(c, false);
    // Bit i of the combined 64-bit value selects chip i. Bits 56 to 63 match no chip.
    uint64_t set = uint64_t(bits_32_63) << 32 | bits_0_31;
    // Strip numbers decode by their ranges, so strips that sit in no fader layer show too.
    for (int i = 0; i < SRC_CHIPS; i++) {
        if (!(set >> i & 1))
            continue;
        int section;
        if (i < SRC_INPUTS) {
            // The second input of a stereo pair is shown by the pair's first chip.
            if (i > 0 && strip_link_role(CH_INPUT, unsigned(i - 1)) == ROLE_FIRST)
                continue;
            section = 0;
        } else if (i < SRC_OUT_FIRST) {
            // Chip numbers 34 to 37 are the effect returns and show header 2, EFX; numbers from 38
            // on are outputs and show header 1, OUT.
            section = 2;
        } else {
            section = 1;
        }
        gui::obj_show(sp->chips[i], true);
        gui::obj_show(sp->headers[section], true);
    }
    // The panel's border shows whenever any of the 64 bits is set.
    gui::set_border_width(s->source_panel, set ? 1 : 0);
}

void strip_show_badge(obj *o)
{
    channel_strip *s = as_strip(o);
    if (!s)
        return;
    // The badge label is created once and then reused on every later call.
    if (!s->badge) {
        s->badge = gui::label_create(o);
        gui::set_size(s->badge, gui::pct(90), gui::size_content);
        gui::set_pad_all(s->badge, 2);
        gui::set_bg_opa(s->badge, gui::opa_cover);
        gui::set_bg_color(s->badge, gui::palette_main(gui::palette::light_green));
        gui::set_radius(s->badge, 4);
        gui::set_border_width(s->badge, 0);
        gui::set_text_color(s->badge, gui::color_black);
        gui::set_text_align(s->badge, gui::text_align::center);
    }
    // The flag is set again on every call, so the badge floats over the rows even when it already
    // exists.
    gui::obj_set_flag(s->badge, gui::flag_ignore_layout, true);
    gui::obj_bring_to_front(s->badge);
    place_overlay_now(s);
}

void strip_set_badge_text(obj *o, const char *text)
{
    channel_strip *s = as_strip(o);
    if (s && s->badge)
        gui::label_set_text(s->badge, text ? text : "");
}

obj *strip_part_obj(const obj *o, int part)
{
    channel_strip *s = as_strip(o);
    if (!s)
        return nullptr;
    switch (part) {
    case STRIP_PART_VALUE_LINE: return s->value_line;
    case STRIP_PART_ENTER: return s->enter;
    case STRIP_PART_MUTE: return s->mute;
    case STRIP_PART_SOLO: return s->solo;
    case STRIP_PART_PHANTOM: return s->phantom;
    case STRIP_PART_PAN_TEXT: return s->pan_text;
    case STRIP_PART_PAN: return s->pan;
    case STRIP_PART_FADER_CAPTION: return s->fader_caption;
    case STRIP_PART_FADER: return s->fader;
    case STRIP_PART_METER_COLUMN: return s->meter_column;
    case STRIP_PART_NAME: return s->name;
    case STRIP_PART_ICON: return s->icon;
    case STRIP_PART_SOURCE_PANEL: return s->source_panel;
    case STRIP_PART_BADGE: return s->badge;
    default: return nullptr;
    }
}

obj *strip_meter(const obj *o, int k)
{
    channel_strip *s = as_strip(o);
    // Slots beyond the current meter layout return null.
    return s && k >= 0 && k < STRIP_METERS ? s->meters[k] : nullptr;
}

obj *strip_source_chip(const obj *o, int n)
{
    channel_strip *s = as_strip(o);
    if (!s || !s->source_panel || n < 0 || n >= SRC_CHIPS)
        return nullptr;
    source_panel *sp = (source_panel *)s->source_panel->user_data;
    // Null if the panel has not been made yet, n is out of range, or the chip table has been
    // freed.
    return sp ? sp->chips[n] : nullptr;
}

obj *strip_source_header(const obj *o, int section)
{
    channel_strip *s = as_strip(o);
    if (!s || !s->source_panel || section < 0 || section > 2)
        return nullptr;
    source_panel *sp = (source_panel *)s->source_panel->user_data;
    return sp ? sp->headers[section] : nullptr;
}

// This relies on the box's user data holding its label, as make_box stores it. Any other object's
// user data is returned as it is.
obj *strip_box_label(const obj *box) { return box ? (obj *)box->user_data : nullptr; }
