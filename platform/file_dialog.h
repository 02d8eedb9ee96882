// The desktop's file dialogs, and the one-slot mailbox through which a file read
// on a dialog thread reaches the main thread.
#pragma once

#include <cstddef>

enum class dialog_tool { none, zenity, kdialog };

// The dialog program found on the PATH (zenity first), read once; the environment
// variable KL57_FILE_DIALOG=none|zenity|kdialog overrides the search.
dialog_tool file_dialog_tool();

enum class dialog_result { chosen, cancelled, failed };

// Runs the save or open dialog for scene files (blocking; any thread). The tool
// is started directly with an argument vector, never through a shell. With
// `owner` (an X11 window id, 0 for none) the dialog is attached to that window.
dialog_result file_dialog_run(bool save, const char *title, unsigned long owner, char *path,
                              size_t path_size);

// Appends ".scn" when the file name has no extension (the save dialog's
// default extension); false when it does not fit.
bool add_default_extension(char *path, size_t path_size);

// The import mailbox: one text at a time, exchanged atomically. put takes the
// malloc'ed text (null empties the slot) and frees any earlier one; take hands
// the text over (the caller frees it) or returns null.
void import_mailbox_put(char *text);
char *import_mailbox_take();
