// The start dialog of debug mode: serial port and speed, and the debug options.
// Shown in a small window of its own before the main window exists.
#pragma once

// 1 when confirmed, 0 when closed otherwise, -1 when the window cannot be made.
int start_dialog_run();
