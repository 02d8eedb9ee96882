/*
 * Reads, checks and writes the play list cache as JSON through cJSON. playlist_load reads the
 * whole file into memory, within PLAYLIST_FILE_MAX bytes, and hands the text to playlist_parse.
 * The parser rebuilds a play_list folder by folder and drops any element whose keys have the wrong
 * type. playlist_print turns a play_list back into the same shape, and playlist_save writes that
 * text to a temporary file beside the target and renames it into place. File locations travel as
 * decimal strings, which playlist_parse_location parses and range-checks.
 */
#include "app/media/playlist_file.h"

#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/protocol/media_records.h"

int playlist_file_count(const play_list &list)
{
    int n = 0;
    for (const play_folder &f : list.folders)
        n += int(f.files.size());
    return n;
}

bool playlist_parse_location(const char *text, uint32_t *out)
{
    if (!text || !*text)
        return false;
    uint64_t v = 0;
    for (const char *p = text; *p; p++) {
        // The length check rejects an eleventh character, since 4294967295 has ten digits. Leading
        // zeros count toward the ten, so "00000000001" fails. Ten digits can still go past 32
        // bits, for example "4294967296", which the check after the loop turns away.
        if (*p < '0' || *p > '9' || p - text >= 10)
            return false;
        v = v * 10 + uint64_t(*p - '0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    *out = uint32_t(v);
    return true;
}

void playlist_copy_name(char *out, const char *name, int max)
{
    // max + 1 is the whole size of the name arrays (PLAY_NAME_MAX + 1, PLAY_FOLDER_NAME_MAX + 1):
    // room for max bytes and the terminator.
    media_copy_name(reinterpret_cast<const uint8_t *>(name), int(std::strlen(name)), out, max + 1);
}

playlist_result playlist_parse(const char *text, size_t length, play_list *out)
{
    // The list is emptied before any check, so every error return leaves out empty.
    out->folders.clear();
    if (!text || length == 0)
        return PLAYLIST_MISSING;
    cJSON *root = cJSON_ParseWithLength(text, length);
    if (!root)
        return PLAYLIST_BAD_JSON;
    const cJSON *folders = cJSON_GetObjectItem(root, "folders");
    if (!cJSON_IsObject(root) || !cJSON_IsArray(folders)) {
        cJSON_Delete(root);
        return PLAYLIST_BAD_JSON;
    }
    int total = 0;
    const cJSON *fo;
    cJSON_ArrayForEach(fo, folders)
    {
        if (!cJSON_IsObject(fo))
            continue;
        const cJSON *c = cJSON_GetObjectItem(fo, "c");
        const cJSON *n = cJSON_GetObjectItem(fo, "n");
        const cJSON *files = cJSON_GetObjectItem(fo, "files");
        // A folder needs string "c" and "n" keys and a "files" array. Its own "c" is checked for
        // type only and never stored. A folder whose files were all skipped is still kept, with no
        // files.
        if (!cJSON_IsString(c) || !cJSON_IsString(n) || !cJSON_IsArray(files))
            continue;
        play_folder folder {};
        playlist_copy_name(folder.name, n->valuestring, PLAY_FOLDER_NAME_MAX);
        const cJSON *fi;
        cJSON_ArrayForEach(fi, files)
        {
            // The cap counts files across all folders. Once 65535 are taken, later folders are
            // still added, but empty.
            if (total >= PLAYLIST_FILES_MAX)
                break;
            if (!cJSON_IsObject(fi))
                continue;
            const cJSON *fc = cJSON_GetObjectItem(fi, "c");
            const cJSON *fn = cJSON_GetObjectItem(fi, "n");
            play_file file {};
            if (!cJSON_IsString(fc) || !cJSON_IsString(fn) ||
                !playlist_parse_location(fc->valuestring, &file.location))
                continue;
            playlist_copy_name(file.name, fn->valuestring, PLAY_NAME_MAX);
            folder.files.push_back(file);
            total++;
        }
        out->folders.push_back(std::move(folder));
    }
    cJSON_Delete(root);
    return PLAYLIST_OK;
}

playlist_result playlist_load(const char *path, play_list *out, long *size)
{
    out->folders.clear();
    *size = 0;
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return PLAYLIST_MISSING;
    long n = -1;
    // If the seek to the end or ftell fails, n stays -1, and the load ends as unreadable with
    // *size 0.
    if (std::fseek(f, 0, SEEK_END) == 0)
        n = std::ftell(f);
    *size = n < 0 ? 0 : n;
    if (n < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return PLAYLIST_UNREADABLE;
    }
    if (n == 0) {
        std::fclose(f);
        return PLAYLIST_MISSING;
    }
    if (n > PLAYLIST_FILE_MAX) {
        std::fclose(f);
        return PLAYLIST_TOO_LARGE;
    }
    std::string text(size_t(n), '\0');
    size_t got = std::fread(text.data(), 1, size_t(n), f);
    std::fclose(f);
    if (got != size_t(n))
        return PLAYLIST_UNREADABLE;
    return playlist_parse(text.data(), text.size(), out);
}

char *playlist_print(const play_list &list)
{
    cJSON *root = cJSON_CreateObject();
    cJSON *folders = root ? cJSON_AddArrayToObject(root, "folders") : nullptr;
    if (!folders) {
        cJSON_Delete(root);
        return nullptr;
    }
    char num[16];
    for (const play_folder &fo : list.folders) {
        cJSON *o = cJSON_CreateObject();
        // On a failed allocation the output is cut short, but what was built so far is still
        // printed.
        if (!o)
            break;
        cJSON_AddItemToArray(folders, o);
        // Folder rows always get "c":"0"; only file locations carry a value.
        cJSON_AddStringToObject(o, "c", "0");
        cJSON_AddStringToObject(o, "n", fo.name);
        cJSON *files = cJSON_AddArrayToObject(o, "files");
        if (!files)
            break;
        for (const play_file &fi : fo.files) {
            cJSON *e = cJSON_CreateObject();
            if (!e)
                break;
            cJSON_AddItemToArray(files, e);
            std::snprintf(num, sizeof num, "%u", fi.location);
            cJSON_AddStringToObject(e, "c", num);
            cJSON_AddStringToObject(e, "n", fi.name);
        }
    }
    char *text = cJSON_PrintUnformatted(root);
    cJSON_Delete(root);
    return text;
}

bool playlist_save(const char *path, const play_list &list)
{
    char *text = playlist_print(list);
    if (!text)
        return false;
    std::string tmp = std::string(path) + ".tmp";
    FILE *f = std::fopen(tmp.c_str(), "wb");
    bool ok = f != nullptr;
    if (f) {
        size_t n = std::strlen(text);
        ok = std::fwrite(text, 1, n, f) == n;
        ok = std::fclose(f) == 0 && ok;
    }
    std::free(text);
    // path is replaced only when every byte was written and fclose succeeded. On any failure the
    // temporary file is removed and the old file stays as it was.
    if (ok)
        ok = std::rename(tmp.c_str(), path) == 0;
    if (!ok)
        std::remove(tmp.c_str());
    return ok;
}
