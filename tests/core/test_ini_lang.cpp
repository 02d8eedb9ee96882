/*
 * Tests the INI reader and writer and the language layer built on them. ini_lookup is exercised on
 * text held in memory, and ini_get and ini_set on files in a temporary working directory.
 * lang_register, lang_select and lang_text are tested against the English table. lang_load,
 * lang_save, lang_startup and lang_choose are shown picking a language from the settings file or
 * from the locale variables.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/protocol/lang.h"
#include "platform/ini.h"
#include "tests/core/file_text.h"

namespace {

// Runs each test in a fresh empty directory, since the settings file is "./nativecfg.ini".
struct in_temp_dir : ::testing::Test {
    // mkdtemp replaces the XXXXXX in place, so dir holds the real path once SetUp has run.
    char dir[64] = "/tmp/kl57_core_XXXXXX";
    char old[4096];
    void SetUp() override
    {
        // The old working directory is saved before the chdir so TearDown can return to it.
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        ASSERT_NE(mkdtemp(dir), nullptr);
        ASSERT_EQ(chdir(dir), 0);
    }
    void TearDown() override
    {
        // Only the two file names these tests write are removed; rmdir then succeeds only if
        // nothing else was left in the directory.
        std::remove("nativecfg.ini");
        std::remove("x.ini");
        ASSERT_EQ(chdir(old), 0);
        rmdir(dir);
    }
    // Whatever ini_get puts in out is returned; a missing file or key yields def.
    std::string get(const char *path, const char *sec, const char *key, const char *def = "?")
    {
        char out[64];
        ini_get(path, sec, key, def, out, sizeof out);
        return out;
    }
};

} // namespace

TEST(Ini, LookupRules)
{
    // Traced: the comment line and "top" before any header are skipped; "[ App ]" with spaces and
    // CRLF matches "app"; "broken line", "=novalue" and "[unclosed" are passed over without
    // leaving that section; the later "[app]" is searched as well.
    const char text[] = "; comment\n"
                        "top=ignored\n"
                        "[Other]\nLANG=xx\n"
                        "[ App ]\r\n"
                        "  Lang =  en  \r\n"
                        "broken line\n"
                        "=novalue\n"
                        "[unclosed\n"
                        "DEBUG=yes\n"
                        "[app]\n"
                        "later=1\n";
    struct {
        const char *sec, *key, *want;
    } cases[] = {
        {"app", "LANG", "en"},                            // case-insensitive, trimmed, CRLF
        {"APP", "lang", "en"},   {"app", "DEBUG", "yes"}, // a broken header does not end the section
        {"app", "later", "1"},                            // a repeated section is searched too
        {"other", "lang", "xx"}, {"app", "top", "def"},   {"missing", "LANG", "def"},
        {"app", "", "def"},
    };
    for (auto &c : cases) {
        char out[16];
        // sizeof text - 1 leaves out the terminating NUL.
        ini_lookup(text, sizeof text - 1, c.sec, c.key, "def", out, sizeof out);
        EXPECT_STREQ(out, c.want) << c.sec << "/" << c.key;
    }
    // Values are cut to the buffer.
    char small[4];
    // The return value is the number of characters written: "yes" exactly fills a 4-byte buffer
    // with its NUL, and a 3-byte buffer holds "en" from "en" or from "english".
    EXPECT_EQ(ini_lookup(text, sizeof text - 1, "app", "debug", "", small, sizeof small), 3);
    EXPECT_STREQ(small, "yes");
    char tiny[3];
    EXPECT_EQ(ini_lookup(text, sizeof text - 1, "app", "lang", "", tiny, sizeof tiny), 2);
    ini_lookup("[app]\nlang=english\n", 19, "app", "lang", "", tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "en");
}

TEST_F(in_temp_dir, SetCreatesFileAndPreservesEverythingElse)
{
    EXPECT_EQ(get("x.ini", "app", "LANG", "none"), "none"); // missing file
    ASSERT_TRUE(ini_set("x.ini", "app", "LANG", "en"));
    // A new file gets the section header and the key, with LF line ends.
    EXPECT_EQ(slurp("x.ini"), "[app]\nLANG=en\n");

    spit("x.ini",
         "# mine\n[net]\nip=1.2.3.4\n[APP]\nDEBUG=yes\nlang = zh-cn\n\n[tail]\nk=v\njunk\n");
    // Section and key match without regard to case; the line "lang = zh-cn" is replaced by LANG=en
    // in the caller's spelling, and the comment, the other sections, the blank line and the junk
    // line all stay as they were.
    ASSERT_TRUE(ini_set("x.ini", "App", "LANG", "en"));
    EXPECT_EQ(slurp("x.ini"),
              "# mine\n[net]\nip=1.2.3.4\n[APP]\nDEBUG=yes\nLANG=en\n\n[tail]\nk=v\njunk\n");
    // A key that is new to an existing section goes after that section's last key, before the
    // blank line.
    ASSERT_TRUE(ini_set("x.ini", "app", "NEW", "1"));
    EXPECT_EQ(slurp("x.ini"),
              "# mine\n[net]\nip=1.2.3.4\n[APP]\nDEBUG=yes\nLANG=en\nNEW=1\n\n[tail]\nk=v\njunk\n");
    // Only lookup is checked for a new section, not where it lands; the other sections must still
    // read back.
    ASSERT_TRUE(ini_set("x.ini", "new", "a", "b"));
    EXPECT_EQ(get("x.ini", "NEW", "A"), "b");
    EXPECT_EQ(get("x.ini", "tail", "k"), "v");
    EXPECT_EQ(get("x.ini", "net", "ip"), "1.2.3.4");

    // CRLF files stay CRLF.
    spit("x.ini", "[app]\r\nLANG=zh-cn\r\n");
    ASSERT_TRUE(ini_set("x.ini", "app", "lang", "en"));
    // The key is written as the caller spells it, here "lang", and the line ending stays CRLF.
    EXPECT_EQ(slurp("x.ini"), "[app]\r\nlang=en\r\n");

    // A line break cannot be smuggled in through a value.
    EXPECT_FALSE(ini_set("x.ini", "app", "LANG", "en\n[evil]"));
    EXPECT_EQ(slurp("x.ini"), "[app]\r\nlang=en\r\n");
}

TEST(Lang, TableShape)
{
    // Walks lang_rows_en up to the row with a null key, counting all rows and the rows whose text
    // is null.
    int rows = 0, without_text = 0;
    for (const lang_row *r = lang_rows_en; r->key; r++, rows++)
        if (!r->text)
            without_text++;
    EXPECT_EQ(rows, LANG_EN_ROWS);
    EXPECT_EQ(without_text, 9);
    // The nine rows without text are exactly indices 108 to 116.
    for (int i = 108; i <= 116; i++)
        EXPECT_EQ(lang_rows_en[i].text, nullptr) << i;
    EXPECT_STREQ(lang_rows_en[0].key, "主页");
    EXPECT_STREQ(lang_rows_en[187].key, "保存场景%d. 是否继续?");
    // Rows 10 and 61 have the same key, so keys in the table are not unique.
    EXPECT_STREQ(lang_rows_en[10].key, "关");
    EXPECT_STREQ(lang_rows_en[61].key, "关");
}

TEST(Lang, Lookup)
{
    lang_record bad[] = {{nullptr, nullptr}};
    // A null list and a list that holds only the terminator are both rejected with -1.
    EXPECT_EQ(lang_register(nullptr), -1);
    EXPECT_EQ(lang_register(bad), -1);
    ASSERT_EQ(lang_register(lang_list), 0);

    // The first registered language is current: English.
    struct {
        const char *zh, *en;
    } english[] = {
        {"主页", "HOME"},
        {"分层%d", "LAYER%d"},
        {"群组%d", "DCA%d"},
        {"林克-瑞尔", "LINKWITZ\n-RILEY"},
        {"正相", "0"},
        {"关", "OFF"},
        {"调用场景%d. 是否继续?", "Call scene %d. Continue?"},
        {"导出场景成功!: EXPORT SCENE SUCCESS!", "导出场景成功!: EXPORT SCENE SUCCESS!"},
        {"我的吉他", "我的吉他"}, // a user's name
        {"", ""},
    };
    // Known keys give the English text; strings that are not in the table, such as a user's
    // channel name or the empty string, come back as passed.
    for (auto &c : english)
        EXPECT_STREQ(lang_text(c.zh), c.en) << c.zh;

    // An unknown code returns -1 and leaves the current language in place.
    EXPECT_EQ(lang_select("fr"), -1);
    EXPECT_STREQ(lang_text("主页"), "HOME"); // unchanged
    // After zh-cn is selected, lang_text returns every string as passed.
    ASSERT_EQ(lang_select("zh-cn"), 0);
    for (auto &c : english)
        EXPECT_STREQ(lang_text(c.zh), c.zh);

    // A language without a table falls back to the first registered one.
    static const lang_record no_table[] = {
        {"en", lang_rows_en}, {"xx", nullptr}, {nullptr, nullptr}};
    // The second lang_register installs the new list; "xx" has a null table, so its text comes
    // from en, the first record.
    ASSERT_EQ(lang_register(no_table), 0);
    ASSERT_EQ(lang_select("xx"), 0);
    EXPECT_STREQ(lang_text("监听"), "SOLO");
}

TEST_F(in_temp_dir, LangLoadSaveAndStartup)
{
    // With the locale variables cleared, only the settings file can decide.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        unsetenv(name);
    // With no settings file, lang_load gives "zh-cn" and lang_startup leaves lang_en false.
    EXPECT_STREQ(lang_load(), "zh-cn"); // no file
    lang_startup();
    EXPECT_FALSE(lang_en);
    EXPECT_STREQ(lang_text("主页"), "主页");

    // lang_save and lang_load round-trip the code through the settings file in the current
    // directory.
    ASSERT_TRUE(lang_save("en"));
    EXPECT_STREQ(lang_load(), "en");
    lang_startup();
    EXPECT_TRUE(lang_en);
    EXPECT_STREQ(lang_text("主页"), "HOME");

    // An empty LANG value counts as no value, so the default "zh-cn" comes back.
    spit("nativecfg.ini", "[app]\nDEBUG=no\nLANG=\n");
    EXPECT_STREQ(lang_load(), "zh-cn");
    spit("nativecfg.ini", "[app]\nLANG=english\n");
    lang_startup();
    EXPECT_FALSE(lang_en);                   // only exactly "en" counts
    EXPECT_STREQ(lang_text("主页"), "HOME"); // unknown code keeps the first language
    spit("nativecfg.ini", "[app]\nLANG=averyveryverylongcode\n");
    // A longer code is cut to 11 characters plus the NUL.
    EXPECT_EQ(std::strlen(lang_load()), 11u); // 12-byte buffer
}

// The settings file's key wins; without it the locale decides, as on Linux.
TEST_F(in_temp_dir, LanguageFollowsTheLocaleWhenTheFileIsSilent)
{
    // Traced from the cases: LC_ALL, then LC_MESSAGES, then LANG is used, skipping unset or empty
    // ones; zh_CN and zh_TW give zh-cn, but zhx_YY gives en; C, C.UTF-8, POSIX and no value give
    // zh-cn; any other language gives en; a non-empty key in the file overrides them all.
    const struct {
        const char *lc_all, *lc_messages, *lang, *file;
        const char *expected;
    } cases[] = {
        {nullptr, nullptr, "en_GB.UTF-8", nullptr, "en"},
        {nullptr, nullptr, "en", nullptr, "en"},
        {nullptr, nullptr, "de_DE.UTF-8", nullptr, "en"},
        {nullptr, nullptr, "zh_CN.UTF-8", nullptr, "zh-cn"},
        {nullptr, nullptr, "zh_TW", nullptr, "zh-cn"},
        {nullptr, nullptr, "C", nullptr, "zh-cn"},
        {nullptr, nullptr, "C.UTF-8", nullptr, "zh-cn"},
        {nullptr, nullptr, "POSIX", nullptr, "zh-cn"},
        {nullptr, nullptr, nullptr, nullptr, "zh-cn"},
        {nullptr, nullptr, "", nullptr, "zh-cn"},
        {nullptr, nullptr, "zhx_YY", nullptr, "en"},
        {"zh_CN.UTF-8", "en_US", "en_US", nullptr, "zh-cn"}, // LC_ALL first
        {"", "en_US", "zh_CN", nullptr, "en"},               // then LC_MESSAGES
        {nullptr, nullptr, "en_US.UTF-8", "zh-cn", "zh-cn"}, // the file wins
        {nullptr, nullptr, "zh_CN.UTF-8", "en", "en"},
        {nullptr, nullptr, "zh_CN.UTF-8", "", "zh-cn"}, // an empty key is no key
    };
    for (const auto &c : cases) {
        // Each failure is tagged with the case's LANG and file values.
        SCOPED_TRACE(std::string(c.lang ? c.lang : "(none)") + " / " + (c.file ? c.file : "-"));
        const char *values[] = {c.lc_all, c.lc_messages, c.lang};
        const char *names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        for (int i = 0; i < 3; i++) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        // The file is removed each round, so a case without one really has none.
        std::remove("nativecfg.ini");
        if (c.file)
            spit("nativecfg.ini", std::string("[app]\nLANG=") + c.file + "\n");
        lang_startup();
        EXPECT_STREQ(lang_choose(), c.expected);
        // lang_en must be true exactly when the chosen code is "en".
        EXPECT_EQ(lang_en, std::strcmp(c.expected, "en") == 0);
    }
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        unsetenv(name);
}
