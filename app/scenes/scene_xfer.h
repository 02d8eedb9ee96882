// Copying a stored scene out of the datacenter into a scene file (export) and
// from a file into a stored scene (import). Each direction is a state machine
// on a 10 ms timer that keeps running when the scene page is hidden. Both use
// the store's one transfer area, so only one of them runs at a time.
#pragma once

#include <cstdint>

// Starts exporting scene n (1..16): words, channel names, scene name, then the
// save dialog. False when an export or import is running (an import: refused
// with "导出失败!").
bool scene_export_begin(int n);

// Reads a file's text (as the import mailbox hands it) and, when every check
// passes, starts writing it into scene n. A refused file shows its message.
// False when nothing was started.
bool scene_import_text(int n, const char *text);

// An export runs (including its save dialog) / an import runs.
bool scene_export_busy();
bool scene_import_busy();
// The transfer area is in use by either direction.
bool scene_xfer_busy();

// The open "overwrite?" question of an export, null when none (tests).
namespace gui {
struct obj;
}
gui::obj *scene_overwrite_menu();

// Tests: the current steps (0 idle) and dropping both machines.
int scene_export_step();
int scene_import_step();
void scene_xfer_reset();

// Words per request, and the requests of the words step for a start word.
constexpr int XFER_CHUNK = 60;
// Words the upload writes from `start`: no more than the table still holds.
inline int upload_chunk(int start)
{
    int left = 5941 - start;
    return left < XFER_CHUNK ? (left < 0 ? 0 : left) : XFER_CHUNK;
}
