// Scene files: one stored scene (its 5941 parameter words, 64 channel names and
// the scene name) as a JSON object printed without white space and scrambled
// byte by byte with a fixed 128-byte table. Pure code: no toolkit, no link, so
// the program, the kl57-scene tool and the fuzzer share it. docs/scene-file.md
// describes the format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/protocol/param_id.h"
#include "app/protocol/store_names.h"

constexpr int SCENE_NAME_SIZE = NAME_SLOT;         // 31 bytes and the terminator
constexpr int SCENE_CHAN_NAMES = 64;               // by strip_no
constexpr size_t SCENE_FILE_MAX = 4u << 20;        // larger files are refused
constexpr int SCENE_DATA_LENGTH = 8 * PARAM_COUNT; // "%04X%04X" per parameter

extern const uint8_t scene_scramble_table[128];
// Byte i is combined by exclusive or with table byte i mod 128; the same call
// undoes it.
void scene_scramble(uint8_t *bytes, size_t length);

struct scene_file_data {
    int num;                                       // scene exported from
    char name[SCENE_NAME_SIZE];                    // scene name
    char names[SCENE_CHAN_NAMES][SCENE_NAME_SIZE]; // channel names
    uint16_t words[PARAM_COUNT];
};

// The device code and variant text of a file and their check value.
uint16_t scene_header_magic(uint16_t code, uint8_t variant);

// The JSON text of a scene file (not scrambled), malloc'ed; null when out of memory.
char *scene_file_print(const scene_file_data &scene, uint16_t code, uint8_t variant);

// Result of reading a file's JSON text, in the order the checks run.
enum scene_check : int {
    SCENE_OK = 0,
    SCENE_NOT_JSON,     // not JSON at all, or over SCENE_FILE_MAX
    SCENE_MISSING_KEY,  // no "code", "type", "magic" or "scenes" in the object
    SCENE_BAD_KEY_TYPE, // "code" or "type" not a string
    SCENE_WRONG_DEVICE, // code or variant of another device
    SCENE_BAD_HEADER,   // code and type too long, or their check value differs
    SCENE_NO_SCENE,     // "scenes" empty or not an array, or its scene lacks a key
    SCENE_BAD_DATA,     // "data" not a string
    SCENE_DATA_CRC,     // "data" differs from its check value
};

// Reads and checks the JSON text of a file (length bytes, no terminator needed)
// against this device. On SCENE_OK *out holds the scene: words missing from the
// data are 0, names are cut to 31 bytes at a character boundary. *out may be
// partly written otherwise.
scene_check scene_file_parse(const char *text, size_t length, uint16_t code, uint8_t variant,
                             scene_file_data *out);

// The text the scene page shows for a refusal (Chinese, for lang_text).
const char *scene_check_message(scene_check result);
// A plain English description of the check (the tool's messages).
const char *scene_check_reason(scene_check result);
