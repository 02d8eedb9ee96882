/*
 * Reads and writes the last-connected mixer in the per-user registry file found by
 * registry_file_path. Loading parses the stored address text with link_parse_address. Saving
 * formats the address, creates the file's folders with make_parents, and writes both keys through
 * ini_set.
 */
#include "app/last_mixer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "app/factory.h"
#include "platform/ini.h"
#include "platform/link.h"

namespace {

const char *const SECTION = "SOFTWARE\\corvamix";

// Creates every missing folder above the file at `path`.
bool make_parents(const char *path)
{
    char dir[1024];
    std::snprintf(dir, sizeof dir, "%s", path);
    char *slash = std::strrchr(dir, '/');
    // A path with no slash, or only a leading one such as "/x", has no folder to make.
    if (!slash || slash == dir)
        return true;
    *slash = 0;
    // Each inner slash is cut in turn, so the prefixes /home, /home/u and /home/u/.config are made
    // from the top down; a folder that already exists is not an error.
    for (char *p = dir + 1; *p; p++) {
        if (*p != '/')
            continue;
        *p = 0;
        if (mkdir(dir, 0700) != 0 && errno != EEXIST)
            return false;
        *p = '/';
    }
    return mkdir(dir, 0700) == 0 || errno == EEXIST;
}

} // namespace

bool last_mixer_load(last_mixer *out)
{
    *out = {};
    char path[1024];
    if (!registry_file_path(path, sizeof path))
        return false;
    char text[64];
    // A missing key reads as empty text; when the text does not parse, the load fails with out
    // still zeroed.
    ini_get(path, SECTION, "LastMixer", "", text, sizeof text);
    uint32_t addr;
    uint16_t port;
    if (!link_parse_address(text, &addr, &port))
        return false;
    out->addr = addr;
    out->port = port;
    ini_get(path, SECTION, "LastMixerName", "", out->name, sizeof out->name);
    return true;
}

bool last_mixer_save(uint32_t addr, uint16_t port, const char *name)
{
    char path[1024];
    // Address 0 means nothing to keep, so it is refused.
    if (addr == 0 || !registry_file_path(path, sizeof path) || !make_parents(path))
        return false;
    // Room for the dotted address, a colon, up to five port digits and the terminator.
    char text[INET_ADDRSTRLEN + 8];
    in_addr a {addr};
    inet_ntop(AF_INET, &a, text, INET_ADDRSTRLEN);
    // Port 0 is left out, so the text is a plain a.b.c.d.
    if (port)
        std::snprintf(text + std::strlen(text), 8, ":%u", (unsigned)port);
    // A name is one line of the file.
    char clean[32];
    std::snprintf(clean, sizeof clean, "%s", name ? name : "");
    for (char *p = clean; *p; p++)
        if (*p == '\n' || *p == '\r')
            *p = ' ';
    // The address is written first, so a failed second write can leave the new address beside the
    // old name.
    return ini_set(path, SECTION, "LastMixer", text) &&
           ini_set(path, SECTION, "LastMixerName", clean);
}
