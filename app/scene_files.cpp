#include "app/scene_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>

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

// An export whose file already exists waits here for the user's answer
// (scene_export_overwrite). Handed from the dialog thread by setting
// last_export to exists after filling it; read on the main thread after that.
char *waiting_path;
char *waiting_text;

// Why the last import could not read its file: an errno value, 0 for none.
std::atomic<int> import_error {0};

// The folder of the last file chosen, where the in-window path field starts.
// The dialog threads write it and the main thread reads it, and a dialog thread
// may still be finishing when the next one starts: the lock keeps them apart.
std::mutex last_folder_lock;
char last_folder[PATH_SIZE];      // empty: none yet
char last_folder_copy[PATH_SIZE]; // main thread only

void remember_folder(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    if (!slash || slash == path || size_t(slash - path) >= sizeof last_folder)
        return;
    std::lock_guard<std::mutex> hold(last_folder_lock);
    std::memcpy(last_folder, path, size_t(slash - path));
    last_folder[slash - path] = 0;
}

// The last folder as the main thread sees it ("" when none).
const char *last_folder_get()
{
    std::lock_guard<std::mutex> hold(last_folder_lock);
    std::memcpy(last_folder_copy, last_folder, sizeof last_folder_copy);
    return last_folder_copy;
}

bool file_exists(const char *path) { return access(path, F_OK) == 0; }

// Writes now, or, when a file is there and nobody has been asked about it,
// waits for the answer. Takes both buffers.
export_result write_or_ask(char *path, char *text, bool asked)
{
    if (!asked && file_exists(path)) {
        waiting_path = path;
        waiting_text = text;
        return export_result::exists;
    }
    export_result r = write_scene_file(path, text) ? export_result::written : export_result::failed;
    remember_folder(path);
    std::free(path);
    std::free(text);
    return r;
}

// Reads a chosen file for the import; a file that cannot be read is said so.
void read_into_mailbox(const char *path)
{
    errno = 0;
    if (char *text = read_scene_file(path)) {
        remember_folder(path);
        import_mailbox_put(text);
    } else {
        import_error = errno ? errno : EIO;
    }
}

void save_thread(char *text, unsigned long owner)
{
    char path[PATH_SIZE];
    dialog_result r = file_dialog_run(true, lang_text("导出"), owner, path, sizeof path);
    if (r != dialog_result::chosen) {
        std::free(text);
        last_export = r == dialog_result::failed ? export_result::failed : export_result::cancelled;
        return;
    }
    // The dialog asked about the name it returned; a name that gains ".scn" here
    // is another file, which nobody was asked about.
    size_t before = std::strlen(path);
    bool fits = add_default_extension(path, sizeof path);
    char *copy = fits ? strdup(path) : nullptr;
    if (!copy) {
        std::free(text);
        last_export = export_result::failed;
        return;
    }
    last_export = write_or_ask(copy, text, std::strlen(path) == before);
}

void open_thread(unsigned long owner)
{
    char path[PATH_SIZE];
    dialog_result r = file_dialog_run(false, lang_text("导入"), owner, path, sizeof path);
    if (r == dialog_result::failed) {
        import_mailbox_put(nullptr);
        import_error = ECHILD; // the dialog program did not run
        return;
    }
    if (r != dialog_result::chosen)
        return;
    read_into_mailbox(path);
}

void read_thread(char *path)
{
    read_into_mailbox(path);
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
        // The field asks nothing itself: an existing file is asked about first.
        if (file_exists(p)) {
            last_export = write_or_ask(p, text, false);
            return;
        }
        std::thread([p, text] { last_export = write_or_ask(p, text, true); }).detach();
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
    const char *folder = last_folder_get();
    char initial[PATH_SIZE + 16];
    std::snprintf(initial, sizeof initial, "%s/%s",
                  *folder         ? folder
                  : home && *home ? home
                                  : ".",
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

void scene_export_overwrite(bool overwrite)
{
    char *path = waiting_path, *text = waiting_text;
    waiting_path = waiting_text = nullptr;
    if (!path || !text) {
        std::free(path);
        std::free(text);
        return;
    }
    if (!overwrite) {
        std::free(path);
        std::free(text);
        last_export = export_result::cancelled;
        return;
    }
    last_export = write_or_ask(path, text, true);
}

int scene_import_error_take() { return import_error.exchange(0); }

const char *scene_last_folder() { return last_folder_get(); }

void scene_import_start()
{
    if (file_dialog_tool() == dialog_tool::none) {
        path_entry_open(false, nullptr);
        return;
    }
    std::thread(open_thread, window_x11_id()).detach();
}
