// The scene page and scene calls against the simulated datacenter over
// loopback (run inside netns-run): an exported scene imported back and into
// another slot, two exports read and compared by kl57-scene, a scene call end
// to end, and the simulator's own guards.
#include <arpa/inet.h>
#include <cjson/cJSON.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "app/link/link_start.h"
#include "app/page.h"
#include "app/protocol/frame.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/sync_tasks.h"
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
#include "gui/timer.h"
#include "platform/file_dialog.h"
#include "platform/link.h"
#include "platform/text_edit.h"
#include "sim/sim_control.h"
#include "tests/link/link_fixture.h"
#include "tests/scenes/scenes_fixture.h"
#include "tests/scenes/ui_fixture.h"

namespace {

// The test clock, given back to the toolkit in TearDown after each test has run on real time.
uint32_t fake_clock() { return test_now; }

// These tests run the real link over loopback UDP against a simulator thread, with a UI loop
// driven by loop_until. Simulator state is read and changed only under its lock, through with_sim.
class SceneSimTest : public SceneUiTest {
protected:
    sim_thread sim;
    ui_loop *ui = nullptr;
    gui::obj *view = nullptr;

    void SetUp() override
    {
        setenv("KL57_FILE_DIALOG", "none", 1);
        SceneUiTest::SetUp();
        // Real time: the link, the simulator and the toolkit's timers together.
        gui::tick_set_source(nullptr);
        link_reset();
        // The meters are switched back on in TearDown.
        sim_meters_set(false);
    }
    void TearDown() override
    {
        if (text_edit_active())
            text_edit_cancel();
        // Pending scene requests and transfers are cleared before the loop and the simulator go,
        // so none carry into the next test.
        scene_ops_reset();
        scene_xfer_reset();
        delete ui;
        ui = nullptr;
        sim.stop();
        link_reset();
        sim_meters_set(true);
        gui::tick_set_source(fake_clock);
        SceneUiTest::TearDown();
    }
    void connect(sim_options o = {})
    {
        // Port 0 lets the simulator take a free port, which sim.udp_port() then reports to the
        // link; TCP is off.
        o.udp_port = 0;
        o.tcp = false;
        ASSERT_TRUE(sim.start(o));
        ui = new ui_loop;
        link_udp_port = sim.udp_port();
        // The loopback address, stored in network byte order.
        target_ip.store(htonl(INADDR_LOOPBACK));
        ASSERT_TRUE(link_start());
    }
    // Main-loop passes with the toolkit until pred() or timeout_ms.
    template <class P> bool loop_until(P pred, uint32_t timeout_ms)
    {
        // The elapsed time is taken as an unsigned difference of link ticks, so it stays right if
        // the tick counter wraps.
        uint32_t start = link_tick();
        while (!pred()) {
            // On timeout pred() is checked once more, so a condition met on the last pass still
            // counts.
            if (link_tick() - start > timeout_ms)
                return pred();
            // Each pass runs the main loop briefly and then the toolkit, so link replies and page
            // timers both move forward.
            ui->pass(2);
            gui::process();
        }
        return true;
    }
    void loop_for(uint32_t ms)
    {
        // A predicate that is never true runs the loop for the full time.
        loop_until([] { return false; }, ms);
    }
    template <class F> void with_sim(F f)
    {
        // f runs under the simulator's lock, so the simulator is stalled meanwhile; the call test
        // uses that on purpose to delay the answer.
        std::lock_guard<std::mutex> g(sim.sim->lock);
        f(*sim.sim);
    }
    void open_page(int selected)
    {
        view = show_scene_page();
        ASSERT_NE(view, nullptr);
        click(scene_page_name_label(view, selected));
    }
    void choose_file(const std::string &path)
    {
        ASSERT_TRUE(loop_until([] { return text_edit_active(); }, 5000));
        text_edit_control(0x01);
        text_edit_type(path.c_str());
        text_edit_control('\r');
    }
    void export_into(int n, const std::string &path)
    {
        toast_hide();
        click(scene_page_name_label(view, n));
        click(scene_page_button(view, SCENE_BTN_EXPORT));
        choose_file(path);
        ASSERT_TRUE(loop_until([] { return !scene_export_busy(); }, 20000));
        EXPECT_STREQ(toast_text(), "Export success!");
    }
    void import_into(int n, const std::string &path)
    {
        toast_hide();
        click(scene_page_name_label(view, n));
        click(scene_page_button(view, SCENE_BTN_IMPORT));
        choose_file(path);
        // The file is read on a thread before the upload starts, so the test waits for busy first
        // and then for its end.
        ASSERT_TRUE(loop_until([] { return scene_import_busy(); }, 5000));
        ASSERT_TRUE(loop_until([] { return !scene_import_busy(); }, 20000));
        EXPECT_STREQ(toast_text(), "Import success!");
    }
};

// A copy of one simulator scene slot: its words, its channel names and its name.
struct stored_scene {
    uint16_t words[PARAM_COUNT];
    char chan_names[SIM_CHAN_NAMES][SIM_NAME_LEN];
    char name[SIM_NAME_LEN];
};

// n counts scenes from 1, so take(s, 3, …) copies scenes[2] and scene_names[2].
void take(const sim_state &s, int n, stored_scene *out)
{
    std::memcpy(out->words, s.scenes[n - 1].words, sizeof out->words);
    std::memcpy(out->chan_names, s.scenes[n - 1].chan_names, sizeof out->chan_names);
    std::memcpy(out->name, s.scene_names[n - 1], sizeof out->name);
}

// Differing words are counted, so a mismatch gives one failure with a total rather than one per
// word.
void expect_same(const stored_scene &a, const stored_scene &b, int n)
{
    int words = 0;
    for (int id = 0; id < PARAM_COUNT; id++)
        words += a.words[id] != b.words[id];
    EXPECT_EQ(words, 0) << "scene " << n;
    for (int i = 0; i < SIM_CHAN_NAMES; i++)
        EXPECT_STREQ(a.chan_names[i], b.chan_names[i]) << "scene " << n << " name " << i;
    EXPECT_STREQ(a.name, b.name) << "scene " << n;
}

} // namespace

TEST_F(SceneSimTest, ExportedSceneImportsBackAndIntoAnotherSlotExactly)
{
    connect();
    auto original = std::make_unique<stored_scene>();
    with_sim([&](sim_state &s) {
        sim_scene &sc = s.scenes[2];
        for (int id = 0; id < PARAM_COUNT; id++)
            sc.words[id] = uint16_t(id * 7 + 3);
        for (int i = 0; i < SIM_CHAN_NAMES; i++)
            std::snprintf(sc.chan_names[i], SIM_NAME_LEN, "ch %d", i);
        // A multibyte channel name must survive the export and the import.
        std::strcpy(sc.chan_names[1], "吉他");
        std::strcpy(s.scene_names[2], "Matinee");
        take(s, 3, original.get());
    });

    std::string dir = make_temp_dir();
    std::string path = dir + "/scene3.scn";
    open_page(3);
    click(scene_page_button(view, SCENE_BTN_EXPORT));
    choose_file(path);
    ASSERT_TRUE(loop_until([] { return !scene_export_busy(); }, 20000));
    EXPECT_STREQ(toast_text(), "Export success!");

    // The file holds the scene, and both check values hold.
    std::string text = slurp(path);
    scene_scramble(reinterpret_cast<uint8_t *>(text.data()), text.size());
    auto file = std::make_unique<scene_file_data>();
    ASSERT_EQ(scene_file_parse(text.data(), text.size(), 0xE002, 0x3A, file.get()), SCENE_OK);
    EXPECT_EQ(file->num, 3);
    EXPECT_EQ(std::memcmp(file->words, original->words, sizeof file->words), 0);
    EXPECT_STREQ(file->names[1], "吉他");
    EXPECT_STREQ(file->name, "Matinee");

    // The mixer's scene changes; the file puts it back.
    with_sim([](sim_state &s) {
        // A word, the last word, a channel name and the scene name are all changed, so the import
        // must put back each kind.
        s.scenes[2].words[219] ^= 0x00FF;
        s.scenes[2].words[ID_LAST] ^= 1;
        std::strcpy(s.scenes[2].chan_names[5], "changed");
        std::strcpy(s.scene_names[2], "Other");
    });
    import_into(3, path);
    // The same file also goes into slot 7: the target is the picked scene, whatever number the
    // file holds.
    import_into(7, path);
    auto back = std::make_unique<stored_scene>(), copy = std::make_unique<stored_scene>();
    with_sim([&](sim_state &s) {
        take(s, 3, back.get());
        take(s, 7, copy.get());
    });
    expect_same(*back, *original, 3);
    expect_same(*copy, *original, 7);
}

TEST_F(SceneSimTest, CallSceneTwoShowsProgressThenSuccessAndMirrorsTheMixer)
{
    connect();
    with_sim([](sim_state &s) {
        // From id 60 to ID_LAST, scene 2 differs from the live words by 0x0011 except where id is
        // a multiple of 5. For example, id 61 differs and id 60 does not, and spectrum ids are
        // left alone.
        for (int id = 60; id <= ID_LAST; id++)
            if (!is_spectrum_id(param_id(id)))
                s.scenes[1].words[id] = uint16_t(s.words[id] ^ (id % 5 ? 0x0011 : 0));
    });
    scene_confirm(true, 2, nullptr, 0);
    ASSERT_NE(scene_confirm_menu(), nullptr);
    // The simulator is held until the overlay shows, as a busy mixer answers late.
    sim.sim->lock.lock();
    // Child 1 of the menu is the option that goes ahead with the call.
    click(gui::obj_child(scene_confirm_menu(), 1));
    bool shown = loop_until([this] { return busy_shown(); }, 3000);
    sim.sim->lock.unlock();
    ASSERT_TRUE(shown);
    EXPECT_EQ(busy_text(), "Calling mode2...");
    ASSERT_TRUE(loop_until([] { return toast_visible(); }, 5000));
    EXPECT_STREQ(toast_text(), "Call success!");
    EXPECT_FALSE(busy_shown());
    // The call makes the program read every parameter again, which can take up to 30 s here.
    ASSERT_TRUE(loop_until([] { return read_finished_latch; }, 30000));
    EXPECT_EQ(param_get(ID_CUR_SCENE), 2);
    int differ = 0;
    with_sim([&](sim_state &s) {
        // Once the re-read is done, the store must match the simulator's live words, spectrum ids
        // aside.
        for (int id = 0; id <= ID_LAST; id++)
            if (!is_spectrum_id(param_id(id)) && param_store[id] != s.words[id])
                differ++;
    });
    EXPECT_EQ(differ, 0);
}

TEST_F(SceneSimTest, SimulatorTakesRepeatsOnceAndNeverWritesPastItsTable)
{
    connect();
    // A call sent again (its answer lost) does not load the scene a second time.
    uint8_t two = 2;
    // The frame is sent raw, past the scene operation code, so a repeat can be sent on purpose.
    link_hook_send_frame(MSG_SCENE_CALL, &two, 1);
    ASSERT_TRUE(loop_until(
        [this] {
            bool called = false;
            with_sim([&](sim_state &s) { called = s.words[ID_CUR_SCENE] == 2; });
            return called;
        },
        3000));
    // Word 300 is changed after the call. A second load of scene 2 would overwrite it, so an
    // unchanged value shows that the repeat was taken only once.
    with_sim([](sim_state &s) { s.words[300] ^= 0x0101; });
    uint16_t changed = 0;
    with_sim([&](sim_state &s) { changed = s.words[300]; });
    link_hook_send_frame(MSG_SCENE_CALL, &two, 1);
    loop_for(300);
    with_sim([&](sim_state &s) { EXPECT_EQ(s.words[300], changed); });

    // An upload of 60 words from 5940 of the last scene: only word 5940 lands.
    uint8_t p[4 + 120];
    p[0] = 16;
    p[1] = 60;
    frame_put16(p + 2, 5940);
    for (int i = 0; i < 60; i++)
        frame_put16(p + 4 + 2 * i, 0xBEEF);
    char name0[SIM_NAME_LEN];
    // A channel name is set just beyond the words; if the write spilled over, it would change.
    with_sim([&](sim_state &s) {
        std::strcpy(s.scenes[15].chan_names[0], "kick");
        std::memcpy(name0, s.scenes[15].chan_names[0], sizeof name0);
    });
    link_hook_send_frame(MSG_XFER_WRITE, p, sizeof p);
    uint8_t finish = 16;
    link_hook_send_frame(MSG_XFER_FINISH, &finish, 1);
    ASSERT_TRUE(loop_until(
        [this] {
            bool done = false;
            with_sim([&](sim_state &s) { done = s.scenes[15].words[ID_LAST] == 0xBEEF; });
            return done;
        },
        3000));
    with_sim([&](sim_state &s) { EXPECT_STREQ(s.scenes[15].chan_names[0], name0); });
}

TEST_F(SceneSimTest, ACallOrSaveAfterAWriteIsANewRequest)
{
    // The same scene asked for again by the same client, but with a parameter
    // written in between: the user moved on, so the request is carried out.
    connect();
    const param_id id = id_of(CH_INPUT, 4, PC_IN_FADER);
    // Scene 0 means the live words, and any other n reads slot n − 1.
    auto sim_word = [this](param_id i, int scene = 0) {
        uint16_t w = 0;
        with_sim([&](sim_state &s) { w = scene ? s.scenes[scene - 1].words[i] : s.words[i]; });
        return w;
    };
    auto write = [&](uint16_t value) {
        param_set(id, value);
        // The write counts as done only when the send queue is empty and the simulator holds the
        // value.
        ASSERT_TRUE(loop_until([&] { return !send_active() && sim_word(id) == value; }, 3000));
    };
    uint8_t four = 4, two = 2;

    // Save scene 4, move the fader, save scene 4 again: the scene holds the new value.
    write(700);
    scene_save_start(four);
    // The save is done when the scene holds the value and the request is no longer pending.
    ASSERT_TRUE(loop_until([&] { return sim_word(id, 4) == 700 && !scene_save_pending(); }, 3000));
    write(900);
    scene_save_start(four);
    EXPECT_TRUE(loop_until([&] { return sim_word(id, 4) == 900 && !scene_save_pending(); }, 3000));

    // Call scene 2, move the fader, call scene 2 again: the scene's value is back.
    with_sim([&](sim_state &s) { s.scenes[1].words[id] = 300; });
    link_hook_send_frame(MSG_SCENE_CALL, &two, 1);
    ASSERT_TRUE(loop_until([&] { return sim_word(id) == 300; }, 3000));
    write(500);
    link_hook_send_frame(MSG_SCENE_CALL, &two, 1);
    EXPECT_TRUE(loop_until([&] { return sim_word(id) == 300; }, 3000));
}

TEST_F(SceneSimTest, SaveReportsTheNewCurrentSceneToTheSaverToo)
{
    connect();
    // The pages hear of values as the program's wiring hands them on.
    g_store_hooks.page_param = [](param_id i, uint16_t v, bool remote) {
        if (g_shell.root)
            page_param(g_shell.root, i, v, remote, true);
    };
    view = show_scene_page();
    ASSERT_NE(view, nullptr);
    // The store starts at scene 2, so reaching 5 shows that the save reported its scene to this
    // client.
    param_set_quiet(ID_CUR_SCENE, 2);
    const param_id id = id_of(CH_INPUT, 4, PC_IN_FADER);
    scene_save_start(5);
    // A write queued right after the save is not lost to a re-read.
    param_set(id, 777);
    ASSERT_TRUE(loop_until([] { return param_get(ID_CUR_SCENE) == 5; }, 3000));
    EXPECT_STREQ(scene_page_title(view), "Current mode: 5");
    ASSERT_TRUE(loop_until(
        [&] {
            uint16_t w = 0;
            with_sim([&](sim_state &s) { w = s.words[id]; });
            return w == 777;
        },
        3000));
}

#ifdef KL57_SCENE_TOOL
namespace {

// Runs kl57-scene with the arguments; its standard output and exit status.
int run_tool(const std::string &args, std::string *out)
{
    // The tool's path is in single quotes and its error output is dropped; the caller quotes its
    // own file arguments the same way.
    std::string cmd = std::string("'") + KL57_SCENE_TOOL + "' " + args + " 2>/dev/null";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return -1;
    out->clear();
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out->append(buf, n);
    int status = pclose(p);
    // The exit code when the tool exited normally, otherwise -1, as when popen failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST_F(SceneSimTest, TheToolReadsExportsAndListsExactlyWhatChangedBetweenThem)
{
    connect();
    // The ids count channels from 0, while the tool's diff names them from 1: fader3 is printed as
    // input 3 and pan1 as input 1.
    const param_id fader3 = id_of(CH_INPUT, 2, PC_IN_FADER), pan1 = id_of(CH_INPUT, 0, PC_IN_PAN);
    with_sim([&](sim_state &s) {
        s.scenes[2].words[fader3] = 1100;
        s.scenes[2].words[pan1] = 100;
        std::strcpy(s.scenes[2].chan_names[38], "Wedge 1");
        std::strcpy(s.scene_names[2], "Matinee");
    });
    std::string dir = make_temp_dir();
    open_page(3);
    export_into(3, dir + "/a.scn");
    with_sim([&](sim_state &s) {
        s.scenes[2].words[fader3] = 1200;
        s.scenes[2].words[pan1] = 120;
        std::strcpy(s.scenes[2].chan_names[38], "Monitor 1");
        std::strcpy(s.scene_names[2], "Evening");
    });
    export_into(3, dir + "/b.scn");

    // decode: the readable JSON, whose "data" matches its "magic".
    std::string json;
    ASSERT_EQ(run_tool("decode '" + dir + "/a.scn'", &json), 0);
    cJSON *root = cJSON_Parse(json.c_str());
    ASSERT_NE(root, nullptr);
    // The decoded JSON is spread over lines, not printed on one.
    EXPECT_NE(json.find('\n'), std::string::npos);
    const cJSON *scene = cJSON_GetArrayItem(cJSON_GetObjectItem(root, "scenes"), 0);
    const char *data = cJSON_GetStringValue(cJSON_GetObjectItem(scene, "data"));
    ASSERT_NE(data, nullptr);
    // The data string holds 8 characters for each parameter.
    EXPECT_EQ(std::strlen(data), size_t(8 * PARAM_COUNT));
    // The file's magic must equal frame_crc over the data string.
    EXPECT_EQ(cJSON_GetNumberValue(cJSON_GetObjectItem(scene, "magic")),
              frame_crc(reinterpret_cast<const uint8_t *>(data), std::strlen(data)));
    cJSON_Delete(root);

    // diff: the two parameters and the two names, nothing else.
    std::string diff;
    ASSERT_EQ(run_tool("diff '" + dir + "/a.scn' '" + dir + "/b.scn'", &diff), 0);
    EXPECT_EQ(diff, "input 1 pan  L = R -> R 20%\n"
                    "input 3 fader  -10.0dB -> 0.0dB\n"
                    "scene name  \"Matinee\" -> \"Evening\"\n"
                    "aux 1 name  \"Wedge 1\" -> \"Monitor 1\"\n");
}
#endif
