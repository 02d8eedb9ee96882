// The brief page (page 3): three rows of compact strips over the mixer's most
// used channels. Faders write the level at once; meters are read every 50 ms
// and shown every 20 ms, only while the page is shown.
#include "app/pages/brief_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/console_core.h"
#include "app/pages/home.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/ui_common.h"
#include "app/widgets/fader.h"
#include "app/widgets/level_meter.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/scroll.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// Builds a layer_item from a channel kind, index and stereo flag, with every other field zero.
constexpr layer_item item(uint8_t type, uint8_t index, uint8_t stereo = 0)
{
    return layer_item {type, index, stereo, {0, 0, 0}, 0};
}

// Row 1 holds inputs 0 to 12. An item whose type is 0 would become a blank gap in create rather
// than a strip.
const layer_item row1_items[] = {
    item(CH_INPUT, 0),  item(CH_INPUT, 1), item(CH_INPUT, 2),  item(CH_INPUT, 3),
    item(CH_INPUT, 4),  item(CH_INPUT, 5), item(CH_INPUT, 6),  item(CH_INPUT, 7),
    item(CH_INPUT, 8),  item(CH_INPUT, 9), item(CH_INPUT, 10), item(CH_INPUT, 11),
    item(CH_INPUT, 12),
};
// Row 2 continues with inputs 13 to 19, then inputs 26, 28 and 32, which are marked stereo.
const layer_item row2_items[] = {
    item(CH_INPUT, 13),    item(CH_INPUT, 14),    item(CH_INPUT, 15), item(CH_INPUT, 16),
    item(CH_INPUT, 17),    item(CH_INPUT, 18),    item(CH_INPUT, 19), item(CH_INPUT, 26, 1),
    item(CH_INPUT, 28, 1), item(CH_INPUT, 32, 1),
};
// Row 3 mixes kinds: DCAs 0 to 3, outputs 0 to 5, FX 0 and 1, and output 16. The three rows come
// to 36 strips, under MAX_STRIPS.
const layer_item row3_items[] = {
    item(CH_DCA, 0),     item(CH_DCA, 1),    item(CH_DCA, 2),    item(CH_DCA, 3),
    item(CH_OUTPUT, 0),  item(CH_OUTPUT, 1), item(CH_OUTPUT, 2), item(CH_OUTPUT, 3),
    item(CH_OUTPUT, 4),  item(CH_OUTPUT, 5), item(CH_FX, 0),     item(CH_FX, 1),
    item(CH_OUTPUT, 16),
};

// Caps strips[]; make_strip silently drops items past it. The int8_t entries of strip_of can hold
// every index below it.
constexpr int MAX_STRIPS = 40;
// At most one link image per input pair, so half the inputs; place_links stops placing at this
// count.
constexpr int MAX_LINKS = INPUT_COUNT / 2;
constexpr uint32_t METER_REQUEST_MS = 50;
constexpr uint32_t METER_SHOW_MS = 20;
// Delay between a size or link change and placing the link images. Further triggers inside the
// delay fold into the same placement.
constexpr uint32_t LINK_PLACE_MS = 50;
constexpr uint16_t STRIP_BG = 0x4AAD;
constexpr uint16_t DB_LABEL_COLOUR = 0xFF80;
constexpr uint16_t DCA_LABEL_BG = 0xF42C;
// Per-strip icon and colour parameters occupy one id per strip number. on_param tests an id
// against these inclusive ranges.
constexpr param_id ICON_FIRST = ID_STRIP_ICON;
constexpr param_id ICON_LAST = ID_STRIP_ICON + STRIP_COUNT - 1;
constexpr param_id COLOUR_FIRST = ID_STRIP_COLOUR;
constexpr param_id COLOUR_LAST = ID_STRIP_COLOUR + STRIP_COUNT - 1;

// One page instance, calloc'd in create and freed in view_deleted. The file-level state points at
// the newest one.
struct brief_state {
    obj *view;
    obj *strips[MAX_STRIPS]; // containers, in creation order
    int strip_count;
    // Filled with -1 in create, because calloc's zero would read as "strip 0 of this page".
    int8_t strip_of[STRIP_COUNT]; // strip_no -> strip number on this page, -1 absent
    obj *arrow_bar, *arrow_left, *arrow_right;
    // Images are created lazily and reused by every placement. link_count is how many exist;
    // links_shown is how many are placed now, and never exceeds it.
    obj *links[MAX_LINKS]; // link images, made on first use
    int link_count;
    int links_shown;
    // True while an async refresh is queued, so a burst of parameter changes queues only one
    // refresh of each kind.
    bool icon_pending, dca_pending;
    // link_timer fires once. meter_req and meter_show run only between on_show and on_hide, and
    // are null otherwise.
    gui::timer *link_timer, *meter_req, *meter_show;
    // Lets the first on_show alone reset the layer and call the refresh hooks.
    bool shown_once;
};

// Newest page state. state_of ignores events for any view whose user data is not this pointer, and
// the public accessors read it, yielding 0 or null while it is null.
brief_state *state;

// make_strip stores each strip's brief_strip as its container's user data.
brief_strip *strip_data(obj *container)
{
    return static_cast<brief_strip *>(gui::obj_user_data(container));
}

// Returns null when there is no state, when the strip number is out of range, or when that strip
// is not on this page.
brief_strip *strip_of(brief_state *st, unsigned kind, unsigned index)
{
    strip_no s = strip_no_of(kind, index);
    if (!st || s >= STRIP_COUNT || st->strip_of[s] < 0)
        return nullptr;
    return strip_data(st->strips[st->strip_of[s]]);
}

// Store hook slots may be null, and a null hook is skipped.
void run_hook(void (*hook)())
{
    if (hook)
        hook();
}

// ---- strip content

void show_level(brief_strip *s, uint16_t raw)
{
    // The fader gets the level converted by raw_to_real and clamped to -120..10 dB. The label text
    // is made from the raw value itself.
    double db = std::clamp(raw_to_real(15, raw), -120.0, 10.0);
    gui::label_set_text(s->db_label, brief_level_text(raw));
    fader_set_value(s->fader, float(db));
}

void show_name(brief_strip *s, const char *text)
{
    // A null or empty name falls back to the strip's long name.
    gui::label_set_text(s->name_label, text && *text ? text : strip_long_name(s->kind, s->index));
}

void show_icon(brief_strip *s)
{
    // Source and recolour are only set when they differ from what the image already has, so a
    // refresh that changes nothing leaves the image alone.
    const char *path = strip_icon_path(s->kind, s->index);
    const char *now = gui::img_src_path(s->icon);
    if (!now || std::strcmp(now, path) != 0)
        gui::img_set_src(s->icon, path);
    uint16_t colour = strip_icon_colour(s->kind, s->index);
    if (gui::get_image_recolor(s->icon) != colour)
        gui::set_image_recolor(s->icon, colour);
}

void show_dcas(brief_strip *s)
{
    // Each DCA label is shown exactly when the strip belongs to that DCA.
    strip_no n = strip_no_of(s->kind, s->index);
    for (unsigned d = 0; d < BRIEF_DCA_LABELS; d++)
        gui::obj_show(s->dca[d], strip_in_dca(d, n));
}

// ---- events of a strip

void fader_moved(gui::event *e)
{
    // Writes the fader's value straight away on every value change, with no debounce.
    auto *s = static_cast<brief_strip *>(gui::event_user_data(e));
    strip_fader_write(s->kind, s->index, fader_get_value(s->fader));
}

void strip_tapped(gui::event *e)
{
    // The scope object lives only across show_channel_page, so it has ended before the LED hook
    // runs.
    auto *s = static_cast<brief_strip *>(gui::event_user_data(e));
    {
        chan_return_scope back(ORIGIN_BRIEF, 0);
        show_channel_page(s->kind, s->index);
    }
    run_hook(g_store_hooks.led_refresh_all);
}

// The container owns its calloc'd brief_strip, which is freed here when the container is deleted.
// Any pointer to it is invalid afterwards.
void strip_deleted(gui::event *e) { std::free(gui::event_user_data(e)); }

// Transparent box that neither scrolls nor takes clicks, used for layout inside a strip and for
// gaps.
obj *plain_box(obj *parent, gui::coord w, gui::coord h, int pad)
{
    obj *o = gui::obj_create(parent);
    set_box_style(o, w, h, pad, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    gui::obj_set_flag(o, gui::flag_clickable, false);
    return o;
}

// Meters span 0 to 120, at 6 wide and 80% of the row's height.
obj *make_meter(obj *row)
{
    obj *m = meter_create(row);
    gui::set_size(m, 6, gui::pct(80));
    meter_set_range(m, 0, 120);
    return m;
}

// Skips an item whose strip number is out of range, or any item once MAX_STRIPS strips exist. Only
// a strip that is fully built is entered in strip_of and strips.
void make_strip(brief_state *st, obj *row, const layer_item &it)
{
    strip_no n = strip_no_of(it.type, it.index);
    if (n >= STRIP_COUNT || st->strip_count >= MAX_STRIPS)
        return;
    // calloc zeroes the struct, so meter_count starts at 0 before the meters are added.
    auto *s = static_cast<brief_strip *>(std::calloc(1, sizeof(brief_strip)));
    s->kind = it.type;
    s->index = it.index;
    uint16_t colour = strip_colour(it.type, it.index);

    obj *c = gui::obj_create(row);
    s->container = c;
    set_box_style(c, -1, gui::pct(100), 2, gui::opa_cover, STRIP_BG, 4, 0);
    gui::set_width(c, 0);
    gui::set_min_width(c, 96);
    set_flex(c, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::start, 2);
    gui::obj_set_flag(c, gui::flag_scrollable, false);
    gui::obj_set_flag(c, gui::flag_clickable, true);
    gui::obj_set_user_data(c, s);
    gui::obj_listen(c, strip_deleted, gui::ev_delete, s);
    // Both the container and its name bar open the channel page on a short click.
    gui::obj_listen(c, strip_tapped, gui::ev_short_clicked, s);

    // Fader, dB label and meters side by side.
    obj *area = plain_box(c, gui::pct(100), -1, 0);
    gui::set_height(area, 0);
    set_flex(area, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::start, 0);

    obj *f = fader_create(area);
    s->fader = f;
    gui::set_size(f, 0, gui::pct(100));
    // The fader takes the width left beside the meter row, which is 40%.
    gui::set_flex_grow(f, 1);
    gui::set_pad_all(f, 4);
    gui::set_bg_opa(f, gui::opa_0);
    gui::set_border_width(f, 0);
    gui::set_text_color(f, gui::color_white);
    gui::set_text_font(f, font_get(12));
    fader_set_tick_length(f, 6);
    fader_set_tick_gap(f, 6);
    fader_set_tick_colour(f, gui::color_white);
    fader_set_fill_colour(f, pal_meter_fill);
    fader_set_knob_src(f, res_path(strip_knob_image(it.type, it.index, true)));
    gui::obj_listen(f, fader_moved, gui::ev_value_changed, s);

    s->meter_row = plain_box(area, gui::pct(40), gui::pct(100), 4);
    set_flex(s->meter_row, gui::flex_flow::row, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 4);
    s->meters[s->meter_count++] = make_meter(s->meter_row);
    // The first strip of a linked input pair, or the left main output, gets a second meter for the
    // partner channel. DCA strips keep their meters but hide them.
    bool pair = (it.type == CH_INPUT && strip_link_role(it.type, it.index) == ROLE_FIRST) ||
                (it.type == CH_OUTPUT && it.index == OUTPUT_MAIN_L);
    if (pair)
        s->meters[s->meter_count++] = make_meter(s->meter_row);
    if (it.type == CH_DCA)
        for (int m = 0; m < s->meter_count; m++)
            gui::obj_show(s->meters[m], false);

    // Over the meters' tops, so that it stays readable.
    s->db_label = gui::label_create(area);
    // Floats top-right over the meters, outside the flex layout. The placeholder text stays until
    // the strip's first fader value arrives.
    gui::obj_set_flag(s->db_label, gui::flag_ignore_layout, true);
    gui::obj_set_flag(s->db_label, gui::flag_clickable, false);
    gui::obj_place(s->db_label, gui::align::top_right);
    gui::set_text_color(s->db_label, DB_LABEL_COLOUR);
    gui::set_text_font(s->db_label, font_get(18));
    gui::set_text_line_space(s->db_label, -8);
    gui::set_text_align(s->db_label, gui::text_align::right);
    gui::label_set_text(s->db_label, "-118.0\ndB");

    // Name bar in the strip's colour.
    obj *bar = gui::obj_create(c);
    s->name_bar = bar;
    set_box_style(bar, gui::pct(100), gui::size_content, 2, gui::opa_cover, colour, 4, 0);
    gui::set_pad_ver(bar, 6);
    gui::obj_set_scrollbar_mode(bar, gui::scrollbar_mode::off);
    gui::obj_set_flag(bar, gui::flag_clickable, true);
    gui::obj_listen(bar, strip_tapped, gui::ev_short_clicked, s);
    s->name_label = gui::label_create(bar);
    gui::set_width(s->name_label, gui::pct(100));
    gui::label_set_long(s->name_label, gui::label_long::dots);
    gui::set_text_align(s->name_label, gui::text_align::center);
    gui::set_text_color(s->name_label, gui::color_white);
    gui::set_text_font(s->name_label, font_get(18));
    gui::obj_set_flag(s->name_label, gui::flag_clickable, false);
    show_name(s, strip_display_name(it.type, it.index));

    // DCA membership, groups 1..4.
    s->dca_column = plain_box(c, gui::size_content, gui::size_content, 0);
    gui::obj_set_flag(s->dca_column, gui::flag_ignore_layout, true);
    gui::obj_place(s->dca_column, gui::align::top_left);
    set_flex(s->dca_column, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 2);
    for (int d = 0; d < BRIEF_DCA_LABELS; d++) {
        obj *l = gui::label_create(s->dca_column);
        gui::label_set_text_fmt(l, "DCA%d", d + 1);
        gui::set_bg_color(l, DCA_LABEL_BG);
        gui::set_bg_opa(l, gui::opa_cover);
        gui::set_text_color(l, gui::color_white);
        gui::set_text_font(l, font_get(10));
        gui::set_pad_hor(l, 2);
        gui::obj_set_flag(l, gui::flag_clickable, false);
        gui::obj_show(l, false);
        s->dca[d] = l;
    }

    // Sits bottom-left, 12 up, outside the layout, at 80% opacity and fully recoloured in the
    // strip's icon colour.
    s->icon = gui::img_create(c);
    gui::obj_set_flag(s->icon, gui::flag_ignore_layout, true);
    gui::obj_set_flag(s->icon, gui::flag_clickable, false);
    gui::obj_place(s->icon, gui::align::bottom_left, 0, -12);
    gui::set_image_opa(s->icon, gui::opa_pct(80));
    gui::set_image_recolor_opa(s->icon, gui::opa_cover);
    gui::set_image_recolor(s->icon, strip_icon_colour(it.type, it.index));
    gui::img_set_src(s->icon, strip_icon_path(it.type, it.index));

    // The strip's index is recorded before the count grows. For example, the first strip gets
    // strip_of[n] = 0 and strip_count becomes 1.
    st->strip_of[n] = int8_t(st->strip_count);
    st->strips[st->strip_count++] = c;
}

// ---- row 3's arrows

void arrows_update(brief_state *st)
{
    // Returns early before create has made the arrows, and after the view is gone, when the row
    // pointer has been cleared.
    obj *row = brief_rows[2].row;
    if (!row || !st->arrow_left)
        return;
    gui::obj_show(st->arrow_left, gui::obj_can_scroll_left(row));
    gui::obj_show(st->arrow_right, gui::obj_can_scroll_right(row));
}

// Events whose user data is not the current state are ignored. On a size change the bar is resized
// to row 3's width, so the right arrow stays at the row's right end.
void row3_changed(gui::event *e)
{
    brief_state *st = state;
    if (!st || gui::event_user_data(e) != st)
        return;
    // The arrows span row 3, whatever its width.
    if (gui::event_code_of(e) == gui::ev_size_changed)
        gui::set_width(st->arrow_bar, gui::obj_width(brief_rows[2].row));
    arrows_update(st);
}

// The right arrow scrolls the child at index -1 into view, with animation, and the left arrow the
// first child. An empty row or a deleted page does nothing.
void arrow_clicked(gui::event *e)
{
    brief_state *st = state;
    obj *row = brief_rows[2].row;
    if (!st || !row || gui::obj_child_count(row) == 0)
        return;
    bool right = gui::event_target(e) == st->arrow_right;
    gui::obj_scroll_to_view(gui::obj_child(row, right ? -1 : 0), true);
}

// Arrows carry no user data: arrow_clicked works out the direction by comparing its target with
// state's arrow_right. They show at half opacity, and full opacity while pressed.
obj *make_arrow(obj *bar, const char *path)
{
    obj *a = gui::img_create(bar);
    gui::img_set_src(a, res_path(path));
    gui::img_set_zoom(a, 192);
    gui::set_image_opa(a, gui::opa_pct(50));
    gui::set_image_opa(a, gui::opa_cover, gui::state_pressed);
    gui::obj_set_flag(a, gui::flag_clickable, true);
    gui::obj_listen(a, arrow_clicked, gui::ev_clicked, nullptr);
    return a;
}

// ---- link images

void place_links(brief_state *st)
{
    for (int i = 0; i < st->link_count; i++)
        gui::obj_show(st->links[i], false);
    st->links_shown = 0;
    gui::layout_update();
    gui::area page = gui::obj_content_area(st->view);
    for (int i = 0; i < st->strip_count; i++) {
        brief_strip *s = strip_data(st->strips[i]);
        if (s->kind != CH_INPUT || s->index % 2 != 0 || !link_get(CH_INPUT, s->index))
            continue;
        // A new image is made only when every existing one is already placed, and none once
        // MAX_LINKS exist.
        if (st->links_shown == st->link_count) {
            if (st->link_count == MAX_LINKS)
                break;
            obj *img = gui::img_create(st->view);
            gui::img_set_src(img, res_path("res/common/img_link.png"));
            gui::obj_set_flag(img, gui::flag_ignore_layout, true);
            gui::obj_set_flag(img, gui::flag_clickable, false);
            st->links[st->link_count++] = img;
        }
        obj *img = st->links[st->links_shown++];
        gui::point size = gui::img_src_size(img);
        const gui::area &a = st->strips[i]->coords;
        gui::obj_place(img, gui::align::top_left, gui::coord(a.x2 - page.x1 - size.x / 2),
                       gui::coord((a.y1 + a.y2) / 2 - page.y1 - size.y / 2));
        gui::obj_show(img, true);
    }
}

void link_timer_done(gui::timer *t)
{
    auto *st = static_cast<brief_state *>(gui::timer_user_data(t));
    // Clearing the pointer first lets link_timer_start arm a fresh timer, whether from inside
    // place_links or later.
    st->link_timer = nullptr; // the timer ends itself after this run
    place_links(st);
}

// At most one placement is pending at a time. Triggers during the 50 ms wait add nothing.
void link_timer_start(brief_state *st)
{
    if (st->link_timer)
        return;
    st->link_timer = gui::timer_add(link_timer_done, LINK_PLACE_MS, st);
    gui::timer_set_repeat(st->link_timer, 1);
}

void page_resized(gui::event *e)
{
    auto *st = static_cast<brief_state *>(gui::event_user_data(e));
    link_timer_start(st);
}

// ---- deferred refreshes (one of each pending at a time)

void icon_refresh(void *user)
{
    auto *st = static_cast<brief_state *>(user);
    // The flag is cleared before the work, so any change arriving afterwards queues a new refresh
    // instead of being lost.
    st->icon_pending = false;
    for (int i = 0; i < st->strip_count; i++)
        show_icon(strip_data(st->strips[i]));
}

void dca_refresh(void *user)
{
    auto *st = static_cast<brief_state *>(user);
    // Cleared first for the same reason as in icon_refresh. Every strip re-reads its DCA
    // membership.
    st->dca_pending = false;
    for (int i = 0; i < st->strip_count; i++)
        show_dcas(strip_data(st->strips[i]));
}

// ---- meters

void meter_request(gui::timer *t)
{
    // Runs every 50 ms while shown. When meters are live, it asks for a read of each strip's meter
    // parameter, skipping strips with none (a negative id).
    auto *st = static_cast<brief_state *>(gui::timer_user_data(t));
    if (!meters_live())
        return;
    for (int i = 0; i < st->strip_count; i++) {
        brief_strip *s = strip_data(st->strips[i]);
        int byte;
        int id = strip_meter_param(s->kind, s->index, &byte);
        if (id >= 0)
            request_read(param_id(id));
    }
}

void meter_show(brief_state *st)
{
    // While meters are not live, every meter is held at 0 rather than keeping its last level.
    if (!meters_live()) {
        // Nothing reaches us from the mixer: no level is known.
        for (int i = 0; i < st->strip_count; i++) {
            brief_strip *s = strip_data(st->strips[i]);
            for (int m = 0; m < s->meter_count; m++)
                meter_set_value(s->meters[m], 0);
        }
        return;
    }
    for (int i = 0; i < st->strip_count; i++) {
        brief_strip *s = strip_data(st->strips[i]);
        int byte;
        if (strip_meter_param(s->kind, s->index, &byte) < 0)
            continue;
        obj *m = s->meters[0];
        // meter_fall moves the shown value toward the target byte given by strip_meter_param,
        // which sets the falloff seen at each 20 ms step.
        meter_set_value(
            m, meter_fall(meter_get_value(m), strip_meter_target(s->kind, s->index, byte)));
        // The second meter of a pair reads the partner's (high) byte.
        if (s->meter_count > 1) {
            m = s->meters[1];
            meter_set_value(
                m, meter_fall(meter_get_value(m), strip_meter_target(s->kind, s->index, 1)));
        }
    }
}

void meter_show_tick(gui::timer *t)
{
    meter_show(static_cast<brief_state *>(gui::timer_user_data(t)));
}

// Nulls both pointers after removing them, so the next on_show starts them afresh. The link timer
// is not touched here.
void timers_stop(brief_state *st)
{
    if (st->meter_req)
        gui::timer_remove(st->meter_req);
    if (st->meter_show)
        gui::timer_remove(st->meter_show);
    st->meter_req = st->meter_show = nullptr;
}

// ---- page slots

void view_deleted(gui::event *e)
{
    // Everything that holds st is cancelled before it is freed: the meter and link timers and both
    // queued refreshes. The global rows lose their pointers, and state is cleared only if it still
    // points at this instance.
    auto *st = static_cast<brief_state *>(gui::event_user_data(e));
    timers_stop(st);
    if (st->link_timer)
        gui::timer_remove(st->link_timer);
    gui::async_cancel(icon_refresh, st);
    gui::async_cancel(dca_refresh, st);
    for (brief_row &r : brief_rows)
        r.row = nullptr;
    if (state == st)
        state = nullptr;
    std::free(st);
}

void create(obj *view, page_id)
{
    // Newest state wins: a view from an earlier create stops receiving page events through
    // state_of.
    auto *st = static_cast<brief_state *>(std::calloc(1, sizeof(brief_state)));
    st->view = view;
    // Every strip number starts as absent.
    std::fill(std::begin(st->strip_of), std::end(st->strip_of), int8_t(-1));
    state = st;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    gui::obj_listen(view, page_resized, gui::ev_size_changed, st);

    gui::set_size(view, gui::pct(100), gui::pct(100));
    gui::set_bg_color(view, gui::color_black);
    gui::set_bg_opa(view, gui::opa_cover);
    gui::set_pad_all(view, 2);
    set_flex(view, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 2);
    gui::obj_set_flag(view, gui::flag_scrollable, false);

    // Each row is full width and scrolls horizontally with no scrollbar. Items of type 0 become
    // gaps 16 high.
    for (brief_row &r : brief_rows) {
        obj *row = gui::obj_create(view);
        r.row = row;
        set_box_style(row, gui::pct(100), -1, 0, gui::opa_0, 0, 0, 0);
        gui::set_height(row, 0);
        set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::start,
                 gui::flex_align::start, 2);
        gui::obj_set_scroll_dir(row, gui::dir_hor);
        gui::obj_set_scrollbar_mode(row, gui::scrollbar_mode::off);
        gui::obj_set_flag(row, gui::flag_clickable, false);
        for (int i = 0; i < r.count; i++) {
            if (r.items[i].type == 0) {
                obj *gap = plain_box(row, -1, 16, 0);
                gui::set_width(gap, 0);
                continue;
            }
            make_strip(st, row, r.items[i]);
        }
    }

    obj *row3 = brief_rows[2].row;
    // The arrow bar floats over the top middle of row 3, outside the layout. A spacer pushes the
    // two arrows to opposite ends.
    obj *bar = plain_box(view, gui::pct(100), gui::size_content, 0);
    st->arrow_bar = bar;
    gui::obj_set_flag(bar, gui::flag_ignore_layout, true);
    gui::obj_place_by(bar, row3, gui::align::top_mid);
    set_flex(bar, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 0);
    st->arrow_left = make_arrow(bar, "res/common/img_arrow_left.png");
    obj *spacer = plain_box(bar, -1, 1, 0);
    gui::set_width(spacer, 0);
    st->arrow_right = make_arrow(bar, "res/common/img_arrow_right.png");
    // Row 3's scroll ends and size changes keep the arrows' visibility and the bar's width
    // current.
    gui::obj_listen(row3, row3_changed, gui::ev_scroll_end, st);
    gui::obj_listen(row3, row3_changed, gui::ev_size_changed, st);
    arrows_update(st);
}

// Returns null for any view whose state is not the current one.
brief_state *state_of(obj *view)
{
    auto *st = static_cast<brief_state *>(gui::obj_user_data(view));
    return st == state ? st : nullptr;
}

// Refreshes names, then announces the stored fader values (or, for DCAs, the DCA parameter codes
// from switch to PC_DCA_RAW243), the input links and the icon ids. on_param then handles those
// announcements. Finally it starts the meter timers if they are not running.
void on_show(obj *view)
{
    brief_state *st = state_of(view);
    if (!st)
        return;
    for (int i = 0; i < st->strip_count; i++) {
        brief_strip *s = strip_data(st->strips[i]);
        show_name(s, strip_display_name(s->kind, s->index));
    }
    for (int i = 0; i < st->strip_count; i++) {
        brief_strip *s = strip_data(st->strips[i]);
        if (s->kind == CH_DCA)
            for (param_code c = PC_DCA_SWITCH; c <= PC_DCA_RAW243; c++)
                announce_stored(id_of(CH_DCA, s->index, c));
        else
            announce_stored(id_of(s->kind, s->index, PCODE_FADER));
    }
    announce_stored(ID_INPUT_LINKS);
    for (param_id id = ICON_FIRST; id <= ICON_LAST + 1; id++)
        announce_stored(id);
    if (!st->meter_req)
        st->meter_req = gui::timer_add(meter_request, METER_REQUEST_MS, st);
    if (!st->meter_show)
        st->meter_show = gui::timer_add(meter_show_tick, METER_SHOW_MS, st);
    // Only the first show resets current_layer to 0 and calls the LED and fader refresh hooks.
    if (!st->shown_once) {
        st->shown_once = true;
        current_layer = 0;
        run_hook(g_store_hooks.led_refresh_all);
        run_hook(g_store_hooks.panel_refresh_faders);
    }
}

// Hiding stops only the meter timers. A pending link placement or queued refresh still runs.
void on_hide(obj *view)
{
    if (brief_state *st = state_of(view))
        timers_stop(st);
}

// DCA membership is held in four consecutive parameter codes starting at PC_DCA_MEMBERS.
bool is_dca_member_word(param_id id)
{
    if (meta_chan_type(id) != CH_DCA)
        return false;
    param_code c = meta_param_code(id);
    return c >= PC_DCA_MEMBERS && c < PC_DCA_MEMBERS + 4;
}

// Checks run in order: links re-place the link images; icon or colour ids queue an icon refresh;
// DCA member words queue a DCA refresh. Otherwise only a fader parameter of a kind from CH_INPUT
// to CH_DCA, for a strip on this page, moves that strip's fader. The remote flag is ignored.
void on_param(obj *view, uint16_t id, uint16_t value, bool)
{
    brief_state *st = state_of(view);
    if (!st || id > ID_LAST)
        return;
    if (id == ID_INPUT_LINKS) {
        link_timer_start(st);
        return;
    }
    // A colour of its own changes the icon's look as much as the icon does.
    if ((id >= ICON_FIRST && id <= ICON_LAST) || (id >= COLOUR_FIRST && id <= COLOUR_LAST)) {
        if (!st->icon_pending) {
            st->icon_pending = true;
            gui::async_call(icon_refresh, st);
        }
        return;
    }
    if (is_dca_member_word(id)) {
        if (!st->dca_pending) {
            st->dca_pending = true;
            gui::async_call(dca_refresh, st);
        }
        return;
    }
    unsigned kind = meta_chan_type(id);
    if (kind < CH_INPUT || kind > CH_DCA)
        return;
    unsigned index = meta_chan_index(id);
    if (id != id_of(kind, index, PCODE_FADER))
        return;
    if (brief_strip *s = strip_of(st, kind, index))
        show_level(s, value);
}

// Names that arrive while the page is shown (after connecting, or renamed on
// the mixer) show at once.
void on_name(obj *view, uint8_t index, const char *text)
{
    // Index is a strip number. Names for strips not on this page are dropped, and a null or empty
    // text shows the long name.
    brief_state *st = state_of(view);
    if (!st || index >= STRIP_COUNT || st->strip_of[index] < 0)
        return;
    show_name(strip_data(st->strips[st->strip_of[index]]), text);
}

// Fills only the hide, show, param and name slots. The null slots are skipped by the page
// framework.
const page_desc brief_desc = {
    PAGE_BRIEF, "brief",  create,  on_hide, on_show, nullptr, nullptr, nullptr,
    nullptr,    on_param, on_name, nullptr, nullptr, nullptr, nullptr,
};
// Registers the page during static initialisation, before page start-up.
page_registrar registrar(&brief_desc);

} // namespace

// The row tables and their row objects are global. create sets the row pointers and view_deleted
// clears them.
brief_row brief_rows[BRIEF_ROWS] = {
    {row1_items, int(std::size(row1_items)), nullptr},
    {row2_items, int(std::size(row2_items)), nullptr},
    {row3_items, int(std::size(row3_items)), nullptr},
};

// Looks a strip up on the current page; null when there is no page or the strip is absent.
const brief_strip *brief_find_strip(unsigned kind, unsigned index)
{
    return strip_of(state, kind, index);
}

int brief_strip_count() { return state ? state->strip_count : 0; }

// Bounds-checked read of the n-th strip in creation order.
const brief_strip *brief_strip_at(int n)
{
    return state && n >= 0 && n < state->strip_count ? strip_data(state->strips[n]) : nullptr;
}

obj *brief_arrow(bool right)
{
    if (!state)
        return nullptr;
    return right ? state->arrow_right : state->arrow_left;
}

int brief_links_shown() { return state ? state->links_shown : 0; }

// Only the placed images are returned, not unused spares.
obj *brief_link_shown_at(int n)
{
    return state && n >= 0 && n < state->links_shown ? state->links[n] : nullptr;
}

// True only while both meter timers exist, that is, between on_show and on_hide.
bool brief_timers_running() { return state && state->meter_req && state->meter_show; }

// Runs one meter display step directly, without waiting for the 20 ms timer.
void brief_meter_tick()
{
    if (state)
        meter_show(state);
}
