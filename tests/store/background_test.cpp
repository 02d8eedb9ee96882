// The background re-read: a mixer whose change reports are lost (dropped on purpose
// here) still ends up mirrored, and a re-read that finds nothing new says nothing.
#include "store_fixture.h"

#include "app/protocol/sync_background.h"

namespace {

// A mixer that answers every read frame at once from its own words.
struct mixer_peer {
    uint16_t words[PARAM_COUNT] = {};
    int read_frames = 0;

    // One loop pass every `step` ms for `ms` ms; every read is answered.
    void run(uint32_t ms, uint32_t step = 5)
    {
        for (uint32_t t = 0; t < ms; t += step) {
            hl.now += step;
            hl.sent.clear();
            sync_loop_pass(hl.now);
            for (const bytes &f : sent_with(MSG_READ)) {
                read_frames++;
                std::vector<std::pair<int, int>> answer;
                for (int id : frame_ids(f))
                    answer.push_back({id, words[id]});
                dispatch(pairs_frame(MSG_READ, answer));
            }
        }
    }
};

class BackgroundTest : public StoreTest {
protected:
    mixer_peer mixer;
    void SetUp() override
    {
        StoreTest::SetUp();
        for (int id = 0; id <= ID_LAST; id++)
            mixer.words[id] = static_cast<uint16_t>(id * 7);
        full_reread();
        mixer.run(500);
        ASSERT_TRUE(read_finished_latch);
        hl.params.clear();
        mixer.read_frames = 0;
    }
    int announcements(param_id id, bool remote)
    {
        int n = 0;
        for (const announced &a : hl.params)
            n += a.id == id && a.remote == remote;
        return n;
    }
};

} // namespace

TEST_F(BackgroundTest, LostChangeReportIsHealedWithinTenSeconds)
{
    const param_id fader = id_of(CH_INPUT, 2, PC_IN_FADER);
    mixer.words[fader] = 0xC123; // its change report never arrives
    mixer.run(10000);
    EXPECT_EQ(param_get(fader), 0xC123);
    EXPECT_EQ(announcements(fader, true), 1);
    EXPECT_EQ(announcements(fader, false), 0);
    // Nothing else differed: nothing else was announced.
    EXPECT_EQ(hl.params.size(), 1u);
    // Paced: a few frames a second (one whole pass over the mirror is 100 frames).
    EXPECT_GE(mixer.read_frames, 100);
    EXPECT_LE(mixer.read_frames, 10000 / int(BACKGROUND_PERIOD_MS) + 2);
}

TEST_F(BackgroundTest, WaitsForTheUsersWritesAndLeavesThemAlone)
{
    const param_id gain = id_of(CH_INPUT, 0, PC_IN_GAIN);
    // Until the background reaches the word: then the user changes it while the
    // answer (the mixer's older word) is on its way.
    bool written = false;
    for (int guard = 0; guard < 4000 && !written; guard++) {
        hl.now += 5;
        hl.sent.clear();
        sync_loop_pass(hl.now);
        for (const bytes &f : sent_with(MSG_READ)) {
            std::vector<int> ids = frame_ids(f);
            if (std::find(ids.begin(), ids.end(), gain) != ids.end()) {
                param_set(gain, 0x1234);
                written = true;
            }
            std::vector<std::pair<int, int>> answer;
            for (int id : ids)
                answer.push_back({id, mixer.words[id]});
            dispatch(pairs_frame(MSG_READ, answer));
        }
    }
    ASSERT_TRUE(written);
    EXPECT_EQ(param_get(gain), 0x1234) << "the user's value stays";
    EXPECT_EQ(announcements(gain, true), 0);
    // While the write is queued the background sends nothing.
    hl.now += BACKGROUND_PERIOD_MS * 3;
    hl.sent.clear();
    sync_loop_pass(hl.now);
    EXPECT_TRUE(sent_with(MSG_READ).empty());
    EXPECT_EQ(sent_with(MSG_WRITE).size(), 1u);
}
