// Start-up's wiring of the hardware panel and the keyboard map to the pages they
// act on: the layer key, the layer keys, the scene confirmation and the strip
// under the pointer, as hooks of the shell (app/shell_hooks.h).
#pragma once

void panel_shell_install();
