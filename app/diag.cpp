/*
 * Prints a printf-style message to standard output and flushes it at once.
 */
#include "app/diag.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void print_message(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stdout, fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}
