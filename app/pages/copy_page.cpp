// The copy page: two sections (inputs, aux outputs), each with a source drop-down,
// a Copy button, a status line and target tiles. Drop-down options and tiles map
// to channels through the tables built with the page, so hidden inputs never
// shift the source or the targets. The result comes from the acknowledgement
// watch of the store, not from the write queue running empty.
// Sections: status, actions, layout, texts, page slots, the copy itself, test access.
#include "app/pages/copy_page.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/diag.h"
#include "app/page.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/write_watch.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/color.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_dropdown.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// The source list offers only inputs 0..25, whatever INPUT_COUNT is.
constexpr int SOURCE_INPUTS = 26; // inputs 0..25 may be a source
constexpr int OUTPUT_TARGETS = 6; // aux 1..6
constexpr int INPUT_COLUMNS = 8;
constexpr int INPUT_ROWS = 3;
// The tile arrays have room for every input; filler tiles pad the grid up to the row count but
// never past this.
constexpr int MAX_TARGETS = int(INPUT_COUNT);
constexpr uint32_t STATUS_TICK_MS = 1000;
constexpr uint32_t STATUS_CLEAR_MS = 1000;
constexpr uint16_t TILE_BG = 0x4208;

// One page section. tile_channel and option_channel translate tile and option positions into
// channel numbers, so a hidden input never shifts them. rows holds this section's grid row sizes
// plus the grid_end terminator.
struct copy_part {
    obj *heading, *source_caption, *dropdown, *button, *status, *target_caption;
    obj *tiles[MAX_TARGETS];
    int tile_channel[MAX_TARGETS]; // -1: a filler tile
    int tile_count;
    int option_channel[SOURCE_INPUTS];
    int option_count;
    gui::coord rows[MAX_TARGETS / INPUT_COLUMNS + 2];
};

// running is the section whose status line receives the result. started_ms is used only for the
// log line.
struct copy_state {
    obj *view;
    copy_part parts[2];
    gui::timer *status_timer;
    int running; // section of the copy in progress
    uint32_t started_ms;
};

// Points at the one live page's state. The store hook and the test accessors read it, and it is
// cleared when that page is deleted.
copy_state *state;
// Set when a copy has writes awaiting acknowledgement. While it is set, copy_clicked ignores
// clicks. It is cleared when the result is shown, when the page is deleted, or by store_sent_all
// when no page exists.
bool copy_busy;

bool checked(const obj *o) { return gui::obj_has_state(o, gui::state_checked); }

// The other channel of a linked input pair is the source itself.
bool linked_with(unsigned source, unsigned target)
{
    // Only indices that differ in the lowest bit, such as 4 and 5, qualify, and only when the
    // target is linked.
    return (source ^ target) == 1 && link_get(CH_INPUT, target);
}

void status_set(obj *label, const char *text, uint16_t colour)
{
    if (!label)
        return;
    gui::set_text_color(label, colour);
    gui::label_set_text(label, text);
}

// Has the call_later_for signature. Clears both status lines, and does nothing once the page is
// gone.
void status_clear(void *, void *)
{
    if (!state)
        return;
    for (copy_part &p : state->parts)
        gui::label_set_text(p.status, "");
}

// Polls once a second until no write awaits acknowledgement. It then removes itself, clears
// copy_busy, logs the counts, and shows the result in the running section: green for success, or
// the failure count in red. The line is cleared a second later.
void status_tick(gui::timer *t)
{
    auto *st = static_cast<copy_state *>(gui::timer_user_data(t));
    write_watch_counts c = write_watch_count();
    if (c.waiting > 0)
        return;
    gui::timer_remove(t);
    st->status_timer = nullptr;
    copy_busy = false;
    print_message("copy: %d of %d parameters acknowledged, result shown after %u ms\n", c.acked,
                  c.total, gui::tick_since(st->started_ms));
    obj *label = st->parts[st->running].status;
    if (c.failed == 0) {
        status_set(label, lang_text("复制完成！"), pal_green);
    } else {
        char text[96];
        std::snprintf(text, sizeof text, lang_text("复制失败：%d 项未送达"), c.failed);
        status_set(label, text, pal_red);
    }
    call_later_for(st->view, status_clear, nullptr, nullptr, STATUS_CLEAR_MS);
}

// The store's write queue ran empty: when nothing waits for an acknowledgement
// any more the result is shown at once rather than at the next tick. Without
// the page nothing else would end the copy.
void store_sent_all()
{
    // Ignored unless a copy is running and nothing is still waiting. With the page present, it
    // makes the status timer fire now; without the page, it ends the copy itself.
    if (!copy_busy || write_watch_count().waiting > 0)
        return;
    if (state && state->status_timer)
        gui::timer_make_ready(state->status_timer);
    else if (!state)
        copy_busy = false;
}

void copy_clicked(gui::event *e)
{
    auto *st = static_cast<copy_state *>(gui::event_user_data(e));
    copy_section section = e->current == st->parts[COPY_INPUTS].button ? COPY_INPUTS : COPY_OUTPUTS;
    if (copy_busy)
        return;
    copy_part &p = st->parts[section];
    int option = int(gui::dropdown_selected(p.dropdown));
    // With no selection or an option past the table, the click does nothing.
    if (option < 0 || option >= p.option_count)
        return;
    unsigned source = unsigned(p.option_channel[option]);
    unsigned targets[MAX_TARGETS];
    int n = 0;
    for (int i = 0; i < p.tile_count; i++)
        if (p.tile_channel[i] >= 0 && checked(p.tiles[i]))
            targets[n++] = unsigned(p.tile_channel[i]);
    // Nothing is written when no tile is checked or the only checked tile is the source itself.
    if (n == 0 || (n == 1 && targets[0] == source))
        return;
    // Recording covers only copy_channels' writes, so the counts that status_tick reads belong to
    // this copy alone.
    write_watch_start();
    copy_channels(section, source, targets, n);
    write_watch_stop_recording();
    // The total can be 0 when every target was the source or its linked partner. The watch is
    // reset and copy_busy is never set.
    if (write_watch_count().total == 0) {
        write_watch_reset();
        return; // nothing was to be written: nothing to report
    }
    copy_busy = true;
    st->running = section;
    st->started_ms = gui::tick_now();
    status_set(p.status, lang_text("正在复制..."), gui::color_white);
    // The timer is created only if none exists; a paused one from an earlier copy is reused.
    if (!st->status_timer)
        st->status_timer = gui::timer_add(status_tick, STATUS_TICK_MS, st);
}

// ---- layout

obj *caption(obj *row)
{
    obj *l = gui::label_create(row);
    gui::set_min_width(l, 80);
    gui::set_text_color(l, gui::color_white);
    return l;
}

// The checked state gets the blue background, and copy_clicked reads that state as the target
// selection.
obj *target_tile(obj *parent)
{
    obj *t = gui::label_create(parent);
    gui::set_size(t, gui::pct(100), 48);
    gui::set_bg_opa(t, gui::opa_cover);
    gui::set_bg_color(t, TILE_BG);
    gui::set_bg_color(t, gui::palette_main(gui::palette::blue), gui::state_checked);
    gui::set_radius(t, 4);
    gui::set_text_color(t, gui::color_white);
    gui::set_text_align(t, gui::text_align::center);
    gui::obj_set_flag(t, gui::flag_clickable, true);
    gui::obj_set_flag(t, gui::flag_checkable, true);
    label_center_vertically(t);
    return t;
}

obj *row_create(obj *parent, int gap)
{
    obj *row = gui::obj_create(parent);
    set_box_style(row, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, gap);
    gui::obj_set_flag(row, gui::flag_scrollable, false);
    gui::obj_set_flag(row, gui::flag_clickable, false);
    return row;
}

// Builds one section: a heading, then a source row (caption, drop-down, Copy button, status), then
// a target row. Outputs get six flex tiles whose options and tiles map straight to channels 0..5.
// Inputs get a grid of tiles for the eligible layer inputs.
void build_part(copy_state *st, obj *column, copy_section section)
{
    copy_part &p = st->parts[section];
    obj *box = gui::obj_create(column);
    set_box_style(box, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(box, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 16);
    gui::obj_set_flag(box, gui::flag_scrollable, false);
    gui::obj_set_flag(box, gui::flag_clickable, false);
    p.heading = gui::label_create(box);
    gui::set_text_color(p.heading, gui::color_white);

    obj *row = row_create(box, 16);
    p.source_caption = caption(row);
    p.dropdown = gui::dropdown_create(row);
    gui::set_width(p.dropdown, 140);
    gui::set_radius(p.dropdown, 4);
    gui::set_border_width(p.dropdown, 0);
    gui::set_text_font(p.dropdown, font_get(24));
    gui::set_text_color(p.dropdown, pal_panel_darkest);
    gui::dropdown_set_symbol(p.dropdown, nullptr);
    p.button = flat_button_create(row);
    gui::set_size(p.button, 128, 48);
    gui::set_radius(p.button, 4);
    gui::set_border_width(p.button, 0);
    gui::set_bg_color(p.button, gui::palette_main(gui::palette::blue_grey));
    gui::set_bg_color(p.button, gui::palette_main(gui::palette::orange), gui::state_pressed);
    gui::obj_listen(p.button, copy_clicked, gui::ev_clicked, st);
    p.status = gui::label_create(row);
    gui::set_text_color(p.status, gui::color_white);
    gui::label_set_text(p.status, "");

    obj *targets = row_create(box, 16);
    p.target_caption = caption(targets);
    obj *area = gui::obj_create(targets);
    set_box_style(area, -1, gui::size_content, 0, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(area, gui::flag_scrollable, false);
    gui::obj_set_flag(area, gui::flag_clickable, false);
    if (section == COPY_OUTPUTS) {
        set_flex(area, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
                 gui::flex_align::center, 8);
        for (int i = 0; i < OUTPUT_TARGETS; i++) {
            p.tiles[i] = target_tile(area);
            gui::set_width(p.tiles[i], -1);
            gui::set_flex_grow(p.tiles[i], 1);
            p.tile_channel[i] = i;
        }
        p.tile_count = OUTPUT_TARGETS;
        for (int i = 0; i < OUTPUT_TARGETS; i++)
            p.option_channel[i] = i;
        p.option_count = OUTPUT_TARGETS;
        return;
    }
    // A layer table with more eligible inputs than three rows hold gets more
    // rows, never more tiles than the inputs.
    p.tile_count = copy_input_targets(p.tile_channel, MAX_TARGETS);
    int eligible = p.tile_count;
    // The row count rounds up to whole rows of 8, with at least 3 rows. The cells are capped at
    // MAX_TARGETS. For example, 19 inputs give 3 rows and 24 cells, 5 of them fillers, while 30
    // inputs give 4 rows and 32 cells.
    int rows = (eligible + INPUT_COLUMNS - 1) / INPUT_COLUMNS;
    if (rows < INPUT_ROWS)
        rows = INPUT_ROWS;
    int cells = rows * INPUT_COLUMNS < MAX_TARGETS ? rows * INPUT_COLUMNS : MAX_TARGETS;
    while (p.tile_count < cells)
        p.tile_channel[p.tile_count++] = -1;
    static const gui::coord columns[INPUT_COLUMNS + 1] = {
        gui::grid_fr(1), gui::grid_fr(1), gui::grid_fr(1), gui::grid_fr(1), gui::grid_fr(1),
        gui::grid_fr(1), gui::grid_fr(1), gui::grid_fr(1), gui::grid_end};
    for (int r = 0; r < rows; r++)
        p.rows[r] = 48;
    p.rows[rows] = gui::grid_end;
    gui::grid_set(area, columns, p.rows);
    gui::set_pad_gap(area, 8);
    for (int i = 0; i < p.tile_count; i++) {
        p.tiles[i] = target_tile(area);
        gui::grid_cell_set(p.tiles[i], gui::grid_align::stretch, i % INPUT_COLUMNS, 1,
                           gui::grid_align::stretch, i / INPUT_COLUMNS, 1);
        // Fillers are hidden but keep their cells, so the real tiles stay in place.
        if (p.tile_channel[i] < 0)
            gui::obj_show(p.tiles[i], false);
    }
    p.option_count = copy_input_sources(p.option_channel, SOURCE_INPUTS);
}

// Rewrites every text in the current language. The drop-down's option list is rebuilt from
// option_channel, and the previous selection index is put back afterwards. Because option_channel
// does not change, the same channel stays selected.
void show_texts(copy_state *st)
{
    static const char *const headings[2] = {"输入通道", "输出通道"};
    for (int s = 0; s < 2; s++) {
        copy_part &p = st->parts[s];
        unsigned kind = s == COPY_INPUTS ? CH_INPUT : CH_OUTPUT;
        gui::label_set_text(p.heading, lang_text(headings[s]));
        gui::label_set_text(p.source_caption, lang_text("源通道"));
        gui::label_set_text(p.target_caption, lang_text("目标通道"));
        flat_button_set_text(p.button, lang_text("复制"));
        uint32_t selected = gui::dropdown_selected(p.dropdown);
        char options[SOURCE_INPUTS * 40] = "";
        size_t used = 0;
        for (int i = 0; i < p.option_count; i++) {
            const char *name = strip_long_name(kind, unsigned(p.option_channel[i]));
            int n =
                std::snprintf(options + used, sizeof options - used, "%s%s", i ? "\n" : "", name);
            // A name that would not fit ends the list there; the names before it are kept.
            if (n < 0 || used + size_t(n) >= sizeof options)
                break;
            used += size_t(n);
        }
        gui::dropdown_set_options(p.dropdown, options);
        gui::dropdown_set_selected(p.dropdown, selected);
        for (int i = 0; i < p.tile_count; i++)
            if (p.tile_channel[i] >= 0)
                gui::label_set_text(p.tiles[i], strip_long_name(kind, unsigned(p.tile_channel[i])));
    }
}

// The global pointer and copy_busy are cleared only when this state is the current one. free
// matches the calloc in create.
void view_deleted(gui::event *e)
{
    auto *st = static_cast<copy_state *>(gui::event_user_data(e));
    if (st->status_timer)
        gui::timer_remove(st->status_timer);
    if (state == st) {
        state = nullptr;
        copy_busy = false;
    }
    std::free(st);
}

void create(obj *view, page_id)
{
    // calloc zeroes everything: no timer, section 0, empty tables.
    auto *st = static_cast<copy_state *>(std::calloc(1, sizeof(copy_state)));
    st->view = view;
    state = st;
    // Lets the store report an empty write queue, which store_sent_all turns into an early result.
    g_store_hooks.copy_busy_clear = store_sent_all;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    gui::set_size(view, gui::pct(100), gui::pct(100));
    gui::set_bg_opa(view, gui::opa_0);
    gui::set_text_font(view, font_get(18));

    obj *column = gui::obj_create(view);
    set_box_style(column, gui::pct(100), gui::pct(100), 16, gui::opa_0, 0, 0, 0);
    set_flex(column, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 64);
    gui::obj_set_flag(column, gui::flag_clickable, false);
    build_part(st, column, COPY_INPUTS);
    build_part(st, column, COPY_OUTPUTS);
    show_texts(st);
}

void on_show(obj *view)
{
    auto *st = static_cast<copy_state *>(gui::obj_user_data(view));
    if (!st)
        return;
    request_read(ID_CUR_SCENE);
    // The texts are rebuilt, so strip names are read again on every showing.
    show_texts(st);
    if (st->status_timer)
        gui::timer_resume(st->status_timer);
}

void on_hide(obj *view)
{
    auto *st = static_cast<copy_state *>(gui::obj_user_data(view));
    // The timer is paused, not removed: a copy in progress keeps copy_busy set and resumes polling
    // in on_show.
    if (st && st->status_timer)
        gui::timer_pause(st->status_timer);
}

const page_desc copy_desc = {
    PAGE_SET_COPY, "set_copy", create,  on_hide, on_show, nullptr, nullptr, nullptr,
    nullptr,       nullptr,    nullptr, nullptr, nullptr, nullptr, nullptr,
};
page_registrar registrar(&copy_desc);

} // namespace

// Copies the section's whole range of parameter codes from the source to each valid target, one
// param_set per code. A target is skipped if it is out of range, is the source, or (for inputs) is
// the source's linked partner. Returns the number of targets written; a source out of range gives
// 0.
int copy_channels(copy_section section, unsigned source, const unsigned *targets, int count)
{
    unsigned kind = section == COPY_INPUTS ? CH_INPUT : CH_OUTPUT;
    unsigned channels = section == COPY_INPUTS ? INPUT_COUNT : OUTPUT_COUNT;
    param_code first = section == COPY_INPUTS ? 0 : 72;
    param_code last = section == COPY_INPUTS ? 71 : 180;
    if (source >= channels)
        return 0;
    int written = 0;
    for (int i = 0; i < count; i++) {
        unsigned t = targets[i];
        if (t >= channels || t == source)
            continue;
        if (section == COPY_INPUTS && linked_with(source, t))
            continue;
        for (param_code k = first; k <= last; k++)
            param_set(id_of(kind, t, k), param_get(id_of(kind, source, k)));
        written++;
    }
    return written;
}

bool copy_in_progress() { return copy_busy; }

int copy_input_sources(int *channels, int max)
{
    int n = 0;
    // Visible inputs among 0..25 are listed in index order, up to max.
    for (unsigned i = 0; i < unsigned(SOURCE_INPUTS) && n < max; i++)
        if (!strip_table[strip_no_of(CH_INPUT, i)].hidden)
            channels[n++] = int(i);
    return n;
}

// Walks the layers in table order, at most LAYER_MAX of them. It collects input items that are not
// stereo, not hidden and in range, keeping each input only at its first appearance.
int copy_input_targets(int *channels, int max)
{
    bool seen[INPUT_COUNT] = {};
    int n = 0;
    for (int l = 0; l < layer_count && l < LAYER_MAX; l++)
        for (int i = 0; i < layer_table[l].count && n < max; i++) {
            const layer_item &it = layer_table[l].items[i];
            if (it.type != CH_INPUT || it.stereo || it.hidden || it.index >= INPUT_COUNT ||
                seen[it.index])
                continue;
            seen[it.index] = true;
            channels[n++] = it.index;
        }
    return n;
}

obj *copy_page_dropdown(copy_section s)
{
    return state && (s == COPY_INPUTS || s == COPY_OUTPUTS) ? state->parts[s].dropdown : nullptr;
}

obj *copy_page_button(copy_section s)
{
    return state && (s == COPY_INPUTS || s == COPY_OUTPUTS) ? state->parts[s].button : nullptr;
}

obj *copy_page_status(copy_section s)
{
    return state && (s == COPY_INPUTS || s == COPY_OUTPUTS) ? state->parts[s].status : nullptr;
}

int copy_page_tile_count(copy_section s)
{
    return state && (s == COPY_INPUTS || s == COPY_OUTPUTS) ? state->parts[s].tile_count : 0;
}

obj *copy_page_tile(copy_section s, int i)
{
    // copy_page_tile_count gives 0 when there is no page, so state is read here only when a tile
    // exists.
    return i >= 0 && i < copy_page_tile_count(s) ? state->parts[s].tiles[i] : nullptr;
}

int copy_page_tile_channel(copy_section s, int i)
{
    return i >= 0 && i < copy_page_tile_count(s) ? state->parts[s].tile_channel[i] : -1;
}

int copy_page_option_channel(copy_section s, int option)
{
    if (!state || (s != COPY_INPUTS && s != COPY_OUTPUTS))
        return -1;
    const copy_part &p = state->parts[s];
    return option >= 0 && option < p.option_count ? p.option_channel[option] : -1;
}
