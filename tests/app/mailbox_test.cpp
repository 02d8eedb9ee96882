// The import mailbox between a dialog thread and the main thread, and the scene
// files written and read through a stand-in dialog program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

#include "app/pending.h"
#include "app/scene_files.h"
#include "app_fixture.h"
#include "platform/file_dialog.h"

TEST(ImportMailbox, EveryTextArrivesOnceOrIsReplacedUnderTwoThreads)
{
    while (char *t = import_mailbox_take())
        std::free(t);
    constexpr int N = 20000;
    std::atomic<bool> done {false};
    std::thread producer([&] {
        for (int i = 0; i < N; i++) {
            char *t = static_cast<char *>(std::malloc(16));
            std::snprintf(t, 16, "%d", i);
            import_mailbox_put(t);
        }
        done = true;
    });
    // Texts taken come in increasing order (a newer one replaces an older one
    // that was not taken yet), never twice; the last one is always there.
    int last = -1;
    int taken = 0;
    for (;;) {
        bool finished = done.load();
        char *t = import_mailbox_take();
        if (t) {
            int v = std::atoi(t);
            EXPECT_GT(v, last);
            last = v;
            taken++;
            std::free(t);
        } else if (finished) {
            break;
        }
    }
    producer.join();
    EXPECT_EQ(last, N - 1);
    EXPECT_GT(taken, 0);
    import_mailbox_put(nullptr);
    EXPECT_EQ(import_mailbox_take(), nullptr);
}

TEST(SceneFiles, DefaultExtension)
{
    struct {
        const char *in, *out;
    } cases[] = {{"/a/b", "/a/b.scn"},
                 {"/a/b.json", "/a/b.json"},
                 {"/a.d/b", "/a.d/b.scn"},
                 {"x", "x.scn"},
                 {"/a/", "/a/"}};
    for (auto &c : cases) {
        char p[64];
        std::snprintf(p, sizeof p, "%s", c.in);
        EXPECT_TRUE(add_default_extension(p, sizeof p));
        EXPECT_STREQ(p, c.out);
    }
    char small[6] = "abcde";
    EXPECT_FALSE(add_default_extension(small, sizeof small));
}

// A stand-in "zenity" on the PATH answers with a path; export writes the file,
// import reads it back into the mailbox, both on threads of their own.
TEST(SceneFiles, ExportAndImportThroughTheDialogProgram)
{
    std::string dir = make_temp_dir();
    std::string tool = dir + "/zenity";
    std::string target = dir + "/out"; // no extension: ".scn" is added on saving
    {
        std::ofstream s(tool);
        s << "#!/bin/sh\n"
             "echo \"$@\" >> '"
          << dir
          << "/args'\n"
             "case \"$*\" in *--save*) echo '"
          << target << "';; *) echo '" << target << ".scn';; esac\n";
    }
    ASSERT_EQ(chmod(tool.c_str(), 0755), 0);
    std::string path = dir + ":" + (getenv("PATH") ? getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    setenv("KL57_FILE_DIALOG", "zenity", 1);
    ASSERT_EQ(file_dialog_tool(), dialog_tool::zenity);

    import_mailbox_put(nullptr);
    scene_export_start("{\"code\":\"0xE002\"}");
    std::string file = target + ".scn";
    std::string written;
    // The export thread writes the whole text, scrambled; wait for it (bounded),
    // undo the scramble and compare.
    EXPECT_TRUE(wait_until([&] {
        std::ifstream in(file, std::ios::binary);
        written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        scene_scramble(reinterpret_cast<uint8_t *>(written.data()), written.size());
        return written == "{\"code\":\"0xE002\"}";
    })) << written;

    scene_import_start();
    char *text = nullptr;
    ASSERT_TRUE(wait_until([&] { return (text = import_mailbox_take()) != nullptr; }));
    EXPECT_STREQ(text, "{\"code\":\"0xE002\"}");
    std::free(text);

    std::ifstream a(dir + "/args");
    std::string args((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>());
    EXPECT_NE(args.find("--save --confirm-overwrite"), std::string::npos);
    EXPECT_NE(args.find("--file-filter=SCN Files (*.scn) | *.scn"), std::string::npos);
    std::system(("rm -rf '" + dir + "'").c_str());
}
