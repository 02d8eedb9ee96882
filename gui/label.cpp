/*
 * Implements a text object as a class record. The constructor gives it a heap copy of an empty
 * string and wrap mode and turns off click, focus, scroll and press-lock behaviour; the destructor
 * frees the text. The event handler answers size queries from the layout and draws the text.
 * Setters replace or reformat the text and change the long mode, and each asks for a redraw and a
 * new layout so that the size is queried again. Measured sizes are cached and measured again only
 * when the text or a measuring input changes.
 */
#include "gui/label.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/draw.h"
#include "gui/event.h"
#include "gui/font.h"
#include "gui/layout.h"
#include "gui/style.h"

namespace gui {

namespace {

// base comes first, so the obj pointer handed around by the class system can be cast to label and
// back.
struct label {
    obj base;
    char *text;
    label_long mode;
    // Last measured text size and what it was measured with.
    bool cache_ok;
    coord cache_max_w, cache_ls, cache_lsp;
    const font *cache_font;
    point cache_size;
};

void label_ctor(const obj_class *, obj *o)
{
    label *l = (label *)o;
    l->text = strdup("");
    l->mode = label_long::wrap;
    obj_set_flag(o, flag_clickable | flag_click_focusable | flag_scrollable | flag_press_lock,
                 false);
}

void label_dtor(const obj_class *, obj *o)
{
    label *l = (label *)o;
    free(l->text);
    l->text = nullptr;
}

void label_event(const obj_class *cls, event *e)
{
    // The base handler runs first and may delete the object, so nothing is touched once the target
    // is gone; events bubbling up from children are ignored.
    class_event_base(cls, e);
    if (e->target_deleted)
        return;
    obj *o = e->current;
    if (e->target != o)
        return;
    label *l = (label *)o;
    if (e->code == ev_get_self_size) {
        self_size_info *si = (self_size_info *)e->param;
        // A negative width means the layout does not know it yet, so the text may be as wide as it
        // likes; otherwise the insets come off, e.g. 100 with 8 and 8 leaves 84.
        coord max_w =
            si->width < 0 ? coord_max : si->width - obj_inset_left(o) - obj_inset_right(o);
        if (max_w < 0)
            max_w = 0;
        const font *f = get_text_font(o);
        coord ls = get_text_letter_space(o), lsp = get_text_line_space(o);
        if (!l->cache_ok || l->cache_max_w != max_w || l->cache_font != f || l->cache_ls != ls ||
            l->cache_lsp != lsp) {
            l->cache_size = text_size(l->text, f, ls, lsp, max_w, 0);
            l->cache_ok = true;
            l->cache_max_w = max_w;
            l->cache_font = f;
            l->cache_ls = ls;
            l->cache_lsp = lsp;
        }
        event_raise_self_size(e, l->cache_size.x, l->cache_size.y);
    } else if (e->code == ev_draw_main) {
        draw_ctx *ctx = event_draw_ctx(e);
        text_paint p;
        obj_text_paint(o, part_main, &p);
        if (l->mode == label_long::dots)
            p.flags |= text_flag_dots;
        if (l->mode == label_long::clip)
            p.flags |= text_flag_clip;
        bool ok;
        // Text is clipped to the object's own coords; the clip is popped even when the push
        // reports nothing visible.
        area old = draw_clip_push(ctx, o->coords, &ok);
        if (ok)
            draw_text(ctx, &p, obj_content_area(o), l->text);
        draw_clip_pop(ctx, old);
    } else if (e->code == ev_cover_check) {
        // The text never covers anything by itself; the base answer stands.
    }
}

} // namespace

const obj_class label_class = {
    &base_class,  label_ctor,   label_dtor, label_event, sizeof(label),
    size_content, size_content, 0,          0,           "label",
};

obj *label_create(obj *parent)
{
    obj *o = class_new_object(&label_class, parent);
    class_init_object(o);
    return o;
}

void label_set_text(obj *o, const char *txt)
{
    if (!o || !obj_is_kind(o, &label_class))
        return;
    label *l = (label *)o;
    if (txt) {
        // Identical text returns early without a redraw; a null txt keeps the text but still
        // redraws and marks the layout.
        if (strcmp(txt, l->text) == 0)
            return;
        char *copy = strdup(txt);
        if (!copy)
            return;
        free(l->text);
        l->text = copy;
        l->cache_ok = false;
    }
    obj_invalidate(o);
    obj_mark_layout(o);
}

void label_set_text_fmt(obj *o, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    // The first call only measures the output; it consumes ap, so the copy ap2 feeds the real
    // formatting. A formatting error leaves the text unchanged.
    int n = vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        return;
    }
    char *buf = (char *)malloc((size_t)n + 1);
    if (buf) {
        vsnprintf(buf, (size_t)n + 1, fmt, ap2);
        label_set_text(o, buf);
        free(buf);
    }
    va_end(ap2);
}

const char *label_text(const obj *o)
{
    // A non-label yields an empty string rather than null, so callers can print the result
    // directly.
    if (!o || !obj_is_kind(o, &label_class))
        return "";
    return ((const label *)o)->text;
}

void label_set_long(obj *o, label_long mode)
{
    if (!o || !obj_is_kind(o, &label_class))
        return;
    ((label *)o)->mode = mode;
    obj_invalidate(o);
    obj_mark_layout(o);
}

label_long label_long_mode(const obj *o)
{
    if (!o || !obj_is_kind(o, &label_class))
        return label_long::wrap;
    return ((const label *)o)->mode;
}

} // namespace gui
