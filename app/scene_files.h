// Scene files on disk: the save and open dialogs run on threads of their own so
// that the main loop keeps running; an imported text reaches the scene page
// through the import mailbox (platform/file_dialog.h).
#pragma once

#include <cstddef>

// Asks for a file name and writes the text there, scrambled. The outcome
// arrives later through scene_export_result_take.
void scene_export_start(const char *text);

// exists: the chosen file is there and nobody was asked about it yet; the
// export waits for scene_export_overwrite.
enum class export_result { none, written, failed, cancelled, exists };
// The outcome of the last export once it is known (then none again).
export_result scene_export_result_take();
// The user's answer to "overwrite?": writes the waiting file (then written or
// failed arrives) or drops it (cancelled).
void scene_export_overwrite(bool overwrite);

// Files larger than this are not read; the import gets an empty text, which it
// refuses as not a scene file.
constexpr size_t SCENE_IMPORT_MAX = 4u << 20;
// Asks for a file and puts its unscrambled text into the import mailbox.
void scene_import_start();
// Why the last chosen import file could not be read (an errno value), once;
// 0 when nothing failed.
int scene_import_error_take();
// The folder of the file exported or imported last ("" before any).
const char *scene_last_folder();
