/*
 * Builds a channel overview card as a column: an upper row that grows to fill the card, then a
 * caption. The upper row holds a name column (name, badge, a spacer, level text), a level bar and
 * two meters, the second hidden at first. The level text and bar are driven from one raw value,
 * converted from a clamped dB level, so they always show the same level. Meter updates rise at
 * once but fall by at most 5 per update. A second level text and bar for stereo are made on first
 * request and then only shown or hidden.
 */
#include "app/widgets/channel_card.h"

#include "app/palette.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/value_text.h"
#include "app/widgets/fader.h"
#include "app/widgets/level_meter.h"
#include "app/widgets/widget_base.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "gui/widgets_bar.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// The value kind passed to the level conversions; set_level uses it for both the bar percentage
// and the text, so the two agree.
constexpr int FADER_KIND = 15;

// The toolkit object comes first so the card can be cast from obj. level2 and bar2 stay null until
// stereo is first turned on; every other part is made at creation.
struct channel_card {
    gui::obj base;
    obj *upper;
    obj *name_column;
    obj *name;
    obj *level1, *level2;
    obj *badge, *badge_label;
    obj *caption;
    obj *bar1, *bar2;
    obj *meter1, *meter2;
};

// Returns null for null or for any object of another class, so each setter and getter does nothing
// on a wrong object.
channel_card *as_card(const obj *o)
{
    return o && o->cls == &channel_card_class ? (channel_card *)o : nullptr;
}

// A transparent layout box with no padding, border or radius. It is neither clickable nor
// scrollable, so it only arranges its children.
obj *plain(obj *parent)
{
    obj *o = gui::obj_create(parent);
    gui::set_pad_all(o, 0);
    gui::set_bg_opa(o, gui::opa_0);
    gui::set_border_width(o, 0);
    gui::set_radius(o, 0);
    gui::obj_set_flag(o, gui::flag_clickable | gui::flag_scrollable, false);
    return o;
}

obj *level_text(obj *parent)
{
    obj *l = gui::label_create(parent);
    gui::set_text_font(l, font_get(18));
    // The placeholder text gives the label a size before the first level arrives.
    gui::label_set_text(l, "-119.9dB");
    return l;
}

obj *level_bar(obj *parent)
{
    obj *b = gui::bar_create(parent);
    gui::set_size(b, 8, gui::pct(100));
    gui::set_radius(b, 0);
    gui::set_border_width(b, 1);
    gui::set_border_color(b, 0xFFFF);
    gui::set_border_opa(b, 76);
    gui::set_radius(b, 0, gui::part_indicator);
    gui::set_bg_color(b, 0x9EDF, gui::part_indicator);
    // The 0 to 100 range matches the percentage from raw_to_percent in channel_card_set_level.
    gui::bar_set_range(b, 0, 100);
    gui::bar_set_value(b, 50, false);
    gui::obj_set_flag(b, gui::flag_clickable, false);
    return b;
}

obj *card_meter(obj *parent)
{
    obj *m = meter_create(parent);
    gui::set_size(m, 8, gui::pct(100));
    // The 0 to 120 range leaves room for segment values times 10; see channel_card_set_meter.
    meter_set_range(m, 0, 120);
    meter_set_value(m, 20);
    return m;
}

void card_event(const gui::obj_class *cls, gui::event *e) { gui::class_event_base(cls, e); }

} // namespace

const gui::obj_class channel_card_class = {
    &gui::base_class, nullptr, nullptr, card_event, sizeof(channel_card), 100, 140, 0, 0,
    "channel_card"};

obj *channel_card_create(obj *parent)
{
    obj *o = widget_create_themed(&channel_card_class, parent);
    if (!o)
        return nullptr;
    channel_card *c = (channel_card *)o;
    gui::set_pad_all(o, 2);
    gui::set_radius(o, 0);
    gui::set_bg_opa(o, gui::opa_cover);
    gui::set_bg_color(o, 0x9556);
    gui::set_border_width(o, 0);
    gui::set_text_color(o, gui::color_white);
    gui::flex_set(o, gui::flex_flow::column);
    gui::flex_align_set(o, gui::flex_align::start, gui::flex_align::center, gui::flex_align::start);
    gui::set_pad_gap(o, 2);

    // The upper row takes all the height the caption leaves and lays out its children left to
    // right.
    c->upper = plain(o);
    gui::set_width(c->upper, gui::pct(100));
    gui::set_flex_grow(c->upper, 1);
    gui::set_pad_all(c->upper, 2);
    gui::set_bg_opa(c->upper, gui::opa_cover);
    gui::set_bg_color(c->upper, 0x0000);
    gui::flex_set(c->upper, gui::flex_flow::row);
    gui::set_pad_gap(c->upper, 2);

    c->name_column = plain(c->upper);
    gui::set_flex_grow(c->name_column, 1);
    gui::set_height(c->name_column, gui::pct(100));
    gui::flex_set(c->name_column, gui::flex_flow::column);
    gui::set_pad_gap(c->name_column, 2);

    c->name = gui::label_create(c->name_column);
    gui::set_width(c->name, gui::pct(100));
    gui::label_set_long(c->name, gui::label_long::wrap);
    gui::label_set_text(c->name, "CH1");

    c->badge = plain(c->name_column);
    gui::set_size(c->badge, gui::size_content, gui::size_content);
    gui::set_min_width(c->badge, 14);
    gui::set_bg_opa(c->badge, gui::opa_cover);
    gui::set_bg_color(c->badge, pal_red);
    c->badge_label = gui::label_create(c->badge);
    gui::set_text_font(c->badge_label, widget_font_small());
    gui::set_text_color(c->badge_label, gui::color_white);
    gui::label_set_text(c->badge_label, "P");
    gui::obj_center(c->badge_label);

    // The growing spacer pushes the level text, and any second one added later, to the bottom of
    // the name column.
    obj *spacer = plain(c->name_column);
    gui::set_size(spacer, 1, 1);
    gui::set_flex_grow(spacer, 1);

    c->level1 = level_text(c->name_column);
    c->bar1 = level_bar(c->upper);
    c->meter1 = card_meter(c->upper);
    c->meter2 = card_meter(c->upper);
    // The second meter already exists but stays hidden until channel_card_show_meter2; set_meter
    // updates it whether shown or not.
    gui::obj_show(c->meter2, false);

    c->caption = gui::label_create(o);
    gui::label_set_text(c->caption, "CUSTOM");
    return o;
}

void channel_card_set_name(obj *o, const char *text)
{
    if (channel_card *c = as_card(o))
        gui::label_set_text(c->name, text ? text : "");
}

void channel_card_set_caption(obj *o, const char *text)
{
    if (channel_card *c = as_card(o))
        gui::label_set_text(c->caption, text ? text : "");
}

void channel_card_set_level(obj *o, bool second, float db)
{
    channel_card *c = as_card(o);
    if (!c)
        return;
    obj *bar = second ? c->bar2 : c->bar1;
    obj *text = second ? c->level2 : c->level1;
    if (!bar || !text)
        return;
    // The dB value is clamped and converted once, and the same raw value feeds both the bar
    // percentage and the formatted text.
    uint16_t raw = real_to_raw(FADER_KIND, fader_clamp_db(db));
    gui::bar_set_value(bar, raw_to_percent(FADER_KIND, raw), false);
    gui::label_set_text(text, format_value(FADER_KIND, raw));
}

void channel_card_set_meter(obj *o, bool second, uint8_t meter_byte)
{
    channel_card *c = as_card(o);
    if (!c)
        return;
    obj *m = second ? c->meter2 : c->meter1;
    // Example: the meter shows 80 and the table gives 3 for the new byte, so v = 30 and fallen =
    // 75; the meter shows 75. A table value of 9 gives 90, which is above 75, so the meter jumps
    // straight to 90.
    int v = meter_segment_table[meter_byte] * 10;
    int fallen = meter_get_value(m) - 5;
    meter_set_value(m, v > fallen ? v : fallen);
}

void channel_card_set_stereo(obj *o, bool on)
{
    channel_card *c = as_card(o);
    if (!c)
        return;
    // The second text and bar are made only on the first request to turn stereo on. Turning it off
    // before that does nothing, and afterwards it only hides them.
    if (on && !c->level2) {
        c->level2 = level_text(c->name_column);
        c->bar2 = level_bar(c->upper);
        // Moving bar2 to meter1's index puts it right after bar1, keeping the order bar1, bar2,
        // meter1, meter2.
        gui::obj_move_to_index(c->bar2, gui::obj_index(c->meter1));
    }
    if (c->level2) {
        gui::obj_show(c->level2, on);
        gui::obj_show(c->bar2, on);
    }
}

void channel_card_show_meter2(obj *o, bool on)
{
    if (channel_card *c = as_card(o))
        gui::obj_show(c->meter2, on);
}

obj *channel_card_part_obj(const obj *o, int part)
{
    channel_card *c = as_card(o);
    if (!c)
        return nullptr;
    switch (part) {
    case CARD_PART_NAME: return c->name;
    case CARD_PART_BADGE: return c->badge;
    case CARD_PART_LEVEL_TEXT1: return c->level1;
    // Level text 2 and level bar 2 are null until stereo has been turned on once.
    case CARD_PART_LEVEL_TEXT2: return c->level2;
    case CARD_PART_LEVEL_BAR1: return c->bar1;
    case CARD_PART_LEVEL_BAR2: return c->bar2;
    case CARD_PART_METER1: return c->meter1;
    case CARD_PART_METER2: return c->meter2;
    case CARD_PART_CAPTION: return c->caption;
    default: return nullptr;
    }
}
