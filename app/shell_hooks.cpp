#include "app/shell_hooks.h"

shell_hooks g_shell = {};

void shell_set_online(bool online)
{
    if (g_shell.set_online)
        g_shell.set_online(online);
}
