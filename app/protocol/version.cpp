/*
 * Supplies the release number and a UI version text built from a compiler-style build date, and
 * prints both for --version.
 */
#include "app/protocol/version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The build passes the number from its project version; a file compiled outside
// it still says something true.
#ifndef KL57_VERSION
#define KL57_VERSION "0.0.0"
#endif

const char *program_version() { return KL57_VERSION; }

void ui_version_from(const char *date, char *out, int out_size)
{
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    int month = 1;
    // Month names sit three characters apart, so month m is matched at offset 3 * m; a null or
    // unmatched date keeps January.
    for (int m = 0; m < 12; m++)
        if (date && std::strncmp(date, months + 3 * m, 3) == 0)
            month = m + 1;
    int day = 0, year = 2000;
    // Day and year are read only when the string can hold both fields, at offsets 4 and 7;
    // otherwise day 0 and year 2000 print as zeros.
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

void version_print(const char *program)
{
    std::printf("%s %s\nUI version %s\n", program, program_version(), ui_version_text());
    std::fflush(stdout);
}
