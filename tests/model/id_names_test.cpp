/*
 * Checks load_id_names, which reads an enumeration from a C header and maps each id to its name,
 * and id_names_startup, which loads id_32ch.h from the working directory and prints a success
 * line. enum_text writes headers with comments and braces around the list; a list is accepted only
 * with 4990 entries ending in ID_M0_END, and any failed load leaves every id reading ID_UNDEF.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// Both headers together must compile: the enumeration may not reuse a name.
#include "app/protocol/id_32ch.h"
#include "app/protocol/param_id.h"
#include "app/protocol/param_meta.h"

namespace {

std::string source_path(const char *rel)
{
    // KL57_SOURCE_DIR points at the source tree when set; otherwise paths are taken from the
    // working directory.
    const char *root = std::getenv("KL57_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + rel;
}

std::string write_header(const std::string &body)
{
    // Each call overwrites the same file in the test temp folder.
    std::string path = ::testing::TempDir() + "id_names_case.h";
    FILE *f = std::fopen(path.c_str(), "wb");
    std::fputs(body.c_str(), f);
    std::fclose(f);
    return path;
}

std::string enum_text(int count, const char *last)
{
    // The leading block comment holds braces and the #define sits before the list, so only the
    // typedef list may be taken as the names.
    std::string s = "/* head { } */\n#define X 1\ntypedef enum {\n";
    for (int i = 0; i < count - 1; i++)
        s += "  N" + std::to_string(i) + (i % 7 ? ", // c" : ", /* x, y */") + "\n";
    s += std::string("  ") + last + "\n} e;\nenum other { A, B };\n";
    return s;
}

TEST(IdNames, HeaderInTheTree)
{
    ASSERT_TRUE(load_id_names(source_path("app/protocol/id_32ch.h").c_str()));
    // 4989 is the last id with a name; 4990 and ID_LAST both read ID_UNDEF.
    EXPECT_STREQ(id_name(4989), "ID_M0_END");
    EXPECT_STREQ(id_name(id_of(CH_INPUT, 2, PCODE_FADER)), "ID_IN3_FADER");
    EXPECT_STREQ(id_name(id_of(CH_OUTPUT, 17, PCODE_SOLO)), "ID_MAINR_SOLO");
    EXPECT_STREQ(id_name(id_of(CH_FX, 0, 229)), "ID_FX1_TYPE");
    EXPECT_STREQ(id_name(ID_HEADPHONE), "ID_HEADPHONE_LEVEL");
    EXPECT_STREQ(id_name(4990), "ID_UNDEF");
    EXPECT_STREQ(id_name(ID_LAST), "ID_UNDEF");
    // The enumeration counts the same way as the names.
    EXPECT_EQ(int(ID_IN3_FADER), id_of(CH_INPUT, 2, PCODE_FADER));
    EXPECT_EQ(int(ID_M0_END), 4989);
}

TEST(IdNames, CommentsAreSkipped)
{
    // 4990 entries with ID_M0_END last is the one shape accepted, so N4988 sits just before it.
    ASSERT_TRUE(load_id_names(write_header(enum_text(4990, "ID_M0_END")).c_str()));
    EXPECT_STREQ(id_name(0), "N0");
    EXPECT_STREQ(id_name(8), "N8");
    EXPECT_STREQ(id_name(4988), "N4988");
}

TEST(IdNames, WrongListsAreDiscarded)
{
    const struct {
        int count;
        const char *last;
    } cases[] = {
        {4989, "ID_M0_END"},
        {4991, "ID_M0_END"},
        {4990, "ID_M1_END"},
    };
    // One entry short, one too many, or the wrong final name: each is rejected, and the names of
    // the earlier successful load are dropped as well.
    for (const auto &c : cases) {
        EXPECT_FALSE(load_id_names(write_header(enum_text(c.count, c.last)).c_str()));
        EXPECT_STREQ(id_name(0), "ID_UNDEF");
        EXPECT_STREQ(id_name(4989), "ID_UNDEF");
    }
    EXPECT_FALSE(load_id_names(write_header("enum { A, B };").c_str()));
    testing::internal::CaptureStderr();
    // A missing file fails with exactly this line on stderr.
    EXPECT_FALSE(load_id_names("/nonexistent/id_32ch.h"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error reading file\n");
    EXPECT_STREQ(id_name(1), "ID_UNDEF");
}

} // namespace

namespace {

TEST(IdNames, StartupLooksInTheWorkingDirectory)
{
    std::string dir = ::testing::TempDir() + "id_names_startup";
    std::filesystem::create_directories(dir);
    std::string header = dir + "/id_32ch.h";
    FILE *f = std::fopen(header.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(enum_text(4990, "ID_M0_END").c_str(), f);
    std::fclose(f);

    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    testing::internal::CaptureStdout();
    id_names_startup();
    std::string out = testing::internal::GetCapturedStdout();
    // Going back to the old directory before any check means a failing check cannot leave later
    // tests in the temp folder.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(out, "parse id enum success!!!!\n");
    EXPECT_STREQ(id_name(5), "N5");
}

} // namespace
