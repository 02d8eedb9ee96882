/*
 * Tests default parameter values and the preset file built from them. param_default gives each
 * id's default, and fill_defaults writes the defaults into an array. The per-channel cases reach
 * their ids through id_of(type, index, code). preset_file_sync writes a file in the directory that
 * preset_temp_dir takes from TMPDIR. It holds twelve identical 16384-byte blocks of defaults, zero
 * padding and a CRC; an intact file is left alone and a damaged one is rewritten.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/protocol/frame.h"
#include "app/protocol/preset.h"
#include "app/protocol/strips.h"
#include "tests/core/file_text.h"

namespace {

// Looks up the default of one parameter of one channel.
uint16_t def(unsigned type, unsigned index, param_code code)
{
    return param_default(id_of(type, index, code));
}

} // namespace

TEST(Defaults, ChannelRules)
{
    defaults_init();
    // Many cases sit where the default depends on the index. Code 29 is 1200 only for input 26,
    // and code 30 only for input 27. Code 72 is 0 for outputs 0 and 5 but 1200 for 6 and 17. Codes
    // 84 and 85 swap between outputs 16 and 17. FX code 229 is 1 for strips 0 and 2 and 17 for
    // strips 1 and 3.
    struct {
        unsigned type, index;
        param_code code;
        uint16_t want;
    } cases[] = {
        {CH_INPUT, 0, 2, 1},
        {CH_INPUT, 33, 10, 1},
        {CH_INPUT, 0, 3, 80},
        {CH_INPUT, 5, 4, 128},
        {CH_INPUT, 0, 5, 3},
        {CH_INPUT, 0, 6, 2},
        {CH_INPUT, 0, 7, 0},
        {CH_INPUT, 0, 11, 100},
        {CH_INPUT, 0, 12, 0},
        {CH_INPUT, 0, 18, 0},
        {CH_INPUT, 0, 19, 1200},
        {CH_INPUT, 0, 28, 1200},
        {CH_INPUT, 26, 29, 1200},
        {CH_INPUT, 27, 29, 0},
        {CH_INPUT, 29, 29, 0},
        {CH_INPUT, 33, 29, 0},
        {CH_INPUT, 26, 30, 0},
        {CH_INPUT, 28, 30, 0},
        {CH_INPUT, 32, 30, 0},
        {CH_INPUT, 27, 30, 1200},
        {CH_INPUT, 3, 31, 0x8000},
        {CH_INPUT, 3, 32, 0x8000},
        {CH_INPUT, 0, 34, 0},
        {CH_INPUT, 0, 36, 1200},
        {CH_INPUT, 0, 40, 10},
        {CH_INPUT, 0, 41, 100},
        {CH_INPUT, 0, 42, 5000},
        {CH_INPUT, 0, 43, 0},
        {CH_INPUT, 0, 45, 1200},
        {CH_INPUT, 0, 48, 20},
        {CH_INPUT, 0, 49, 0x80C4},
        {CH_INPUT, 0, 50, 21},
        {CH_INPUT, 0, 51, 20600},
        {CH_INPUT, 0, 52, 7},
        {CH_INPUT, 0, 53, 0x8320},
        {CH_INPUT, 0, 57, 400},
        {CH_INPUT, 33, 69, 20000},
        {CH_INPUT, 0, 70, 500},
        {CH_INPUT, 33, 71, 100},

        {CH_OUTPUT, 0, 72, 0},
        {CH_OUTPUT, 5, 72, 0},
        {CH_OUTPUT, 6, 72, 1200},
        {CH_OUTPUT, 17, 72, 1200},
        {CH_OUTPUT, 0, 73, 1},
        {CH_OUTPUT, 0, 75, 0},
        {CH_OUTPUT, 0, 76, 1},
        {CH_OUTPUT, 0, 77, 0},
        {CH_OUTPUT, 0, 79, 10},
        {CH_OUTPUT, 0, 81, 5000},
        {CH_OUTPUT, 0, 82, 0},
        {CH_OUTPUT, 0, 83, 1200},
        {CH_OUTPUT, 16, 84, 1200},
        {CH_OUTPUT, 17, 84, 0},
        {CH_OUTPUT, 17, 85, 1200},
        {CH_OUTPUT, 16, 85, 0},
        {CH_OUTPUT, 0, 88, 1},
        {CH_OUTPUT, 0, 90, 0x80C4},
        {CH_OUTPUT, 0, 92, 20600},
        {CH_OUTPUT, 0, 93, 7},
        {CH_OUTPUT, 0, 94, 0x8276},
        {CH_OUTPUT, 0, 118, 16000},
        {CH_OUTPUT, 0, 119, 500},
        {CH_OUTPUT, 0, 120, 100},
        {CH_OUTPUT, 0, 121, 7},
        {CH_OUTPUT, 0, 122, 0x80FA},
        {CH_OUTPUT, 0, 126, 0x8190},
        {CH_OUTPUT, 0, 134, 100},
        {CH_OUTPUT, 17, 178, 12000},
        {CH_OUTPUT, 17, 179, 500},
        {CH_OUTPUT, 17, 180, 100},

        {CH_FX, 0, 181, 0},
        {CH_FX, 0, 182, 1},
        {CH_FX, 1, 183, 0},
        {CH_FX, 2, 183, 1200},
        {CH_FX, 3, 188, 1200},
        {CH_FX, 0, 189, 1200},
        {CH_FX, 0, 200, 1200},
        {CH_FX, 0, 201, 0},
        {CH_FX, 0, 203, 1},
        {CH_FX, 0, 204, 1},
        {CH_FX, 0, 205, 20},
        {CH_FX, 0, 206, 0x80C4},
        {CH_FX, 0, 208, 20600},
        {CH_FX, 0, 209, 7},
        {CH_FX, 0, 210, 0x8320},
        {CH_FX, 3, 226, 20000},
        {CH_FX, 3, 227, 500},
        {CH_FX, 3, 228, 100},
        {CH_FX, 0, 229, 1},
        {CH_FX, 1, 229, 17},
        {CH_FX, 2, 229, 1},
        {CH_FX, 3, 229, 17},
        {CH_FX, 0, 230, 0},
        {CH_FX, 0, 231, 78},
        {CH_FX, 3, 234, 1},

        {CH_DCA, 0, 235, 1},
        {CH_DCA, 3, 236, 1200},
        {CH_DCA, 4, 235, 0},
        {CH_DCA, 7, 236, 0},
        {CH_DCA, 0, 239, 0},
        {CH_MUTE_GROUP, 3, 244, 0},
        {CH_MUTE_GROUP, 3, 245, 0xFFFF},
        {CH_MUTE_GROUP, 3, 246, 0x3FFF},
        {CH_MUTE_GROUP, 3, 247, 0x0FC3},
        {CH_MUTE_GROUP, 3, 248, 0x00C0},
        {CH_MUTE_GROUP, 2, 245, 0},
        {CH_GROUP, 0, 249, 0},
    };
    // A failure names the type, index and code.
    for (auto &c : cases)
        EXPECT_EQ(def(c.type, c.index, c.code), c.want)
            << "type " << c.type << " index " << c.index << " code " << c.code;
}

TEST(Defaults, GlobalRules)
{
    defaults_init();
    // Cases sit at the edges of ranges, such as 2511 giving 0 but 2513 giving 1000. The record
    // groups are 161 ids apart: offset 46 gives 30 in group 0, 70 at +161, 30 at +322 and 70 at
    // +483.
    struct {
        unsigned id;
        uint16_t want;
    } cases[] = {
        {0, 0},
        {2, 0},
        {2511, 0},
        {2513, 1000},
        {2514, 800},
        {2515, 1200},
        {2532, 1200},
        {2533, 1},
        {2552, 20},
        {2553, 29},
        {2554, 30},
        {2555, 0},
        {2565, 1},
        {2584, 20},
        {2597, 50},
        {2660, 50},
        {2661, 1},
        {2692, 1},
        {2693, 1},
        {2726, 34},
        {4852, 100},
        {4853, 900},
        {4854, 0},
        {4855, 1},
        {4872, 18},
        {4979, 0},
        {5141, 3},
        {5205, 3},
        // Icons: 0 for the effect and DCA strips of the layers (34, 35, 56..59).
        {5206, 23},
        {5206 + 33, 23},
        {5206 + 34, 0},
        {5206 + 35, 0},
        {5206 + 36, 23},
        {5206 + 55, 23},
        {5206 + 56, 0},
        {5206 + 59, 0},
        {5206 + 60, 23},
        {5270, 23},
        {5271, 0},
        // Record groups: table A in groups 0 and 2, table B in 1 and 3.
        {5296, 1},
        {5297, 0},
        {5298, 78},
        {5299, 0},
        {5296 + 10, 3},
        {5296 + 11, 8},
        {5296 + 12, 80},
        {5296 + 45, 10},
        {5296 + 46, 30},
        {5296 + 161 + 46, 70},
        {5296 + 322 + 46, 30},
        {5296 + 483 + 46, 70},
        {5296 + 55, 12},
        {5296 + 56, 35},
        {5296 + 161 + 56, 25},
        {5296 + 75, 16},
        {5296 + 76, 35},
        {5296 + 161 + 76, 30},
        {5296 + 79, 0},
        {5296 + 80, 1},
        {5296 + 81, 0},
        {5296 + 82, 78},
        {5296 + 155, 1},
        {5296 + 157, 78},
        {5296 + 160, 0},
        {5939, 0},
        {5940, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(param_default(param_id(c.id)), c.want) << "id " << c.id;
    // Ids past the last one, 5941 and 0xFFFF, return 0.
    EXPECT_EQ(param_default(5941), 0);
    EXPECT_EQ(param_default(0xFFFF), 0);
}

TEST(Defaults, FillClearsAndStopsAtCount)
{
    // Four extra guard words set to 0xEEEE show that fill_defaults writes exactly count words.
    std::vector<uint16_t> t(PARAM_COUNT + 4, 0xEEEE);
    fill_defaults(t.data(), PARAM_COUNT);
    EXPECT_EQ(t[1], 0);
    EXPECT_EQ(t[4853], 900);
    EXPECT_EQ(t[PARAM_COUNT], 0xEEEE); // nothing past count
    // Every word that was filled must equal param_default of its index.
    for (int i = 0; i < PARAM_COUNT; i++)
        ASSERT_EQ(t[size_t(i)], param_default(param_id(i))) << i;

    std::vector<uint16_t> small(100, 0xEEEE);
    // A count of 64 fills only the first 64 words and leaves the guard at index 64.
    fill_defaults(small.data(), 64);
    EXPECT_EQ(small[63], param_default(63)); // input 0 code 0
    EXPECT_EQ(small[64], 0xEEEE);
}

namespace {

struct preset_file : ::testing::Test {
    // The temporary directory is made under /tmp, and TMPDIR is then pointed at it so
    // preset_file_sync writes preset.bin there.
    char dir[64] = "/tmp/kl57_preset_XXXXXX";
    std::string path;
    std::string old_tmpdir;
    bool had_tmpdir = false;
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(dir), nullptr);
        // The old TMPDIR is saved so TearDown can restore it, or unset it if there was none.
        if (const char *t = std::getenv("TMPDIR")) {
            had_tmpdir = true;
            old_tmpdir = t;
        }
        setenv("TMPDIR", dir, 1);
        path = std::string(dir) + "/preset.bin";
    }
    void TearDown() override
    {
        // The preset and the symlink test's target are removed first, because rmdir only removes
        // an empty directory.
        unlink(path.c_str());
        unlink((std::string(dir) + "/target").c_str());
        rmdir(dir);
        if (had_tmpdir)
            setenv("TMPDIR", old_tmpdir.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Sets the file's modification time far back, so that a rewrite shows.
    void age()
    {
        // Sets both the access and the modification time to 1000000 seconds; if mtime still
        // reports that later, the file was not rewritten.
        struct timespec ts[2] = {{1000000, 0}, {1000000, 0}};
        utimensat(AT_FDCWD, path.c_str(), ts, 0);
    }
    time_t mtime()
    {
        struct stat st;
        // Returns -1 if the file cannot be stat'ed.
        return stat(path.c_str(), &st) == 0 ? st.st_mtime : -1;
    }
    // 196608 is 12 × 16384. Every block must equal the first one, and its last two bytes hold
    // frame_crc over its first 16382 bytes, low byte first. The defaults are stored as
    // little-endian words, and bytes 11882 through 16381 must be zero.
    void check_layout()
    {
        std::string f = slurp(path);
        ASSERT_EQ(f.size(), 196608u);
        const uint8_t *p = reinterpret_cast<const uint8_t *>(f.data());
        for (int b = 0; b < 12; b++) {
            const uint8_t *blk = p + 16384 * b;
            ASSERT_EQ(std::memcmp(blk, p, 16384), 0) << "block " << b;
            uint16_t crc = frame_crc(blk, 16382);
            EXPECT_EQ(blk[16382], crc & 0xFF);
            EXPECT_EQ(blk[16383], crc >> 8);
        }
        for (int i = 0; i < PARAM_COUNT; i++)
            ASSERT_EQ(p[2 * i] | (p[2 * i + 1] << 8), param_default(param_id(i))) << i;
        for (int i = 11882; i < 16382; i++)
            ASSERT_EQ(p[i], 0) << i;
    }
};

} // namespace

TEST_F(preset_file, WrittenOnceThenLeftAlone)
{
    // A return of 1 means the file was written, 0 means it was left as it was.
    EXPECT_EQ(preset_file_sync(preset_file_name), 1);
    check_layout();
    age();
    EXPECT_EQ(preset_file_sync(preset_file_name), 0);
    EXPECT_EQ(mtime(), 1000000);
}

TEST_F(preset_file, DamagedFileIsRewritten)
{
    // Each case damages a copy of the good file in one way: emptied, one byte short, one byte
    // long, a flipped bit in the last block, a changed CRC byte at the end of the first block, or
    // a padding byte set.
    struct damage {
        const char *what;
        void (*apply)(std::string &);
    } cases[] = {
        {"empty", [](std::string &f) { f.clear(); }},
        {"truncated", [](std::string &f) { f.resize(f.size() - 1); }},
        {"longer", [](std::string &f) { f.push_back(0); }},
        {"byte in block 12", [](std::string &f) { f[16384 * 11 + 5000] ^= 1; }},
        {"crc of block 1", [](std::string &f) { f[16383] ^= 0x80; }},
        {"padding", [](std::string &f) { f[16344] = 1; }},
    };
    ASSERT_EQ(preset_file_sync(preset_file_name), 1);
    const std::string good = slurp(path);
    for (auto &c : cases) {
        std::string f = good;
        c.apply(f);
        // trunc makes the shorter versions really shrink the file.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << f;
        age();
        EXPECT_EQ(preset_file_sync(preset_file_name), 1) << c.what;
        EXPECT_EQ(slurp(path), good) << c.what;
        // The new mtime shows the file was written again, not just found equal after the damage
        // was undone.
        EXPECT_NE(mtime(), 1000000) << c.what;
    }
}

TEST_F(preset_file, TempDirRules)
{
    char out[64];
    setenv("TMPDIR", "/some/dir/", 1);
    // The return value is the length of "/some/dir/"; a missing trailing slash is added, and an
    // empty or unset TMPDIR gives "/tmp/".
    EXPECT_EQ(preset_temp_dir(out, sizeof out), 10);
    EXPECT_STREQ(out, "/some/dir/");
    setenv("TMPDIR", "/some/dir", 1);
    preset_temp_dir(out, sizeof out);
    EXPECT_STREQ(out, "/some/dir/");
    setenv("TMPDIR", "", 1);
    preset_temp_dir(out, sizeof out);
    EXPECT_STREQ(out, "/tmp/");
    unsetenv("TMPDIR");
    preset_temp_dir(out, sizeof out);
    EXPECT_STREQ(out, "/tmp/");
    // "/tmp/" and its NUL need 6 bytes, so a 5-byte buffer gives 0.
    EXPECT_EQ(preset_temp_dir(out, 5), 0);

    setenv("TMPDIR", "/nonexistent/kl57/", 1);
    // When the directory does not exist, preset_file_sync returns -1.
    EXPECT_EQ(preset_file_sync(preset_file_name), -1);
}

// The temporary directory is shared: a planted symbolic link is not followed.
TEST_F(preset_file, SymlinkIsNotFollowed)
{
    // preset.bin is made a symbolic link to target; the sync must return -1 and leave the target's
    // contents as they were.
    std::string target = std::string(dir) + "/target";
    std::ofstream(target) << "precious";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    EXPECT_EQ(preset_file_sync(preset_file_name), -1);
    EXPECT_EQ(slurp(target), "precious");
}
