#include "app/factory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/ini.h"

// Seven capital letters; the patch tool must be given the same text.
#ifndef KL57_FACTORY_KEY
#define KL57_FACTORY_KEY "KLFCTRY"
#endif

namespace {

constexpr bool valid_key(const char *k)
{
    for (int i = 0; i < 7; i++)
        if (k[i] < 'A' || k[i] > 'Z')
            return false;
    return k[7] == 0;
}
static_assert(sizeof(KL57_FACTORY_KEY) == 8 && valid_key(KL57_FACTORY_KEY),
              "KL57_FACTORY_KEY must be seven capital letters");

} // namespace

const char *factory_file_path = "/etc/corvamix.ini";

// Four '#', a GUID in braces and four '#', so that the patch tool finds the area
// in the program file. External linkage keeps the compiler from folding reads of it.
__attribute__((used)) char factory_marker[FACTORY_MARKER_SIZE + 1] =
    "####{4F1C2B7E-93A5-4D0E-B6C8-1E7A5D9F30B2}####";

bool factory_marker_set()
{
    static const char key[8] = KL57_FACTORY_KEY;
    const volatile char *area = factory_marker;
    for (int i = 0; i < 8; i++)
        if (area[i] != key[i])
            return false;
    return true;
}

bool factory_file_on()
{
    char value[256];
    ini_get(factory_file_path, "Factory", "Factory", "off", value, sizeof value);
    return strcasecmp(value, "on") == 0;
}

bool registry_file_path(char *out, size_t out_size)
{
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    int n;
    if (xdg && xdg[0] == '/') {
        n = std::snprintf(out, out_size, "%s/corvamix/registry.ini", xdg);
    } else {
        const char *home = std::getenv("HOME");
        if (!home || !*home)
            return false;
        n = std::snprintf(out, out_size, "%s/.config/corvamix/registry.ini", home);
    }
    return n > 0 && size_t(n) < out_size;
}

bool factory_registry_on()
{
    char path[1024];
    if (!registry_file_path(path, sizeof path))
        return false;
    char value[256];
    ini_get(path, "SOFTWARE\\corvamix", "Factory", "", value, sizeof value);
    return std::strcmp(value, "on") == 0;
}

bool factory_switches(bool shift_held)
{
    bool on = shift_held;
    // The file decides first; the registry value is read only when it says no.
    if (factory_file_on())
        on = true;
    else if (factory_registry_on())
        on = true;
    return on;
}
