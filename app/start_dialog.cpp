#include "app/start_dialog.h"

int start_dialog_run() { return -1; }
