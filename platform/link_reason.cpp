/*
 * Keeps only the latest link report in one static record, stamps it with link_tick() and passes it
 * to the hook when one is set.
 */
#include "platform/link_reason.h"

#include <cstdio>

#include "platform/link.h"

static link_reason last {};
static void (*reason_hook)(const link_reason &) = nullptr;

void link_report(int kind, const char *detail, int err)
{
    last.kind = kind;
    last.err = err;
    std::snprintf(last.detail, sizeof last.detail, "%s", detail ? detail : "");
    last.tick = link_tick();
    if (reason_hook)
        reason_hook(last);
}

void link_report_ok()
{
    // A reason that is already clear is not reported again, so repeated calls do not reach the
    // hook.
    if (last.kind != LINK_REASON_NONE)
        link_report(LINK_REASON_NONE, "", 0);
}

const link_reason &link_last_reason() { return last; }

void link_set_reason_hook(void (*hook)(const link_reason &)) { reason_hook = hook; }
