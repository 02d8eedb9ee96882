/*
 * A three-row option box painted entirely by its own draw handler: a title band, then three rows
 * split by separator lines, each with centred text and an optional bar. Its state is a calloc'd
 * block held as user data and tagged so option_box_is can recognise the object; the delete event
 * frees it. draw stores the row rectangles, and presses pick a row from those, so nothing is
 * selectable before the first draw. Setters copy or clamp and invalidate; no event is sent.
 */
#include "app/widgets/option_box.h"

#include <cstdlib>
#include <cstring>

#include "app/palette.h"
#include "app/widgets/widget_base.h"
#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/indev.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

constexpr int MULTILINE_FONT_PX = 18;

// position is -1 for no bar, else a percent 0..100; title_area and row_area are filled by draw and
// empty until then; selected is -1 for none.
struct option_box {
    char title[OPTION_BOX_TEXT_MAX + 1];
    char rows[OPTION_BOX_ROWS][OPTION_BOX_TEXT_MAX + 1];
    uint8_t reversed[OPTION_BOX_ROWS];
    int position[OPTION_BOX_ROWS];
    gui::area title_area;
    gui::area row_area[OPTION_BOX_ROWS];
    int selected;
};

option_box *state_of(const obj *o)
{
    if (!option_box_is(o))
        return nullptr;
    return (option_box *)o->user_data;
}

// Colours come from the part's style through the state colour filter and are always painted
// opaque, whatever the style's opacity.
gui::rect_paint part_paint(obj *o, uint32_t part)
{
    gui::rect_paint r;
    gui::rect_paint_init(&r);
    r.bg_color = gui::obj_filter_color(o, part, gui::get_bg_color(o, part));
    r.bg_opa = gui::opa_cover;
    r.radius = gui::get_radius(o, part);
    r.border_width = gui::get_border_width(o, part);
    r.border_color = gui::obj_filter_color(o, part, gui::get_border_color(o, part));
    r.border_opa = gui::opa_cover;
    return r;
}

// More than one line: a '\n', or a '\r' not followed by '\n'.
bool multi_line(const char *t)
{
    // A "\r\n" pair counts through its '\n'; a lone '\r' anywhere, even last, counts as a break.
    for (; *t; t++)
        if (*t == '\n' || (*t == '\r' && t[1] != '\n'))
            return true;
    return false;
}

// White text centred in the area, vertically by its wrapped height.
void centred_text(gui::draw_ctx *ctx, const gui::font *f, const gui::area &a, const char *text)
{
    // Multi-line texts switch to the 18 px font when font_get finds one; otherwise the given font
    // stays.
    if (multi_line(text)) {
        if (const gui::font *big = font_get(MULTILINE_FONT_PX))
            f = big;
    }
    gui::text_paint tp;
    gui::text_paint_init(&tp);
    tp.fnt = f;
    tp.col = gui::color_white;
    tp.align = gui::text_align::center;
    // Measured wrapped to the area's width, so the vertical centring uses the height of all the
    // lines.
    gui::point sz = gui::text_size(text, f ? f : gui::font_default(), 0, 0, gui::area_width(a), 0);
    gui::coord top = a.y1 + (gui::area_height(a) - sz.y) / 2;
    gui::draw_text(ctx, &tp, gui::area {a.x1, top, a.x2, top + sz.y - 1}, text);
}

void draw_bar(gui::draw_ctx *ctx, obj *o, const gui::area &row, int percent, bool reversed)
{
    // A 4-row track 2 px inside the row's sides, ending 2 rows above its bottom edge; a row too
    // small for it gets no bar.
    gui::area track {row.x1 + 2, row.y2 - 5, row.x2 - 2, row.y2 - 2};
    if (!gui::area_valid(track))
        return;
    gui::rect_paint bar;
    gui::rect_paint_init(&bar);
    bar.bg_color = gui::obj_filter_color(o, gui::part_main, gui::palette_main(gui::palette::green));
    // Faint track first, then the fill in the same colour at full cover.
    bar.bg_opa = 51;
    gui::draw_rect(ctx, &bar, track);
    gui::coord tw = gui::area_width(track);
    gui::area fill = track;
    if (!reversed) {
        if (percent <= 0)
            return;
        // Normal bars fill from the left: a 100 px track at 30 % fills its first 30 px. Reversed
        // bars fill the remainder from the right, 70 px at 30 %, so 100 % shows no fill.
        fill.x2 = track.x1 + tw * percent / 100 - 1;
    } else {
        if (percent >= 100)
            return;
        fill.x1 = track.x2 + 1 - tw * (100 - percent) / 100;
    }
    bar.bg_opa = gui::opa_cover;
    if (gui::area_valid(fill))
        gui::draw_rect(ctx, &bar, fill);
}

void draw(obj *o, option_box *s, gui::draw_ctx *ctx)
{
    const gui::area c = o->coords;
    gui::rect_paint frame = part_paint(o, gui::part_main);
    // The border width also insets the title and body and sets the separators' thickness.
    gui::coord b = frame.border_width;
    gui::draw_rect(ctx, &frame, c);

    const gui::font *main_font = gui::get_text_font(o, gui::part_main);
    if (!main_font)
        main_font = gui::font_default();
    gui::coord line_h = main_font ? gui::font_line_height(main_font) : 16;
    // The title band is at least 32 rows tall, taller when the font's line height is.
    gui::coord band = line_h > 32 ? line_h : 32;
    s->title_area = gui::area {c.x1 + b, c.y1 + b, c.x2 - b, c.y1 + b + band - 1};

    gui::area body {c.x1 + b, c.y1 + b + band, c.x2 - b, c.y2 - b};
    gui::rect_paint items = part_paint(o, gui::part_items);
    if (gui::area_valid(body))
        gui::draw_rect(ctx, &items, body);

    gui::coord w = gui::area_width(body), h = gui::area_height(body);
    // The body less two separators splits into thirds: h 98 and b 2 give rows of 31, 31 and 32,
    // with separators 31 and 64 rows down.
    gui::coord sep1 = body.y1 + (h - 2 * b) / 3;
    gui::coord sep2 = body.y1 + 2 * (h - 2 * b) / 3 + b;
    gui::rect_paint sep;
    gui::rect_paint_init(&sep);
    sep.bg_color =
        gui::obj_filter_color(o, gui::part_indicator, gui::get_bg_color(o, gui::part_indicator));
    sep.bg_opa = gui::opa_cover;
    // Separators leave a tenth of the width free at each end; with no border the rows abut.
    if (b > 0) {
        gui::draw_rect(ctx, &sep,
                       gui::area {body.x1 + w / 10, sep1, body.x2 - w / 10, sep1 + b - 1});
        gui::draw_rect(ctx, &sep,
                       gui::area {body.x1 + w / 10, sep2, body.x2 - w / 10, sep2 + b - 1});
    }
    // on_pressed and option_box_get_row_area read these, so they always reflect the last draw.
    s->row_area[0] = gui::area {body.x1, body.y1, body.x2, sep1 - 1};
    s->row_area[1] = gui::area {body.x1, sep1 + b, body.x2, sep2 - 1};
    s->row_area[2] = gui::area {body.x1, sep2 + b, body.x2, body.y2};

    if (s->selected >= 0 && s->selected < OPTION_BOX_ROWS) {
        gui::rect_paint sel;
        gui::rect_paint_init(&sel);
        sel.bg_color =
            gui::obj_filter_color(o, gui::part_selected, gui::get_bg_color(o, gui::part_selected));
        sel.bg_opa = gui::opa_cover;
        if (gui::area_valid(s->row_area[s->selected]))
            gui::draw_rect(ctx, &sel, s->row_area[s->selected]);
    }

    centred_text(ctx, main_font, s->title_area, s->title);
    const gui::font *row_font = gui::get_text_font(o, gui::part_items);
    for (int r = 0; r < OPTION_BOX_ROWS; r++) {
        if (!gui::area_valid(s->row_area[r]))
            continue;
        centred_text(ctx, row_font ? row_font : main_font, s->row_area[r], s->rows[r]);
        if (s->position[r] >= 0)
            draw_bar(ctx, o, s->row_area[r], s->position[r], s->reversed[r]);
    }
}

void on_pressed(obj *o, option_box *s, gui::event *e)
{
    gui::indev *dev = gui::event_indev(e);
    if (!dev)
        return;
    gui::point p = gui::indev_point(dev);
    for (int r = 0; r < OPTION_BOX_ROWS; r++)
        if (gui::area_valid(s->row_area[r]) && gui::area_has_point(s->row_area[r], p)) {
            s->selected = r;
            break;
        }
    gui::obj_invalidate(o);
}

void option_box_cb(gui::event *e)
{
    obj *o = e->current;
    if (e->target != o)
        return;
    option_box *s = (option_box *)e->user_data;
    switch (e->code) {
    case gui::ev_delete:
        free(s);
        // With the user data cleared option_box_is fails, so every setter and getter falls back to
        // nothing or its default.
        o->user_data = nullptr;
        break;
    case gui::ev_draw_main: draw(o, s, gui::event_draw_ctx(e)); break;
    case gui::ev_pressed: on_pressed(o, s, e); break;
    default: break;
    }
}

bool row_ok(int row) { return row >= 0 && row < OPTION_BOX_ROWS; }

} // namespace

bool option_box_is(const obj *o)
{
    return o && widget_tag_get(o) == WIDGET_TAG_OPTION_BOX && o->user_data;
}

obj *option_box_create(obj *parent)
{
    // The state is allocated first so a failed object creation can free it; calloc leaves every
    // row unreversed.
    option_box *s = (option_box *)calloc(1, sizeof(option_box));
    if (!s)
        return nullptr;
    obj *o = gui::obj_create(parent);
    if (!o) {
        free(s);
        return nullptr;
    }
    widget_copy_text(s->title, sizeof s->title, "title", OPTION_BOX_TEXT_MAX);
    static const char *const defaults[OPTION_BOX_ROWS] = {"item 0", "item 1", "item 2"};
    for (int r = 0; r < OPTION_BOX_ROWS; r++) {
        widget_copy_text(s->rows[r], sizeof s->rows[r], defaults[r], OPTION_BOX_TEXT_MAX);
        s->position[r] = -1;
        s->row_area[r] = gui::area {0, 0, -1, -1}; // nothing to touch before the first draw
    }
    s->title_area = gui::area {0, 0, -1, -1};
    s->selected = -1;
    gui::obj_set_user_data(o, s);

    widget_tag_set(o, WIDGET_TAG_OPTION_BOX);
    gui::set_pad_all(o, 0);
    // Checkable, so a click toggles the checked state and the state_checked colours below apply.
    gui::obj_set_flag(o, gui::flag_checkable, true);
    // Background and border opacity 0 keep the base drawing from showing them; draw paints both
    // opaque from these colours through part_paint.
    gui::set_bg_opa(o, gui::opa_0);
    gui::set_border_opa(o, gui::opa_0);
    gui::set_radius(o, 4);
    gui::set_border_width(o, 2);
    gui::set_bg_color(o, pal_frame);
    gui::set_border_color(o, pal_frame);
    gui::set_bg_color(o, pal_frame, gui::part_indicator);
    gui::set_bg_color(o, pal_control_bg, gui::part_items);
    gui::set_radius(o, 0, gui::part_items);
    gui::set_border_width(o, 0, gui::part_items);
    gui::set_bg_color(o, pal_control_bg, gui::part_selected);
    gui::set_bg_color(o, 0xA965, gui::state_checked);
    gui::set_border_color(o, pal_pressed_orange, gui::state_checked);
    gui::set_bg_color(o, pal_pressed_orange, gui::part_selected | gui::state_checked);
    gui::obj_listen(o, option_box_cb, gui::ev_all, s);
    return o;
}

void option_box_set_title(obj *box, const char *text)
{
    if (option_box *s = state_of(box)) {
        widget_copy_text(s->title, sizeof s->title, text, OPTION_BOX_TEXT_MAX);
        gui::obj_invalidate(box);
    }
}

void option_box_set_text(obj *box, int row, const char *text)
{
    option_box *s = state_of(box);
    if (!s || !row_ok(row))
        return;
    widget_copy_text(s->rows[row], sizeof s->rows[row], text, OPTION_BOX_TEXT_MAX);
    gui::obj_invalidate(box);
}

void option_box_set_position(obj *box, int row, int percent)
{
    option_box *s = state_of(box);
    if (!s || !row_ok(row))
        return;
    // Any negative percent hides the bar; above 100 clamps to 100.
    s->position[row] = percent < 0 ? -1 : percent > 100 ? 100 : percent;
    gui::obj_invalidate(box);
}

void option_box_set_reversed(obj *box, int row, bool reversed)
{
    option_box *s = state_of(box);
    if (!s || !row_ok(row))
        return;
    s->reversed[row] = reversed ? 1 : 0;
    gui::obj_invalidate(box);
}

int option_box_get_selected(const obj *box)
{
    option_box *s = state_of(box);
    return s ? s->selected : -1;
}

void option_box_set_selected(obj *box, int row)
{
    option_box *s = state_of(box);
    if (!s)
        return;
    // Any negative row clears the selection; larger rows clamp to 2.
    s->selected = row < 0 ? -1 : row > 2 ? 2 : row;
    gui::obj_invalidate(box);
}

gui::area option_box_get_row_area(const obj *box, int row)
{
    option_box *s = state_of(box);
    // Invalid rows, and any row before the first draw, give the empty area {0, 0, -1, -1}.
    if (!s || !row_ok(row))
        return gui::area {0, 0, -1, -1};
    return s->row_area[row];
}

const char *option_box_get_title(const obj *box)
{
    option_box *s = state_of(box);
    return s ? s->title : "";
}

const char *option_box_get_text(const obj *box, int row)
{
    option_box *s = state_of(box);
    return s && row_ok(row) ? s->rows[row] : "";
}
