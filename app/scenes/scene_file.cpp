/*
 * Turns one scene into the JSON text of a scene file and back, and scrambles file bytes with a
 * fixed 128-byte table. scene_file_print writes a header and a single scene. The header holds code
 * and type as hex text plus a CRC of the two texts joined. The scene's parameter words are packed
 * into one hex string with its own CRC. scene_file_parse runs the header checks in scene_check
 * order, stopping at the first failure, and hands the first element of "scenes" to read_scene.
 * Scrambling is applied to the printed text separately, and the same call undoes it.
 */
#include "app/scenes/scene_file.h"

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/protocol/frame.h"

// Ours, fixed for good: files written with one table can only be read with it.
const uint8_t scene_scramble_table[128] = {
    0x33, 0xEF, 0xD5, 0x24, 0x61, 0x98, 0xCE, 0xC6, 0x0D, 0x31, 0x30, 0x32, 0x38, 0x05, 0x54, 0x5E,
    0x04, 0xAD, 0x54, 0xD4, 0x26, 0x08, 0x55, 0x0A, 0x0A, 0xFB, 0x97, 0x80, 0xC3, 0xE9, 0x3D, 0x9C,
    0xB9, 0xF1, 0xDD, 0x45, 0x11, 0xEA, 0xC7, 0x41, 0xDA, 0x1F, 0x16, 0x4F, 0xFD, 0xCB, 0x78, 0x04,
    0xE3, 0x53, 0xBD, 0x66, 0xE4, 0x46, 0x21, 0x4A, 0x73, 0x15, 0x59, 0x6E, 0x0A, 0x92, 0x5E, 0x55,
    0xD6, 0x2A, 0xFD, 0xE6, 0x22, 0xE1, 0x1B, 0xC3, 0x85, 0x12, 0xC9, 0x6A, 0xCC, 0xE4, 0x0C, 0x0E,
    0xA5, 0x8B, 0x69, 0x33, 0x10, 0x44, 0x32, 0x0C, 0x86, 0x0E, 0x93, 0x94, 0xE6, 0x29, 0x5C, 0x6E,
    0x23, 0x50, 0x8C, 0x7D, 0xAF, 0xB6, 0xA1, 0x43, 0xA6, 0xC1, 0xA2, 0xFB, 0xBB, 0x88, 0xE8, 0x75,
    0xE3, 0x0E, 0xB0, 0xB4, 0xC3, 0x3C, 0x62, 0x48, 0xDA, 0xA0, 0x9F, 0x6C, 0x6E, 0xE8, 0x0D, 0xE0,
};

void scene_scramble(uint8_t *bytes, size_t length)
{
    // The table repeats every 128 bytes, so byte 130 uses entry 2. Running the loop twice restores
    // the input, since x ^ k ^ k == x.
    for (size_t i = 0; i < length; i++)
        bytes[i] ^= scene_scramble_table[i % 128];
}

namespace {

void header_texts(uint16_t code, uint8_t variant, char *code_text, char *type_text)
{
    // Both buffers must hold 8 bytes. The longest texts, "0xFFFF" and "0xFF", take 6 and 4
    // characters plus the terminator, so nothing is cut.
    std::snprintf(code_text, 8, "0x%04X", code);
    std::snprintf(type_text, 8, "0x%02X", variant);
}

uint16_t crc_of(const char *text)
{
    // The CRC covers the text up to its terminator but not the terminator itself.
    return frame_crc(reinterpret_cast<const uint8_t *>(text), std::strlen(text));
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Four hex digits; -1 when one is not a digit.
long hex4(const char *p)
{
    // Digits are read most significant first: "01A3" gives ((0*16+1)*16+10)*16+3 = 419. A
    // terminator among the four bytes is not a digit, so a short text yields -1.
    long v = 0;
    for (int i = 0; i < 4; i++) {
        int d = hex_digit(p[i]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// A header field read as a hexadecimal number; an empty text reads as 0.
unsigned long header_value(const char *text) { return *text ? std::strtoul(text, nullptr, 16) : 0; }

bool has(const cJSON *object, const char *key)
{
    return cJSON_GetObjectItemCaseSensitive(object, key) != nullptr;
}

scene_check read_scene(const cJSON *scene, scene_file_data *out)
{
    // Zeroing first keeps every word absent from "data" at 0 and every name absent from "text"
    // empty.
    std::memset(out, 0, sizeof *out);
    const cJSON *num = cJSON_GetObjectItemCaseSensitive(scene, "num");
    // "num" is optional: anything but a number reads as 0.
    out->num = cJSON_IsNumber(num) ? num->valueint : 0;
    const cJSON *name = cJSON_GetObjectItemCaseSensitive(scene, "name");
    if (cJSON_IsString(name))
        name_copy(out->name, name->valuestring);
    const cJSON *text = cJSON_GetObjectItemCaseSensitive(scene, "text");
    if (cJSON_IsArray(text)) {
        int i = 0;
        // At most SCENE_CHAN_NAMES entries are taken and later ones are ignored. A non-string
        // entry leaves its slot empty but still uses up its index.
        for (const cJSON *e = text->child; e && i < SCENE_CHAN_NAMES; e = e->next, i++)
            if (cJSON_IsString(e))
                name_copy(out->names[i], e->valuestring);
    }
    // A scene without its words would overwrite a stored scene with zeros.
    const cJSON *data = cJSON_GetObjectItemCaseSensitive(scene, "data");
    if (!cJSON_IsString(data))
        return SCENE_BAD_DATA;
    const cJSON *magic = cJSON_GetObjectItemCaseSensitive(scene, "magic");
    const char *d = data->valuestring;
    // The check value must equal the CRC of the data text exactly, so a stored number with a
    // fraction never matches.
    if (!cJSON_IsNumber(magic) || magic->valuedouble != crc_of(d))
        return SCENE_DATA_CRC;
    // Each parameter takes 8 characters, index then value, and a trailing group shorter than 8 is
    // ignored. Example: "00050123" sets word 5 to 0x0123.
    size_t groups = std::strlen(d) / 8;
    for (size_t g = 0; g < groups; g++) {
        long index = hex4(d + 8 * g), value = hex4(d + 8 * g + 4);
        // A group with a non-hex character or an index above ID_LAST is skipped. If an index
        // repeats, the later group wins.
        if (index >= 0 && value >= 0 && index <= ID_LAST)
            out->words[index] = static_cast<uint16_t>(value);
    }
    return SCENE_OK;
}

} // namespace

uint16_t scene_header_magic(uint16_t code, uint8_t variant)
{
    // Example: code 0x1234 and variant 5 give "0x1234" and "0x05", so the check value is the CRC
    // of "0x12340x05".
    char c[8], t[8], both[16];
    header_texts(code, variant, c, t);
    std::snprintf(both, sizeof both, "%s%s", c, t);
    return crc_of(both);
}

char *scene_file_print(const scene_file_data &s, uint16_t code, uint8_t variant)
{
    char c[8], t[8];
    header_texts(code, variant, c, t);
    // One 8-character group per parameter, plus a terminator.
    char *data = static_cast<char *>(std::malloc(SCENE_DATA_LENGTH + 1));
    cJSON *root = cJSON_CreateObject();
    cJSON *names = cJSON_CreateArray();
    char *printed = nullptr;
    if (data && root && names) {
        for (int i = 0; i < PARAM_COUNT; i++)
            std::snprintf(data + 8 * i, 9, "%04X%04X", i, s.words[i]);
        cJSON_AddStringToObject(root, "code", c);
        cJSON_AddStringToObject(root, "type", t);
        cJSON_AddNumberToObject(root, "magic", scene_header_magic(code, variant));
        cJSON *scenes = cJSON_AddArrayToObject(root, "scenes");
        cJSON *scene = cJSON_CreateObject();
        cJSON_AddItemToArray(scenes, scene);
        cJSON_AddNumberToObject(scene, "num", s.num);
        char slot[SCENE_NAME_SIZE];
        name_copy(slot, s.name);
        cJSON_AddStringToObject(scene, "name", slot);
        for (int i = 0; i < SCENE_CHAN_NAMES; i++) {
            name_copy(slot, s.names[i]);
            cJSON_AddItemToArray(names, cJSON_CreateString(slot));
        }
        cJSON_AddItemToObject(scene, "text", names);
        // names now belongs to scene and is freed with root, so clearing it stops the cJSON_Delete
        // below from freeing it twice. If an allocation failed, names was never attached and that
        // call frees it.
        names = nullptr;
        cJSON_AddStringToObject(scene, "data", data);
        cJSON_AddNumberToObject(scene, "magic", crc_of(data));
        // The tree and buffer are freed whether or not printing worked. printed stays null on any
        // failure, and the caller frees a non-null result.
        printed = cJSON_PrintUnformatted(root);
    }
    cJSON_Delete(names);
    cJSON_Delete(root);
    std::free(data);
    return printed;
}

scene_check scene_file_parse(const char *text, size_t length, uint16_t code, uint8_t variant,
                             scene_file_data *out)
{
    // Oversized or null input is refused before parsing and reported the same way as text that is
    // not JSON.
    if (!text || length > SCENE_FILE_MAX)
        return SCENE_NOT_JSON;
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!root)
        return SCENE_NOT_JSON;
    scene_check result = SCENE_OK;
    const cJSON *c = cJSON_GetObjectItemCaseSensitive(root, "code");
    const cJSON *t = cJSON_GetObjectItemCaseSensitive(root, "type");
    const cJSON *magic = cJSON_GetObjectItemCaseSensitive(root, "magic");
    const cJSON *scenes = cJSON_GetObjectItemCaseSensitive(root, "scenes");
    // Presence is checked before type. So a file whose "code" is a number but which has no
    // "scenes" reports the missing key.
    if (!c || !t || !magic || !scenes) {
        result = SCENE_MISSING_KEY;
    } else if (!cJSON_IsString(c) || !cJSON_IsString(t)) {
        result = SCENE_BAD_KEY_TYPE;
    } else if (header_value(c->valuestring) != code || header_value(t->valuestring) != variant) {
        result = SCENE_WRONG_DEVICE;
    } else {
        size_t lc = std::strlen(c->valuestring), lt = std::strlen(t->valuestring);
        char both[16];
        // The two texts together must fit in both with its terminator, so at most 15 characters.
        // The check value is computed over the file's own texts, not reformatted ones.
        if (lc + lt > 15) {
            result = SCENE_BAD_HEADER;
        } else {
            std::memcpy(both, c->valuestring, lc);
            std::memcpy(both + lc, t->valuestring, lt + 1);
            if (!cJSON_IsNumber(magic) || magic->valuedouble != crc_of(both))
                result = SCENE_BAD_HEADER;
        }
    }
    if (result == SCENE_OK) {
        // Only the first element of "scenes" is read, and "num" is not among the required keys.
        const cJSON *scene = cJSON_IsArray(scenes) ? scenes->child : nullptr;
        if (!scene || !has(scene, "name") || !has(scene, "text") || !has(scene, "data") ||
            !has(scene, "magic"))
            result = SCENE_NO_SCENE;
        else
            result = read_scene(scene, out);
    }
    cJSON_Delete(root);
    return result;
}

const char *scene_check_message(scene_check result)
{
    switch (result) {
    // Most results share one generic message; only a non-JSON file and a wrong device get their
    // own.
    case SCENE_OK: return "";
    case SCENE_NOT_JSON: return "不正确的场景模式文件!";
    case SCENE_WRONG_DEVICE: return "不正确的设备码!";
    default: return "导入失败!";
    }
}

const char *scene_check_reason(scene_check result)
{
    switch (result) {
    case SCENE_OK: return "ok";
    case SCENE_NOT_JSON: return "not a scene file (no JSON text, or larger than 4 MiB)";
    case SCENE_MISSING_KEY: return "\"code\", \"type\", \"magic\" or \"scenes\" missing";
    case SCENE_BAD_KEY_TYPE: return "\"code\" or \"type\" is not a string";
    case SCENE_WRONG_DEVICE: return "the file is for another device (code or type differs)";
    case SCENE_BAD_HEADER:
        return "header check failed (\"code\" and \"type\" too long, or \"magic\" differs)";
    case SCENE_NO_SCENE:
        return "\"scenes\" holds no complete scene (\"name\", \"text\", \"data\", \"magic\")";
    case SCENE_BAD_DATA: return "the scene's \"data\" is not a string";
    case SCENE_DATA_CRC: return "the scene's \"data\" does not match its \"magic\"";
    }
    return "unknown";
}
