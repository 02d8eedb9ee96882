// The console pages' actions as exact parameter writes, and the meter rules.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/pages/console_core.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_tasks.h"
#include "app/shell_hooks.h"

namespace {

using writes = std::vector<std::pair<int, int>>;
writes seen;

class Actions : public ::testing::Test {
protected:
    void SetUp() override
    {
        param_meta_init();
        strip_table_ensure();
        // The program the page tests start shares this process: its hooks and
        // values come back after each case.
        saved_hooks = g_store_hooks;
        std::memcpy(saved_store, param_store, sizeof param_store);
        std::memset(param_store, 0, sizeof param_store);
        param_store_init();
        g_store_hooks = {};
        g_store_hooks.page_param = [](param_id id, uint16_t v, bool) { seen.emplace_back(id, v); };
        seen.clear();
    }
    void TearDown() override
    {
        g_store_hooks = saved_hooks;
        std::memcpy(param_store, saved_store, sizeof param_store);
    }
    store_hooks saved_hooks;
    uint16_t saved_store[PARAM_COUNT];
};

param_id id(unsigned kind, unsigned index, param_code code) { return id_of(kind, index, code); }

TEST_F(Actions, FaderWriteKeepsTheTopTwoBits)
{
    struct {
        unsigned kind, index;
        uint16_t old;
        double db;
        uint16_t want;
    } cases[] = {
        {CH_INPUT, 2, 0xC000 | 1200, -10.0, 0xC000 | 1100}, // input 3, both flag bits
        {CH_INPUT, 2, 0x4000, 0.0, 0x4000 | 1200},
        {CH_FX, 1, 0x8000 | 500, 10.0, 0x8000 | 1300},
        {CH_OUTPUT, 16, 0, -120.0, 0},
        {CH_DCA, 3, 0x8000 | 1200, -4.4, 0x8000 | 1156},
    };
    for (const auto &c : cases) {
        param_id f = id(c.kind, c.index, PCODE_FADER);
        param_store[f] = c.old;
        seen.clear();
        strip_fader_write(c.kind, c.index, c.db);
        EXPECT_EQ(seen, (writes {{f, c.want}})) << c.kind << "/" << c.index;
    }
    seen.clear();
    strip_fader_write(CH_INPUT, 34, 0.0); // no such input
    strip_fader_write(7, 0, 0.0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(Actions, MuteToggles)
{
    param_id in = id(CH_INPUT, 0, PCODE_MUTE), dca = id(CH_DCA, 1, PCODE_MUTE);
    param_store[in] = 1; // on
    strip_mute_toggle(CH_INPUT, 0);
    param_store[dca] = 0;
    strip_mute_toggle(CH_DCA, 1);
    EXPECT_EQ(seen, (writes {{in, 0}, {dca, 1}}));
    EXPECT_TRUE(strip_muted(CH_INPUT, 0));
    EXPECT_TRUE(strip_muted(CH_DCA, 1));
}

TEST_F(Actions, ChannelSoloSwitchesSoloedDcasOff)
{
    param_id dca0 = id(CH_DCA, 0, PC_DCA_SOLO), dca5 = id(CH_DCA, 5, PC_DCA_SOLO);
    param_store[dca0] = 1200;
    param_store[dca5] = 0x8000 | 1200; // bit 14 clear, level set: soloed
    strip_solo_toggle(CH_INPUT, 4);
    param_id s1 = id(CH_INPUT, 4, PC_IN_SOLO), s2 = id(CH_INPUT, 4, PC_IN_SOLO2);
    EXPECT_EQ(seen, (writes {{s1, 1200}, {s2, 1200}, {dca0, 0}, {dca5, 0}}));
    // Off again: the DCAs are left alone.
    seen.clear();
    param_store[dca0] = 1200;
    strip_solo_toggle(CH_INPUT, 4);
    EXPECT_EQ(seen, (writes {{s1, 0}, {s2, 0}}));
}

TEST_F(Actions, DcaSoloTogglesByWhatTheButtonShows)
{
    param_id d2 = id(CH_DCA, 2, PC_DCA_SOLO), d6 = id(CH_DCA, 6, PC_DCA_SOLO);
    param_id in = id(CH_INPUT, 7, PC_IN_SOLO), in2 = id(CH_INPUT, 7, PC_IN_SOLO2);
    // A reported 0x8000 shows off: the button switches it on, and every other
    // solo goes off first.
    param_store[d2] = 0x8000;
    param_store[d6] = 1200;
    param_store[in] = param_store[in2] = 1200;
    EXPECT_FALSE(strip_solo_shown(CH_DCA, 2));
    strip_solo_toggle(CH_DCA, 2);
    EXPECT_EQ(seen, (writes {{in, 0}, {in2, 0}, {d6, 0}, {d2, 1200}}));
    EXPECT_TRUE(strip_solo_shown(CH_DCA, 2));
    seen.clear();
    strip_solo_toggle(CH_DCA, 2);
    EXPECT_EQ(seen, (writes {{d2, 0}}));
    // 0x4000 | level is shown off as well (bit 14 set).
    param_store[d2] = 0x4000 | 1200;
    seen.clear();
    strip_solo_toggle(CH_DCA, 2);
    EXPECT_EQ(seen, (writes {{d2, 1200}}));
}

TEST_F(Actions, LevelTextShowsTheUnitOnce)
{
    EXPECT_STREQ(brief_level_text(1200), "0.0\ndB");
    EXPECT_STREQ(brief_level_text(0xC000 | 1020), "-18.0\ndB");
    EXPECT_STREQ(brief_level_text(2), "-119.8\ndB");
    EXPECT_STREQ(brief_level_text(0), "-∞\ndB");
}

TEST_F(Actions, MeterWordsAndPostFaderLevels)
{
    struct {
        unsigned kind, index;
        int param, byte;
    } table[] = {
        {CH_INPUT, 0, 2, 0}, {CH_INPUT, 5, 4, 1},     {CH_INPUT, 33, 18, 1},
        {CH_FX, 3, 2867, 0}, {CH_OUTPUT, 0, 2854, 0}, {CH_OUTPUT, 17, 2862, 1},
        {CH_DCA, 0, -1, 0},  {CH_INPUT, 34, -1, 0},
    };
    for (const auto &t : table) {
        int byte = -1;
        EXPECT_EQ(strip_meter_param(t.kind, t.index, &byte), t.param) << t.kind << "/" << t.index;
        if (t.param >= 0) {
            EXPECT_EQ(byte, t.byte);
        }
    }
    // Input 1: the low byte as it is: -18 dB lights 7 of 12 segments.
    param_store[2] = uint16_t(uint8_t(-3) << 8 | uint8_t(-18));
    EXPECT_EQ(strip_meter_target(CH_INPUT, 0, 0), 70);
    EXPECT_EQ(strip_meter_target(CH_INPUT, 0, 1), 110);
    // Output 1 at -18 dB with its fader at -6 dB and DCA 2 (a member) at -6 dB:
    // -30 dB. DCA 5 (member, beyond the first four) does not count.
    strip_no o = strip_no_of(CH_OUTPUT, 0);
    param_store[2854] = uint8_t(-18);
    param_store[id(CH_OUTPUT, 0, PCODE_FADER)] = 0x4000 | 1140;
    param_store[id(CH_DCA, 1, PCODE_FADER)] = 1140;
    param_store[id(CH_DCA, 5, PCODE_FADER)] = 0;
    param_store[id(CH_DCA, 1, PC_DCA_MEMBERS) + o / 16] = uint16_t(1u << (o % 16));
    param_store[id(CH_DCA, 5, PC_DCA_MEMBERS) + o / 16] = uint16_t(1u << (o % 16));
    EXPECT_DOUBLE_EQ(strip_post_fader_db(CH_OUTPUT, 0), -12.0);
    EXPECT_EQ(strip_meter_target(CH_OUTPUT, 0, 0), 50); // -30 dB: 5 segments
    // A fader at -120 pulls everything to the bottom; a hot level clips.
    param_store[id(CH_OUTPUT, 0, PCODE_FADER)] = 0;
    EXPECT_EQ(strip_meter_target(CH_OUTPUT, 0, 0), 0);
    param_store[id(CH_FX, 0, PCODE_FADER)] = 1300;
    param_store[2864] = uint8_t(-2);
    EXPECT_EQ(strip_meter_target(CH_FX, 0, 0), 120);
    // Fall-off: up at once, down by 5 a tick.
    EXPECT_EQ(meter_fall(40, 90), 90);
    EXPECT_EQ(meter_fall(90, 0), 85);
    EXPECT_EQ(meter_fall(3, 0), 0);
}

TEST_F(Actions, MetersLiveOnlyAfterTheFullReadOfTheLinkNowUp)
{
    // One flag: set by the read-finished step, cleared when the link goes down.
    shell_set_online(true);
    status_table[STATUS_READ_COMPLETE] = 1;
    sync_read_finished();
    EXPECT_TRUE(meters_live());
    shell_set_online(false);
    EXPECT_FALSE(meters_live());
    // The link comes back: the words of before do not count until the full
    // read of this link has finished.
    link_alive = true;
    shell_set_online(true);
    sync_read_finished();
    EXPECT_FALSE(meters_live());
    status_table[STATUS_READ_COMPLETE] = 1;
    sync_read_finished();
    EXPECT_TRUE(meters_live());
    link_alive = false;
    shell_set_online(false);
}

} // namespace
