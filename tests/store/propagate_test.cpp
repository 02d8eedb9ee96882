// What one local change writes and announces.
#include "store_fixture.h"

// Returns the ids in the order the page_param hook reported them, so the checks below cover
// announcement order as well as content.
static std::vector<param_id> announced_ids()
{
    std::vector<param_id> ids;
    for (const announced &a : hl.params)
        ids.push_back(a.id);
    return ids;
}

static param_id in(unsigned ch, unsigned code) { return id_of(CH_INPUT, ch, code); }
static param_id out(unsigned ch, unsigned code) { return id_of(CH_OUTPUT, ch, code); }

// Linking input 4 sets bit 2 of the input link word, which is 4 / 2. A write to either channel of
// the pair then reaches both and is announced for both, first channel first.
TEST_F(StoreTest, LinkedInputPairSharesAllButPanAndSends)
{
    link_set(CH_INPUT, 4, true);
    EXPECT_EQ(param_get(ID_INPUT_LINKS), 1u << 2);
    EXPECT_TRUE(link_is_first(CH_INPUT, 4));
    EXPECT_FALSE(link_is_first(CH_INPUT, 5));
    // Cleared so that announcements made by link_set itself are not counted.
    hl.params.clear();

    param_set(in(5, PC_IN_FADER), 900);
    EXPECT_EQ(param_get(in(4, PC_IN_FADER)), 900);
    EXPECT_EQ(param_get(in(5, PC_IN_FADER)), 900);
    EXPECT_EQ(announced_ids(), (std::vector<param_id> {in(4, PC_IN_FADER), in(5, PC_IN_FADER)}));

    // These codes stay per channel: the partner keeps 0 and only the written id is announced.
    for (unsigned k : {unsigned(PC_IN_PAN), 13u, 30u, 33u, 36u}) {
        hl.params.clear();
        param_set(in(5, k), 77);
        EXPECT_EQ(param_get(in(4, k)), 0) << k;
        EXPECT_EQ(announced_ids(), std::vector<param_id> {in(5, k)}) << k;
    }
    // The copy made for the partner is queued for sending, not only stored.
    EXPECT_TRUE(queue_has(&send_pending, in(4, PC_IN_FADER)));
}

// Fixed stereo strips: inputs 26/27, 28/29 and 32/33 of the default layers.
TEST_F(StoreTest, FixedStereoStripsFollowTheRoleTable)
{
    // One case: the written channel and code, the 2-bit mode put into the pair's mode word, the
    // expected values of the written and partner ids, and whether the single announcement names
    // the partner.
    struct c {
        unsigned ch, code, mode;
        uint16_t self, partner;
        bool show_partner;
    };
    const uint16_t V = 500;
    // Traced example: {26, 13, 2, 0, V, true} stores mode 2 for code 13, so the write lands only
    // on 27 and only 27 is announced. With mode 1 the same write stays on 26.
    const c cases[] = {
        {26, 13, 1, V, 0, false}, {26, 13, 2, 0, V, true},  {26, 14, 0, V, V, false},
        {26, 18, 3, V, V, false}, {27, 13, 1, 0, V, false}, {27, 13, 2, V, 0, false},
        {27, 15, 0, V, V, false}, {26, 29, 0, V, 0, false}, {27, 29, 0, V, 0, false},
        {26, 31, 0, V, 0, false}, {26, 30, 0, 0, V, true},  {27, 30, 0, V, 0, false},
        {26, 32, 0, 0, V, true},  {27, 32, 0, V, 0, false}, {26, 12, 0, V, V, false},
        {29, 15, 2, V, 0, false}, {32, 17, 1, V, 0, false},
    };
    for (const c &k : cases) {
        // Zeroing the whole store leaves the partner at 0 and every mode field at 0 unless the
        // case sets one.
        std::memset(param_store, 0, sizeof param_store);
        // The partner is the next channel for a first role and the previous one otherwise, so 27
        // gives 26.
        unsigned partner = strip_link_role(CH_INPUT, k.ch) == ROLE_FIRST ? k.ch + 1 : k.ch - 1;
        unsigned pair_base = k.ch / 2 * 2;
        // The pair base picks the mode word: 27 gives 26 / 2 * 2 = 26, so word 5120.
        param_id word = pair_base == 26 ? 5120 : pair_base == 28 ? 5122 : 5124;
        // Codes 13 to 18 each own a 2-bit field at 2 * (code - 13). For example, code 15 with mode
        // 2 stores 2 << 4 = 0x20. Other codes leave the word at 0.
        if (k.code >= 13 && k.code <= 18)
            param_store[word] = static_cast<uint16_t>(k.mode << (2 * (k.code - 13)));
        hl.params.clear();
        param_set(in(k.ch, k.code), V);
        EXPECT_EQ(param_get(in(k.ch, k.code)), k.self) << k.ch << "/" << k.code;
        EXPECT_EQ(param_get(in(partner, k.code)), k.partner) << k.ch << "/" << k.code;
        EXPECT_EQ(announced_ids(),
                  std::vector<param_id> {in(k.show_partner ? partner : k.ch, k.code)})
            << k.ch << "/" << k.code;
    }
}

TEST_F(StoreTest, PairModeFields)
{
    // At eight 2-bit fields per word, field 9 is the second field of the pair's second word. Both
    // channels of the pair read it, while field 8 and channel 30 read 0.
    param_store[5121] = 3u << 2; // field b = 9 of pair 26/27
    EXPECT_EQ(pair_mode(27, 9), 3u);
    EXPECT_EQ(pair_mode(26, 8), 0u);
    EXPECT_EQ(pair_mode(26, 16), 0u);
    EXPECT_EQ(pair_mode(30, 9), 0u);
}

TEST_F(StoreTest, LinkedOutputsAndTheirSoloPair)
{
    // Bit 0 links outputs 0 and 1.
    param_store[ID_OUTPUT_LINKS] = 1; // outputs 0 and 1
    param_set(out(1, PC_OUT_FADER), 1000);
    EXPECT_EQ(announced_ids(),
              (std::vector<param_id> {out(0, PC_OUT_FADER), out(1, PC_OUT_FADER)}));
    EXPECT_EQ(param_get(out(0, PC_OUT_FADER)), 1000);

    // The written channel and code, the two ids that must both end at 1200, and whether two
    // announcements are expected.
    struct c {
        unsigned ch, code;
        param_id a, b;
        bool announce;
    };
    // SOLO on 0 or SOLO2 on 1 fills out0 SOLO and out1 SOLO2 and announces both. The crossed
    // writes fill their crossed counterparts and announce nothing.
    const c cases[] = {
        {0, PC_OUT_SOLO, out(0, PC_OUT_SOLO), out(1, PC_OUT_SOLO2), true},
        {1, PC_OUT_SOLO2, out(0, PC_OUT_SOLO), out(1, PC_OUT_SOLO2), true},
        {1, PC_OUT_SOLO, out(1, PC_OUT_SOLO), out(0, PC_OUT_SOLO2), false},
        {0, PC_OUT_SOLO2, out(0, PC_OUT_SOLO2), out(1, PC_OUT_SOLO), false},
    };
    for (const c &k : cases) {
        std::memset(param_store, 0, sizeof param_store);
        // The memset also cleared the link word, so it is set again for each case.
        param_store[ID_OUTPUT_LINKS] = 1;
        hl.params.clear();
        param_set(out(k.ch, k.code), 1200);
        EXPECT_EQ(param_get(k.a), 1200);
        EXPECT_EQ(param_get(k.b), 1200);
        EXPECT_EQ(hl.params.size(), k.announce ? 2u : 0u);
    }

    // Unlinked: only the id.
    std::memset(param_store, 0, sizeof param_store);
    param_set(out(2, PC_OUT_FADER), 5);
    EXPECT_EQ(param_get(out(3, PC_OUT_FADER)), 0);
}

TEST_F(StoreTest, MainOutputSoloWords)
{
    param_store[ID_OUTPUT_LINKS] = 1u << 8; // the main pair
    // A preset top bit must survive: switching solo on ORs 1200 into the low bits, giving 0x8000 |
    // 1200.
    param_store[out(16, PC_OUT_SOLO)] = 0x8000;
    channel_solo_set(CH_OUTPUT, OUTPUT_MAIN_L, true);
    EXPECT_EQ(param_get(out(16, PC_OUT_SOLO)), 0x8000 | 1200);
    // The main pair keeps its solo in one word, so SOLO2 of output 16 is left untouched.
    EXPECT_EQ(param_get(out(16, PC_OUT_SOLO2)), 0);
    EXPECT_TRUE(channel_solo(CH_OUTPUT, OUTPUT_MAIN_L));
    EXPECT_TRUE(channel_solo(CH_OUTPUT, OUTPUT_MAIN_R)); // 85 of 17 is the pair's word
    channel_solo_set(CH_OUTPUT, OUTPUT_MAIN_R, false);
    EXPECT_FALSE(channel_solo(CH_OUTPUT, OUTPUT_MAIN_L));

    // An FX solo writes 1200 into both of its solo words.
    channel_solo_set(CH_FX, 1, true);
    EXPECT_EQ(param_get(id_of(CH_FX, 1, PC_FX_SOLO)), 1200);
    EXPECT_EQ(param_get(id_of(CH_FX, 1, PC_FX_SOLO2)), 1200);
    // Either top bit makes the word read as off, even with 1200 in the low bits. Switching off
    // keeps those top bits and clears the low part, as 0x4000 | 1200 becoming 0x4000 shows.
    EXPECT_TRUE(solo_word_on(1200));
    EXPECT_FALSE(solo_word_on(0x4000 | 1200));
    EXPECT_FALSE(solo_word_on(0xC000));
    EXPECT_EQ(solo_word_switch(0x4000 | 1200, false), 0x4000);
}

TEST_F(StoreTest, MuteGroupSwitchesItsMembers)
{
    const strip_no in2 = 2, main_l = STRIP_OUTPUT_BASE + 16, fx1 = STRIP_FX_BASE + 1;
    for (strip_no s : {in2, main_l, fx1})
        group_member_set(CH_MUTE_GROUP, 0, s, true);
    // Input 2 also joins group 1 for the second half of the test.
    group_member_set(CH_MUTE_GROUP, 1, in2, true);
    EXPECT_TRUE(group_member(CH_MUTE_GROUP, 0, main_l));
    for (strip_no s : {in2, main_l, fx1})
        EXPECT_TRUE(group_member(CH_MUTE_GROUP, 0, s));
    // Members start switched on, so the group can visibly switch them off.
    param_store[in(2, PC_IN_ON)] = 1;
    param_store[out(16, PC_OUT_ON)] = 1;
    param_store[id_of(CH_FX, 1, PC_FX_ON)] = 1;

    hl.params.clear();
    param_set(id_of(CH_MUTE_GROUP, 0, PC_MG_ON), 1);
    EXPECT_EQ(param_get(in(2, PC_IN_ON)), 0);
    EXPECT_EQ(param_get(out(16, PC_OUT_ON)), 0); // the main output is in no layer
    EXPECT_EQ(param_get(id_of(CH_FX, 1, PC_FX_ON)), 0);
    // Four announcements, one more than the three switched members.
    EXPECT_EQ(hl.params.size(), 4u);

    // Group 1 is on as well: input 2 stays muted when group 0 goes off.
    param_store[id_of(CH_MUTE_GROUP, 1, PC_MG_ON)] = 1;
    param_set(id_of(CH_MUTE_GROUP, 0, PC_MG_ON), 0);
    EXPECT_EQ(param_get(in(2, PC_IN_ON)), 0);
    EXPECT_EQ(param_get(out(16, PC_OUT_ON)), 1);
    EXPECT_EQ(param_get(id_of(CH_FX, 1, PC_FX_ON)), 1);
}

TEST_F(StoreTest, ChannelGroupSwitchesPhantomPower)
{
    // Word 0 bits 1 and 3 are inputs 1 and 3. Bit 4 of word 1 is input 20, so word 1 starts at
    // input 16.
    param_store[id_of(CH_GROUP, 0, PC_GRP_MEMBERS)] = (1u << 1) | (1u << 3);
    param_store[id_of(CH_GROUP, 0, PC_GRP_MEMBERS + 1)] = 1u << 4; // input 20
    // Group 2 already holds input 3 and is on.
    param_store[id_of(CH_GROUP, 2, PC_GRP_MEMBERS)] = 1u << 3;
    param_store[id_of(CH_GROUP, 2, PC_GRP_ON)] = 1;

    param_set(id_of(CH_GROUP, 0, PC_GRP_ON), 1);
    for (unsigned ch : {1u, 3u, 20u})
        EXPECT_EQ(param_get(in(ch, PC_IN_PHANTOM)), 1) << ch;
    param_set(id_of(CH_GROUP, 0, PC_GRP_ON), 0);
    EXPECT_EQ(param_get(in(1, PC_IN_PHANTOM)), 0);
    EXPECT_EQ(param_get(in(3, PC_IN_PHANTOM)), 1); // group 2 holds it
    EXPECT_EQ(param_get(in(20, PC_IN_PHANTOM)), 0);
}

TEST_F(StoreTest, MembershipFollowsLinkedPairs)
{
    // Input pair 6/7 and output pair 2/3 are linked before membership is set.
    link_set(CH_INPUT, 6, true);
    link_set(CH_OUTPUT, 3, true);
    group_member_set(CH_DCA, 2, 7, true);
    EXPECT_TRUE(group_member(CH_DCA, 2, 6));
    EXPECT_TRUE(group_member(CH_DCA, 2, 7));
    group_member_set(CH_DCA, 2, STRIP_OUTPUT_BASE + 2, true);
    EXPECT_TRUE(group_member(CH_DCA, 2, STRIP_OUTPUT_BASE + 3));
    // Output strips 2 and 3 land as bits 8 and 9 of the DCA's third member word.
    EXPECT_EQ(param_get(id_of(CH_DCA, 2, PC_DCA_MEMBERS + 2)), (1u << 8) | (1u << 9));
    // Clearing one channel of a linked pair clears the other as well.
    group_member_set(CH_DCA, 2, 6, false);
    EXPECT_FALSE(group_member(CH_DCA, 2, 7));
    // Channel groups only read membership; they have two words.
    group_member_set(CH_GROUP, 0, 1, true);
    EXPECT_FALSE(group_member(CH_GROUP, 0, 1));
    EXPECT_FALSE(group_member(CH_GROUP, 0, 40));
}

// Set from inside the led_notify hook to record whether the quiet flag was up while the write was
// being made.
static bool quiet_during_write;

TEST_F(StoreTest, QuietSetAnnouncesNothingButSends)
{
    link_set(CH_INPUT, 0, true);
    hl.params.clear();
    g_store_hooks.led_notify = [](param_id) { quiet_during_write = param_quiet_active(); };
    // A quiet write raises the flag only for its own duration and announces nothing, but it still
    // copies to the linked partner and queues the send.
    param_set_quiet(in(0, PC_IN_FADER), 3);
    EXPECT_TRUE(quiet_during_write);
    EXPECT_FALSE(param_quiet_active());
    EXPECT_TRUE(hl.params.empty());
    EXPECT_EQ(param_get(in(1, PC_IN_FADER)), 3);
    EXPECT_TRUE(queue_has(&send_pending, in(1, PC_IN_FADER)));
}

TEST_F(StoreTest, WriteFeedsThePanelWithTakeOver)
{
    // With take-over, a main output fader write puts its low bits, here 1100 without 0xC000, at
    // the panel position the hook returns (13).
    g_store_options.take_over_panel = true;
    param_set(out(16, PC_OUT_FADER), 0xC000 | 1100);
    EXPECT_EQ(panel_values[13], 1100);
    pass();
    auto f = sent_with(MSG_PANEL_VALUES);
    ASSERT_EQ(f.size(), 1u);
    // Panel positions travel offset by 104.
    EXPECT_EQ(frame_pairs(f[0]), (std::vector<std::pair<int, int>> {{104 + 13, 1100}}));
    // Echoing the same pair back is what empties the panel queue.
    dispatch(pairs_frame(MSG_PANEL_VALUES, {{104 + 13, 1100}}));
    EXPECT_TRUE(queue_empty(&panel_pending));
}

TEST_F(StoreTest, SendPairNowBypassesTheQueue)
{
    // The pair goes out as a write frame at once, without entering the send queue and without
    // changing the stored value.
    send_pair_now(55, 0x1234);
    ASSERT_EQ(hl.sent.size(), 1u);
    EXPECT_EQ(hl.sent[0], pairs_frame(MSG_WRITE, {{55, 0x1234}}));
    EXPECT_FALSE(send_active());
    EXPECT_EQ(param_get(55), 0);
}
