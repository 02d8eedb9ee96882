/*
 * Builds the gallery scene: cards in a fixed grid, each showing widgets in forced states, plus
 * drawn primitives, images, scrolling and layers. build() resets the scene, draws the shared
 * icons, writes a PNG badge into a per-process folder registered as drive 'G', then creates every
 * card and stores the widgets tests need in the scene. Handlers get the scene through the
 * listener's user data and report clicks and wheel steps on labels and, when verbose, on stdout.
 * build() must run before attach_wheel(), which puts its hidden object on s->screen.
 */
#include "gui/gallery/gallery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace gallery {

using namespace gui;

namespace {

// Set only by set_verbose(); when false, say() and on_text() print nothing.
bool verbose = false;
// Drawn once per process by make_icons(): filled slots are kept across later build() calls and are
// not freed in this file.
image *icons[4];
// Set by make_icons() and read by write_icon_file(), so make_icons() must run first.
std::string icon_dir;

// fmt must take a string and then an int, in that order; n defaults to 0 for messages with no
// number.
void say(const char *fmt, const char *what, int n = 0)
{
    if (!verbose)
        return;
    printf(fmt, what, n);
    fflush(stdout);
}

// The target's class name is used when it has a class, otherwise "obj"; " (checked)" is added
// while the checked state bit is set, and the same flag is printed as 1 or 0.
void on_click(event *e)
{
    scene *s = (scene *)e->user_data;
    const char *name = e->target->cls ? e->target->cls->name : "obj";
    label_set_text_fmt(s->click_label, "last click: %s%s", name,
                       (e->target->state & state_checked) ? " (checked)" : "");
    say("clicked %s %d\n", name, (e->target->state & state_checked) ? 1 : 0);
}

// Returns a card placed at an absolute position with a column flex layout; the title label is
// always its first child, so later children stack below it 6 px apart.
obj *card(obj *parent, coord x, coord y, coord w, coord h, const char *title, const fonts &f)
{
    obj *c = obj_create(parent);
    obj_move_to(c, x, y);
    obj_resize(c, w, h);
    flex_set(c, flex_flow::column);
    set_pad_row(c, 6);
    obj *t = label_create(c);
    label_set_text(t, title);
    set_text_font(t, f.title);
    set_text_color(t, palette_darken(palette::blue_grey, 2));
    return c;
}

// Strips all styles so the row has no background or padding of its own, then clears scrollable and
// clickable so the row neither scrolls nor takes clicks itself. Its height follows its content,
// and children wrap with 8 px between columns and 6 px between rows.
obj *row(obj *parent)
{
    obj *r = obj_create(parent);
    obj_remove_all_styles(r);
    obj_resize(r, pct(100), size_content);
    flex_set(r, flex_flow::row_wrap);
    flex_align_set(r, flex_align::start, flex_align::center, flex_align::start);
    set_pad_column(r, 8);
    set_pad_row(r, 6);
    obj_set_flag(r, flag_scrollable | flag_clickable, false);
    return r;
}

// The label is centred inside the button, which is returned so callers can set states or listeners
// on it.
obj *text_button(obj *parent, const char *txt)
{
    obj *b = button_create(parent);
    obj *l = label_create(b);
    label_set_text(l, txt);
    obj_center(l);
    return b;
}

// Small opaque icons drawn at start: a disc, a square, a triangle and a ring.
void make_icons()
{
    const color bg[4] = {palette_main(palette::teal), palette_main(palette::orange),
                         palette_main(palette::purple), palette_main(palette::red)};
    for (int i = 0; i < 4; i++) {
        // Skipping filled slots stops a second build() from drawing new images, but icon_dir below
        // is still recomputed on every call.
        if (icons[i])
            continue;
        image *img = image_new(24, 24, color_format::rgb565);
        draw_ctx c;
        draw_ctx_for_image(&c, img);
        rect_paint p;
        rect_paint_init(&p);
        p.bg_color = color_white;
        draw_rect(&c, &p, area {0, 0, 23, 23});
        p.bg_color = bg[i];
        // Slots 0 and 3 use radius_circle to turn the 20 x 20 square at 2..21 into a disc, and
        // slot 1 gets corners of radius 3.
        p.radius = i == 0 || i == 3 ? radius_circle : 3;
        if (i == 2) {
            point tri[3] = {{12, 2}, {22, 21}, {2, 21}};
            draw_polygon(&c, &p, tri, 3);
        } else {
            draw_rect(&c, &p, area {2, 2, 21, 21});
        }
        // p.radius is still radius_circle here, so the white 8 x 8 area becomes a small disc in
        // the middle, which turns slot 3's disc into a ring.
        if (i == 3) {
            p.bg_color = color_white;
            draw_rect(&c, &p, area {8, 8, 15, 15});
        }
        icons[i] = img;
    }
    // An unset or empty TMPDIR falls back to /tmp. The process id keeps runs apart, so process
    // 1234 gets "/tmp/gui-gallery-1234".
    const char *tmp = getenv("TMPDIR");
    icon_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/gui-gallery-" + std::to_string(getpid());
}

bool write_icon_file()
{
    // mkdir fails when the folder already exists, so the access() check accepts an existing folder
    // and fails only when it truly cannot be made.
    if (mkdir(icon_dir.c_str(), 0700) != 0 && access(icon_dir.c_str(), F_OK) != 0)
        return false;
    std::string p = icon_dir + "/badge.png";
    // A 48 x 48 badge: gradient disc with a border.
    image *img = image_new(48, 48, color_format::rgb565);
    draw_ctx c;
    draw_ctx_for_image(&c, img);
    rect_paint r;
    rect_paint_init(&r);
    r.bg_color = color_white;
    draw_rect(&c, &r, area {0, 0, 47, 47});
    r.radius = radius_circle;
    r.bg_color = palette_main(palette::indigo);
    r.bg_grad = grad_dir::ver;
    r.bg_grad_color = palette_lighten(palette::cyan, 2);
    r.border_width = 3;
    r.border_color = palette_darken(palette::indigo, 2);
    draw_rect(&c, &r, area {2, 2, 45, 45});
    text_paint t;
    text_paint_init(&t);
    t.col = color_white;
    t.align = text_align::center;
    draw_text(&c, &t, area {2, 14, 45, 40}, "OK");
    // The image is freed right after writing; from then on the badge exists only as the file,
    // which is read back through drive 'G'.
    bool ok = png_write_565(p.c_str(), image_colors(img), 48, 48, 48);
    image_free(img);
    // Short-circuit: drive 'G' is registered only when the PNG was written. Registering again
    // replaces any earlier 'G' driver. On false, build() leaves the badge images and the list item
    // without a source.
    return ok && fs_register_folder('G', icon_dir.c_str());
}

// Runs on ev_draw_main_end of the primitives card, so these shapes are painted over the card's own
// background. All positions are relative to the content area; the 30 px offset keeps clear of the
// title label.
void draw_primitives(event *e)
{
    obj *o = e->target;
    draw_ctx *ctx = event_draw_ctx(e);
    area ca = obj_content_area(o);
    coord x = ca.x1, y = ca.y1 + 30;
    rect_paint r;
    rect_paint_init(&r);
    r.radius = 10;
    r.bg_color = palette_main(palette::blue);
    r.bg_grad = grad_dir::ver;
    r.bg_grad_color = palette_darken(palette::indigo, 3);
    r.border_width = 2;
    r.border_color = palette_lighten(palette::blue, 3);
    r.shadow_width = 14;
    r.shadow_ofs_y = 4;
    r.shadow_color = color_black;
    r.shadow_opa = 90;
    // A rounded rectangle that exercises a vertical gradient, a border and a dark offset shadow
    // together.
    draw_rect(ctx, &r, area_of(x + 6, y, 70, 50));
    rect_paint c;
    rect_paint_init(&c);
    c.radius = radius_circle;
    c.bg_color = palette_main(palette::amber);
    c.border_width = 3;
    c.border_color = palette_darken(palette::orange, 2);
    draw_rect(ctx, &c, area_of(x + 90, y, 50, 50));
    rect_paint h;
    rect_paint_init(&h);
    h.radius = 4;
    h.bg_color = palette_main(palette::green);
    h.bg_grad = grad_dir::hor;
    h.bg_grad_color = palette_main(palette::lime);
    h.opacity = 200;
    // opacity 200 makes this horizontal-gradient block partly translucent over the card.
    draw_rect(ctx, &h, area_of(x + 154, y, 60, 50));
    line_paint l;
    line_paint_init(&l);
    l.col = palette_main(palette::red);
    l.width = 3;
    draw_line(ctx, &l, point {x + 6, y + 70}, point {x + 120, y + 100});
    l.col = palette_darken(palette::grey, 2);
    l.width = 2;
    l.dash_width = 6;
    l.dash_gap = 4;
    // The dashed line spans the same x range as the shapes above it, so its dashes can be compared
    // against them.
    draw_line(ctx, &l, point {x + 6, y + 112}, point {x + 214, y + 112});
    rect_paint poly;
    rect_paint_init(&poly);
    poly.bg_color = palette_main(palette::deep_purple);
    // The five points are listed in the order of a five-pointed star rather than around its
    // outline, so the polygon's edges cross each other.
    point star[5] = {{x + 170, y + 62},
                     {x + 190, y + 104},
                     {x + 146, y + 78},
                     {x + 196, y + 78},
                     {x + 152, y + 104}};
    draw_polygon(ctx, &poly, star, 5);
    arc_paint a;
    arc_paint_init(&a);
    a.col = palette_lighten(palette::grey, 2);
    a.width = 8;
    // A full 0..360 arc in light grey is drawn first as a track, and the pink rounded arc is then
    // drawn on top of it around the same centre and radius.
    draw_arc(ctx, &a, point {x + 250, y + 26}, 26, 0, 360);
    a.col = palette_main(palette::pink);
    a.rounded = true;
    draw_arc(ctx, &a, point {x + 250, y + 26}, 26, 135, 45);
    text_paint t;
    obj_text_paint(o, part_main, &t);
    // Latin, CJK and accented characters together exercise the CJK fallback set in load_fonts();
    // the text box runs to the bottom-right of the content area.
    draw_text(ctx, &t, area {x + 6, y + 124, ca.x2, ca.y2}, "Text 文字 Ågå 0123");
    // Direct pixels: a small RGB ramp.
    for (coord i = 0; i < 64; i++)
        for (coord k = 0; k < 8; k++)
            if (color *p = draw_pixel(ctx, x + 226 + i, y + 70 + k))
                *p = rgb((uint8_t)(i * 4), (uint8_t)(255 - i * 4), 128);
}

// Each arrow is shown only while the row can still scroll that way, so at the left end only the
// right arrow is visible.
void update_arrows(scene *s)
{
    obj_show(s->arrow_left, obj_can_scroll_left(s->scroll_row));
    obj_show(s->arrow_right, obj_can_scroll_right(s->scroll_row));
}

// Scroll end and size changes are the two points where the row's scroll extents can change, so
// both refresh the arrows.
void on_scroll_end(event *e) { update_arrows((scene *)e->user_data); }
void on_row_size(event *e) { update_arrows((scene *)e->user_data); }

// Both arrows share this handler and tell themselves apart by comparing the target; the left arrow
// asks for child 0 and the right for child -1, then scrolls that tile into view with animation.
void on_arrow(event *e)
{
    scene *s = (scene *)e->user_data;
    bool left = e->target == s->arrow_left;
    obj *tile = obj_child(s->scroll_row, left ? 0 : -1);
    obj_scroll_to_view(tile, true);
}

// Listened with null user data, so it must not touch the scene.
void on_text(event *e)
{
    if (!verbose)
        return;
    printf("text %s\n", textarea_text(e->target));
    fflush(stdout);
}

// Only key_left and key_right change the counter (left adds one, right takes one away); any other
// key returns before the label is touched. The empty string fills say()'s %s, so the printed line
// reads "wheel  3".
void on_wheel_key(event *e)
{
    scene *s = (scene *)e->user_data;
    uint32_t k = event_key(e);
    if (k == key_left)
        s->wheel++;
    else if (k == key_right)
        s->wheel--;
    else
        return;
    label_set_text_fmt(s->wheel_label, "wheel: %d", s->wheel);
    say("wheel %s %d\n", "", s->wheel);
}

} // namespace

// The fonts are cached in statics, so later calls reuse them without reopening. When the text font
// failed to open, the statics stay null and the next call tries again.
bool load_fonts(fonts *f)
{
    static font *text = nullptr;
    static font *title = nullptr;
    if (!text) {
        text = font_open("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 16);
        title = font_open("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 18);
        const char *cjk_paths[] = {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
                                   "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
        // The CJK paths are tried in order, and only the first one that opens at 16 px is used,
        // because of the break. Its 16 px face backs the text font and its 18 px face backs the
        // title; each link is made only when both fonts exist.
        for (const char *p : cjk_paths) {
            font *c16 = font_open(p, 16);
            if (!c16)
                continue;
            if (text)
                font_set_fallback(text, c16);
            font *c18 = font_open(p, 18);
            if (title && c18)
                font_set_fallback(title, c18);
            break;
        }
    }
    // A missing text font falls back to font_default() and a missing title to the text font, so
    // false comes back only when font_default() is null too.
    f->text = text ? text : font_default();
    f->title = title ? title : f->text;
    return f->text != nullptr;
}

void set_verbose(bool on) { verbose = on; }

// *s is zeroed first so pointers not set below stay null. still stops both spinners and sets the
// cursor blink to 0, so an idle window has nothing to redraw.
void build(display *d, const fonts &f, scene *s, bool still)
{
    *s = scene {};
    make_icons();
    bool have_file = write_icon_file();
    obj *scr = screen_active(d);
    s->screen = scr;
    set_bg_color(scr, palette_lighten(palette::blue_grey, 4));
    set_text_font(scr, f.text);
    obj_set_flag(scr, flag_scrollable, false);

    // Cards sit on a 314 px pitch (306 wide plus an 8 px gap): cx(3) = 8 + 3 * 314 = 950, and
    // cy(1) = 34 + 260 = 294, which leaves the top 34 px for the heading.
    const coord W = 306, H = 252, G = 8;
    auto cx = [&](int col) { return G + col * (W + G); };
    auto cy = [&](int r) { return 34 + r * (H + G); };

    obj *head = label_create(scr);
    label_set_text(
        head, "gui gallery — every widget in its states: default · pressed · checked · disabled");
    set_text_font(head, f.title);
    obj_move_to(head, G + 4, 7);
    s->click_label = label_create(scr);
    label_set_text(s->click_label, "last click: none");
    // The offset of -180 from the top-right corner keeps the click label to the left of the wheel
    // counter placed next.
    obj_place(s->click_label, align::top_right, -180, 9);
    s->wheel_label = label_create(scr);
    label_set_text(s->wheel_label, "wheel: 0");
    obj_place(s->wheel_label, align::top_right, -G - 4, 9);

    // Buttons.
    obj *c = card(scr, cx(0), cy(0), W, H, "Buttons", f);
    obj *r = row(c);
    // Only "Default" and "Toggle me" get listeners. The other buttons have their pressed, checked
    // or disabled state forced so each look stays on screen without any input.
    obj *b = text_button(r, "Default");
    obj_listen(b, on_click, ev_clicked, s);
    b = text_button(r, "Pressed");
    obj_set_state(b, state_pressed, true);
    b = text_button(r, "Checked");
    obj_set_flag(b, flag_checkable, true);
    obj_set_state(b, state_checked, true);
    b = text_button(r, "Disabled");
    obj_set_state(b, state_disabled, true);
    b = text_button(r, "Toggle me");
    obj_set_flag(b, flag_checkable, true);
    obj_listen(b, on_click, ev_clicked, s);
    obj *lbl = label_create(c);
    label_set_text(lbl, "Label wrap: a long text breaks into lines at the object's width.");
    obj_set_w(lbl, pct(100));
    lbl = label_create(c);
    label_set_text(lbl, "Label dots: this text is far too long for one line");
    label_set_long(lbl, label_long::dots);
    // The dots and clip labels are one line high; without that fixed height they would grow to fit
    // their text and never need to shorten it.
    obj_resize(lbl, pct(100), font_line_height(f.text));
    lbl = label_create(c);
    label_set_text(lbl, "Label clip: 标签文字被裁剪在边缘之外的部分");
    label_set_long(lbl, label_long::clip);
    obj_resize(lbl, pct(100), font_line_height(f.text));

    // Checkboxes.
    c = card(scr, cx(1), cy(0), W, H, "Checkboxes", f);
    r = row(c);
    set_pad_row(r, 10);
    const char *cb_names[] = {"Default",  "Checked",      "Pressed",
                              "Disabled", "Dis. checked", "自动获得IP"};
    // The index picks each box's state: 1 and 4 are checked, 2 is pressed, 3 and 4 are disabled,
    // and box 0 is kept untouched in the scene for input tests.
    for (int i = 0; i < 6; i++) {
        obj *cb = checkbox_create(r);
        checkbox_set_text(cb, cb_names[i]);
        obj_set_w(cb, 130);
        if (i == 1 || i == 4)
            checkbox_set_checked(cb, true);
        if (i == 2)
            obj_set_state(cb, state_pressed, true);
        if (i == 3 || i == 4)
            obj_set_state(cb, state_disabled, true);
        if (i == 0)
            s->click_check = cb;
        obj_listen(cb, on_click, ev_clicked, s);
    }
    const char *radio_names[] = {"AP", "Station"};
    // Two radio-style boxes with "Station" checked. They get no listener, so clicking them does
    // not update the click label.
    for (int i = 0; i < 2; i++) {
        obj *cb = checkbox_create(r);
        checkbox_set_text(cb, radio_names[i]);
        checkbox_set_radio(cb, true);
        obj_set_w(cb, 130);
        checkbox_set_checked(cb, i == 1);
    }

    // Switches and bars.
    c = card(scr, cx(2), cy(0), W, H, "Switches and bars", f);
    r = row(c);
    // Same pattern as the checkboxes: 1 and 3 checked, 2 pressed, 3 disabled, and switch 0 is
    // stored in the scene.
    for (int i = 0; i < 4; i++) {
        obj *sw = switch_create(r);
        if (i == 1 || i == 3)
            switch_set_checked(sw, true);
        if (i == 2)
            obj_set_state(sw, state_pressed, true);
        if (i == 3)
            obj_set_state(sw, state_disabled, true);
        if (i == 0)
            s->click_switch = sw;
        obj_listen(sw, on_click, ev_clicked, s);
    }
    r = row(c);
    obj *col = obj_create(r);
    obj_remove_all_styles(col);
    obj_set_flag(col, flag_scrollable | flag_clickable, false);
    obj_resize(col, 200, size_content);
    flex_set(col, flex_flow::column);
    set_pad_row(col, 10);
    const int values[] = {0, 35, 70, 100};
    for (int v : values) {
        obj *bar = bar_create(col);
        obj_set_w(bar, pct(100));
        bar_set_value(bar, v, false);
    }
    obj *bar = bar_create(col);
    obj_set_w(bar, pct(100));
    bar_set_value(bar, 50, false);
    obj_set_state(bar, state_disabled, true);
    // The opacity of 110 applies only in the disabled state, which fades the disabled bar.
    set_opa(bar, 110, state_disabled);
    // At 14 x 100 the bar is taller than it is wide, which gives a vertical bar. The second one
    // shows a range below zero, -60..10 with value -12.
    obj *vbar = bar_create(r);
    obj_resize(vbar, 14, 100);
    bar_set_value(vbar, 60, false);
    set_bg_color(vbar, palette_main(palette::green), part_indicator);
    obj *vbar2 = bar_create(r);
    obj_resize(vbar2, 14, 100);
    bar_set_range(vbar2, -60, 10);
    bar_set_value(vbar2, -12, false);
    set_radius(vbar2, 2);
    set_radius(vbar2, 2, part_indicator);
    set_bg_color(vbar2, palette_main(palette::orange), part_indicator);

    // Spinners.
    c = card(scr, cx(3), cy(0), W, H, "Spinners and text areas", f);
    r = row(c);
    s->spinners[0] = spinner_create(r, 1000, 60);
    obj_resize(s->spinners[0], 56, 56);
    s->spinners[1] = spinner_create(r, 2000, 120);
    obj_resize(s->spinners[1], 56, 56);
    set_arc_color(s->spinners[1], palette_main(palette::deep_orange), part_indicator);
    set_arc_width(s->spinners[1], 5);
    set_arc_width(s->spinners[1], 5, part_main);
    // With still set, both spinners are stopped right after creation, so no animation runs.
    if (still)
        for (obj *sp : s->spinners)
            spinner_run(sp, false);
    obj *ta = textarea_create(c);
    obj_set_w(ta, pct(100));
    textarea_set_placeholder(ta, "Placeholder");
    ta = textarea_create(c);
    obj_set_w(ta, pct(100));
    textarea_set_text(ta, "Focused, cursor 光标");
    textarea_set_cursor_blink(ta, still ? 0 : 500);
    // The focused state is set and ev_focused is sent by hand, so this text area looks focused
    // without being in any group. It is stored in the scene so the caller can attach input to it.
    obj_set_state(ta, state_focused, true);
    obj_send(ta, ev_focused);
    s->textarea = ta;
    obj_listen(ta, on_text, ev_value_changed, nullptr);
    ta = textarea_create(c);
    obj_set_w(ta, pct(100));
    textarea_set_text(ta, "Disabled");
    obj_set_state(ta, state_disabled, true);

    // Drop-downs.
    c = card(scr, cx(0), cy(1), W, H, "Drop-downs", f);
    obj *dd = dropdown_create(c);
    obj_set_w(dd, pct(100));
    dropdown_set_options(dd, "U盘播放\n录音\n蓝牙\n光纤");
    // on_click also serves value changes here, so choosing an option updates the click label.
    obj_listen(dd, on_click, ev_value_changed, s);
    dd = dropdown_create(c);
    obj_set_w(dd, pct(100));
    dropdown_set_options(dd, "Pressed\nTwo");
    obj_set_state(dd, state_pressed, true);
    dd = dropdown_create(c);
    obj_set_w(dd, pct(100));
    dropdown_set_options(dd, "Disabled\nTwo");
    obj_set_state(dd, state_disabled, true);
    dd = dropdown_create(c);
    obj_set_w(dd, pct(100));
    dropdown_set_options(dd, "Symbol: text\nTwo");
    dropdown_set_symbol(dd, "▼");
    dd = dropdown_create(c);
    obj_set_w(dd, pct(100));
    dropdown_set_options(dd, "No symbol\nTwo");
    dropdown_set_symbol(dd, "");

    // List.
    c = card(scr, cx(1), cy(1), W, H, "List", f);
    obj *list = list_create(c);
    // A height of 0 plus a flex grow of 1 makes the list fill whatever height is left in the card
    // below the title.
    obj_resize(list, pct(100), 0);
    set_flex_grow(list, 1);
    list_add_text(list, "Hotspots");
    const char *names[] = {"Studio A",       "Checked",   "Pressed",      "Disabled",
                           "Front of house", "Backstage", "Monitor world"};
    for (int i = 0; i < 7; i++) {
        obj *btn = list_add_button(list, nullptr, names[i]);
        obj *icon = img_create(btn);
        // i % 4 cycles through the icons, so item 5 shows icons[1]. Moving the image to index 0
        // puts it before the button's text.
        img_set_src_image(icon, icons[i % 4]);
        obj_move_to_index(icon, 0);
        if (i == 1) {
            obj_set_flag(btn, flag_checkable, true);
            obj_set_state(btn, state_checked, true);
        }
        if (i == 2)
            obj_set_state(btn, state_pressed, true);
        if (i == 3)
            obj_set_state(btn, state_disabled, true);
        obj_listen(btn, on_click, ev_clicked, s);
    }
    list_add_text(list, "Saved");
    // The icon source is a drive path, opened through the 'G' driver only when write_icon_file()
    // succeeded.
    list_add_button(list, have_file ? "G:badge.png" : nullptr, "From a drive path");

    // Images.
    c = card(scr, cx(2), cy(1), W, H, "Images", f);
    r = row(c);
    set_pad_column(r, 34);
    set_pad_row(r, 20);
    set_pad_all(r, 8);
    // Without the file, the first four image objects get no source and stay empty.
    const char *src = have_file ? "G:badge.png" : nullptr;
    obj *im = img_create(r);
    if (src)
        img_set_src(im, src);
    im = img_create(r);
    if (src)
        img_set_src(im, src);
    img_set_zoom(im, 320);
    im = img_create(r);
    if (src)
        img_set_src(im, src);
    // The pivot at 0,0 makes the rotation turn around the image's top-left corner.
    img_set_angle(im, 300);
    img_set_pivot(im, 0, 0);
    im = img_create(r);
    if (src)
        img_set_src(im, src);
    set_image_recolor(im, palette_main(palette::red));
    set_image_recolor_opa(im, 160);
    // The four icons are drawn in memory, so they appear even when the file could not be written;
    // they show opacity, zoom and rotation in turn.
    for (int i = 0; i < 4; i++) {
        im = img_create(r);
        img_set_src_image(im, icons[i]);
        if (i == 1)
            set_image_opa(im, 120);
        if (i == 2)
            img_set_zoom(im, 192);
        if (i == 3)
            img_set_angle(im, 450);
    }

    // Primitives.
    c = card(scr, cx(3), cy(1), W, H, "Drawing primitives", f);
    // No widgets here: the card's content comes from draw_primitives(), called every time the card
    // is drawn.
    obj_listen(c, draw_primitives, ev_draw_main_end, s);

    // Scrolling.
    c = card(scr, cx(0), cy(2), W * 2 + G, H, "Scrolling: drag, momentum, elastic ends, arrows", f);
    obj *holder = obj_create(c);
    obj_remove_all_styles(holder);
    obj_set_flag(holder, flag_scrollable | flag_clickable, false);
    // The holder is neither scrollable nor clickable; it only gives the 80 px band in which the
    // scrolling row and the arrows overlap.
    obj_resize(holder, pct(100), 80);
    obj *sr = obj_create(holder);
    obj_remove_all_styles(sr);
    obj_resize(sr, pct(100), pct(100));
    flex_set(sr, flex_flow::row);
    set_pad_column(sr, 6);
    // The 30 px side padding keeps the first and last tiles from sitting under the 28 px arrow
    // buttons at the ends.
    set_pad_hor(sr, 30);
    obj_set_scroll_dir(sr, dir_hor);
    s->scroll_row = sr;
    for (int i = 0; i < 14; i++) {
        obj *t = obj_create(sr);
        obj_resize(t, 80, 80);
        // Colours cycle through the palette by index, so tiles repeat colours once i passes
        // palette::count.
        set_bg_color(t, palette_main((palette)(i % (int)palette::count)));
        set_border_width(t, 0);
        obj_set_flag(t, flag_scrollable, false);
        obj *tl = label_create(t);
        label_set_text_fmt(tl, "%d", i + 1);
        set_text_color(tl, color_white);
        obj_center(tl);
    }
    for (int i = 0; i < 2; i++) {
        obj *a = button_create(holder);
        // Ignoring the layout lets each arrow be placed at the holder's left or right middle
        // instead of being laid out in a flow.
        obj_set_flag(a, flag_ignore_layout, true);
        obj_resize(a, 28, 80);
        set_pad_all(a, 0);
        set_bg_opa(a, 160);
        obj_place(a, i == 0 ? align::left_mid : align::right_mid);
        obj *al = label_create(a);
        label_set_text(al, i == 0 ? "<" : ">");
        obj_center(al);
        obj_listen(a, on_arrow, ev_clicked, s);
        (i == 0 ? s->arrow_left : s->arrow_right) = a;
    }
    // The arrows are re-checked when scrolling ends or the row's size changes; build() also calls
    // update_arrows() once at the end.
    obj_listen(sr, on_scroll_end, ev_scroll_end, s);
    obj_listen(sr, on_row_size, ev_size_changed, s);
    // A vertical scroller whose rows chain horizontal drags to nobody and vertical ones to it.
    obj *v = obj_create(c);
    obj_resize(v, pct(100), 0);
    set_flex_grow(v, 1);
    set_pad_all(v, 6);
    flex_set(v, flex_flow::column);
    set_pad_row(v, 4);
    for (int i = 0; i < 8; i++) {
        obj *l = label_create(v);
        label_set_text_fmt(l, "Row %d of a vertical scroller (momentum on, elastic ends)", i + 1);
    }
    // The initial scroll of 12 px, with no animation, makes the list start partly scrolled, so it
    // visibly scrolls from the first frame.
    obj_scroll_to_y(v, 12, false);

    // Focus, encoder and layers.
    c = card(scr, cx(2), cy(2), W * 2 + G, H, "Layers, focus and input", f);
    dd = dropdown_create(c);
    obj_set_w(dd, 220);
    dropdown_set_options(dd, "Input 1\nInput 2\nInput 3\nInput 4\nInput 5");
    dropdown_set_selected(dd, 2);
    // Stored so the screenshot path can open this drop-down, with option 2 selected, on the top
    // layer.
    s->open_dropdown = dd;
    obj *note = label_create(c);
    obj_set_w(note, pct(100));
    label_set_text(note,
                   "The open option list sits on the top layer, above the screen; the badge at "
                   "the bottom right is on the system layer, above both. The mouse wheel turns a "
                   "hidden encoder object in editing mode (counter at the top right).");
    r = row(c);
    obj *f1 = text_button(r, "Focused");
    // Forcing focus_key along with focused shows the keyboard-focus outline; the outline styles
    // are set only for the state_focus_key state.
    obj_set_state(f1, state_focused | state_focus_key, true);
    set_outline_width(f1, 3, state_focus_key);
    set_outline_color(f1, palette_main(palette::amber), state_focus_key);
    set_outline_pad(f1, 2, state_focus_key);
    set_pad_all(r, 4);
    obj *tall = checkbox_create(r);
    checkbox_set_text(tall, "Scroll chain on");
    checkbox_set_checked(tall, true);

    // The badge goes on the display's system layer, not the screen, so it is drawn above the
    // screen and the top layer.
    obj *badge = obj_create(layer_sys(d));
    obj_resize(badge, 150, 34);
    obj_place(badge, align::bottom_right, -12, -12);
    set_bg_color(badge, palette_darken(palette::blue_grey, 3));
    set_bg_opa(badge, 230);
    set_radius(badge, radius_circle);
    set_pad_all(badge, 0);
    set_border_width(badge, 0);
    obj_set_flag(badge, flag_clickable | flag_scrollable, false);
    obj *bl = label_create(badge);
    label_set_text(bl, "system layer");
    set_text_color(bl, color_white);
    obj_center(bl);

    // Layout must run before update_arrows() so the row's scroll extents reflect the final sizes.
    layout_update(d);
    update_arrows(s);
}

// A null encoder is ignored. The 1 x 1 object is hidden and not clickable, so it only receives
// keys.
void attach_wheel(scene *s, indev *encoder)
{
    if (!encoder)
        return;
    obj *o = obj_create(s->screen);
    obj_resize(o, 1, 1);
    obj_set_flag(o, flag_clickable, false);
    obj_set_flag(o, flag_hidden, true);
    group *g = group_create();
    // The object is hidden before it is added, so group_add() does not focus it (hidden objects
    // are not focusable), and the explicit group_focus() below is required.
    group_add(g, o);
    indev_set_group(encoder, g);
    group_focus(o);
    // Editing mode makes the encoder's wheel steps arrive as left/right keys handled by
    // on_wheel_key() instead of moving the focus.
    group_set_editing(g, true);
    obj_listen(o, on_wheel_key, ev_key, s);
}

} // namespace gallery
