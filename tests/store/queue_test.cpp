// The retry rule, the write queue with its acknowledgement and readback, and the
// read queue.
#include "store_fixture.h"

#include <map>
#include <set>

TEST(SyncPass, RetryRuleStepByStep)
{
    struct step {
        sync_state before;
        sync_pass_result r;
        sync_state after;
    };
    const step cases[] = {
        {0x20, PASS_DUE, 0x1D}, // 4 attempts, due: 3 left, countdown 5
        {0x1D, PASS_WAITING, 0x1C},  {0x19, PASS_WAITING, 0x18},
        {0x18, PASS_DUE, 0x15},      {0x08, PASS_DUE_LAST, 0x00}, // last attempt: leaves
        {0xC8, PASS_DUE_LAST, 0xC0},                              // bits 6..7 survive
        {0xE0, PASS_DUE, 0xDD},      {0xC0, PASS_SKIPPED, 0xC0},  // no attempts
        {0x05, PASS_SKIPPED, 0x05},
    };
    for (const step &c : cases) {
        sync_state s = c.before;
        EXPECT_EQ(sync_pass(&s), c.r) << std::hex << int(c.before);
        EXPECT_EQ(s, c.after) << std::hex << int(c.before);
    }
    EXPECT_EQ(sync_queued(0xC5), 0xE0);
    EXPECT_EQ(sync_answered(0xDD), 0xC0);
}

// Pass numbers (1-based) at which a frame of `code` carried parameter `id`.
static std::vector<int> sends_of(const std::vector<std::vector<bytes>> &per_pass, int id)
{
    std::vector<int> at;
    for (size_t p = 0; p < per_pass.size(); p++)
        for (const bytes &f : per_pass[p])
            for (auto [i, v] : frame_pairs(f))
                if (i == id)
                    at.push_back(static_cast<int>(p) + 1);
    return at;
}

TEST_F(StoreTest, UnacknowledgedWriteIsSentFourTimesThenReadBack)
{
    const param_id id = id_of(CH_INPUT, 3, PC_IN_GAIN);
    param_store[id] = 10;
    param_set(id, 30);
    hl.sent.clear();
    std::vector<std::vector<bytes>> writes, reads;
    for (int p = 0; p < 40; p++) {
        hl.sent.clear();
        pass();
        writes.push_back(sent_with(MSG_WRITE));
        reads.push_back(sent_with(MSG_READ));
    }
    EXPECT_EQ(sends_of(writes, id), (std::vector<int> {1, 7, 13, 19}));
    EXPECT_FALSE(send_active());
    // One retry interval after the fourth send the parameter is read back.
    std::vector<int> read_at;
    for (size_t p = 0; p < reads.size(); p++)
        for (const bytes &f : reads[p])
            for (int i : frame_ids(f))
                if (i == id)
                    read_at.push_back(static_cast<int>(p) + 1);
    ASSERT_FALSE(read_at.empty());
    EXPECT_EQ(read_at.front(), 26);
    // The mixer's value comes back and the pages follow it.
    hl.params.clear();
    dispatch(pairs_frame(MSG_READ, {{id, 10}}));
    EXPECT_EQ(param_get(id), 10);
    ASSERT_EQ(hl.params.size(), 1u);
    EXPECT_EQ(hl.params[0].value, 10);
    hl.sent.clear();
    pass(30);
    EXPECT_TRUE(sent_with(MSG_READ).empty());
}

TEST_F(StoreTest, AcknowledgementNeedsTheStoredValue)
{
    const param_id a = id_of(CH_INPUT, 0, PC_IN_GAIN), b = id_of(CH_INPUT, 1, PC_IN_GAIN);
    param_set(a, 5);
    param_set(b, 6);
    pass();
    ASSERT_EQ(sent_with(MSG_WRITE).size(), 1u);
    EXPECT_EQ(frame_pairs(sent_with(MSG_WRITE)[0]),
              (std::vector<std::pair<int, int>> {{a, 5}, {b, 6}}));
    // a is acknowledged; b's acknowledgement carries another value.
    dispatch(pairs_frame(MSG_WRITE, {{a, 5}, {b, 7}, {6000, 1}}));
    hl.sent.clear();
    pass(6);
    auto w = sent_with(MSG_WRITE);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(frame_pairs(w[0]), (std::vector<std::pair<int, int>> {{b, 6}}));
    dispatch(pairs_frame(MSG_WRITE, {{b, 6}}));
    hl.sent.clear();
    pass(40);
    EXPECT_TRUE(sent_with(MSG_WRITE).empty());
    EXPECT_TRUE(sent_with(MSG_READ).empty()); // nothing to read back
    EXPECT_FALSE(send_active());
}

TEST_F(StoreTest, LateAcknowledgementOfTheFourthSendCancelsTheReadback)
{
    const param_id id = id_of(CH_INPUT, 2, PC_IN_GAIN);
    param_set(id, 9);
    pass(19); // fourth send
    dispatch(pairs_frame(MSG_WRITE, {{id, 9}}));
    hl.sent.clear();
    pass(20);
    EXPECT_TRUE(sent_with(MSG_READ).empty());
}

TEST_F(StoreTest, NewLocalWriteSupersedesAPendingReadback)
{
    const param_id id = id_of(CH_INPUT, 2, PC_IN_GAIN);
    param_set(id, 9);
    pass(25); // fourth send at 19, readback read queued at 25
    EXPECT_TRUE(read_active());
    param_set(id, 12); // before the readback's read went out
    hl.sent.clear();
    pass();
    for (const bytes &f : sent_with(MSG_READ))
        for (int i : frame_ids(f))
            EXPECT_NE(i, id);
    ASSERT_EQ(sent_with(MSG_WRITE).size(), 1u);
    EXPECT_EQ(frame_pairs(sent_with(MSG_WRITE)[0])[0].second, 12);
}

TEST_F(StoreTest, WritesGoOutSixtyPairsPerFrame)
{
    for (int i = 0; i < 130; i++)
        param_write(static_cast<param_id>(2890 + i), static_cast<uint16_t>(i));
    pass();
    auto w = sent_with(MSG_WRITE);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0][1], 243); // L for 60 pairs
    EXPECT_EQ(frame_pairs(w[0]).front().first, 2890);
    EXPECT_EQ(frame_pairs(w[0]).back().first, 2890 + 59);
    // The next pass counts the same 60 down; once acknowledged the next 60 go.
    std::vector<std::pair<int, int>> ack = frame_pairs(w[0]);
    dispatch(pairs_frame(MSG_WRITE, ack));
    hl.sent.clear();
    pass();
    w = sent_with(MSG_WRITE);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(frame_pairs(w[0]).front().first, 2950);
}

TEST_F(StoreTest, FullReadProceedsAtTheAnswerRate)
{
    full_reread();
    EXPECT_TRUE(read_active());
    sync_read_task();
    // A few frames ahead: four of 60 identifiers, the panel lock first, then 0..238.
    auto r = sent_with(MSG_READ);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0][1], 123);
    EXPECT_EQ(frame_ids(r[0]).front(), ID_PANEL_LOCK);
    EXPECT_EQ(frame_ids(r[0])[1], 0);
    EXPECT_EQ(frame_ids(r[0]).back(), 58);
    EXPECT_EQ(frame_ids(r[1]).front(), 59);
    EXPECT_EQ(frame_ids(r[3]).back(), 238);
    // Unanswered: the next pass only counts them down and sends nothing new.
    hl.sent.clear();
    sync_read_task();
    EXPECT_TRUE(sent_with(MSG_READ).empty());
    // Each answer frees a place: the next 60 go, even between counted passes.
    for (const bytes &f : r) {
        std::vector<std::pair<int, int>> answer;
        for (int id : frame_ids(f))
            answer.push_back({id, 1});
        dispatch(pairs_frame(MSG_READ, answer));
    }
    hl.sent.clear();
    sync_read_task(false);
    r = sent_with(MSG_READ);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(frame_ids(r[0]).front(), 239);
    EXPECT_EQ(frame_ids(r[0]).back(), 298);
    for (const bytes &f : r) {
        std::vector<std::pair<int, int>> answer;
        for (int id : frame_ids(f))
            answer.push_back({id, 1});
        dispatch(pairs_frame(MSG_READ, answer));
    }

    // Answer everything the datacenter is asked, as it is asked.
    int frames = 0;
    for (int guard = 0; guard < 2000 && read_active(); guard++) {
        hl.sent.clear();
        sync_read_task();
        for (const bytes &f : sent_with(MSG_READ)) {
            std::vector<std::pair<int, int>> answer;
            for (int id : frame_ids(f))
                answer.push_back({id, id == ID_LAST ? 7 : 1});
            dispatch(pairs_frame(MSG_READ, answer));
            frames++;
        }
    }
    EXPECT_FALSE(read_active());
    EXPECT_EQ(status_table[STATUS_READ_COMPLETE], 1);
    EXPECT_GE(frames, 91); // 99 frames in all, 8 of them above
    EXPECT_LE(frames, 94);
    EXPECT_EQ(param_get(ID_LAST), 7);
}

TEST_F(StoreTest, PanelLockReadGoesFirst)
{
    request_read(100);
    request_read(ID_PANEL_LOCK);
    sync_read_task();
    auto r = sent_with(MSG_READ);
    ASSERT_EQ(r.size(), 1u);
    // Served first, then once more by the scan (countdown only).
    EXPECT_EQ(frame_ids(r[0]), (std::vector<int> {ID_PANEL_LOCK, 100}));
}

TEST_F(StoreTest, SpectrumIdsAreLeftOutOnlyWhenHeldBack)
{
    struct c {
        bool disable, lock_dialog, call;
        bool expect_spectrum;
    };
    const c cases[] = {
        {false, false, false, true},
        {true, false, false, false},
        {false, true, false, false},
        {false, false, true, false},
    };
    for (const c &k : cases) {
        param_store_init();
        g_store_options.disable_spectrum = k.disable;
        hl.lock_dialog = k.lock_dialog;
        if (k.call)
            scene_call_start(3);
        full_reread();
        EXPECT_EQ(queue_has(&read_pending, 2), k.expect_spectrum);
        EXPECT_EQ(queue_has(&read_pending, 2879), k.expect_spectrum);
        EXPECT_TRUE(queue_has(&read_pending, 53));
        EXPECT_TRUE(queue_has(&read_pending, 2853));
        // The state is queued in every case.
        EXPECT_EQ(read_pending.state[2] & 0x3F, 0x20);
    }
}

TEST_F(StoreTest, FullRereadDropsUnsentWritesAndSyncResetEmptiesQueues)
{
    param_set(300, 1);
    full_sync();
    EXPECT_FALSE(queue_has(&send_pending, 300));
    EXPECT_TRUE(queue_has(&scene_name_req, 15));
    EXPECT_TRUE(queue_has(&chan_name_req, 63));
    sync_reset();
    EXPECT_TRUE(queue_empty(&scene_name_req));
    EXPECT_TRUE(queue_empty(&chan_name_req));
    EXPECT_FALSE(read_active());
    EXPECT_FALSE(queue_has(&read_pending, 5939));
}

TEST_F(StoreTest, ValueArrivingDuringTheReadbackWaitDoesNotHurryIt)
{
    const param_id id = id_of(CH_INPUT, 2, PC_IN_GAIN);
    param_set(id, 9);
    pass(20);                                   // fourth send at 19
    dispatch(pairs_frame(MSG_READ, {{id, 0}})); // an older read's answer
    std::vector<int> read_at;
    for (int p = 21; p <= 30; p++) {
        hl.sent.clear();
        pass();
        for (const bytes &f : sent_with(MSG_READ))
            for (int i : frame_ids(f))
                if (i == id)
                    read_at.push_back(p);
    }
    ASSERT_FALSE(read_at.empty());
    EXPECT_EQ(read_at.front(), 26);
}

// A loop turning every millisecond against a peer that answers every read frame
// `latency` ms after it was sent (fast loop passes must not eat the retry interval).
struct slow_peer {
    uint32_t latency = 80;
    struct due_answer {
        uint32_t at;
        bytes frame;
    };
    std::vector<due_answer> answers;
    std::map<int, std::vector<uint32_t>> sends; // id -> send times
    std::set<int> never_answered;

    // One 1 ms pass: answers that are due, then the store's part of the pass.
    void pass()
    {
        hl.now += 1;
        for (size_t i = 0; i < answers.size();) {
            if (answers[i].at <= hl.now) {
                dispatch(answers[i].frame);
                answers.erase(answers.begin() + static_cast<long>(i));
            } else {
                i++;
            }
        }
        hl.sent.clear();
        sync_loop_pass(hl.now);
        for (const bytes &f : sent_with(MSG_READ)) {
            std::vector<std::pair<int, int>> values;
            for (int id : frame_ids(f)) {
                sends[id].push_back(hl.now);
                if (!never_answered.count(id))
                    values.push_back({id, id ^ 0x5A5A});
            }
            if (!values.empty())
                answers.push_back({hl.now + latency, pairs_frame(MSG_READ, values)});
        }
    }
    void run(int ms)
    {
        for (int i = 0; i < ms; i++)
            pass();
    }
};

TEST_F(StoreTest, FastPassesDoNotResendBeforeTheAnswerCanArrive)
{
    slow_peer peer;
    request_read_range(1000, 1599); // ten frames' worth
    peer.run(3000);
    EXPECT_FALSE(read_active());
    ASSERT_EQ(peer.sends.size(), 600u);
    for (auto &[id, at] : peer.sends) {
        EXPECT_EQ(at.size(), 1u) << "read of " << id << " sent again";
        EXPECT_EQ(param_get(static_cast<param_id>(id)), id ^ 0x5A5A) << id;
    }
}

TEST_F(StoreTest, RetriesWaitSixCountedPassesHoweverFastTheLoop)
{
    slow_peer peer;
    peer.never_answered = {100, 200};
    request_read(100); // queued now, first sent between counted passes
    peer.run(7);
    request_read(200);
    peer.run(2000);
    EXPECT_FALSE(read_active());
    for (int id : {100, 200}) {
        const std::vector<uint32_t> &at = peer.sends[id];
        ASSERT_EQ(at.size(), 4u) << id;
        for (size_t i = 1; i < at.size(); i++) {
            EXPECT_GE(at[i] - at[i - 1], 120u) << id;
            EXPECT_LE(at[i] - at[i - 1], 140u) << id;
        }
    }
}

// A word of a full read that is lost again and again goes further rounds; the
// read-finished step waits for it and the mirror ends complete.
TEST_F(StoreTest, FullReadFinishesOnlyWhenEveryWordArrived)
{
    slow_peer peer;
    peer.latency = 3;
    const int lost = 4000;
    peer.never_answered = {lost};
    full_reread();
    peer.run(1500);
    EXPECT_TRUE(read_active()) << "a lost word is still being read";
    EXPECT_GT(peer.sends[lost].size(), 4u);
    EXPECT_FALSE(read_finished_latch);

    peer.never_answered.clear();
    peer.run(2000);
    EXPECT_TRUE(read_finished_latch);
    EXPECT_EQ(param_get(lost), lost ^ 0x5A5A);
    const std::vector<uint32_t> &at = peer.sends[lost];
    for (size_t i = 1; i < at.size(); i++)
        EXPECT_GE(at[i] - at[i - 1], 120u);
}

TEST_F(StoreTest, FullReadReportsAWordThatNeverArrives)
{
    slow_peer peer;
    peer.latency = 3;
    const int lost = 4000;
    peer.never_answered = {lost};
    full_reread();
    peer.run(5000);
    EXPECT_FALSE(read_active());
    EXPECT_EQ(peer.sends[lost].size(), size_t(4 * FULL_READ_ROUNDS));
    EXPECT_FALSE(read_finished_latch) << "the mirror is not complete";
    EXPECT_NE(
        std::find(hl.prints.begin(), hl.prints.end(), "read incomplete: 1 words unanswered\n"),
        hl.prints.end());
    // The word arrives later (a page reads it): the read is finished then.
    peer.never_answered.clear();
    request_read(static_cast<param_id>(lost));
    peer.run(200);
    EXPECT_TRUE(read_finished_latch);
}

// Reads lost on their way in several frames are sent again side by side, each six
// counted passes after its own first send, not one frame's worth at a time.
TEST_F(StoreTest, LostReadsAreRetriedSideBySide)
{
    slow_peer peer;
    peer.latency = 1;
    // The first answers of these words are lost (the later ones arrive).
    std::set<int> lost = {100, 1300, 2500, 3700, 4900};
    peer.never_answered = lost;
    full_reread();
    peer.run(100); // every word is sent once by then, none again yet
    for (int id : lost)
        ASSERT_EQ(peer.sends[id].size(), 1u) << id;
    peer.never_answered.clear();
    peer.run(400);
    EXPECT_TRUE(read_finished_latch);
    for (int id : lost) {
        const std::vector<uint32_t> &at = peer.sends[id];
        ASSERT_GE(at.size(), 2u) << id; // (later sends: the background re-read)
        EXPECT_GE(at[1] - at[0], 120u) << id;
        EXPECT_LE(at[1] - at[0], 140u) << id;
    }
}

// A single touch reaches the wire in the pass that handled it; a drag stays at one
// write frame per period.
TEST_F(StoreTest, AFreshWriteGoesOutAtOnceADragOnePerPeriod)
{
    const param_id fader = id_of(CH_INPUT, 2, PC_IN_FADER);
    hl.now += 100; // the write task has been quiet
    sync_loop_pass(hl.now);
    hl.now += 5; // between counted passes
    hl.sent.clear();
    param_set(fader, 1000);
    sync_loop_pass(hl.now);
    ASSERT_EQ(sent_with(MSG_WRITE).size(), 1u);
    // A drag: a new value every 2 ms for 100 ms, a pass every millisecond.
    std::vector<uint32_t> frames_at;
    for (int ms = 1; ms <= 100; ms++) {
        hl.now += 1;
        if (ms % 2 == 0)
            param_set(fader, static_cast<uint16_t>(1000 + ms));
        hl.sent.clear();
        sync_loop_pass(hl.now);
        if (!sent_with(MSG_WRITE).empty())
            frames_at.push_back(hl.now);
    }
    ASSERT_GE(frames_at.size(), 4u);
    for (size_t i = 1; i < frames_at.size(); i++)
        EXPECT_GE(frames_at[i] - frames_at[i - 1], SYNC_PERIOD_MS) << i;
}
