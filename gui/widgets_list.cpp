/*
 * Builds two object classes, a list and its buttons, that take their looks from one style set in
 * static storage, built on first use and shared by every list. The list is a scrolling flex
 * column. Each button is a full-width flex row holding an optional image and a label cut with
 * dots; it bubbles its events to the list and joins the default group. Section texts are plain
 * labels given the list's text style. Text and index lookups walk the children of the button or of
 * the list.
 */
#include "gui/widgets_list.h"

#include "gui/event.h"
#include "gui/group.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/style.h"
#include "gui/theme.h"
#include "gui/widgets_image.h"

namespace gui {

namespace {

// Objects keep pointers into these styles, so they live as long as the program.
struct list_styles {
    bool ready;
    style main, scrollbar, scrollbar_scrolled, button, button_pressed, button_checked,
        button_disabled, text;
};
list_styles st;

// Runs once, and the checked colour is read from the default theme at that first call, so later
// theme changes never reach it.
void build()
{
    if (st.ready)
        return;
    st.ready = true;
    style_init(&st.main);
    set_bg_color(&st.main, color_white);
    set_bg_opa(&st.main, opa_cover);
    set_border_color(&st.main, palette_lighten(palette::grey, 2));
    set_border_width(&st.main, 1);
    set_radius(&st.main, 6);
    set_clip_corner(&st.main, true);
    style_init(&st.scrollbar);
    set_bg_color(&st.scrollbar, palette_main(palette::grey));
    // 102 of 255, about 40 %, until the list is scrolled, when the scrolled style makes it opaque.
    set_bg_opa(&st.scrollbar, 102);
    set_radius(&st.scrollbar, radius_circle);
    set_width(&st.scrollbar, 4);
    set_pad_right(&st.scrollbar, 4);
    set_pad_top(&st.scrollbar, 4);
    set_pad_bottom(&st.scrollbar, 4);
    set_pad_left(&st.scrollbar, 4);
    style_init(&st.scrollbar_scrolled);
    set_bg_opa(&st.scrollbar_scrolled, opa_cover);
    style_init(&st.button);
    set_bg_color(&st.button, color_white);
    set_bg_opa(&st.button, opa_cover);
    set_border_color(&st.button, palette_lighten(palette::grey, 3));
    set_border_width(&st.button, 1);
    // Only a bottom border, so stacked buttons are split by single lines.
    set_border_side(&st.button, side_bottom);
    set_pad_left(&st.button, 12);
    set_pad_right(&st.button, 12);
    set_pad_top(&st.button, 10);
    set_pad_bottom(&st.button, 10);
    // Gap between the icon and the label in the row.
    set_pad_column(&st.button, 10);
    set_text_color(&st.button, palette_darken(palette::grey, 4));
    style_init(&st.button_pressed);
    set_bg_color(&st.button_pressed, palette_lighten(palette::grey, 3));
    style_init(&st.button_checked);
    set_bg_color(&st.button_checked, theme_default()->primary);
    set_text_color(&st.button_checked, color_white);
    style_init(&st.button_disabled);
    set_opa(&st.button_disabled, 128);
    style_init(&st.text);
    set_bg_color(&st.text, palette_lighten(palette::grey, 4));
    set_bg_opa(&st.text, opa_cover);
    set_pad_left(&st.text, 12);
    set_pad_right(&st.text, 12);
    set_pad_top(&st.text, 6);
    set_pad_bottom(&st.text, 6);
    set_text_color(&st.text, palette_main(palette::grey));
}

void list_ctor(const obj_class *, obj *o)
{
    build();
    obj_add_style(o, &st.main, part_main);
    obj_add_style(o, &st.scrollbar, part_scrollbar);
    obj_add_style(o, &st.scrollbar_scrolled, part_scrollbar | state_scrolled);
    flex_set(o, flex_flow::column);
}

void button_ctor(const obj_class *, obj *o)
{
    build();
    obj_set_flag(o, flag_scrollable, false);
    // Bubbling lets a listener on the list see button clicks; scroll-on-focus brings a button into
    // view when focus moves to it.
    obj_set_flag(o, flag_click_focusable | flag_scroll_on_focus | flag_event_bubble, true);
    obj_add_style(o, &st.button, part_main);
    obj_add_style(o, &st.button_pressed, part_main | state_pressed);
    obj_add_style(o, &st.button_checked, part_main | state_checked);
    obj_add_style(o, &st.button_disabled, part_main | state_disabled);
    flex_set(o, flex_flow::row);
    // Packed to the start of the row and centred across it.
    flex_align_set(o, flex_align::start, flex_align::center, flex_align::center);
    group_add_default(o);
}

} // namespace

const obj_class list_class = {
    &base_class, list_ctor, nullptr, nullptr, sizeof(obj), 240, 320, 0, 0, "list",
};
const obj_class list_button_class = {
    &base_class, button_ctor,  nullptr, nullptr, sizeof(obj),
    pct(100),    size_content, 0,       1,       "list_button",
};

obj *list_create(obj *parent)
{
    obj *o = class_new_object(&list_class, parent);
    class_init_object(o);
    return o;
}

obj *list_add_button(obj *list, const char *icon, const char *txt)
{
    // A null list yields null and creates nothing.
    if (!list)
        return nullptr;
    obj *b = class_new_object(&list_button_class, list);
    class_init_object(b);
    // The icon is added before the label so it sits on the left; a button with neither stays
    // empty.
    if (icon) {
        obj *im = img_create(b);
        img_set_src(im, icon);
    }
    if (txt) {
        obj *l = label_create(b);
        label_set_text(l, txt);
        label_set_long(l, label_long::dots);
        // The label takes the row's leftover width and ends in dots when too long.
        set_flex_grow(l, 1);
    }
    return b;
}

obj *list_add_text(obj *list, const char *txt)
{
    if (!list)
        return nullptr;
    // Labels never run list_ctor, so the styles may not exist yet.
    build();
    obj *t = label_create(list);
    obj_add_style(t, &st.text, part_main);
    obj_set_w(t, pct(100));
    label_set_text(t, txt ? txt : "");
    return t;
}

const char *list_button_text(const obj *btn)
{
    if (!obj_is_kind(btn, &list_button_class))
        return "";
    // The first label child gives the text; a non-button or a button without a label gives "".
    for (uint32_t i = 0; i < btn->child_count; i++)
        if (obj_is_kind(btn->children[i], &label_class))
            return label_text(btn->children[i]);
    return "";
}

int32_t list_button_index(const obj *btn)
{
    if (!obj_is_kind(btn, &list_button_class) || !btn->parent)
        return -1;
    int32_t n = 0;
    // Only list buttons before btn are counted: children text, A, text, B give B the index 1.
    for (uint32_t i = 0; i < btn->parent->child_count; i++) {
        const obj *c = btn->parent->children[i];
        if (c == btn)
            return n;
        if (obj_is_kind(c, &list_button_class))
            n++;
    }
    return -1;
}

} // namespace gui
