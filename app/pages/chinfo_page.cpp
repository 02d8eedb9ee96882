// The channel information page (page 12): what feeds one bus. For an output
// bus or an effect it shows a card for every input and effect return of the
// fader layers with the level of that channel's send to the target, its
// pre-fader mark and its meters. A card opens that channel's page, whose back
// button comes back here. The output page and the effects page each hold an
// instance in their page host.
#include "app/pages/chinfo_page.h"

#include <cstdio>
#include <initializer_list>

#include "app/page.h"
#include "app/pages/channel_core.h"
#include "app/pages/channel_ui.h"
#include "app/pages/console_core.h"
#include "app/pages/home.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_conv.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/ui_common.h"
#include "app/widgets/channel_card.h"
#include "app/widgets/level_meter.h"
#include "gui/event.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// The card grid is 9 columns by 4 rows, 36 cells in all. Cards fill the cells row by row, and the
// last cell (column 8, row 3) holds the back button, so at most 35 cards fit.
constexpr int GRID_COLS = 9, GRID_ROWS = 4;

// One card and the channel it stands for. kind and index come from the layer item, and they locate
// the channel's send words, its meter word and the channel page a click opens.
struct chinfo_card {
    obj *card;
    unsigned kind, index;
};

// Per-view state, allocated in create, kept as the view's user data and freed in view_deleted.
// target_kind and target_index name the bus whose feeds are shown and are set by on_select.
// refresh is the 50 ms timer; on_hide, the back button and deletion remove it. sends_pending
// records that a send word changed since the last redraw, so a burst of changes costs one
// refresh_sends on the next tick.
struct chinfo_state {
    obj *view, *back;
    unsigned target_kind, target_index;
    chinfo_card cards[CHINFO_MAX_CARDS];
    int card_count;
    gui::timer *refresh;
    bool sends_pending;
};

// The level of a send word in dB (the P flag and bit 14 are no part of it).
float send_db(param_id id) { return float(raw_to_real(16, param_get(id) & 0x3FFF)); }

// A card for the first channel of a linked pair shows two bars and two meters. In the send words,
// the partner is the channel at index + 1.
bool first_of_pair(unsigned kind, unsigned index)
{
    return strip_link_role(kind, index) == ROLE_FIRST;
}

// Chooses the one or two send words that carry this card's channel to the target, then draws them
// as level bars. The choice depends on whether the card and the target are effects and on whether
// either is the first of a pair.
void card_sends(chinfo_state *st, const chinfo_card &c)
{
    unsigned r = st->target_index;
    bool to_fx = st->target_kind == CH_FX;
    // The card is shown again by the next call made with an output target.
    if (c.kind == CH_FX && to_fx) {
        // An effect does not feed an effect.
        gui::obj_show(c.card, false);
        return;
    }
    gui::obj_show(c.card, true);
    param_id level1 = PARAM_ID_NONE, level2 = PARAM_ID_NONE;
    // Only an output target is taken as a pair; an effect target always gets a single column of
    // sends.
    bool target_pair = !to_fx && first_of_pair(CH_OUTPUT, r);
    bool card_pair = first_of_pair(c.kind, c.index);
    // An effect return feeding an output uses its own send to output r. A paired output adds the
    // send to r + 1 from the same effect.
    if (c.kind == CH_FX) {
        level1 = id_of(CH_FX, c.index, PC_FX_SEND_OUT + r);
        if (target_pair)
            level2 = id_of(CH_FX, c.index, PC_FX_SEND_OUT + r + 1);
    } else if (to_fx) {
        // An input feeding an effect r uses its own send to that effect. A paired card adds its
        // partner's (index + 1) send to the same effect.
        level1 = id_of(CH_INPUT, c.index, PC_IN_SEND_FX + r);
        if (card_pair)
            level2 = id_of(CH_INPUT, c.index + 1, PC_IN_SEND_FX + r);
    } else {
        // An input feeding output r: a paired target gives a second bar for r + 1, taken from the
        // partner input when the card is a pair. For example, paired input 4 to paired output 2
        // shows 4→2 and 5→3. If only the card is paired, the second bar is the partner's send to
        // r.
        level1 = id_of(CH_INPUT, c.index, PC_IN_SEND_OUT + r);
        if (target_pair)
            level2 = id_of(CH_INPUT, card_pair ? c.index + 1 : c.index, PC_IN_SEND_OUT + r + 1);
        else if (card_pair)
            level2 = id_of(CH_INPUT, c.index + 1, PC_IN_SEND_OUT + r);
    }
    // With no usable send word the card stays visible and keeps whatever bars and badge it had
    // before.
    if (level1 == PARAM_ID_NONE || level1 > ID_LAST)
        return;
    channel_card_set_level(c.card, false, send_db(level1));
    // Bit 15 of the send word, the pre-fader mark, drives the badge. A card without a badge part
    // skips this step.
    if (obj *badge = channel_card_part_obj(c.card, CARD_PART_BADGE))
        gui::obj_show(badge, (param_get(level1) & 0x8000) != 0);
    // The stereo look is set again here, so a card shows two bars only when a second send word was
    // actually found, whatever on_select gave it.
    bool two = level2 != PARAM_ID_NONE && level2 <= ID_LAST;
    channel_card_set_stereo(c.card, two);
    if (two)
        channel_card_set_level(c.card, true, send_db(level2));
}

void refresh_sends(chinfo_state *st)
{
    for (int i = 0; i < st->card_count; i++)
        card_sends(st, st->cards[i]);
}

// Runs every 50 ms. While meters run, each card's meter word is decoded and then a new read of it
// is queued, so each tick shows the value answered since the previous tick. Any pending send
// redraw follows, at most once per tick.
void refresh_tick(gui::timer *t)
{
    auto *st = static_cast<chinfo_state *>(gui::timer_user_data(t));
    if (meters_running()) {
        for (int i = 0; i < st->card_count; i++) {
            const chinfo_card &c = st->cards[i];
            int byte = 0;
            int id = strip_meter_param(c.kind, c.index, &byte);
            // Strips without a meter word (strip_meter_param returns -1) are skipped.
            if (id < 0)
                continue;
            uint16_t w = param_get(param_id(id));
            // Byte 0 takes the low byte and byte 1 the high byte. Input 5, for example, maps to
            // word 2 + 5/2 = 4, high byte.
            channel_card_set_meter(c.card, false, uint8_t(byte ? w >> 8 : w & 0xFF));
            // For a pair, the second meter takes the high byte of the same word, which is where
            // strip_meter_param puts the odd index of each two-input word.
            if (first_of_pair(c.kind, c.index))
                channel_card_set_meter(c.card, true, uint8_t(w >> 8));
            request_read(param_id(id));
        }
    }
    if (st->sends_pending) {
        // The flag is cleared before the redraw.
        st->sends_pending = false;
        refresh_sends(st);
    }
}

// The pointer is nulled so that on_show or on_select can start a fresh timer later, and so that a
// second call does nothing.
void timer_stop(chinfo_state *st)
{
    if (st->refresh)
        gui::timer_remove(st->refresh);
    st->refresh = nullptr;
}

chinfo_state *state_of(obj *view)
{
    return view ? static_cast<chinfo_state *>(gui::obj_user_data(view)) : nullptr;
}

void card_clicked(gui::event *e)
{
    obj *card = e->current;
    auto *st = static_cast<chinfo_state *>(gui::event_user_data(e));
    for (int i = 0; i < st->card_count; i++) {
        if (st->cards[i].card != card)
            continue;
        // The channel page's back button comes back to this list.
        chan_return_scope scope(st->target_kind == CH_OUTPUT ? ORIGIN_OUTPUT_INFO : ORIGIN_FX_INFO,
                                int(st->target_index));
        show_channel_page(int(st->cards[i].kind), int(st->cards[i].index));
        return;
    }
}

void back_clicked(gui::event *e)
{
    auto *st = static_cast<chinfo_state *>(gui::event_user_data(e));
    // The timer is stopped first so that no tick runs behind the hidden host. If the parent is not
    // a page host, nothing is hidden.
    timer_stop(st);
    // Whichever page's host holds this page.
    if (obj *host = st->view->parent; host && is_page_host(host))
        gui::obj_show(host, false);
}

void view_deleted(gui::event *e)
{
    auto *st = static_cast<chinfo_state *>(gui::event_user_data(e));
    // The timer is removed before the state is deleted, so no later tick reaches freed memory.
    timer_stop(st);
    delete st;
}

// Builds the page once: a dimmed full-size overlay, a 90 % panel with the card grid, one card for
// each input and effect item of every layer in table order, and the back button. The target stays
// output 0 until on_select names one.
void create(obj *view, page_id)
{
    // Value-initialised, so card_count is 0, refresh is null, sends_pending is false and
    // target_index is 0.
    auto *st = new chinfo_state {};
    st->view = view;
    st->target_kind = CH_OUTPUT;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_pct(60), pal_black, 0, 0);
    gui::obj_set_flag(view, gui::flag_scrollable, false);
    gui::obj_set_flag(view, gui::flag_clickable, true); // the page below takes no touch

    obj *panel = dialog_panel_create(view, gui::pct(90), gui::pct(90), 8, 12);
    // The arrays are static so they outlive this call. Every instance writes the same values into
    // them.
    static gui::coord cols[GRID_COLS + 1], rows[GRID_ROWS + 1];
    for (int i = 0; i < GRID_COLS; i++)
        cols[i] = gui::grid_fr(1);
    cols[GRID_COLS] = gui::grid_end;
    for (int i = 0; i < GRID_ROWS; i++)
        rows[i] = gui::grid_fr(1);
    rows[GRID_ROWS] = gui::grid_end;
    gui::grid_set(panel, cols, rows);
    gui::set_pad_gap(panel, 4);

    for (int l = 0; l < layer_count; l++) {
        const layer_desc &layer = layer_table[l];
        // The CHINFO_MAX_CARDS bound keeps the back button's cell free. Items past it are left
        // out, as are output, DCA and hidden items.
        for (int i = 0; i < layer.count && st->card_count < CHINFO_MAX_CARDS; i++) {
            const layer_item &it = layer.items[i];
            if ((it.type != CH_INPUT && it.type != CH_FX) || it.hidden)
                continue;
            int n = st->card_count++;
            obj *card = channel_card_create(panel);
            gui::set_bg_color(card, it.type == CH_INPUT ? 0x8430 : 0xF567);
            // Card n goes to column n % 9, row n / 9. Card 10, for example, lands in column 1, row
            // 1.
            gui::grid_cell_set(card, gui::grid_align::stretch, n % GRID_COLS, 1,
                               gui::grid_align::stretch, n / GRID_COLS, 1);
            gui::obj_set_flag(card, gui::flag_clickable, true);
            gui::obj_listen(card, card_clicked, gui::ev_clicked, st);
            st->cards[n] = {card, it.type, it.index};
        }
    }

    st->back = gui::img_create(panel);
    gui::img_set_src(st->back, res_path("res/common/img_back.png"));
    gui::set_size(st->back, 48, 48);
    gui::set_image_recolor(st->back, 0x051F, gui::state_pressed);
    gui::set_image_recolor_opa(st->back, gui::opa_cover, gui::state_pressed);
    gui::obj_set_flag(st->back, gui::flag_clickable, true);
    // The back button goes in cell (8, 3), the last of the 36.
    gui::grid_cell_set(st->back, gui::grid_align::center, GRID_COLS - 1, 1, gui::grid_align::center,
                       GRID_ROWS - 1, 1);
    gui::obj_listen(st->back, back_clicked, gui::ev_clicked, st);
}

// Ignores an unknown kind or an out-of-range index; otherwise it retargets the page. It restyles
// every card (pair look, second meter, name, caption, meters back to 0), starts the timer only
// when the host is visible, and redraws the sends at once.
void on_select(obj *view, int kind, int index)
{
    chinfo_state *st = state_of(view);
    if (!st || (kind != CH_FX && kind != CH_OUTPUT) || index < 0 ||
        unsigned(index) >= (kind == CH_FX ? FX_COUNT : OUTPUT_COUNT))
        return;
    st->target_kind = unsigned(kind);
    st->target_index = unsigned(index);
    for (int i = 0; i < st->card_count; i++) {
        const chinfo_card &c = st->cards[i];
        bool pair = first_of_pair(c.kind, c.index);
        channel_card_set_stereo(c.card, pair);
        channel_card_show_meter2(c.card, pair);
        char name[32];
        if (c.kind == CH_INPUT && c.index != 32)
            std::snprintf(name, sizeof name, "CH%s", strip_short_name(c.kind, c.index));
        else
            // DIGI, and the effect returns by the name their strips show (FX1).
            std::snprintf(name, sizeof name, "%s", strip_short_name(c.kind, c.index));
        channel_card_set_name(c.card, name);
        // Levels of an earlier opening are no news: the meters start from rest.
        for (int part : {CARD_PART_METER1, CARD_PART_METER2})
            if (obj *m = channel_card_part_obj(c.card, part))
                meter_set_value(m, 0);
        channel_card_set_caption(c.card, strip_display_name(c.kind, c.index));
    }
    // A select that passes down the tree while the host is hidden (the effects
    // page reopening) starts nothing.
    obj *host = view->parent;
    // A view without a parent counts as shown.
    bool shown = !host || !gui::obj_has_flag(host, gui::flag_hidden);
    if (!st->refresh && shown)
        st->refresh = gui::timer_add(refresh_tick, 50, st);
    for (int i = 0; i < st->card_count; i++) {
        const chinfo_card &c = st->cards[i];
        announce_stored(id_of(c.kind, c.index, c.kind == CH_INPUT ? PC_IN_FADER : PC_FX_FADER));
    }
    // The sends are redrawn right here, so a pending mark left from earlier would only cause a
    // second redraw.
    st->sends_pending = false;
    refresh_sends(st);
}

// Only marks pending sends, for parameters whose meta kind is 15 or 16; the next tick redraws. Ids
// past ID_LAST are ignored.
void on_param(obj *view, uint16_t id, uint16_t, bool)
{
    chinfo_state *st = state_of(view);
    if (!st || id > ID_LAST)
        return;
    int kind = meta_kind(id);
    if (kind == 15 || kind == 16)
        st->sends_pending = true;
}

// s is a strip number. Every card on that strip re-reads its caption from strip_display_name; the
// passed text is not used.
void on_name(obj *view, uint8_t s, const char *)
{
    chinfo_state *st = state_of(view);
    if (!st)
        return;
    for (int i = 0; i < st->card_count; i++) {
        const chinfo_card &c = st->cards[i];
        if (strip_no_of(c.kind, c.index) == s)
            channel_card_set_caption(c.card, strip_display_name(c.kind, c.index));
    }
}

// Shown again without a new target (its holder came back into view): the
// refresh goes on where it stopped.
void on_show(obj *view)
{
    chinfo_state *st = state_of(view);
    obj *host = view ? view->parent : nullptr;
    if (!st || (host && gui::obj_has_flag(host, gui::flag_hidden)))
        return;
    if (!st->refresh)
        st->refresh = gui::timer_add(refresh_tick, 50, st);
    // on_param keeps marking changes while the page is hidden, but only a tick draws them. Setting
    // the flag forces one redraw on the first tick after showing.
    st->sends_pending = true;
}

void on_hide(obj *view)
{
    // Meters and sends freeze until on_show or on_select starts the timer again.
    if (chinfo_state *st = state_of(view))
        timer_stop(st);
}

// The page fills only the create, hide, show, select, parameter and name slots; the rest stay
// null.
const page_desc chinfo_desc = {
    PAGE_CHINFO, "chinfo", create,  on_hide, on_show, on_select, nullptr, nullptr,
    nullptr,     on_param, on_name, nullptr, nullptr, nullptr,   nullptr,
};
page_registrar reg(&chinfo_desc);

} // namespace

int chinfo_card_count(obj *view)
{
    chinfo_state *st = state_of(view);
    return st ? st->card_count : 0;
}

// An out-of-range i returns null and leaves kind and index untouched. Either out-pointer may be
// null.
obj *chinfo_card_at(obj *view, int i, unsigned *kind, unsigned *index)
{
    chinfo_state *st = state_of(view);
    if (!st || i < 0 || i >= st->card_count)
        return nullptr;
    if (kind)
        *kind = st->cards[i].kind;
    if (index)
        *index = st->cards[i].index;
    return st->cards[i].card;
}

obj *chinfo_back_button(obj *view)
{
    chinfo_state *st = state_of(view);
    return st ? st->back : nullptr;
}
