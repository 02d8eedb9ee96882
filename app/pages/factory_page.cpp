// Page 21: the factory test page. Two buttons open or close every level of the
// signal path at once, for the production line; the hub shows it only on a
// factory unit.
#include <cstdlib>

#include "app/page.h"
#include "app/pages/settings.h"
#include "app/protocol/param_id.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/event.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// Holds the page's view and its two buttons: buttons[0] opens every level and buttons[1] closes
// them.
struct factory_state {
    obj *view;
    obj *buttons[2];
};

// The single live page. It is cleared when its view is deleted, and clicked and
// factory_page_button read it.
factory_state *factory;

// The level bits of a fader or send word; bits 14 and 15 carry other settings.
constexpr uint16_t LEVEL_BITS = 0x3FFF;

void write_level(param_id id, uint16_t level)
{
    // Ids past ID_LAST are ignored.
    if (id > ID_LAST)
        return;
    // Replaces only the level bits and keeps bits 14 and 15. For example, word 0xC123 with level
    // 0x0200 becomes 0xC200.
    param_set(id, uint16_t((param_get(id) & ~LEVEL_BITS) | (level & LEVEL_BITS)));
}

bool present(unsigned kind, unsigned index)
{
    // A strip counts as present when it is in range and has a layer. Inputs and outputs must also
    // not be hidden, while other kinds ignore the hidden flag.
    strip_no s = strip_no_of(kind, index);
    if (s >= STRIP_COUNT)
        return false;
    const strip_rec &r = strip_table[s];
    if (r.layer == NO_LAYER)
        return false;
    return (kind != CH_INPUT && kind != CH_OUTPUT) || !r.hidden;
}

void clicked(gui::event *e)
{
    // The first button sends FACTORY_LEVEL_OPEN and the other sends 0.
    if (factory)
        factory_set_all_levels(e->current == factory->buttons[0] ? FACTORY_LEVEL_OPEN : 0);
}

void view_deleted(gui::event *e)
{
    // Frees the state allocated by factory_create. factory is cleared only if it still points at
    // this state, so a newer page's pointer survives.
    auto *st = static_cast<factory_state *>(gui::event_user_data(e));
    if (st == factory)
        factory = nullptr;
    std::free(st);
}

void factory_create(obj *view, page_id)
{
    // calloc zeroes the buttons, so factory_page_button returns null until the loop fills them. If
    // allocation fails, the view stays empty.
    auto *st = static_cast<factory_state *>(std::calloc(1, sizeof(factory_state)));
    if (!st)
        return;
    st->view = view;
    factory = st;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    obj *panel = gui::obj_create(view);
    set_box_style(panel, gui::pct(100), gui::pct(100), 8, gui::opa_cover, 0x4208, 0, 0);
    set_flex(panel, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 24);
    gui::obj_set_flag(panel, gui::flag_scrollable, false);
    // Shown as they stand in both languages.
    static const char *const texts[2] = {"打开所有音量", "关闭所有音量"};
    for (int i = 0; i < 2; i++) {
        obj *b = grad_button_create(panel);
        gui::set_size(b, gui::size_content, gui::size_content);
        gui::set_pad_all(b, 12);
        flat_button_set_text(b, texts[i]);
        if (gui::obj *label = flat_button_label(b))
            gui::set_text_font(label, font_get(20));
        // Short clicks, not plain clicks, change the levels.
        gui::obj_listen(b, clicked, gui::ev_short_clicked, st);
        st->buttons[i] = b;
    }
}

const page_desc factory_desc = {
    PAGE_SYS_FACTORY_MODE,
    "sys_factory_mode",
    factory_create,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

page_registrar registrar(&factory_desc);

} // namespace

void factory_set_all_levels(uint16_t level)
{
    // The strip table is made ready before present consults it.
    strip_table_ensure();
    // Each input gets its fader and the words with codes 13..18, 33 and 34. Inputs that are not
    // present get 0 instead of the level.
    for (unsigned i = 0; i < INPUT_COUNT; i++) {
        uint16_t l = present(CH_INPUT, i) ? level : 0;
        write_level(id_of(CH_INPUT, i, PCODE_FADER), l);
        for (param_code c = 13; c <= 18; c++)
            write_level(id_of(CH_INPUT, i, c), l);
        write_level(id_of(CH_INPUT, i, 33), l);
        write_level(id_of(CH_INPUT, i, 34), l);
    }
    for (unsigned i = 0; i < 2; i++) {
        // Each effect return gets its fader and codes 183..188, at 0 when absent.
        uint16_t l = present(CH_FX, i) ? level : 0;
        write_level(id_of(CH_FX, i, PCODE_FADER), l);
        for (param_code c = 183; c <= 188; c++)
            write_level(id_of(CH_FX, i, c), l);
    }
    for (unsigned i = 0; i < 6; i++)
        write_level(id_of(CH_OUTPUT, i, PCODE_FADER), present(CH_OUTPUT, i) ? level : 0);
    // DCAs and the main pair always get the level, with no presence check.
    for (unsigned i = 0; i < 4; i++)
        write_level(id_of(CH_DCA, i, PCODE_FADER), level);
    write_level(id_of(CH_OUTPUT, OUTPUT_MAIN_L, PCODE_FADER), level);
    write_level(id_of(CH_OUTPUT, OUTPUT_MAIN_R, PCODE_FADER), level);
}

obj *factory_page_button(int index)
{
    return factory && index >= 0 && index < 2 ? factory->buttons[index] : nullptr;
}
