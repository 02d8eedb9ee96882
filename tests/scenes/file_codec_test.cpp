// The scene file codec against the committed fixtures, and every import check
// with one damaged file each.
#include <cjson/cJSON.h>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "app/scenes/scene_file.h"
#include "scenes_fixture.h"

namespace {

// The device code and variant the fixtures were written for; parse compares the file's "code" and
// "type" against them.
constexpr uint16_t CODE = 0xE002;
constexpr uint8_t VARIANT = 0x3A;

// Reprints the pretty fixture JSON without white space so that it can be compared with the codec's
// output.
std::string compact(const std::string &json)
{
    cJSON *root = cJSON_Parse(json.c_str());
    char *p = cJSON_PrintUnformatted(root);
    std::string s = p;
    cJSON_free(p);
    cJSON_Delete(root);
    return s;
}

// Scrambling is its own inverse, so one pass over the .scn bytes gives the plain JSON text.
std::string unscrambled(const std::string &path)
{
    std::string bytes = slurp(path);
    scene_scramble(reinterpret_cast<uint8_t *>(bytes.data()), bytes.size());
    return bytes;
}

scene_check parse(const std::string &text, scene_file_data *out)
{
    return scene_file_parse(text.data(), text.size(), CODE, VARIANT, out);
}

cJSON *first_scene(cJSON *root)
{
    // Null when "scenes" is missing or empty, which cJSON's lookups pass through without crashing.
    return cJSON_GetArrayItem(cJSON_GetObjectItem(root, "scenes"), 0);
}

// The fixture's JSON with one change; fix_data recomputes the scene's "magic".
std::string mutated(const std::function<void(cJSON *)> &change, bool fix_data = false)
{
    cJSON *root = cJSON_Parse(slurp(fixture_path("scene3_a.json")).c_str());
    change(root);
    // Without fix_data the scene keeps the fixture's magic, so any change to "data" fails the data
    // check; with it, the CRC is taken over the new data string so that parsing goes past that
    // check.
    if (fix_data) {
        cJSON *scene = first_scene(root);
        const char *d = cJSON_GetObjectItem(scene, "data")->valuestring;
        cJSON_ReplaceItemInObject(
            scene, "magic",
            cJSON_CreateNumber(frame_crc(reinterpret_cast<const uint8_t *>(d), std::strlen(d))));
    }
    char *p = cJSON_PrintUnformatted(root);
    std::string s = p;
    cJSON_free(p);
    cJSON_Delete(root);
    return s;
}

void replace(cJSON *object, const char *key, cJSON *item)
{
    cJSON_ReplaceItemInObject(object, key, item);
}

} // namespace

TEST(SceneFile, FixtureDecodesToItsJsonAndEncodesBackByteForByte)
{
    std::string text = unscrambled(fixture_path("scene3_a.scn"));
    EXPECT_EQ(text, compact(slurp(fixture_path("scene3_a.json"))));

    auto scene = std::make_unique<scene_file_data>();
    ASSERT_EQ(parse(text, scene.get()), SCENE_OK);
    EXPECT_EQ(scene->num, 3);
    EXPECT_STREQ(scene->name, "Matinee");
    EXPECT_STREQ(scene->names[0], "Vocal");
    EXPECT_STREQ(scene->names[1], "吉他");
    EXPECT_STREQ(scene->names[38], "Wedge 1");
    EXPECT_EQ(scene->words[id_of(CH_INPUT, 2, PC_IN_FADER)], 1100);
    EXPECT_EQ(scene->words[ID_CUR_SCENE], 3);

    char *printed = scene_file_print(*scene, CODE, VARIANT);
    ASSERT_NE(printed, nullptr);
    std::string again = printed;
    std::free(printed);
    // Parsing and printing again gives the same text, and once scrambled, the same file bytes as
    // the fixture.
    EXPECT_EQ(again, text);
    std::string bytes = again;
    scene_scramble(reinterpret_cast<uint8_t *>(bytes.data()), bytes.size());
    EXPECT_EQ(bytes, slurp(fixture_path("scene3_a.scn")));
}

TEST(SceneFile, WrittenLayoutAndCheckValues)
{
    auto scene = std::make_unique<scene_file_data>();
    scene->num = 16;
    scene->words[0] = 0xBEEF;
    scene->words[ID_LAST] = 0x0102;
    char *printed = scene_file_print(*scene, CODE, VARIANT);
    std::string text = printed;
    std::free(printed);
    // Keys in order, no white space; the header check value covers "0xE002" "0x3A".
    uint16_t magic = frame_crc(reinterpret_cast<const uint8_t *>("0xE0020x3A"), 10);
    std::string head = "{\"code\":\"0xE002\",\"type\":\"0x3A\",\"magic\":" + std::to_string(magic) +
                       ",\"scenes\":[{\"num\":16,\"name\":\"\",\"text\":[\"\",";
    EXPECT_EQ(text.compare(0, head.size(), head), 0) << text.substr(0, 120);
    EXPECT_EQ(scene_header_magic(CODE, VARIANT), magic);
    // Each word is written as 8 hex digits, the index and then the value, so word 0 reads
    // "0000BEEF"; the group for ID_LAST sits at 8 * ID_LAST and is followed by the closing quote,
    // which shows that every word from 0 to ID_LAST is written, zeros included.
    size_t d = text.find("\"data\":\"") + 8;
    EXPECT_EQ(text.substr(d, 8), "0000BEEF");
    EXPECT_EQ(text.substr(d + 8 * ID_LAST, 9), "17340102\"");
    EXPECT_EQ(text.find(' '), std::string::npos);
}

TEST(SceneFile, ScrambleIsItsOwnInverseAndRepeatsEvery128Bytes)
{
    // Scrambling zeros yields the table itself, repeated every 128 bytes; a second pass restores
    // the zeros.
    uint8_t bytes[300] = {};
    scene_scramble(bytes, sizeof bytes);
    for (int i = 0; i < 300; i++)
        ASSERT_EQ(bytes[i], scene_scramble_table[i % 128]) << i;
    scene_scramble(bytes, sizeof bytes);
    for (uint8_t b : bytes)
        ASSERT_EQ(b, 0);
}

// text builds the damaged file, and message is the text shown to the user for the expected result.
struct damaged_case {
    const char *what;
    std::function<std::string()> text;
    scene_check result;
    const char *message;
};

TEST(SceneFile, EveryImportCheckRefusesItsDamagedFile)
{
    // Failures share three user messages: a general import failure, a wrong scene file and a wrong
    // device code.
    const char *fail = "导入失败!", *format = "不正确的场景模式文件!", *device = "不正确的设备码!";
    const damaged_case cases[] = {
        {"not JSON", [] { return std::string("{\"code\":"); }, SCENE_NOT_JSON, format},
        {"empty file", [] { return std::string(); }, SCENE_NOT_JSON, format},
        {"over the size limit",
         [] { return mutated([](cJSON *) {}) + std::string(SCENE_FILE_MAX, ' '); }, SCENE_NOT_JSON,
         format},
        {"no code", [] { return mutated([](cJSON *r) { cJSON_DeleteItemFromObject(r, "code"); }); },
         SCENE_MISSING_KEY, fail},
        {"no scenes",
         [] { return mutated([](cJSON *r) { cJSON_DeleteItemFromObject(r, "scenes"); }); },
         SCENE_MISSING_KEY, fail},
        {"an array, not an object", [] { return std::string("[1,2]"); }, SCENE_MISSING_KEY, fail},
        {"code null",
         [] { return mutated([](cJSON *r) { replace(r, "code", cJSON_CreateNull()); }); },
         SCENE_BAD_KEY_TYPE, fail},
        {"type a number",
         [] { return mutated([](cJSON *r) { replace(r, "type", cJSON_CreateNumber(58)); }); },
         SCENE_BAD_KEY_TYPE, fail},
        {"another device code",
         [] { return mutated([](cJSON *r) { replace(r, "code", cJSON_CreateString("0xE003")); }); },
         SCENE_WRONG_DEVICE, device},
        {"same code, another type",
         [] { return mutated([](cJSON *r) { replace(r, "type", cJSON_CreateString("0x3B")); }); },
         SCENE_WRONG_DEVICE, device},
        {"empty code",
         [] { return mutated([](cJSON *r) { replace(r, "code", cJSON_CreateString("")); }); },
         SCENE_WRONG_DEVICE, device},
        {"header magic differs",
         [] { return mutated([](cJSON *r) { replace(r, "magic", cJSON_CreateNumber(1)); }); },
         SCENE_BAD_HEADER, fail},
        {"code and type over 15 characters",
         [] {
             // "0x00000000E002" has 14 characters; together with the 4 of "0x3A" that makes 18,
             // over the limit of 15.
             return mutated(
                 [](cJSON *r) { replace(r, "code", cJSON_CreateString("0x00000000E002")); });
         },
         SCENE_BAD_HEADER, fail},
        {"same value, other spelling (check value differs)",
         [] { return mutated([](cJSON *r) { replace(r, "code", cJSON_CreateString("0xe002")); }); },
         SCENE_BAD_HEADER, fail},
        {"scenes empty",
         [] { return mutated([](cJSON *r) { replace(r, "scenes", cJSON_CreateArray()); }); },
         SCENE_NO_SCENE, fail},
        {"scenes an object",
         [] { return mutated([](cJSON *r) { replace(r, "scenes", cJSON_CreateObject()); }); },
         SCENE_NO_SCENE, fail},
        {"scene without data",
         [] {
             return mutated([](cJSON *r) { cJSON_DeleteItemFromObject(first_scene(r), "data"); });
         },
         SCENE_NO_SCENE, fail},
        {"scene without text",
         [] {
             return mutated([](cJSON *r) { cJSON_DeleteItemFromObject(first_scene(r), "text"); });
         },
         SCENE_NO_SCENE, fail},
        {"data a number",
         [] {
             return mutated(
                 [](cJSON *r) { replace(first_scene(r), "data", cJSON_CreateNumber(0)); });
         },
         SCENE_BAD_DATA, fail},
        {"data null",
         [] {
             return mutated([](cJSON *r) { replace(first_scene(r), "data", cJSON_CreateNull()); });
         },
         SCENE_BAD_DATA, fail},
        {"one character of data changed",
         [] {
             std::string t = mutated([](cJSON *) {});
             // Group 219 starts at 8 * 219; its characters 4 to 7 hold the value, so character 5
             // changes the value but leaves the index valid, and only the CRC can catch it.
             // Swapping between '0' and '1' always changes the character and keeps it a hex digit.
             size_t d = t.find("\"data\":\"") + 8 + 8 * 219 + 5; // a digit of input 3's fader
             t[d] = t[d] == '0' ? '1' : '0';
             return t;
         },
         SCENE_DATA_CRC, fail},
        {"scene magic a string",
         [] {
             // A scene magic that is not a number is reported as a failed data check, not as a
             // wrong key type.
             return mutated(
                 [](cJSON *r) { replace(first_scene(r), "magic", cJSON_CreateString("1")); });
         },
         SCENE_DATA_CRC, fail},
    };
    // Each case parses into a new scene object, so output from one case cannot affect another.
    for (const damaged_case &c : cases) {
        auto scene = std::make_unique<scene_file_data>();
        std::string text = c.text();
        scene_check r = parse(text, scene.get());
        EXPECT_EQ(r, c.result) << c.what << ": " << scene_check_reason(r);
        EXPECT_STREQ(scene_check_message(r), c.message) << c.what;
    }
}

TEST(SceneFile, ShortDataLeavesMissingWordsZeroAndForeignIndexesAreDropped)
{
    // Three groups: word 5, an index past the table, and a group cut short.
    std::string text = mutated(
        [](cJSON *r) {
            // Each 8-character group is an index followed by a value: 0005ABCD sets word 5, the
            // indexes 1735 and FFFF lie past the table and are dropped, and the trailing "0006" is
            // too short to form a group.
            replace(first_scene(r), "data", cJSON_CreateString("0005ABCD17350001FFFFFFFF0006"));
        },
        true);
    auto scene = std::make_unique<scene_file_data>();
    // Filling with 0x55 first proves that parsing zeroes the words missing from data instead of
    // leaving old contents behind.
    std::memset(scene.get(), 0x55, sizeof *scene);
    ASSERT_EQ(parse(text, scene.get()), SCENE_OK);
    for (int id = 0; id < PARAM_COUNT; id++)
        ASSERT_EQ(scene->words[id], id == 5 ? 0xABCD : 0) << id;
}

TEST(SceneFile, NamesAreCutAtACharacterBoundaryAndNonStringsLeaveSlotsEmpty)
{
    std::string text = mutated([](cJSON *r) {
        cJSON *s = first_scene(r);
        // 11 three-byte characters: 33 bytes, cut to 10 characters (30 bytes).
        replace(s, "name", cJSON_CreateString("一二三四五六七八九十百"));
        cJSON *names = cJSON_CreateArray();
        // A number in slot 0 leaves that name empty.
        cJSON_AddItemToArray(names, cJSON_CreateNumber(7));
        // 30 bytes of 'a' plus the 3-byte € come to 33 bytes; the whole € is dropped and not
        // split.
        cJSON_AddItemToArray(names, cJSON_CreateString("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa€"));
        // 72 entries in total; slot 63 is still filled from the list.
        for (int i = 0; i < 70; i++)
            cJSON_AddItemToArray(names, cJSON_CreateString("x"));
        replace(s, "text", names);
    });
    auto scene = std::make_unique<scene_file_data>();
    ASSERT_EQ(parse(text, scene.get()), SCENE_OK);
    EXPECT_STREQ(scene->name, "一二三四五六七八九十");
    EXPECT_STREQ(scene->names[0], "");
    EXPECT_STREQ(scene->names[1], "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"); // the € would not fit
    EXPECT_STREQ(scene->names[63], "x");
}
