// Received frames: values, reports, names, scenes, status bytes and transfers.
#include "store_fixture.h"

TEST_F(StoreTest, ValuesReadAreStoredAndDelivered)
{
    // Both ids are queued for reading, so the answer below can take them off the queue.
    request_read(300);
    request_read(2);
    // Four pairs are sent: two requested ids, id 6000, and the panel lock word set to 1, which
    // yields lock_states {true}. One frame counts as one keepalive and one wake-up.
    dispatch(pairs_frame(MSG_READ, {{300, 11}, {2, 5}, {6000, 1}, {ID_PANEL_LOCK, 1}}));
    EXPECT_EQ(param_get(300), 11);
    EXPECT_EQ(param_get(2), 5); // spectrum: stored ...
    EXPECT_FALSE(queue_has(&read_pending, 300));
    EXPECT_EQ(read_pending.state[300], 0);
    // Two hook calls are made, with id 300 first and marked as not remote; spectrum id 2 is not
    // among them.
    ASSERT_EQ(hl.params.size(), 2u); // ... but not delivered
    EXPECT_EQ(hl.params[0].id, 300);
    EXPECT_FALSE(hl.params[0].remote);
    EXPECT_EQ(hl.lock_states, std::vector<bool> {true});
    EXPECT_EQ(hl.keepalives, 1);
    EXPECT_EQ(hl.wakeups, 1);
    // The send queue is untouched by values read; it holds back the wake-up.
    param_set(301, 4);
    // A read answer for an id with a queued local write leaves the write queued and brings no
    // second wake-up.
    dispatch(pairs_frame(MSG_READ, {{301, 9}}));
    EXPECT_TRUE(queue_has(&send_pending, 301));
    EXPECT_EQ(hl.wakeups, 1);
}

TEST_F(StoreTest, FramesWithoutPairsChangeNothing)
{
    // Three payload bytes are one short of a 4-byte id/value pair, so the READ frame and the
    // CHANGE frame below each carry no pair at all.
    bytes eight = make_frame(MSG_READ, {0x01, 0x2C, 0x00}); // F = 8
    dispatch(eight);
    EXPECT_EQ(param_get(300), 0);
    EXPECT_TRUE(hl.params.empty());
    dispatch(make_frame(MSG_CHANGE, {0x01, 0x2C, 0x00}));
    EXPECT_EQ(param_get(300), 0);
}

TEST_F(StoreTest, ChangeReportIsEchoedFirstThenAppliedAsRemote)
{
    // This local write sits in the send queue when the report arrives.
    param_set(400, 1); // a local change not yet sent
    hl.params.clear();
    bytes report = pairs_frame(MSG_CHANGE, {{400, 8}, {ID_HEADPHONE, 3}});
    dispatch(report);
    ASSERT_FALSE(hl.sent.empty());
    // The report is echoed back unchanged before anything else is sent.
    EXPECT_EQ(hl.sent[0], report);
    EXPECT_EQ(param_get(400), 8);
    ASSERT_EQ(hl.params.size(), 2u);
    EXPECT_TRUE(hl.params[0].remote);
    EXPECT_EQ(hl.headphone, 0); // full read not complete yet
    // The queued write now carries the reported value.
    hl.sent.clear();
    pass();
    EXPECT_EQ(frame_pairs(sent_with(MSG_WRITE)[0])[0], (std::pair<int, int> {400, 8}));

    status_table[STATUS_READ_COMPLETE] = 1;
    dispatch(pairs_frame(MSG_CHANGE, {{ID_HEADPHONE, 4}}));
    EXPECT_EQ(hl.headphone, 1);
}

TEST_F(StoreTest, RemoteSceneChangeRereadsEverything)
{
    param_set(400, 1);
    // A change report for the current scene drops the queued write for 400 and queues 400 for
    // reading instead, together with scene name request 0 but no channel names.
    dispatch(pairs_frame(MSG_CHANGE, {{ID_CUR_SCENE, 5}}));
    EXPECT_FALSE(queue_has(&send_pending, 400));
    EXPECT_TRUE(queue_has(&read_pending, 400));
    EXPECT_TRUE(queue_has(&scene_name_req, 0));
    EXPECT_FALSE(queue_has(&chan_name_req, 0));
    // Not as a value read: a code 6 answer with the same id does nothing of this.
    sync_reset();
    // sync_reset clears the queues; the same id arriving as a read answer starts no read.
    dispatch(pairs_frame(MSG_READ, {{ID_CUR_SCENE, 6}}));
    EXPECT_FALSE(read_active());
}

TEST_F(StoreTest, ChangeReportFeedsPanelFaders)
{
    g_store_options.take_over_panel = true;
    // Output 16's fader maps to panel slot 13. The top bits are dropped: 0x4000|900 is 17284, but
    // 900 is stored.
    dispatch(pairs_frame(MSG_CHANGE, {{id_of(CH_OUTPUT, 16, PC_OUT_FADER), 0x4000 | 900}}));
    EXPECT_EQ(panel_values[13], 900);
    EXPECT_TRUE(queue_has(&panel_pending, 13));
}

TEST_F(StoreTest, ReadFinishedRunsOnceAfterTheLastParameter)
{
    // This word is reported through the lock-mode hook as 2 once the read finishes.
    param_store[5140] = 2;
    full_reread();
    pass();
    // Answer all: the last id marks the read complete.
    for (int guard = 0; guard < 500 && read_active(); guard++) {
        for (const bytes &f : sent_with(MSG_READ)) {
            std::vector<std::pair<int, int>> answer;
            for (int id : frame_ids(f))
                answer.push_back({id, param_get(static_cast<param_id>(id))});
            dispatch(pairs_frame(MSG_READ, answer));
        }
        hl.sent.clear();
        pass();
    }
    hl.sent.clear();
    // The finish hooks run on the pass after the read stops being active.
    pass(); // the falling edge
    EXPECT_EQ(hl.led_refresh, 1);
    EXPECT_EQ(hl.fader_refresh, 1);
    EXPECT_EQ(hl.lock_modes, std::vector<int> {2});
    auto q = sent_with(MSG_TEXT_QUERY);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(frame_text(q[0]), "DEVNAME=");
    EXPECT_EQ(frame_text(q[1]), "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n");
    // Channel name 63 is queued by the finish step.
    EXPECT_TRUE(queue_has(&chan_name_req, 63));
    EXPECT_NE(std::find(hl.prints.begin(), hl.prints.end(), "read finished!\n"), hl.prints.end());

    // A heartbeat read afterwards does not run it again.
    request_read(1);
    pass();
    dispatch(pairs_frame(MSG_READ, {{1, 0}}));
    pass(2);
    EXPECT_EQ(hl.led_refresh, 1);
}

TEST_F(StoreTest, ReadFinishedNeedsTheLastParameter)
{
    // Without a full re-read, the last parameter is never requested, so the finish step does not
    // run.
    request_read(1);
    pass();
    dispatch(pairs_frame(MSG_READ, {{1, 0}}));
    pass(2);
    EXPECT_EQ(hl.led_refresh, 0);
}

TEST_F(StoreTest, CopyBusyClearsWhenTheWriteQueueEmpties)
{
    param_set(500, 1);
    pass();
    // The mixer's write answer for 500 empties the send queue; the copy-clear hook then runs once
    // within the next two passes.
    dispatch(pairs_frame(MSG_WRITE, {{500, 1}}));
    pass(2);
    EXPECT_EQ(hl.copy_clear, 1);
}

TEST_F(StoreTest, SceneCallIsRetriedAndItsAnswerRereads)
{
    scene_call_start(3);
    std::vector<int> at;
    for (int p = 1; p <= 260; p++) {
        hl.sent.clear();
        pass();
        if (!sent_with(MSG_SCENE_CALL).empty())
            at.push_back(p);
    }
    // The call frame goes out at passes 1, 102 and 203, which is every 101 passes. After these
    // three tries the call is no longer pending.
    EXPECT_EQ(at, (std::vector<int> {1, 102, 203}));
    EXPECT_FALSE(scene_call_pending());

    scene_call_start(4);
    pass();
    param_set(600, 1);
    dispatch(make_frame(MSG_SCENE_CALL, {5})); // another scene: ignored
    EXPECT_TRUE(scene_call_pending());
    EXPECT_EQ(status_table[STATUS_CALL_DONE], 0);
    // Only an answer naming the requested scene 4 completes the call. It then turns the queued
    // write for 600 into a read and queues spectrum id 2.
    dispatch(make_frame(MSG_SCENE_CALL, {4}));
    EXPECT_FALSE(scene_call_pending());
    EXPECT_EQ(status_table[STATUS_CALL_DONE], 1);
    EXPECT_FALSE(queue_has(&send_pending, 600));
    EXPECT_TRUE(queue_has(&read_pending, 600));
    EXPECT_TRUE(queue_has(&read_pending, 2)); // spectrum read again: no call pending
}

TEST_F(StoreTest, SceneSaveKeepsTheEarlierRequest)
{
    scene_save_start(2);
    // A save is already pending, so scene 5 is dropped.
    scene_save_start(5);
    pass();
    auto s = sent_with(MSG_SCENE_SAVE);
    ASSERT_EQ(s.size(), 1u);
    // Byte 3 is the first payload byte, which holds the scene number.
    EXPECT_EQ(s[0][3], 2);
    dispatch(make_frame(MSG_SCENE_SAVE, {}));
    EXPECT_FALSE(scene_save_pending());
    EXPECT_EQ(status_table[STATUS_SAVE_DONE], 1);
}

TEST_F(StoreTest, SceneNamesArriveAndEmptyOnesGetTheDefault)
{
    dispatch(make_frame(MSG_SCENE_NAME, {3, 'L', 'i', 'v', 'e'}));
    EXPECT_STREQ(scene_name(3), "Live");
    // A name with no text falls back to the default name built from the scene number.
    dispatch(make_frame(MSG_SCENE_NAME, {3}));
    EXPECT_STREQ(scene_name(3), "模式3");
    bytes longname = {7};
    for (int i = 0; i < 40; i++)
        longname.push_back('a' + i % 26);
    dispatch(make_frame(MSG_SCENE_NAME, longname));
    // The 40-letter name is cut to 31 bytes.
    EXPECT_EQ(std::strlen(scene_name(7)), 31u);
    dispatch(make_frame(MSG_SCENE_NAME, {17, 'x'}));
    EXPECT_STREQ(scene_name(17), "");
    // Scene 17 stores nothing and calls no hook, so three calls are made: for 3, 3 and 7.
    ASSERT_EQ(hl.mode_names.size(), 3u);
    EXPECT_EQ(hl.mode_names[1], (std::pair<int, std::string> {3, "模式3"}));
}

TEST_F(StoreTest, ChannelNamesAreDeliveredInOneBatchAfter100ms)
{
    chan_names_request_all();
    dispatch(make_frame(MSG_CHAN_NAME, {9, 'K', 'i', 'c', 'k'}));
    hl.now += 40;
    dispatch(make_frame(MSG_CHAN_NAME, {2, 'V', 'o', 'x'}));
    // Channel 64 is neither stored nor delivered.
    dispatch(make_frame(MSG_CHAN_NAME, {64, 'x'}));
    EXPECT_FALSE(queue_has(&chan_name_req, 9));
    EXPECT_TRUE(queue_has(&chan_name_req, 3));
    // The batch is due 100 ms after the first name arrives. hl.now is 40 ms past that point, so
    // +59 is 99 ms and nothing is delivered yet, while +60 delivers. Names are ordered by channel.
    sync_timers(hl.now + 59);
    EXPECT_TRUE(hl.names.empty());
    sync_timers(hl.now + 60);
    ASSERT_EQ(hl.names.size(), 2u);
    EXPECT_EQ(hl.names[0], (std::pair<unsigned, std::string> {2, "Vox"}));
    EXPECT_EQ(hl.names[1], (std::pair<unsigned, std::string> {9, "Kick"}));
    EXPECT_STREQ(chan_name(9), "Kick");
    EXPECT_STREQ(strip_display_name(CH_INPUT, 9), "Kick");
    // The batch is delivered only once.
    sync_timers(hl.now + 500);
    EXPECT_EQ(hl.names.size(), 2u);
}

TEST_F(StoreTest, NameQueuesSendOnePerPass)
{
    scene_rename(2, "Show");
    chan_rename_notify(5, "Bass");
    // The rename hook is called at once, before any frame goes out.
    EXPECT_EQ(hl.names.back(), (std::pair<unsigned, std::string> {5, "Bass"}));
    scene_names_request_all();
    pass();
    auto req = sent_with(MSG_SCENE_NAME);
    ASSERT_EQ(req.size(), 1u);
    // Scene name requests start at 1, with one per pass; the next pass asks for 2.
    EXPECT_EQ(req[0][3], 1);
    ASSERT_EQ(sent_with(MSG_SCENE_RENAME).size(), 1u);
    EXPECT_EQ(sent_with(MSG_SCENE_RENAME)[0],
              make_frame(MSG_SCENE_RENAME, {2, 'S', 'h', 'o', 'w'}));
    EXPECT_EQ(sent_with(MSG_CHAN_RENAME)[0], make_frame(MSG_CHAN_RENAME, {5, 'B', 'a', 's', 's'}));
    dispatch(make_frame(MSG_SCENE_RENAME, {2}));
    dispatch(make_frame(MSG_CHAN_RENAME, {5}));
    hl.sent.clear();
    pass();
    EXPECT_EQ(sent_with(MSG_SCENE_NAME)[0][3], 2);
    hl.sent.clear();
    // Once answered, renames are not sent again.
    pass(10);
    EXPECT_TRUE(sent_with(MSG_SCENE_RENAME).empty());
    EXPECT_TRUE(sent_with(MSG_CHAN_RENAME).empty());
}

TEST_F(StoreTest, RenameCutsAtACharacterBoundary)
{
    // Ten 3-byte characters and "ab": 32 bytes; the cut keeps whole characters.
    std::string name;
    for (int i = 0; i < 10; i++)
        name += "通";
    name += "ab";
    chan_rename(0, name.c_str());
    EXPECT_EQ(std::strlen(chan_name(0)), 31u);
    // Eleven characters take 33 bytes. A cut at 31 would fall inside the eleventh character, so
    // only ten whole characters remain: 30 bytes.
    std::string eleven;
    for (int i = 0; i < 11; i++)
        eleven += "通";
    chan_rename(1, eleven.c_str());
    EXPECT_EQ(std::strlen(chan_name(1)), 30u);
}

TEST_F(StoreTest, StatusBytesStopAtTheTable)
{
    // The frame starts at 29 with a count of 4, yet only 29 and 30 take values; 31 and 32 stay 0.
    dispatch(make_frame(MSG_STATUS, {29, 4, 1, 2, 3, 4}));
    EXPECT_EQ(status_table[29], 1);
    EXPECT_EQ(status_table[30], 2);
    EXPECT_EQ(status_table[31], 0);
    EXPECT_EQ(status_table[32], 0);
    // Only one value byte follows the count of 9, so only entry 0 changes.
    dispatch(make_frame(MSG_STATUS, {0, 9, 7})); // count beyond the frame
    EXPECT_EQ(status_table[0], 7);
    EXPECT_EQ(status_table[1], 0);
}

TEST_F(StoreTest, SerialProbeIsAnswered)
{
    bytes probe(probe_frame, probe_frame + PROBE_FRAME_LEN);
    // On link type 0 the probe is only counted as a keepalive; link type 1 also answers it.
    dispatch(probe);
    EXPECT_TRUE(hl.sent.empty());
    EXPECT_EQ(hl.keepalives, 1);
    hl.link_type = 1;
    dispatch(probe);
    ASSERT_EQ(hl.sent.size(), 1u);
    EXPECT_EQ(hl.sent[0], bytes(probe_answer_frame, probe_answer_frame + PROBE_ANSWER_LEN));
    EXPECT_EQ(hl.keepalives, 2);
}

TEST_F(StoreTest, PanelEventsAreEchoedAndRouted)
{
    static std::vector<std::string> got;
    got.clear();
    g_store_hooks.panel_key = [](uint16_t k) { got.push_back("key" + std::to_string(k)); };
    g_store_hooks.panel_fader = [](int p, uint16_t v) {
        got.push_back("fader" + std::to_string(p) + "=" + std::to_string(v));
    };
    g_store_hooks.panel_encoder = [](int e, uint16_t v) {
        got.push_back("enc" + std::to_string(e) + "=" + std::to_string(v));
    };
    // Routing follows the id. Id 1 is a key (0x8039 is 32825). Ids 2 to 52 are faders 0 to 50, and
    // id 53 is encoder 0. Id 104 reaches no hook.
    bytes ev = pairs_frame(MSG_PANEL_EVENT, {{1, 0x8039}, {2, 5}, {52, 6}, {53, 0xFFFF}, {104, 1}});
    dispatch(ev);
    ASSERT_EQ(hl.sent.size(), 1u);
    EXPECT_EQ(hl.sent[0], ev);
    EXPECT_EQ(got, (std::vector<std::string> {"key32825", "fader0=5", "fader50=6", "enc0=65535"}));
}

TEST_F(StoreTest, TransferRepliesMustMatchTheRequest)
{
    xfer_read_words(4, 2, 5940);
    // 0x17 and 0x34 form the start word 5940 in big-endian order.
    ASSERT_EQ(hl.sent.back(), make_frame(MSG_XFER_READ, {4, 2, 0x17, 0x34}));
    // A reply counts only when both the scene and the start match the request.
    dispatch(make_frame(MSG_XFER_READ, {5, 2, 0x17, 0x34, 0, 1, 0, 2})); // other scene
    EXPECT_FALSE(xfer_reply_flag[XFER_READ_WORDS]);
    dispatch(make_frame(MSG_XFER_READ, {4, 2, 0x17, 0x30, 0, 1, 0, 2})); // other start
    EXPECT_FALSE(xfer_reply_flag[XFER_READ_WORDS]);
    dispatch(make_frame(MSG_XFER_READ, {4, 2, 0x17, 0x34, 0, 1, 0, 2}));
    EXPECT_TRUE(xfer_reply_flag[XFER_READ_WORDS]);
    EXPECT_EQ(xfer_words[5940], 1); // the word beyond 5940 is dropped

    xfer_read_name(4, 10);
    dispatch(make_frame(MSG_XFER_NAME_READ, {4, 11, 'x'}));
    EXPECT_FALSE(xfer_reply_flag[XFER_READ_NAME]);
    dispatch(make_frame(MSG_XFER_NAME_READ, {4, 10, 'G', 't', 'r'}));
    EXPECT_TRUE(xfer_reply_flag[XFER_READ_NAME]);
    EXPECT_STREQ(xfer_names[10], "Gtr");

    xfer_read_scene_name(4);
    dispatch(make_frame(MSG_XFER_SCENE_NAME, {4, 'E', 'v', 'e'}));
    EXPECT_STREQ(xfer_text, "Eve");

    xfer_words[0] = 0x1234;
    xfer_write_words(4, 2, 0);
    // The frame holds scene 4, two words and start 0, followed by the words 0x1234 and 0.
    EXPECT_EQ(hl.sent.back(), make_frame(MSG_XFER_WRITE, {4, 2, 0, 0, 0x12, 0x34, 0, 0}));
    // A write reply must name start 0; the reply with 60 is not taken.
    dispatch(make_frame(MSG_XFER_WRITE, {4, 0, 60}));
    EXPECT_FALSE(xfer_reply_flag[XFER_WRITE_WORDS]);
    dispatch(make_frame(MSG_XFER_WRITE, {4, 0, 0}));
    EXPECT_TRUE(xfer_reply_flag[XFER_WRITE_WORDS]);

    std::strcpy(xfer_names[3], "Pad");
    xfer_write_name(4, 3);
    EXPECT_EQ(hl.sent.back(), make_frame(MSG_XFER_NAME_WRITE, {4, 3, 'P', 'a', 'd'}));
    dispatch(make_frame(MSG_XFER_NAME_WRITE, {4, 3}));
    EXPECT_TRUE(xfer_reply_flag[XFER_WRITE_NAME]);
    xfer_finish(4);
    dispatch(make_frame(MSG_XFER_FINISH, {4}));
    EXPECT_TRUE(xfer_reply_flag[XFER_FINISH]);
    // The finish answer records scene 4 in the status table.
    EXPECT_EQ(status_table[STATUS_XFER_SCENE], 4);
}
