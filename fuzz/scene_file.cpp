// Scene files as the import reads them: arbitrary bytes unscrambled and parsed.
// Whatever the result, an accepted scene must print back into a file that reads
// to the same scene.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/scenes/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    scene_scramble(bytes.data(), bytes.size());
    static scene_file_data scene, again;
    const char *text = reinterpret_cast<const char *>(bytes.data());
    // The same bytes read both as they came and unscrambled.
    scene_file_parse(reinterpret_cast<const char *>(data), size, 0xE002, 0x3A, &scene);
    if (scene_file_parse(text, bytes.size(), 0xE002, 0x3A, &scene) != SCENE_OK)
        return 0;
    char *printed = scene_file_print(scene, 0xE002, 0x3A);
    if (!printed)
        return 0;
    if (scene_file_parse(printed, std::strlen(printed), 0xE002, 0x3A, &again) != SCENE_OK ||
        std::memcmp(scene.words, again.words, sizeof scene.words) != 0 ||
        std::memcmp(scene.names, again.names, sizeof scene.names) != 0 ||
        std::strcmp(scene.name, again.name) != 0)
        std::abort();
    std::free(printed);
    return 0;
}
