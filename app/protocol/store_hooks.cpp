/*
 * Holds the single hooks table and options the core reads, and wraps the clock and diagnostic
 * hooks so a null pointer gives 0 or silence.
 */
#include "app/protocol/store_hooks.h"

#include <cstdarg>
#include <cstdio>

store_hooks g_store_hooks = {};
store_options g_store_options = {};

uint32_t hook_now() { return g_store_hooks.now_ms ? g_store_hooks.now_ms() : 0; }

void hook_print(const char *fmt, ...)
{
    if (!g_store_hooks.print)
        return;
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    g_store_hooks.print(text);
}
