// playlist.json as the player page reads it: arbitrary bytes parsed; an accepted
// list keeps its bounds and prints back into a file that reads to the same list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/media/playlist_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    play_list list, again;
    if (playlist_parse(reinterpret_cast<const char *>(data), size, &list) != PLAYLIST_OK)
        return 0;
    if (playlist_file_count(list) > PLAYLIST_FILES_MAX)
        std::abort();
    for (const play_folder &f : list.folders) {
        if (strnlen(f.name, sizeof f.name) > size_t(PLAY_FOLDER_NAME_MAX))
            std::abort();
        for (const play_file &x : f.files)
            if (strnlen(x.name, sizeof x.name) > size_t(PLAY_NAME_MAX))
                std::abort();
    }
    char *text = playlist_print(list);
    if (!text)
        return 0;
    playlist_result r = playlist_parse(text, std::strlen(text), &again);
    std::free(text);
    if (r != PLAYLIST_OK || again.folders.size() != list.folders.size())
        std::abort();
    for (size_t i = 0; i < list.folders.size(); i++) {
        const play_folder &a = list.folders[i], &b = again.folders[i];
        if (std::strcmp(a.name, b.name) != 0 || a.files.size() != b.files.size())
            std::abort();
        for (size_t k = 0; k < a.files.size(); k++)
            if (a.files[k].location != b.files[k].location ||
                std::strcmp(a.files[k].name, b.files[k].name) != 0)
                std::abort();
    }
    return 0;
}
