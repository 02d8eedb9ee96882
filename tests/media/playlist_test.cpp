// playlist.json: written and read back, and every damaged or hostile form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/media/playlist_file.h"
#include "tests/media/media_fixture.h"

namespace {

// The locations cover zero, 2^31 and the largest 32-bit value, and the second folder has no files.
play_list sample()
{
    play_list l;
    play_folder a {};
    std::snprintf(a.name, sizeof a.name, "Live \xF0\x9F\x8E\xB8");
    a.files.push_back({0, "intro.mp3"});
    a.files.push_back({0x80000000u, "high.mp3"});
    a.files.push_back({0xFFFFFFFFu, "top.wav"});
    play_folder b {};
    std::snprintf(b.name, sizeof b.name, "empty");
    l.folders.push_back(a);
    l.folders.push_back(b);
    return l;
}

TEST(PlaylistFile, WrittenAndReadBackWithLocationsAbove2To31)
{
    std::string path = fresh_dir("playlist") + "/playlist.json";
    ASSERT_TRUE(playlist_save(path.c_str(), sample()));
    play_list back;
    long size = 0;
    ASSERT_EQ(playlist_load(path.c_str(), &back, &size), PLAYLIST_OK);
    EXPECT_GT(size, 0);
    ASSERT_EQ(back.folders.size(), 2u);
    EXPECT_STREQ(back.folders[0].name, "Live \xF0\x9F\x8E\xB8");
    ASSERT_EQ(back.folders[0].files.size(), 3u);
    EXPECT_EQ(back.folders[0].files[1].location, 0x80000000u);
    EXPECT_EQ(back.folders[0].files[2].location, 0xFFFFFFFFu);
    EXPECT_EQ(playlist_file_count(back), 3);
    char *text = playlist_print(sample());
    // Locations are printed as decimal strings under "c"; 4294967295 is 0xFFFFFFFF.
    EXPECT_NE(std::string(text).find("\"c\":\"4294967295\""), std::string::npos);
    std::free(text);
}

TEST(PlaylistFile, DamagedFilesGiveAnEmptyListOrSkipTheBadElements)
{
    std::string long_name(300, 'n');
    struct {
        const char *what;
        std::string text;
        playlist_result result;
        int folders, files;
    } cases[] = {
        {"empty", "", PLAYLIST_MISSING, 0, 0},
        {"not JSON", "{\"folders\":[", PLAYLIST_BAD_JSON, 0, 0},
        {"no folders", "{\"x\":1}", PLAYLIST_BAD_JSON, 0, 0},
        {"folders not an array", "{\"folders\":{}}", PLAYLIST_BAD_JSON, 0, 0},
        {"top level an array", "[1,2]", PLAYLIST_BAD_JSON, 0, 0},
        {"keys in other case",
         "{\"FOLDERS\":[{\"C\":\"0\",\"N\":\"a\",\"Files\":[{\"c\":\"1\",\"n\":\"x\"}]}]}",
         PLAYLIST_OK, 1, 1},
        {"folder of wrong types",
         "{\"folders\":[1,{\"c\":0,\"n\":\"a\",\"files\":[]},{\"c\":\"0\",\"n\":\"b\",\"files\":[]}"
         "]}",
         PLAYLIST_OK, 1, 0},
        {"bad locations",
         "{\"folders\":[{\"c\":\"0\",\"n\":\"a\",\"files\":[{\"c\":\"-1\",\"n\":\"x\"},"
         "{\"c\":\"4294967296\",\"n\":\"x\"},{\"c\":\"12a\",\"n\":\"x\"},{\"c\":\"\",\"n\":\"x\"},"
         "{\"c\":7,\"n\":\"x\"},{\"c\":\"7\",\"n\":null},{\"c\":\"7\",\"n\":\"ok\"}]}]}",
         PLAYLIST_OK, 1, 1},
        {"long name",
         "{\"folders\":[{\"c\":\"0\",\"n\":\"a\",\"files\":[{\"c\":\"1\",\"n\":\"" + long_name +
             "\"}]}]}",
         PLAYLIST_OK, 1, 1},
        {"deep nesting", std::string(5000, '['), PLAYLIST_BAD_JSON, 0, 0},
    };
    for (auto &c : cases) {
        play_list l;
        // Empty text counts as a missing file, not as bad JSON.
        EXPECT_EQ(playlist_parse(c.text.data(), c.text.size(), &l), c.result) << c.what;
        EXPECT_EQ(int(l.folders.size()), c.folders) << c.what;
        EXPECT_EQ(playlist_file_count(l), c.files) << c.what;
        for (auto &f : l.folders)
            for (auto &x : f.files)
                EXPECT_LE(std::strlen(x.name), size_t(PLAY_NAME_MAX)) << c.what;
    }
}

TEST(PlaylistFile, OversizedAndMissingFilesAreNotRead)
{
    std::string dir = fresh_dir("playlist_big");
    std::string big = dir + "/playlist.json";
    FILE *f = std::fopen(big.c_str(), "wb");
    // Seeking to PLAYLIST_FILE_MAX and writing one byte makes the file exactly one byte over the
    // limit, which the size check expects.
    std::fseek(f, PLAYLIST_FILE_MAX, SEEK_SET);
    std::fputc('}', f);
    std::fclose(f);
    play_list l;
    long size = 0;
    EXPECT_EQ(playlist_load(big.c_str(), &l, &size), PLAYLIST_TOO_LARGE);
    EXPECT_EQ(size, PLAYLIST_FILE_MAX + 1);
    // A missing file reports PLAYLIST_MISSING, and after both failed loads the list has no
    // folders.
    EXPECT_EQ(playlist_load((dir + "/none.json").c_str(), &l, &size), PLAYLIST_MISSING);
    EXPECT_TRUE(l.folders.empty());
}

} // namespace
