/*
 * Places every mixer widget in fixed states on one screen. `build` sets the screen's background
 * and text font, then calls one helper per section, each at fixed coordinates. The channel strips
 * fill the left column, the other sections sit from x = 560 and x = 1000, and the pan sliders go
 * along the bottom. Every helper places objects with `at` and labels its section with `caption`.
 */
#include "tests/mwidgets/screen/screen.h"

#include <initializer_list>

#include "app/protocol/strips.h"
#include "app/widgets/buttons.h"
#include "app/widgets/channel_card.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/fader.h"
#include "app/widgets/level_meter.h"
#include "app/widgets/pan_slider.h"
#include "app/widgets/value_box.h"
#include "gui/gui.h"
#include "platform/resdisk.h"

using namespace gui;

namespace widget_screen {

namespace {

// Returns the object it moved, so a create call, its placement and the assignment fit in one
// expression.
obj *at(obj *o, coord x, coord y)
{
    obj_move_to(o, x, y);
    return o;
}

// Captions use the 12 px font and sit 18 px above each section's widgets, which is why every
// section places its widgets at y + 18.
obj *caption(obj *scr, coord x, coord y, const char *text)
{
    obj *l = at(label_create(scr), x, y);
    label_set_text(l, text);
    set_text_color(l, 0xBDF7);
    set_text_font(l, font_get(12));
    return l;
}

// The strip sits in a transparent 104-wide holder with no padding or border, so the holder only
// fixes the strip's position and height. Meter k starts at 25 + 20k, for example 25, 45, 65.
obj *strip_in(obj *scr, coord x, coord y, coord h)
{
    obj *holder = at(obj_create(scr), x, y);
    obj_resize(holder, 104, h);
    set_pad_all(holder, 0);
    set_border_width(holder, 0);
    set_bg_opa(holder, opa_0);
    obj *s = strip_create(holder);
    for (int k = 0; k < STRIP_METERS; k++)
        strip_set_meter_value(s, k, 25 + 20 * k);
    return s;
}

void buttons(obj *scr, coord x, coord y)
{
    caption(scr, x, y, "grad_button: normal, pressed, checked");
    const char *names[3] = {"Normal", "Pressed", "Checked"};
    for (int i = 0; i < 3; i++) {
        // The three gradient buttons sit at an 88 px pitch, so the flat-button row starts 280 px
        // to the right.
        obj *b = at(grad_button_create(scr), x + i * 88, y + 18);
        flat_button_set_text(b, names[i]);
        if (i == 1)
            obj_set_state(b, state_pressed, true);
        if (i == 2)
            obj_set_state(b, state_checked, true);
    }
    x += 280;
    caption(scr, x, y, "flat_button: normal, pressed, checked, no text");
    for (int i = 0; i < 4; i++) {
        obj *b = at(flat_button_create(scr), x + i * 88, y + 18);
        flat_button_set_text(b, i < 3 ? names[i] : "");
        if (i == 1)
            obj_set_state(b, state_pressed, true);
        if (i == 2)
            obj_set_state(b, state_checked, true);
    }
    // Returns to the section's left edge and moves down 68 px for the scheme row.
    x -= 280;
    y += 68;
    caption(scr, x, y, "flat_button schemes 1..7 checked, 8 = the default");
    for (int i = 1; i <= 8; i++) {
        // The eight scheme buttons are resized to 64 × 36 at a 70 px pitch, so the row spans 554
        // px.
        obj *b = at(flat_button_create(scr), x + (i - 1) * 70, y + 18);
        obj_resize(b, 64, 36);
        flat_button_set_scheme(b, i);
        flat_button_set_text_fmt(b, "%d", i);
        obj_set_state(b, state_checked, true);
    }
}

void channel_buttons(obj *scr, coord x, coord y)
{
    caption(scr, x, y, "channel_button: normal, pressed, checked, empty name");
    const char *titles[4] = {"CH1", "CH2", "CH3", "CH4"};
    const char *names[4] = {"Kick", "Snare", "Vocal", ""};
    for (int i = 0; i < 4; i++) {
        obj *b = at(channel_button_create(scr), x + i * 108, y + 18);
        channel_button_set_title(b, titles[i]);
        channel_button_set_name(b, names[i]);
        if (i == 1)
            obj_set_state(b, state_pressed, true);
        if (i == 2) {
            // Only the channel button is made checkable before its checked state is set.
            obj_set_flag(b, flag_checkable, true);
            obj_set_state(b, state_checked, true);
        }
        // The title and the name bar follow the button's look on its next event.
        obj_send(b, ev_value_changed);
    }
}

void value_boxes(obj *scr, coord x, coord y)
{
    caption(scr, x, y,
            "value_box: plain, progress 0 / 60 / 100, marker on / off, icon, checked, long title");
    // A `progress` of -1 marks the plain rows. A `marker` of -1 skips `value_box_set_marker`, so
    // that box keeps whatever marker state it was created with.
    struct row {
        const char *title, *value;
        int progress;
        int marker; // -1 none, 0 grey, 1 red
        bool icon, checked;
    } rows[] = {
        {"Gain", "+12.0dB", -1, -1, false, false},
        {"Send 1", "-10.0dB", 0, 1, false, false},
        {"Send 2", "-3.5dB", 60, 0, false, false},
        {"Threshold", "0.0dB", 100, -1, false, false},
        {"Link", "", -1, -1, true, false},
        {"Ratio", "4.0:1", 60, 1, false, true},
        {"A title far too long for the box", "value", -1, -1, false, false},
    };
    // The seven boxes sit at a 100 px pitch, so the row spans 694 px from x.
    int i = 0;
    for (const row &r : rows) {
        obj *b = at(value_box_create(scr), x + i * 100, y + 18);
        obj_resize(b, 94, 78);
        value_box_set_title(b, r.title);
        value_box_set_value(b, r.value);
        value_box_set_progress(b, r.progress);
        if (r.marker >= 0)
            value_box_set_marker(b, r.marker == 1);
        if (r.icon)
            value_box_set_icon(b, res_path("res/common/img_link.png"));
        // Called for every row, so the unchecked rows get an explicit false.
        obj_set_state(b, state_checked, r.checked);
        i++;
    }
}

void faders(obj *scr, coord x, coord y)
{
    caption(scr, x, y, "fader: -120 dB, 0 dB, +10 dB; image knob (small page look)");
    // The three faders are 104 × 250 at a 108 px pitch.
    const float values[3] = {-120.0f, 0.0f, 10.0f};
    for (int i = 0; i < 3; i++) {
        obj *f = at(fader_create(scr), x + i * 108, y + 18);
        obj_resize(f, 104, 250);
        fader_set_value(f, values[i]);
    }
    // The fourth fader goes in the next slot but is narrower. It has 4 px padding, a transparent
    // background, an image knob and its own tick and fill settings.
    obj *f = at(fader_create(scr), x + 3 * 108, y + 18);
    obj_resize(f, 72, 250);
    set_pad_all(f, 4);
    set_bg_opa(f, opa_0);
    fader_set_knob_src(f, res_path("res/assets/slider/small/img_slider_green.png"));
    fader_set_tick_length(f, 6);
    fader_set_tick_gap(f, 6);
    fader_set_tick_colour(f, 0xFFFF);
    fader_set_fill_colour(f, 0xF568);
    fader_set_value(f, -20.0f);
}

void meters(obj *scr, coord x, coord y)
{
    caption(scr, x, y, "level_meter: 0, 30, 60, 90, 120; 0..100 at 58; too short");
    // The meters are 8 px wide at a 16 px pitch, offset 4 px from the caption. The sixth and
    // seventh go in slots 5 and 6.
    const int values[5] = {0, 30, 60, 90, 120};
    for (int i = 0; i < 5; i++) {
        obj *m = at(meter_create(scr), x + 4 + i * 16, y + 18);
        obj_resize(m, 8, 200);
        meter_set_value(m, values[i]);
    }
    obj *m = at(meter_create(scr), x + 4 + 5 * 16, y + 18);
    // This meter's range is set before its value, so the value 58 is read against 0..100.
    meter_set_range(m, 0, 100);
    obj_resize(m, 8, 200);
    meter_set_value(m, 58);
    // The meter is only 2 px tall but still gets the value 120, so the screen shows how a meter
    // that is too short draws.
    obj *tiny = at(meter_create(scr), x + 4 + 6 * 16, y + 18);
    obj_resize(tiny, 8, 2);
    meter_set_value(tiny, 120);
}

void pans(obj *scr, coord x, coord y)
{
    caption(scr, x, y, "pan_slider: -100, -35, 0, 100, checked 40");
    const int values[5] = {-100, -35, 0, 100, 40};
    for (int i = 0; i < 5; i++) {
        // The sliders are placed at a 112 px pitch; only the fifth one, set to 40, is checked.
        obj *p = at(pan_slider_create(scr), x + 8 + i * 112, y + 26);
        pan_slider_set_value(p, values[i]);
        if (i == 4)
            obj_set_state(p, state_checked, true);
    }
}

void cards(obj *scr, coord x, coord y)
{
    caption(scr, x, y, "channel_card: mono, stereo with two meters");
    // Stereo, the second meter and the name are set only on the second card; the first card is
    // left as created apart from its level and meter.
    obj *mono = at(channel_card_create(scr), x, y + 18);
    channel_card_set_level(mono, false, -10.0f);
    for (int i = 0; i < 3; i++)
        channel_card_set_meter(mono, false, 0xF4); // -12 dB
    obj *st = at(channel_card_create(scr), x + 110, y + 18);
    channel_card_set_name(st, "CH27/28");
    channel_card_set_caption(st, "Keys");
    channel_card_set_stereo(st, true);
    channel_card_show_meter2(st, true);
    channel_card_set_level(st, false, 0.0f);
    channel_card_set_level(st, true, 5.0f);
    channel_card_set_meter(st, false, 0xFD);
    channel_card_set_meter(st, true, 0x00);
}

void strips(obj *scr)
{
    // All five strips are 590 px tall and start under the caption at y = 0. Their holders at x =
    // 4, 112, 220, 328 and 436 end by x = 540, clear of the sections at x = 560.
    const coord h = 590, y = 18;
    caption(scr, 6, 0,
            "channel_strip: one meter; two, muted; four, solo and +48V; source panel; badge, "
            "pan and +48V hidden");
    obj *a = strip_in(scr, 4, y, h);
    strip_set_fader(a, -10.0f);
    strip_set_pan(a, -35);
    strip_set_name(a, strip_display_name(CH_INPUT, 0));

    obj *b = strip_in(scr, 112, y, h);
    strip_set_meter_layout(b, 1);
    strip_set_fader(b, 0.0f);
    strip_set_pan(b, 100);
    strip_set_mute(b, true);
    strip_set_label(b, "ST");
    strip_set_name(b, strip_display_name(CH_INPUT, 26));

    obj *c = strip_in(scr, 220, y, h);
    strip_set_meter_layout(c, 2);
    strip_set_fader(c, 10.0f);
    strip_set_monitor(c, true);
    strip_set_phantom(c, true);
    // Icons are loaded here, just before `ch_icon_path` gives this strip its icon.
    ch_icons_load();
    strip_set_icon(c, ch_icon_path(5), 255, 0x07E0, 256);
    strip_set_name(c, strip_display_name(CH_OUTPUT, 16));

    obj *d = strip_in(scr, 328, y, h);
    strip_set_fader(d, -120.0f);
    // The source panel takes two masks. Sources below 32 set bit n in the first, and higher ones
    // set bit n - 32 in the second, so 37, 44 and 54 set bits 5, 12 and 22.
    strip_show_source_panel(d);
    // Inputs 1, 27/28 and 31, effect return 4, aux 7 and the main left.
    strip_set_source_panel(d, (1u << 0) | (1u << 26) | (1u << 27) | (1u << 30),
                           (1u << (37 - 32)) | (1u << (44 - 32)) | (1u << (54 - 32)));
    strip_set_name(d, strip_display_name(CH_OUTPUT, 0));

    obj *e = strip_in(scr, 436, y, h);
    strip_set_fader(e, -30.0f);
    strip_hide_phantom(e);
    strip_hide_pan(e);
    strip_show_badge(e);
    strip_set_badge_text(e, "DCA 2");
    strip_set_name(e, strip_display_name(CH_FX, 1));
    // Runs after every other setting and overwrites the meter values from `strip_in` with 30 +
    // 18k, for example 30, 48, 66, so all strips show the same meter pattern.
    for (obj *s : {a, b, c, d, e})
        for (int k = 0; k < STRIP_METERS; k++)
            strip_set_meter_value(s, k, 30 + 18 * k);
}

} // namespace

void build(obj *scr)
{
    // Runs before any section is built, including the strips that call `strip_display_name`.
    strip_table_ensure();
    set_bg_color(scr, 0x2104);
    set_bg_opa(scr, opa_cover);
    set_text_font(scr, font_get(16));
    strips(scr);
    buttons(scr, 560, 6);
    channel_buttons(scr, 560, 150);
    value_boxes(scr, 560, 240);
    faders(scr, 560, 346);
    meters(scr, 1000, 346);
    cards(scr, 1000, 600);
    pans(scr, 6, 620);
}

} // namespace widget_screen
