// kl57-scene: reads, writes, checks and compares scene files with the program's
// own codec and value text.
#include <cjson/cJSON.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/protocol/frame.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/text_msg.h"
#include "app/protocol/value_text.h"
#include "app/protocol/version.h"
#include "app/scenes/scene_file.h"
#include "tools/scene_tool/param_label.h"

namespace {

// Prints the command summary: to stdout for --help, to stderr when main finds no matching command
// and exits with 2.
void usage(FILE *out)
{
    std::fputs("usage: kl57-scene COMMAND ...\n"
               "  decode FILE       print the JSON text of a scene file (status 1 when it\n"
               "                    would not import; the failing check on stderr)\n"
               "  encode [--keep-magic] JSON FILE\n"
               "                    write the JSON text of JSON as a scene file; both\n"
               "                    \"magic\" check values are worked out anew unless\n"
               "                    --keep-magic writes them as given (to build damaged\n"
               "                    files); status 1 when the file would not import\n"
               "  check FILE        run the import checks; say which one fails\n"
               "  diff A B          list the parameters and names that differ\n"
               "  --help            this text\n"
               "  --version         the release and UI version\n"
               "Exit status: 0 done, 1 a damaged or unreadable file, 2 bad usage.\n",
               out);
}

// The whole file, at most SCENE_FILE_MAX bytes; false (with a message) otherwise.
bool read_file(const char *path, std::string *out)
{
    // Opened in binary mode so the scrambled bytes arrive unchanged.
    FILE *f = std::fopen(path, "rb");
    if (!f) {
        std::fprintf(stderr, "kl57-scene: cannot open %s\n", path);
        return false;
    }
    // Cleared first, so a reused string never keeps bytes from an earlier call.
    out->clear();
    char buf[65536];
    size_t n;
    bool too_large = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        out->append(buf, n);
        // The read stops as soon as the total passes SCENE_FILE_MAX, so at most one buffer's worth
        // beyond the limit is ever held.
        if (out->size() > SCENE_FILE_MAX) {
            too_large = true;
            break;
        }
    }
    // The error state is read before fclose, and a read error is reported ahead of the size limit.
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) {
        std::fprintf(stderr, "kl57-scene: cannot read %s\n", path);
        return false;
    }
    if (too_large) {
        std::fprintf(stderr, "kl57-scene: %s: larger than %zu bytes, not a scene file\n", path,
                     SCENE_FILE_MAX);
        return false;
    }
    return true;
}

bool write_file(const char *path, const std::string &bytes)
{
    FILE *f = std::fopen(path, "wb");
    if (!f) {
        std::fprintf(stderr, "kl57-scene: cannot create %s\n", path);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even after a short fwrite, and its own result counts too, since buffered bytes
    // can first fail to reach the file when it is closed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "kl57-scene: cannot write %s\n", path);
    return ok;
}

bool read_scene_text(const char *path, std::string *text)
{
    if (!read_file(path, text))
        return false;
    // cmd_encode scrambles with this same call, so it serves here as its own inverse and turns the
    // file bytes back into plain JSON text.
    scene_scramble(reinterpret_cast<uint8_t *>(text->data()), text->size());
    return true;
}

scene_check parse(const std::string &text, scene_file_data *out)
{
    // Every command judges files against the default device code and variant; any result other
    // than SCENE_OK names the failing check for scene_check_reason.
    return scene_file_parse(text.data(), text.size(), DEVICE_CODE_DEFAULT, DEVICE_VARIANT_DEFAULT,
                            out);
}

// Pretty-prints the unscrambled JSON to stdout, then runs the scene checks; status 0 only when
// both the JSON parse and the checks pass.
int cmd_decode(const char *path)
{
    std::string text;
    if (!read_scene_text(path, &text))
        return 1;
    cJSON *root = cJSON_ParseWithLength(text.data(), text.size());
    if (!root) {
        // Text that is not JSON at all gets the reason text of SCENE_NOT_JSON, and nothing goes to
        // stdout.
        std::fprintf(stderr, "kl57-scene: %s: %s\n", path, scene_check_reason(SCENE_NOT_JSON));
        return 1;
    }
    char *printed = cJSON_Print(root);
    cJSON_Delete(root);
    if (!printed)
        return 1;
    std::printf("%s\n", printed);
    cJSON_free(printed);
    // The text is shown whatever it holds, so that a damaged file can be looked
    // into; whether the program would take it is said as well.
    auto scene = std::make_unique<scene_file_data>();
    scene_check r = parse(text, scene.get());
    if (r != SCENE_OK) {
        std::fprintf(stderr, "kl57-scene: %s: %s\n", path, scene_check_reason(r));
        return 1;
    }
    return 0;
}

// Sets "magic" of `object` to the check value of `text`.
void set_magic(cJSON *object, const std::string &text)
{
    // The check value is frame_crc over the raw bytes of text; an existing "magic" member is
    // overwritten in place so its key order stays, otherwise one is appended.
    uint16_t crc = frame_crc(reinterpret_cast<const uint8_t *>(text.data()), text.size());
    cJSON *m = cJSON_GetObjectItemCaseSensitive(object, "magic");
    if (m)
        cJSON_SetNumberValue(m, crc);
    else
        cJSON_AddNumberToObject(object, "magic", crc);
}

// The check values of an edited file, worked out anew: the header's from the
// code and type texts, the first scene's from its data text.
void refresh_magic(cJSON *root)
{
    const cJSON *code = cJSON_GetObjectItemCaseSensitive(root, "code");
    const cJSON *type = cJSON_GetObjectItemCaseSensitive(root, "type");
    // The header value covers code directly followed by type, with no separator: code "AB" and
    // type "CD" give the CRC of "ABCD". If either is missing or not a string, the header magic
    // stays as given.
    if (cJSON_IsString(code) && cJSON_IsString(type))
        set_magic(root, std::string(code->valuestring) + type->valuestring);
    cJSON *scenes = cJSON_GetObjectItemCaseSensitive(root, "scenes");
    // Only the first element of "scenes" gets a new value; later scenes keep whatever magic the
    // JSON holds.
    cJSON *first = cJSON_IsArray(scenes) ? cJSON_GetArrayItem(scenes, 0) : nullptr;
    const cJSON *data = first ? cJSON_GetObjectItemCaseSensitive(first, "data") : nullptr;
    if (cJSON_IsObject(first) && cJSON_IsString(data))
        set_magic(first, data->valuestring);
}

// The JSON is re-serialised without formatting, checked as a scene, then scrambled and written, so
// the check runs on exactly the plain bytes that are stored.
int cmd_encode(const char *json_path, const char *path, bool keep_magic)
{
    std::string text;
    if (!read_file(json_path, &text))
        return 1;
    cJSON *root = cJSON_ParseWithLength(text.data(), text.size());
    if (!root) {
        std::fprintf(stderr, "kl57-scene: %s: not JSON\n", json_path);
        return 1;
    }
    // A root that is not an object is passed on untouched, leaving the scene checks to report it.
    if (!keep_magic && cJSON_IsObject(root))
        refresh_magic(root);
    char *printed = cJSON_PrintUnformatted(root);
    cJSON_Delete(root);
    if (!printed)
        return 1;
    std::string bytes(printed);
    cJSON_free(printed);
    auto scene = std::make_unique<scene_file_data>();
    scene_check r = parse(bytes, scene.get());
    // Scrambling comes after parse because it works in place on bytes and parse needs the plain
    // text.
    scene_scramble(reinterpret_cast<uint8_t *>(bytes.data()), bytes.size());
    if (!write_file(path, bytes))
        return 1;
    // Written all the same (a damaged file may be what was wanted), but not
    // reported as a file the mixer takes.
    if (r != SCENE_OK) {
        std::fprintf(stderr, "kl57-scene: %s will not import: %s\n", path, scene_check_reason(r));
        return 1;
    }
    return 0;
}

// Reads, unscrambles and checks one file, naming the path and failing check on stderr; check and
// diff both go through it, so neither works on a damaged file.
bool load_checked(const char *path, scene_file_data *scene)
{
    std::string text;
    if (!read_scene_text(path, &text))
        return false;
    scene_check r = parse(text, scene);
    if (r != SCENE_OK) {
        std::fprintf(stderr, "kl57-scene: %s: %s\n", path, scene_check_reason(r));
        return false;
    }
    return true;
}

int cmd_check(const char *path)
{
    auto scene = std::make_unique<scene_file_data>();
    if (!load_checked(path, scene.get()))
        return 1;
    // num and name are only read after every import check has passed.
    std::printf("%s: ok (scene %d, \"%s\")\n", path, scene->num, scene->name);
    return 0;
}

// The value of one parameter as the UI shows it, with the other words of the
// same scene in the mirror (effect parameters read their effect's type).
std::string value_text(const uint16_t *words, param_id id)
{
    // format_param works from the global param_store, not from words, so the whole array is copied
    // in first; words must hold at least sizeof param_store bytes, and each call overwrites the
    // store.
    std::memcpy(param_store, words, sizeof param_store);
    const char *t = format_param(id);
    std::string s = t;
    int kind = meta_kind(id);
    if (kind == 18 || kind == 19) { // filter words: family, then slope
        // An empty slope text means there is nothing to add, and the family text stands alone.
        const char *slope = filter_slope_text(t);
        if (*slope)
            s += std::string(" ") + slope;
    }
    // When formatting yields nothing, the raw word shows as four hex digits, such as 0x01F4 for
    // 500.
    if (s.empty()) {
        char raw[16];
        std::snprintf(raw, sizeof raw, "0x%04X", words[id]);
        s = raw;
    }
    return s;
}

int cmd_diff(const char *path_a, const char *path_b)
{
    auto a = std::make_unique<scene_file_data>();
    auto b = std::make_unique<scene_file_data>();
    // Both files must pass the import checks before anything is compared.
    if (!load_checked(path_a, a.get()) || !load_checked(path_b, b.get()))
        return 1;
    std::vector<std::string> lines;
    for (int id = 0; id < PARAM_COUNT; id++) {
        // Equal words are skipped, and only differing ones are formatted; each side is formatted
        // with its own file's full words.
        if (a->words[id] == b->words[id])
            continue;
        std::string va = value_text(a->words, param_id(id));
        std::string vb = value_text(b->words, param_id(id));
        lines.push_back(param_label(param_id(id)) + "  " + va + " -> " + vb);
    }
    if (std::strcmp(a->name, b->name) != 0)
        lines.push_back(std::string("scene name  \"") + a->name + "\" -> \"" + b->name + "\"");
    for (int s = 0; s < SCENE_CHAN_NAMES; s++)
        if (std::strcmp(a->names[s], b->names[s]) != 0)
            lines.push_back(strip_label(unsigned(s)) + " name  \"" + a->names[s] + "\" -> \"" +
                            b->names[s] + "\"");
    for (const std::string &l : lines)
        std::printf("%s\n", l.c_str());
    // Status is 0 whether or not anything differs; empty output means every word and name matched.
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // --help and --version are answered before the language and parameter metadata are set up.
    if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        usage(stdout);
        return 0;
    }
    if (argc >= 2 && !std::strcmp(argv[1], "--version")) {
        version_print("kl57-scene");
        return 0;
    }
    // This setup must precede every command: param_label requires param_meta_init, and the labels
    // and value texts are produced in English.
    lang_register(lang_list);
    lang_select("en");
    param_meta_init();
    std::string cmd = argc >= 2 ? argv[1] : "";
    // Each command needs an exact argument count, and --keep-magic is recognised only directly
    // after encode.
    if (cmd == "decode" && argc == 3)
        return cmd_decode(argv[2]);
    if (cmd == "encode" && argc == 4)
        return cmd_encode(argv[2], argv[3], false);
    if (cmd == "encode" && argc == 5 && !std::strcmp(argv[2], "--keep-magic"))
        return cmd_encode(argv[3], argv[4], true);
    if (cmd == "check" && argc == 3)
        return cmd_check(argv[2]);
    if (cmd == "diff" && argc == 4)
        return cmd_diff(argv[2], argv[3]);
    // Anything else, including no command at all, prints usage to stderr and exits with 2.
    usage(stderr);
    return 2;
}
