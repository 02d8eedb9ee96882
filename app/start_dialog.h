// The start dialog of debug mode: serial port and speed, and the debug options.
// Shown in a 560 x 350 window of its own before the main window exists.
#pragma once

namespace gui {
struct obj;
}

constexpr int START_DIALOG_WIDTH = 560;
constexpr int START_DIALOG_HEIGHT = 350;

// 1 when confirmed, 0 when closed otherwise, -1 when the window cannot be made.
// Needs the resource disk mounted (its font).
int start_dialog_run();

// The dialog's controls on a screen; *result becomes 1 on "确认" (the choices
// are stored) and 0 on "取消". Returns the screen's content object.
gui::obj *start_dialog_build(gui::obj *screen, int *result);

// The controls, for tests.
enum start_control {
    SD_PORT,
    SD_SPEED,
    SD_OK,
    SD_CANCEL,
    SD_CHECK_FIRST, // nine check boxes follow in table order
    SD_CONTROL_COUNT = SD_CHECK_FIRST + 9,
};
gui::obj *start_dialog_control(int which);
