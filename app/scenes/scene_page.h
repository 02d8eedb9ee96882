// Page 15, the scene page. It registers itself; this header is for tests.
#pragma once

struct page_desc;
namespace gui {
struct obj;
}

extern const page_desc scene_page_desc;

// Buttons in order: rename, call, save, import, export.
enum scene_page_button_index {
    SCENE_BTN_RENAME,
    SCENE_BTN_CALL,
    SCENE_BTN_SAVE,
    SCENE_BTN_IMPORT,
    SCENE_BTN_EXPORT
};
gui::obj *scene_page_name_label(gui::obj *view, int scene);
gui::obj *scene_page_button(gui::obj *view, int index);
const char *scene_page_title(gui::obj *view);
