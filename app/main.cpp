// Start-up of the control surface. The order of the steps is binding: each relies
// on the ones before it.
#include <cstdio>

#include "app/cmdline.h"
#include "app/protocol/preset.h"

int main(int argc, char **argv)
{
    // Other programs on this computer read the defaults from the preset file.
    preset_file_sync(preset_file_name);

    int status = cmdline_pass(1, argc, argv);
    if (status != CMD_GO_ON)
        return status;

    std::printf("parsing cmdline...\n");
    status = cmdline_pass(2, argc, argv);
    if (status != CMD_GO_ON)
        return status;
    std::printf("parse cmdline finished!\n");
    return 0;
}
