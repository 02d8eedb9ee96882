// Page 19: the language page. English or Simplified Chinese, stored in the
// settings file. Pages that build their texts when shown follow at once (the
// settings hub among them); the rest of the program changes at the next start,
// which the page says.
#include <cstdlib>
#include <cstring>

#include "app/page.h"
#include "app/pages/settings.h"
#include "app/palette.h"
#include "app/protocol/lang.h"
#include "app/ui_common.h"
#include "gui/color.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// Colour of an unchecked button; the checked one uses the light-blue palette colour.
constexpr uint16_t BUTTON_BG = 0x4A49;
// codes and names pair up by index and by button: button 0 is English with "en", button 1 is
// Simplified Chinese with "zh-cn".
const char *const codes[2] = {"en", "zh-cn"};
const char *const names[2] = {"English", "简体中文"};
const char *const restart_note =
    "\n请重启软件以使更改生效. \nPlease restart the software for the changes to take effect.\n";

// One per language page view. The view owns it, and it is freed when the view is deleted.
struct set_lang_state {
    obj *view;
    obj *buttons[2];
    obj *note;
    radio_group *group;
};

// The page that lang_page_button and lang_page_note read. It is null before creation and after its
// view is deleted.
set_lang_state *lang_page;

// Callback of the radio group; any button but the first is taken as the second. A failed save
// still switches the running program, and a toast says the setting could not be saved.
void chosen(radio_group *group, obj *button)
{
    auto *st = static_cast<set_lang_state *>(radio_user_data(group));
    int i = button == st->buttons[0] ? 0 : 1;
    if (!lang_save(codes[i]))
        toast("无法保存语言设置.", pal_red, 3000, font_get(18), true);
    // Texts made from now on are in the new language.
    lang_select(codes[i]);
    lang_en = i == 0;
    setting_refresh_texts();
    // The note ignores the layout, so it is placed below the second button here, once the buttons
    // have their positions.
    gui::obj_show(st->note, true);
    gui::obj_place_by(st->note, st->buttons[1], gui::align::out_bottom_mid);
}

// Clears lang_page only while it still points at this state, so the pointer of a newer page
// survives.
void view_deleted(gui::event *e)
{
    auto *st = static_cast<set_lang_state *>(gui::event_user_data(e));
    if (st == lang_page)
        lang_page = nullptr;
    radio_destroy(st->group);
    std::free(st);
}

void lang_create(obj *view, page_id)
{
    // If the allocation fails the view stays empty, and lang_on_show then finds no user data and
    // returns.
    auto *st = static_cast<set_lang_state *>(std::calloc(1, sizeof(set_lang_state)));
    if (!st)
        return;
    st->view = view;
    lang_page = st;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    gui::set_text_font(view, font_get(20));
    gui::obj_set_flag(view, gui::flag_scrollable, false);
    obj *col = gui::obj_create(view);
    set_box_style(col, gui::size_content, gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(col, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 16);
    gui::obj_set_flag(col, gui::flag_scrollable, false);
    gui::obj_center(col);
    for (int i = 0; i < 2; i++) {
        obj *b = gui::label_create(col);
        set_box_style(b, 280, 64, 0, gui::opa_cover, BUTTON_BG, 4, 0);
        gui::set_bg_color(b, gui::palette_main(gui::palette::light_blue), gui::state_checked);
        gui::set_text_color(b, gui::color_white);
        gui::set_text_align(b, gui::text_align::center);
        gui::obj_set_flag(b, gui::flag_clickable, true);
        gui::obj_set_flag(b, gui::flag_checkable, true);
        label_center_vertically(b);
        st->buttons[i] = b;
    }
    // The two labels act as radio buttons; the checked one marks the chosen language.
    st->group = radio_create(st->buttons, 2);
    radio_set_user_data(st->group, st);
    radio_set_callback(st->group, chosen);
    st->note = gui::label_create(view);
    gui::set_text_color(st->note, pal_red);
    gui::set_text_font(st->note, font_get(24));
    gui::set_text_align(st->note, gui::text_align::center);
    gui::label_set_text(st->note, restart_note); // as it stands in both languages
    gui::obj_set_flag(st->note, gui::flag_ignore_layout, true);
    gui::obj_show(st->note, false);
}

// On each show the buttons get their names and the stored code picks the checked button. A stored
// code that matches neither leaves no button checked. The names are fixed strings and do not go
// through lang_text.
void lang_on_show(obj *view)
{
    auto *st = static_cast<set_lang_state *>(gui::obj_user_data(view));
    if (!st)
        return;
    for (int i = 0; i < 2; i++)
        gui::label_set_text(st->buttons[i], names[i]);
    const char *stored = lang_load();
    obj *pick = nullptr;
    for (int i = 0; i < 2; i++)
        if (std::strcmp(stored, codes[i]) == 0)
            pick = st->buttons[i];
    radio_select(st->group, pick);
}

const page_desc lang_desc = {
    PAGE_SET_LANG, "set_lang", lang_create, nullptr, lang_on_show, nullptr, nullptr, nullptr,
    nullptr,       nullptr,    nullptr,     nullptr, nullptr,      nullptr, nullptr,
};

page_registrar registrar(&lang_desc);

} // namespace

// Returns null before the page exists or for an index other than 0 or 1.
obj *lang_page_button(int index)
{
    return lang_page && index >= 0 && index < 2 ? lang_page->buttons[index] : nullptr;
}

obj *lang_page_note() { return lang_page ? lang_page->note : nullptr; }
