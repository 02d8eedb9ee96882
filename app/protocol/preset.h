// Factory defaults of every parameter and the preset file that mirrors them for
// other programs on this computer (a local datacenter reads the same values).
//
// preset.bin: 12 identical blocks of 16384 bytes; each holds the 5941 defaults
// little-endian from offset 0, zeros, and at 16382 the CRC-16/MODBUS of bytes
// 0..16381, little-endian.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

constexpr int PRESET_BLOCK_SIZE = 16384;
constexpr int PRESET_BLOCKS = 12;
constexpr int PRESET_FILE_SIZE = PRESET_BLOCK_SIZE * PRESET_BLOCKS; // 196608
constexpr int PRESET_CRC_OFFSET = PRESET_BLOCK_SIZE - 2;
extern const char *const preset_file_name; // "preset.bin"

// The defaults, filled by defaults_init; the pages' reset actions read them.
extern uint16_t default_table[PARAM_COUNT];

// Clears `count` words of `table` and writes the defaults (ids below count).
// The strip table must be built: the icon defaults depend on it.
void fill_defaults(uint16_t *table, int count);

// Builds the strip table if needed and fills default_table. The parameter store
// takes its start values with fill_defaults(param_store, PARAM_COUNT).
void defaults_init();

// The default of `id`; 0 above ID_LAST.
uint16_t param_default(param_id id);

// One block of the preset file, as it must be.
void preset_block_build(uint8_t block[PRESET_BLOCK_SIZE]);

// The directory for the preset file: $TMPDIR, else /tmp, with a trailing '/'.
// Returns the length written into `out` (0 when it does not fit).
int preset_temp_dir(char *out, int out_size);

// Makes the file `name` in the temporary directory hold exactly the preset
// blocks: 0 when it already did, 1 when it was (re)written, -1 when it could not
// be written (the file is then left as it was).
int preset_file_sync(const char *name);
