// The mixer connected to last, kept in the per-user settings file (section
// SOFTWARE\corvamix, keys LastMixer "a.b.c.d[:port]" and LastMixerName), so that
// the device list offers it first at the next start.
#pragma once

#include <cstdint>

struct last_mixer {
    uint32_t addr; // IPv4, network order; 0 when none is kept
    uint16_t port; // 0: the link's UDP port
    char name[32];
};

// False (and addr 0) when nothing usable is kept.
bool last_mixer_load(last_mixer *out);
// Keeps the mixer; creates the settings folder when needed. False when the file
// cannot be written.
bool last_mixer_save(uint32_t addr, uint16_t port, const char *name);
