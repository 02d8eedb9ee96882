#include "app/scene_files.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/pending.h"
#include "app/protocol/lang.h"
#include "gui/display.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/file_dialog.h"
#include "platform/resdisk.h"
#include "platform/text_edit.h"
#include "platform/window.h"

namespace {

constexpr size_t PATH_SIZE = 4096;

std::atomic<export_result> last_export {export_result::none};

// Writes the scrambled text; true when every byte went out.
bool write_scene_file(const char *path, const char *text)
{
    size_t n = std::strlen(text);
    auto *bytes = static_cast<uint8_t *>(std::malloc(n ? n : 1));
    if (!bytes)
        return false;
    std::memcpy(bytes, text, n);
    scene_scramble(bytes, n);
    bool ok = false;
    if (FILE *f = std::fopen(path, "wb")) {
        ok = std::fwrite(bytes, 1, n, f) == n;
        ok = std::fclose(f) == 0 && ok;
    }
    std::free(bytes);
    return ok;
}

// Reads and unscrambles a whole file; null when it cannot be read.
char *read_scene_file(const char *path)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return nullptr;
    char *text = nullptr;
    size_t size = 0, cap = 0;
    bool ok = true;
    for (;;) {
        if (size + 4096 + 1 > cap) {
            cap = cap ? cap * 2 : 65536;
            auto *n = static_cast<char *>(std::realloc(text, cap));
            if (!n) {
                ok = false;
                break;
            }
            text = n;
        }
        size_t got = std::fread(text + size, 1, 4096, f);
        size += got;
        if (got < 4096) {
            ok = !std::ferror(f);
            break;
        }
        if (size > SCENE_IMPORT_MAX) {
            size = 0;
            break;
        }
    }
    std::fclose(f);
    if (!ok) {
        std::free(text);
        return nullptr;
    }
    scene_scramble(reinterpret_cast<uint8_t *>(text), size);
    text[size] = 0;
    return text;
}

void save_thread(char *text, unsigned long owner)
{
    char path[PATH_SIZE];
    dialog_result r = file_dialog_run(true, lang_text("导出"), owner, path, sizeof path);
    export_result result = export_result::cancelled;
    if (r == dialog_result::chosen)
        result = add_default_extension(path, sizeof path) && write_scene_file(path, text)
                     ? export_result::written
                     : export_result::failed;
    else if (r == dialog_result::failed)
        result = export_result::failed;
    std::free(text);
    last_export = result;
}

void open_thread(unsigned long owner)
{
    char path[PATH_SIZE];
    dialog_result r = file_dialog_run(false, lang_text("导入"), owner, path, sizeof path);
    if (r == dialog_result::failed) {
        import_mailbox_put(nullptr);
        return;
    }
    if (r != dialog_result::chosen)
        return;
    if (char *text = read_scene_file(path))
        import_mailbox_put(text);
}

void read_thread(char *path)
{
    if (char *text = read_scene_file(path))
        import_mailbox_put(text);
    std::free(path);
}

// ---- the path entry inside the window, when the desktop offers no dialog

struct path_entry {
    gui::obj *layer;
    char *text; // export: the text to write; import: null
};

void entry_closed(void *user)
{
    auto *pe = static_cast<path_entry *>(user);
    if (pe->layer)
        gui::obj_delete(pe->layer);
    if (pe->text) // closed without a path
        last_export = export_result::cancelled;
    std::free(pe->text);
    std::free(pe);
}

void entry_done(gui::obj *, uint16_t, uint8_t, void *user, const char *path)
{
    auto *pe = static_cast<path_entry *>(user);
    char *p = static_cast<char *>(std::malloc(PATH_SIZE));
    if (!p)
        return;
    std::snprintf(p, PATH_SIZE, "%s", path);
    if (pe->text) {
        add_default_extension(p, PATH_SIZE);
        char *text = pe->text;
        pe->text = nullptr;
        std::thread([p, text] {
            last_export =
                write_scene_file(p, text) ? export_result::written : export_result::failed;
            std::free(p);
            std::free(text);
        }).detach();
    } else {
        std::thread(read_thread, p).detach();
    }
}

void path_entry_open(bool save, char *text)
{
    auto *pe = static_cast<path_entry *>(std::calloc(1, sizeof(path_entry)));
    if (!pe) {
        std::free(text);
        return;
    }
    pe->text = text;
    gui::obj *layer = gui::obj_create(gui::screen_active());
    gui::set_size(layer, gui::pct(100), gui::pct(100));
    gui::set_pad_all(layer, 0);
    gui::set_border_width(layer, 0);
    gui::set_radius(layer, 0);
    gui::set_bg_color(layer, gui::color_black);
    gui::set_bg_opa(layer, 102);
    gui::obj_set_flag(layer, gui::flag_ignore_layout, true);
    gui::obj_set_flag(layer, gui::flag_scrollable, false);
    gui::obj *title = gui::label_create(layer);
    gui::set_text_font(title, font_get(24));
    gui::set_text_color(title, gui::color_white);
    gui::label_set_text(title, lang_text(save ? "导出" : "导入"));
    gui::obj_place(title, gui::align::center, 0, -56);
    pe->layer = layer;

    const char *home = std::getenv("HOME");
    char initial[PATH_SIZE];
    std::snprintf(initial, sizeof initial, "%s/%s", home && *home ? home : ".",
                  save ? "scene.scn" : "");
    gui::area a = gui::area_of((WINDOW_WIDTH - 800) / 2, (WINDOW_HEIGHT - 48) / 2, 800, 48);
    text_edit_open(entry_done, &a, nullptr, 0, 0, pe, initial);
    text_edit_set_typed_max(int(PATH_SIZE) - 1);
    text_edit_on_close(entry_closed, pe);
}

} // namespace

void scene_export_start(const char *text)
{
    last_export = export_result::none;
    char *copy = strdup(text ? text : "");
    if (!copy) {
        last_export = export_result::failed;
        return;
    }
    if (file_dialog_tool() == dialog_tool::none) {
        path_entry_open(true, copy);
        return;
    }
    std::thread(save_thread, copy, window_x11_id()).detach();
}

export_result scene_export_result_take() { return last_export.exchange(export_result::none); }

void scene_import_start()
{
    if (file_dialog_tool() == dialog_tool::none) {
        path_entry_open(false, nullptr);
        return;
    }
    std::thread(open_thread, window_x11_id()).detach();
}
