// Scene files on disk: the save and open dialogs run on threads of their own so
// that the main loop keeps running; an imported text reaches the scene page
// through the import mailbox (platform/file_dialog.h).
#pragma once

// Asks for a file name and writes the text there, scrambled.
void scene_export_start(const char *text);
// Asks for a file and puts its unscrambled text into the import mailbox.
void scene_import_start();
