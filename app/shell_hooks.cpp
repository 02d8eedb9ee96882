#include "app/shell_hooks.h"

#include "app/pending.h"
#include "app/protocol/param_store.h"

shell_hooks g_shell = {};

namespace {
bool online_now;
} // namespace

void shell_set_online(bool online)
{
    online_now = online;
    if (online)
        device_list_link_up();
    if (!online) {
        // The words of a link that went down are no longer current: meters stop
        // until the next full read of the link that comes up has finished.
        status_table[STATUS_READ_COMPLETE] = 0;
        read_finished_latch = false;
    }
    if (g_shell.set_online)
        g_shell.set_online(online);
    if (g_shell.offline_changed)
        g_shell.offline_changed();
}

bool shell_online() { return online_now; }
