// Page 15: the 16 scenes with their names; rename, call, save, import and
// export the selected one.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/page.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/scene_files.h"
#include "app/scenes/scene_ops.h"
#include "app/scenes/scene_page.h"

#include "app/link_status.h"
#include "app/scenes/scene_xfer.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "gui/area.h"
#include "gui/color.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "platform/file_dialog.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"

using gui::obj;

namespace {

constexpr int SCENES = 16;
// Three rows of six cells; the last two stay empty and only keep the grid aligned.
constexpr int CELLS = 18;
// How often poll_import checks for a file text or read error handed over by the file dialog.
constexpr uint32_t POLL_MS = 20;
constexpr uint16_t CELL_BG = 0x4A49;
constexpr uint16_t COLOUR_WARN = 0xFFE0;

enum button_kind { BTN_RENAME, BTN_CALL, BTN_SAVE, BTN_IMPORT, BTN_EXPORT, BTN_COUNT };
const char *const button_texts[BTN_COUNT] = {"修改名称", "调用模式", "保存模式", "导入", "导出"};

// Per-view state, calloc'ed in page_create, stored as the view's user data and freed in
// view_deleted. Every hook that fetches it from the view returns early when it is null.
struct scene_page {
    obj *view;
    obj *title;
    obj *names[SCENES];
    obj *buttons[BTN_COUNT];
    radio_group *radio;
    gui::timer *poller;
    bool editing; // the rename editor is open
};

// The import's target: the page may be rebuilt while the file dialog is open.
int import_target;

scene_page *state_of(obj *view) { return static_cast<scene_page *>(gui::obj_user_data(view)); }

// Returns the 1-based number of the first checked name label, or 0 when none is checked.
int selected_scene(const scene_page *st)
{
    for (int i = 0; i < SCENES; i++)
        if (gui::obj_has_state(st->names[i], gui::state_checked))
            return i + 1;
    return 0;
}

void select_scene(scene_page *st, int n)
{
    // A value outside 1 to 16, such as 0 from a store not yet read, leaves the selection as it is.
    if (n >= 1 && n <= SCENES)
        radio_select(st->radio, st->names[n - 1]);
}

void set_title(scene_page *st, int scene)
{
    char text[48];
    std::snprintf(text, sizeof text, lang_text("当前模式: %d"), scene);
    gui::label_set_text(st->title, text);
}

void poll_import(gui::timer *)
{
    // The mailbox hands over a malloc'ed text. scene_import_text parses it into its own copy, so
    // it is freed right after.
    if (char *text = import_mailbox_take()) {
        scene_import_text(import_target, text);
        std::free(text);
    }
    // A file that could not be read is said so, as a failed export is.
    if (int error = scene_import_error_take()) {
        char text[160];
        std::snprintf(text, sizeof text, lang_text("无法读取文件: %s"), std::strerror(error));
        toast(text, 0xF800, 2000, nullptr, false);
    }
}

// The editor passes back the label and the scene number given to text_edit_open. The label is
// reloaded from scene_name rather than from text, so it shows the name as it was stored.
void rename_done(obj *label, uint16_t scene, uint8_t, void *user, const char *text)
{
    auto *st = static_cast<scene_page *>(user);
    st->editing = false;
    scene_rename(scene, text);
    gui::label_set_text(label, scene_name(scene));
}

// Clears editing when the editor closes, so view_deleted does not cancel an editor that is gone.
void rename_closed(void *user) { static_cast<scene_page *>(user)->editing = false; }

void button_clicked(gui::event *e)
{
    auto *st = static_cast<scene_page *>(gui::event_user_data(e));
    // The buttons are the bar's only children and were created in button_kind order, so the child
    // index is the button kind.
    int kind = gui::obj_index(e->current);
    int n = selected_scene(st);
    // Every button, export included, needs a selected scene first.
    if (n == 0) {
        toast("请选择一个场景模式!", COLOUR_WARN, 1500, nullptr, false);
        return;
    }
    switch (kind) {
    case BTN_RENAME:
        // Renaming is refused while a call or save confirmation or progress timer is active.
        if (scene_op_busy())
            return;
        st->editing = true;
        text_edit_open(rename_done, nullptr, st->names[n - 1], uint16_t(n), 0, st, scene_name(n));
        text_edit_on_close(rename_closed, st);
        break;
    case BTN_CALL: scene_confirm(true, n, nullptr, 0); break;
    case BTN_SAVE: scene_confirm(false, n, nullptr, 0); break;
    case BTN_IMPORT:
        // An import is refused before the file dialog opens, not after a file is chosen, while
        // another transfer uses the shared buffers.
        if (scene_xfer_busy()) {
            toast("导入失败!", 0xF800, 2000, nullptr, true);
            return;
        }
        if (link_offline()) {
            toast("离线: 无法操作场景", 0xF800, 2000, nullptr, false);
            return;
        }
        import_target = n;
        // Text left in the mailbox from an earlier read is dropped, so poll_import imports only
        // the file chosen now.
        std::free(import_mailbox_take());
        scene_import_start();
        break;
    // The offline and busy checks for an export are made in scene_export_begin.
    case BTN_EXPORT: scene_export_begin(n); break;
    default: break;
    }
}

obj *make_cell(obj *row, scene_page *st, int index)
{
    obj *cell = gui::obj_create(row);
    set_box_style(cell, -1, 120, 0, gui::opa_0, 0, 0, 0);
    set_flex(cell, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 4);
    gui::obj_set_flag(cell, gui::flag_scrollable, false);
    gui::obj_set_flag(cell, gui::flag_clickable, false);
    // Cells 16 and 17 get no label, so names holds only the 16 scene labels.
    if (index >= SCENES)
        return cell;
    obj *name = gui::label_create(cell);
    gui::set_width(name, gui::pct(100));
    gui::set_flex_grow(name, 1);
    gui::set_bg_color(name, CELL_BG);
    gui::set_bg_opa(name, gui::opa_cover);
    gui::set_bg_color(name, gui::palette_main(gui::palette::blue), gui::state_checked);
    gui::set_radius(name, 4);
    gui::set_pad_hor(name, 6);
    gui::set_text_color(name, gui::color_white);
    gui::set_text_align(name, gui::text_align::center);
    gui::label_set_long(name, gui::label_long::dots);
    gui::obj_set_flag(name, gui::flag_clickable, true);
    // Clickable and checkable let the radio group mark the chosen label, which then takes the blue
    // checked background.
    gui::obj_set_flag(name, gui::flag_checkable, true);
    gui::label_set_text(name, scene_name(index + 1));
    label_center_vertically(name);
    st->names[index] = name;
    obj *number = gui::label_create(cell);
    gui::set_text_color(number, gui::color_white);
    gui::label_set_text_fmt(number, "%d", index + 1);
    return cell;
}

void view_deleted(gui::event *e)
{
    auto *st = static_cast<scene_page *>(gui::event_user_data(e));
    // An open rename editor would later call rename_done with this state after it is freed, so it
    // is cancelled first.
    if (st->editing && text_edit_active())
        text_edit_cancel();
    if (st->poller)
        gui::timer_remove(st->poller);
    radio_destroy(st->radio);
    std::free(st);
}

void page_create(obj *view, page_id)
{
    // calloc zeroes the pointers, poller and editing. If it fails, the view gets no state and
    // every hook returns at once.
    auto *st = static_cast<scene_page *>(std::calloc(1, sizeof(scene_page)));
    if (!st)
        return;
    st->view = view;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_0, 0, 0, 0);
    gui::set_text_font(view, font_get(20));

    obj *column = gui::obj_create(view);
    set_box_style(column, gui::pct(80), gui::pct(74), 0, gui::opa_0, 0, 0, 0);
    set_flex(column, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 16);
    gui::obj_set_flag(column, gui::flag_scrollable, false);
    gui::obj_center(column);

    st->title = gui::label_create(column);
    gui::set_text_color(st->title, gui::color_white);
    gui::obj_show(st->title, false);

    obj *grid = gui::obj_create(column);
    set_box_style(grid, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(grid, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, 8);
    gui::obj_set_flag(grid, gui::flag_scrollable, false);
    // 3 rows × 6 cells = 18 cells for the 16 scenes.
    for (int r = 0; r < 3; r++) {
        obj *row = gui::obj_create(grid);
        set_box_style(row, gui::pct(100), 120, 0, gui::opa_0, 0, 0, 0);
        set_flex(row, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::center,
                 gui::flex_align::center, 8);
        gui::obj_set_flag(row, gui::flag_scrollable, false);
        for (int c = 0; c < 6; c++)
            make_cell(row, st, r * 6 + c);
    }
    // Created only after all 16 labels exist, since it takes the names array.
    st->radio = radio_create(st->names, SCENES);

    obj *bar = gui::obj_create(column);
    set_box_style(bar, gui::pct(100), gui::size_content, 0, gui::opa_0, 0, 0, 0);
    set_flex(bar, gui::flex_flow::row, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 16);
    gui::obj_set_flag(bar, gui::flag_scrollable, false);
    for (int i = 0; i < BTN_COUNT; i++) {
        obj *b = flat_button_create(bar);
        gui::set_size(b, 160, 56);
        flat_button_set_text(b, lang_text(button_texts[i]));
        gui::obj_listen(b, button_clicked, gui::ev_short_clicked, st);
        st->buttons[i] = b;
    }
}

void page_on_show(obj *view)
{
    scene_page *st = state_of(view);
    if (!st)
        return;
    // The read is only requested here, so param_get returns the stored value now. page_on_param
    // corrects the title and selection when the answer arrives.
    request_read(ID_CUR_SCENE);
    int current = param_get(ID_CUR_SCENE);
    select_scene(st, current);
    set_title(st, current);
    // Names are reloaded because a rename or import may have changed them while the page was
    // hidden.
    for (int i = 0; i < SCENES; i++)
        gui::label_set_text(st->names[i], scene_name(i + 1));
    // A transfer shows its progress on the same overlay.
    if (!scene_op_busy() && !scene_xfer_busy() && busy_label)
        gui::label_set_text(busy_label, "");
    for (int i = 0; i < BTN_COUNT; i++)
        flat_button_set_text(st->buttons[i], lang_text(button_texts[i]));
    // page_on_hide removes the poller and clears the pointer, so each show adds exactly one poller
    // again.
    if (!st->poller)
        st->poller = gui::timer_add(poll_import, POLL_MS, st);
}

void page_on_hide(obj *view)
{
    scene_page *st = state_of(view);
    if (st && st->poller) {
        gui::timer_remove(st->poller);
        st->poller = nullptr;
    }
}

void page_on_param(obj *view, uint16_t id, uint16_t value, bool)
{
    scene_page *st = state_of(view);
    if (!st || id != ID_CUR_SCENE)
        return;
    set_title(st, value);
    select_scene(st, value);
}

void page_on_mode_name(obj *view, uint8_t index, const char *text)
{
    scene_page *st = state_of(view);
    // Mode-name indices 1 to 16 map to labels 0 to 15; any other index is ignored.
    if (st && index >= 1 && index <= SCENES)
        gui::label_set_text(st->names[index - 1], text);
}

} // namespace

// Positional table of page hooks; the slots this page does not use are null.
const page_desc scene_page_desc = {
    PAGE_SET_SCENE, "set_scene",       page_create, page_on_hide, page_on_show,
    nullptr,        nullptr,           nullptr,     nullptr,      page_on_param,
    nullptr,        page_on_mode_name, nullptr,     nullptr,      nullptr,
};

// Registers the page during static initialisation, so no other code needs to name it.
static page_registrar registrar(&scene_page_desc);

// The three accessors return null, or an empty title, when the view has no state or the index is
// out of range.
obj *scene_page_name_label(obj *view, int n)
{
    scene_page *st = state_of(view);
    return st && n >= 1 && n <= SCENES ? st->names[n - 1] : nullptr;
}

obj *scene_page_button(obj *view, int index)
{
    scene_page *st = state_of(view);
    return st && index >= 0 && index < BTN_COUNT ? st->buttons[index] : nullptr;
}

const char *scene_page_title(obj *view)
{
    scene_page *st = state_of(view);
    return st ? gui::label_text(st->title) : "";
}
