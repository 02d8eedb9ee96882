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

void ui_version_from(const char *date, char *out, int out_size)
{
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int month = 1;
    for (int m = 0; m < 12; m++)
        if (date && std::strncmp(date, months + 3 * m, 3) == 0)
            month = m + 1;
    int day = 0, year = 2000;
    if (date && std::strlen(date) >= 11) {
        day = std::atoi(date + 4);
        year = std::atoi(date + 7);
    }
    std::snprintf(out, size_t(out_size), "v1.0.%02d.%02d%02d", year - 2000, month, day);
}

const char *ui_version_text()
{
    static char text[32];
#ifdef KL57_BUILD_DATE
    ui_version_from(KL57_BUILD_DATE, text, sizeof text);
#else
    ui_version_from(__DATE__, text, sizeof text);
#endif
    return text;
}
