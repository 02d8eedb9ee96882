// The scene page and its transfers against a fake datacenter: the exact
// requests of the export and the upload, the file dialog's outcomes, the import
// checks as the page shows them, and the refusals.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#include "app/link_status.h"
#include "app/page.h"
#include "app/protocol/frame.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_names.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/xfer.h"
#include "app/scenes/scene_file.h"
#include "app/scenes/scene_ops.h"
#include "app/scenes/scene_page.h"
#include "app/scenes/scene_xfer.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "gui/headless.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "platform/file_dialog.h"
#include "platform/text_edit.h"
#include "tests/scenes/scenes_fixture.h"
#include "tests/scenes/ui_fixture.h"

namespace {

// Each test gets a fresh temporary folder for files it writes. The file dialog is replaced by the
// in-window path entry, which the helpers below type into.
class ScenePageTest : public SceneUiTest {
protected:
    gui::obj *view = nullptr;
    std::string dir;

    void SetUp() override
    {
        // No desktop dialog: the path entry inside the window.
        setenv("KL57_FILE_DIALOG", "none", 1);
        SceneUiTest::SetUp();
        dir = make_temp_dir();
    }
    void TearDown() override
    {
        // An entry left open, for instance by a test that stopped early, is closed before the
        // shared teardown.
        if (text_edit_active())
            text_edit_cancel();
        SceneUiTest::TearDown();
    }
    // The current scene goes into the store before the page is built, so the title and the checked
    // label start from it.
    void show(int current = 0)
    {
        param_store[ID_CUR_SCENE] = uint16_t(current);
        view = show_scene_page();
        ASSERT_NE(view, nullptr);
    }
    // Scenes are picked by clicking their name label, whose numbers start at 1, and buttons are
    // pressed by clicking the page's button of that index.
    void pick(int n) { click(scene_page_name_label(view, n)); }
    void press(int button) { click(scene_page_button(view, button)); }
    // Types a path into the path entry and accepts it.
    void enter_path(const std::string &path)
    {
        ASSERT_TRUE(text_edit_active());
        text_edit_control(0x01); // Ctrl+A: the initial path goes
        text_edit_type(path.c_str());
        // The carriage return accepts the typed path, as Enter would.
        text_edit_control('\r');
    }
    // Runs until pred() or about 10 s of the test clock, with at least 2 s of
    // real time for the file threads.
    template <class P> bool run_until(P pred)
    {
        // 2000 passes of 5 ms on the test clock is 10 s, and the 1 ms sleep each time gives the
        // file threads real time to run.
        for (int i = 0; i < 2000 && !pred(); i++) {
            run(5);
            usleep(1000);
        }
        // pred() is checked once more, so a condition that turns true on the last pass still
        // counts.
        return pred();
    }
    // The export first gathers the scene from the mixer; the path entry opens only after the word
    // and name requests, as the export test shows.
    void export_to_dialog(int n)
    {
        pick(n);
        press(SCENE_BTN_EXPORT);
        ASSERT_TRUE(run_until([] { return text_edit_active(); }));
    }
};

// A transfer request decoded from its payload: byte 0 is the scene, byte 1 the count and bytes 2
// and 3 the big-endian start. For example {3, 60, 0x17, 0x34} gives scene 3, count 60 and start
// 5940.
struct word_request {
    int scene, count, start;
};

std::vector<word_request> word_requests(const std::vector<sent_frame> &frames)
{
    std::vector<word_request> out;
    for (const sent_frame &f : frames)
        out.push_back({f.payload[0], f.payload[1], f.payload[2] << 8 | f.payload[3]});
    return out;
}

// The fixture file and its text both go through scene_scramble in these tests: applied to a stored
// file it gives text that scene_file_parse accepts, and applied to that text it gives back the
// stored form, as the oversize test relies on.
std::string import_text(const char *name)
{
    return [&] {
        std::string bytes = slurp(fixture_path(name));
        scene_scramble(reinterpret_cast<uint8_t *>(bytes.data()), bytes.size());
        return bytes;
    }();
}

// The text arrives in the mailbox as a heap copy, as if a file read had finished; the test keeps
// no pointer to it.
void put_mailbox(const std::string &text) { import_mailbox_put(strdup(text.c_str())); }

} // namespace

TEST_F(ScenePageTest, ShowsNamesAndTheCurrentSceneFollowsTheMixer)
{
    // scene_names is indexed from 0 and the labels from 1, so slot 6 shows as label 7. An empty
    // slot, such as label 1 here, shows the "Mode" default.
    std::strcpy(scene_names[6], "Matinee");
    show(2);
    EXPECT_STREQ(scene_page_title(view), "Current mode: 2");
    EXPECT_TRUE(gui::obj_has_state(scene_page_name_label(view, 2), gui::state_checked));
    EXPECT_STREQ(gui::label_text(scene_page_name_label(view, 7)), "Matinee");
    EXPECT_STREQ(gui::label_text(scene_page_name_label(view, 1)), "Mode1");
    // The current scene is read again whenever the page is shown.
    EXPECT_TRUE(queue_has(&read_pending, ID_CUR_SCENE));

    // The change frame carries the parameter id and then its value, both big-endian. The page
    // follows it: the title changes and the check mark moves from 2 to 9.
    receive(MSG_CHANGE, {0x13, 0x73, 0x00, 0x09}); // 4979 = 9, reported
    EXPECT_STREQ(scene_page_title(view), "Current mode: 9");
    EXPECT_FALSE(gui::obj_has_state(scene_page_name_label(view, 2), gui::state_checked));
    EXPECT_TRUE(gui::obj_has_state(scene_page_name_label(view, 9), gui::state_checked));
    // A scene name frame is the scene number followed by the name's bytes, with no terminator.
    receive(MSG_SCENE_NAME, {12, 'E', 'n', 'c'});
    EXPECT_STREQ(gui::label_text(scene_page_name_label(view, 12)), "Enc");
}

// With scene 0 current and nothing picked, each button from rename to export in turn answers with
// the toast and starts nothing.
TEST_F(ScenePageTest, EveryButtonWantsASelectedScene)
{
    show(0);
    for (int b = SCENE_BTN_RENAME; b <= SCENE_BTN_EXPORT; b++) {
        toast_hide();
        press(b);
        EXPECT_STREQ(toast_text(), "Please select a scene!") << b;
    }
    run(500);
    // Neither a read request nor the path entry may appear: no button got past the check.
    EXPECT_TRUE(sent.empty() || sent_with(MSG_XFER_READ).empty());
    EXPECT_FALSE(scene_export_busy());
    EXPECT_FALSE(text_edit_active());
}

TEST_F(ScenePageTest, RenameSendsTheNewName)
{
    show(1);
    pick(4);
    press(SCENE_BTN_RENAME);
    ASSERT_TRUE(text_edit_active());
    text_edit_control(0x01);
    text_edit_type("Late show");
    text_edit_control('\r');
    EXPECT_STREQ(gui::label_text(scene_page_name_label(view, 4)), "Late show");
    run(100);
    auto writes = sent_with(MSG_SCENE_RENAME);
    ASSERT_EQ(writes.size(), 1u);
    // The rename payload is the scene number, then the new name with no length byte and no
    // terminator.
    EXPECT_EQ(std::string(writes[0].payload.begin() + 1, writes[0].payload.end()), "Late show");
    EXPECT_EQ(writes[0].payload[0], 4);
}

TEST_F(ScenePageTest, ExportRequestsEveryWordNameAndTheSceneNameThenWritesTheFile)
{
    // With datacenter set, the fake mixer answers the transfer requests.
    datacenter = true;
    show(1);
    export_to_dialog(3);
    EXPECT_TRUE(busy_shown() == false); // the overlay goes while the dialog is open
    // Words: starts 0, 60, ... 5940 and 5941; each request carries the size of the
    // chunk before it (60, then 1 for the request past the table).
    auto words = word_requests(sent_with(MSG_XFER_READ));
    // 100 chunks of 60 words start at 0 through 5940, and one more request follows at 5941, past
    // the table.
    ASSERT_EQ(words.size(), 101u);
    for (int i = 0; i <= 99; i++) {
        EXPECT_EQ(words[i].start, 60 * i);
        EXPECT_EQ(words[i].count, 60);
        EXPECT_EQ(words[i].scene, 3);
    }
    EXPECT_EQ(words[100].start, 5941);
    EXPECT_EQ(words[100].count, 1);
    auto names = sent_with(MSG_XFER_NAME_READ);
    // One channel-name read for each of the 64 names, with the scene and the name index as
    // payload.
    ASSERT_EQ(names.size(), 64u);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(names[i].payload, (std::vector<uint8_t> {3, uint8_t(i)}));
    // The scene's own name is asked for once.
    EXPECT_EQ(sent_with(MSG_XFER_SCENE_NAME).size(), 1u);
    EXPECT_FALSE(toast_visible()); // nothing said before the file exists

    std::string path = dir + "/out";
    enter_path(path);
    ASSERT_TRUE(run_until([] { return !scene_export_busy(); }));
    EXPECT_STREQ(toast_text(), "Export success!");
    // The path was typed as "out", and the file is written as "out.scn".
    std::string text = slurp(path + ".scn");
    scene_scramble(reinterpret_cast<uint8_t *>(text.data()), text.size());
    auto scene = std::make_unique<scene_file_data>();
    // 0x3A is the type the file must carry: the refusal test changes it to 0x3B and gets "Wrong
    // device code!".
    ASSERT_EQ(scene_file_parse(text.data(), text.size(), 0xE002, 0x3A, scene.get()), SCENE_OK);
    EXPECT_EQ(scene->num, 3);
    EXPECT_STREQ(scene->name, "Sc");
    EXPECT_STREQ(scene->names[13], "N3");
    EXPECT_EQ(scene->words[0], 0x1200);
    EXPECT_EQ(scene->words[61], 0x1201);
    EXPECT_EQ(scene->words[5940], 0x1200);
}

// Only an attempt to write the file is reported. Cancelling the path entry ends the export without
// any toast.
TEST_F(ScenePageTest, ExportSaysOnlyWhatHappenedToTheFile)
{
    datacenter = true;
    show(1);
    // Cancelled: nothing is said.
    export_to_dialog(2);
    text_edit_cancel();
    ASSERT_TRUE(run_until([] { return !scene_export_busy(); }));
    run(100);
    EXPECT_FALSE(toast_visible());
    // A file that cannot be written.
    export_to_dialog(2);
    // The folder does not exist, so the write fails after the scene data has already been
    // gathered.
    enter_path(dir + "/no/such/folder/x.scn");
    ASSERT_TRUE(run_until([] { return !scene_export_busy(); }));
    EXPECT_STREQ(toast_text(), "Export fail!");
}

TEST_F(ScenePageTest, TransferWithoutRepliesFailsAfterThreeSecondsNotAtOnce)
{
    // Long after any earlier reply: the no-reply time counts from the start, in
    // both directions.
    struct direction {
        bool is_export;
        uint8_t request;
        const char *progress, *failed;
    };
    const direction directions[] = {
        {true, MSG_XFER_READ, "Exporting scene 6...", "Export fail!"},
        {false, MSG_XFER_WRITE, "Importing into scene 6...", "Import fail!"},
    };
    show(1);
    pick(6);
    for (const direction &d : directions) {
        // The 5 s pause leaves any earlier reply far behind, so a failure at once would mean the
        // timeout counted from that reply rather than from this start.
        run(5000);
        sent.clear();
        toast_hide();
        if (d.is_export) {
            press(SCENE_BTN_EXPORT);
        } else {
            press(SCENE_BTN_IMPORT);
            // Cancelling the entry and filling the mailbox stands in for the dialog reading the
            // file.
            text_edit_cancel(); // the file arrives as if the dialog had read it
            put_mailbox(import_text("scene3_a.scn"));
            run(20);
        }
        auto step = [&] { return d.is_export ? scene_export_step() : scene_import_step(); };
        ASSERT_TRUE(busy_shown()) << d.progress;
        EXPECT_EQ(busy_text(), d.progress);
        // At 2.9 s the transfer is still waiting (step 1). At 3.1 s it has given up (step 0) and
        // says why.
        run(2900);
        EXPECT_EQ(step(), 1) << d.progress;
        // Resent about every 100 ms.
        EXPECT_GE(sent_with(d.request).size(), 25u) << d.progress;
        run(200);
        EXPECT_EQ(step(), 0) << d.progress;
        EXPECT_STREQ(toast_text(), d.failed);
        EXPECT_FALSE(busy_shown());
    }
}

TEST_F(ScenePageTest, ImportUploadsTheFileWithinTheTable)
{
    datacenter = true;
    show(1);
    pick(7);
    press(SCENE_BTN_IMPORT);
    ASSERT_TRUE(text_edit_active());
    enter_path(fixture_path("scene3_a.scn"));
    // The file is read on a thread first, so the test waits for the upload to begin before it
    // waits for the upload to end.
    ASSERT_TRUE(run_until([] { return scene_import_busy(); }));
    ASSERT_TRUE(run_until([] { return !scene_import_busy(); }));
    EXPECT_STREQ(toast_text(), "Import success!");

    auto scene = std::make_unique<scene_file_data>();
    std::string text = import_text("scene3_a.scn");
    ASSERT_EQ(scene_file_parse(text.data(), text.size(), 0xE002, 0x3A, scene.get()), SCENE_OK);
    // Every word once, in requests of at most 60 that never reach past 5940.
    auto writes = sent_with(MSG_XFER_WRITE);
    // 99 chunks of 60 plus a last one of 1 make 5941 writes of words, one per parameter, as the
    // seen count below checks.
    ASSERT_EQ(writes.size(), 100u);
    std::vector<int> seen(PARAM_COUNT, 0);
    for (const sent_frame &f : writes) {
        // The write payload is the scene, the count and the big-endian start, then count
        // big-endian words, so a full chunk is 4 + 2 × 60 = 124 bytes.
        int count = f.payload[1], start = f.payload[2] << 8 | f.payload[3];
        EXPECT_EQ(f.payload[0], 7);
        EXPECT_LE(start + count, PARAM_COUNT);
        ASSERT_EQ(f.payload.size(), size_t(4 + 2 * count));
        for (int i = 0; i < count; i++) {
            seen[start + i]++;
            EXPECT_EQ(f.payload[4 + 2 * i] << 8 | f.payload[5 + 2 * i], scene->words[start + i]);
        }
    }
    for (int id = 0; id < PARAM_COUNT; id++)
        ASSERT_EQ(seen[id], 1) << id;
    EXPECT_EQ(writes.back().payload[1], 1);
    auto names = sent_with(MSG_XFER_NAME_WRITE);
    ASSERT_EQ(names.size(), 64u);
    // A name write is the scene, the name index, then the text; name 1 in this fixture is the
    // Chinese one.
    EXPECT_EQ(std::string(names[1].payload.begin() + 2, names[1].payload.end()), "吉他");
    auto scene_name = sent_with(MSG_XFER_SCENE_RENAME);
    ASSERT_EQ(scene_name.size(), 1u);
    EXPECT_EQ(std::string(scene_name[0].payload.begin() + 1, scene_name[0].payload.end()),
              "Matinee");
    EXPECT_EQ(sent_with(MSG_XFER_FINISH).size(), 1u);
    // The scene names are asked for again.
    run(100);
    // After the upload the page asks the mixer for the scene names again.
    EXPECT_FALSE(sent_with(MSG_SCENE_NAME).empty());
}

TEST_F(ScenePageTest, RefusedFilesSayWhyAndUploadNothing)
{
    struct refused {
        std::string text;
        const char *message;
    };
    std::string good = import_text("scene3_a.scn");
    std::string data_number = good;
    // The skip of 8 passes over the 8 characters of "data":", so the quoted data string becomes
    // the number 0. The JSON stays valid, but the data is no longer text.
    size_t at = data_number.find("\"data\":\"");
    size_t end = data_number.find('"', at + 8);
    data_number.replace(at, end + 1 - at, "\"data\":0");
    std::string other_type = good;
    // Only the first "0x3A" in the text, the file's type, is changed.
    other_type.replace(other_type.find("0x3A"), 4, "0x3B");
    const refused cases[] = {
        {"not a scene", "Not a scene file!"},
        {"", "Not a scene file!"}, // what a file over the size limit becomes
        {data_number, "Import fail!"},
        {other_type, "Wrong device code!"},
        {"{\"code\":null,\"type\":\"0x3A\",\"magic\":1,\"scenes\":[]}", "Import fail!"},
    };
    datacenter = true;
    show(1);
    pick(2);
    for (const refused &c : cases) {
        toast_hide();
        // The mailbox skips the dialog, so each case goes straight to the checks, with scene 2
        // picked.
        put_mailbox(c.text);
        run(40);
        EXPECT_STREQ(toast_text(), c.message) << c.text.substr(0, 40);
        EXPECT_FALSE(scene_import_busy());
    }
    // None of the refused files got as far as an upload.
    EXPECT_TRUE(sent_with(MSG_XFER_WRITE).empty());
}

TEST_F(ScenePageTest, AFileOverTheSizeLimitIsRefusedAsNotASceneFile)
{
    // A good scene followed by white space up to 5 MiB: valid JSON, but never
    // read whole.
    std::string text = import_text("scene3_a.scn");
    // 5u << 20 is 5 242 880 bytes, padded with spaces after the scene's JSON.
    text.resize(5u << 20, ' ');
    // The padded text is turned back into the stored form before it is written.
    scene_scramble(reinterpret_cast<uint8_t *>(text.data()), text.size());
    std::string path = dir + "/big.scn";
    spit(path, text);
    datacenter = true;
    show(1);
    pick(4);
    press(SCENE_BTN_IMPORT);
    enter_path(path);
    // Reading 5 MiB on a busy machine takes real time: up to about 20 s of it.
    for (int i = 0; i < 20000 && !toast_visible(); i++) {
        run(5);
        usleep(1000);
    }
    ASSERT_TRUE(toast_visible());
    EXPECT_STREQ(toast_text(), "Not a scene file!");
    run(100);
    EXPECT_FALSE(scene_import_busy());
    EXPECT_TRUE(sent_with(MSG_XFER_WRITE).empty());
}

TEST_F(ScenePageTest, AFileReadWhileThePageIsHiddenWaitsForIt)
{
    datacenter = true;
    show(1);
    pick(5);
    press(SCENE_BTN_IMPORT);
    text_edit_cancel();
    // The scene page is left for two other pages, so the file arrives while it is hidden.
    navigate(root_view, PAGE_HOME, true);
    navigate(root_view, PAGE_LAYER, true);
    put_mailbox(import_text("scene3_a.scn"));
    // While the page is hidden, the file waits in the mailbox and no upload starts.
    run(200);
    EXPECT_FALSE(scene_import_busy());
    show(1);
    // Once the page is shown again, the waiting file is uploaded into scene 5, the scene picked
    // before leaving.
    run(40);
    EXPECT_TRUE(scene_import_busy());
    auto writes = sent_with(MSG_XFER_WRITE);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0].payload[0], 5);
    // Shown again while the upload runs, the page keeps its progress text.
    navigate(root_view, PAGE_LAYER, true);
    show(1);
    EXPECT_TRUE(busy_shown());
    EXPECT_EQ(busy_text(), "Importing into scene 5...");
}

TEST_F(ScenePageTest, ExportAndImportNeverShareTheTransferArea)
{
    show(1);
    // An export waiting for word replies; an import is refused.
    pick(3);
    press(SCENE_BTN_EXPORT);
    // No datacenter is set here, so the export stays busy waiting for word replies.
    ASSERT_TRUE(scene_export_busy());
    put_mailbox(import_text("scene3_a.scn"));
    run(40);
    EXPECT_STREQ(toast_text(), "Import fail!");
    EXPECT_FALSE(scene_import_busy());
    // While the export runs, the import button does not even open the path entry.
    press(SCENE_BTN_IMPORT);
    EXPECT_FALSE(text_edit_active());
    // The waiting export and its overlay are cleared by hand before the second half.
    scene_xfer_reset();
    busy_hide();

    // An upload running; an export is refused and the upload keeps its scene.
    toast_hide();
    press(SCENE_BTN_IMPORT);
    ASSERT_TRUE(text_edit_active());
    text_edit_cancel();
    put_mailbox(import_text("scene3_a.scn"));
    run(40);
    ASSERT_TRUE(scene_import_busy());
    // Scene 9 is picked while the upload into scene 3 runs; every write must still name scene 3.
    pick(9);
    press(SCENE_BTN_EXPORT);
    EXPECT_FALSE(scene_export_busy());
    EXPECT_STREQ(toast_text(), "Export fail!");
    run(300);
    for (const sent_frame &f : sent_with(MSG_XFER_WRITE))
        EXPECT_EQ(f.payload[0], 3);
    // The sent list still holds the first export's requests; the bound shows that the refused
    // export added no run of its own.
    EXPECT_TRUE(sent_with(MSG_XFER_READ).size() <= 4u);
}

TEST_F(ScenePageTest, ExportAsksBeforeOverwritingAFile)
{
    datacenter = true;
    show(1);
    const std::string path = dir + "/kept.scn";
    // Typed with and without the extension: either way the same file.
    for (const std::string &typed : {path, dir + "/kept"}) {
        SCOPED_TRACE(typed);
        // The file is put back before each pass, so the earlier pass cannot leave it changed.
        spit(path, "earlier");
        toast_hide();
        export_to_dialog(2);
        enter_path(typed);
        ASSERT_TRUE(run_until([] { return scene_overwrite_menu() != nullptr; }));
        EXPECT_EQ(slurp(path), "earlier");
        // CANCEL keeps the file and says nothing.
        click(gui::obj_child(scene_overwrite_menu(), 2));
        ASSERT_TRUE(run_until([] { return !scene_export_busy(); }));
        EXPECT_EQ(slurp(path), "earlier");
        EXPECT_FALSE(toast_visible());
    }
    // OVERWRITE writes it.
    export_to_dialog(2);
    enter_path(path);
    ASSERT_TRUE(run_until([] { return scene_overwrite_menu() != nullptr; }));
    click(gui::obj_child(scene_overwrite_menu(), 1));
    ASSERT_TRUE(run_until([] { return !scene_export_busy(); }));
    EXPECT_STREQ(toast_text(), "Export success!");
    EXPECT_NE(slurp(path), "earlier");
    // The path field starts in the folder used last.
    export_to_dialog(2);
    // After an export to dir, the field starts in that folder with the default name scene.scn.
    EXPECT_EQ(text_edit_field().text, dir + "/scene.scn");
    text_edit_cancel();
    ASSERT_TRUE(run_until([] { return !scene_export_busy(); }));
}

TEST_F(ScenePageTest, AnImportFileThatCannotBeReadIsSaidSo)
{
    show(1);
    pick(4);
    press(SCENE_BTN_IMPORT);
    enter_path(dir + "/missing.scn");
    ASSERT_TRUE(run_until([] { return toast_visible(); }));
    // The toast adds the system's text for the failed open to the fixed prefix.
    EXPECT_STREQ(toast_text(), "Cannot read the file: No such file or directory");
    EXPECT_FALSE(scene_import_busy());
}

TEST_F(ScenePageTest, OfflineRefusesEveryOperationAtOnce)
{
    show(1);
    // Offline, each scene button refuses at once, with no menu, no transfer and no path entry.
    shell_set_online(false);
    const int buttons[] = {SCENE_BTN_CALL, SCENE_BTN_SAVE, SCENE_BTN_EXPORT, SCENE_BTN_IMPORT};
    for (int b : buttons) {
        SCOPED_TRACE(b);
        toast_hide();
        pick(3);
        press(b);
        EXPECT_STREQ(toast_text(), "Offline: no scene operation");
        EXPECT_EQ(scene_confirm_menu(), nullptr);
        EXPECT_FALSE(scene_export_busy());
        EXPECT_FALSE(text_edit_active());
    }
    EXPECT_TRUE(sent_with(MSG_XFER_READ).empty());
    // Demonstration mode is not offline.
    link_status_set_demo(true);
    press(SCENE_BTN_CALL);
    EXPECT_NE(scene_confirm_menu(), nullptr);
    link_status_set_demo(false);
    // The link state is global, so it is put back for the tests that follow.
    shell_set_online(true);
}
