// The scanner: records out of the item ring, names, reports, commands, and whole
// walks against the simulated media module over real folders.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "platform/ring.h"
#include "sim/sim_media.h"
#include "tests/media/media_fixture.h"

namespace {

// Exercises the media scanner: hand-built records pushed through an item ring, limits on UTF-16
// and 8-bit names, status reports and the exact command bytes, and full folder walks against the
// simulated module. record, take_all and cat build and decode byte streams, and captureless
// callbacks write every report into the global S. Time moves only through advance and media_step,
// so each hold or timeout is passed by advancing the clock and then stepping.
bytes record(uint8_t type, uint16_t index, uint8_t flags, uint32_t loc, const std::string &name,
             bool utf16 = false)
{
    // The location goes in most significant byte first, so 0x80000001 becomes 80 00 00 01;
    // FieldsOfARecord reads it back through media_loc_u32.
    uint8_t l[4] = {uint8_t(loc >> 24), uint8_t(loc >> 16), uint8_t(loc >> 8), uint8_t(loc)};
    uint8_t n[300];
    // A UTF-16 name is converted into at most 240 bytes and an 8-bit name is cut at 240 bytes; n
    // has 300 bytes so either fits, and len is the byte count handed to the builder.
    int len =
        utf16 ? media_utf8_to_utf16(name.c_str(), n, 240) : int(std::min<size_t>(name.size(), 240));
    if (!utf16)
        std::memcpy(n, name.data(), size_t(len));
    uint8_t out[MEDIA_RECORD_MAX];
    // Bit 0x80 of the flags marks a UTF-16 name, so callers pass flags without it; total is the
    // full record length copied out.
    int total =
        media_build_record(out, type, index, uint8_t(flags | (utf16 ? 0x80 : 0)), l, n, len);
    return bytes(out, out + total);
}

// Every record that can be taken from the bytes, by name.
std::vector<std::string> take_all(const bytes &in)
{
    // A fresh ring per call keeps a half-taken record from one case out of the next, and the whole
    // input must fit, which the write check asserts.
    stream_ring *r = ring_create(MEDIA_RING_SIZE, false);
    EXPECT_EQ(ring_write(r, in.data(), int(in.size())), int(in.size()));
    std::vector<std::string> out;
    media_record rec;
    // Stops at the first false, which the cases show happens both on an empty ring and on a record
    // that is still cut short.
    while (media_take_record(r, &rec))
        out.push_back(rec.name);
    ring_free(r);
    return out;
}

// Joins the parts in order, so a damaged record can be placed right before a good one.
bytes cat(std::initializer_list<bytes> parts)
{
    bytes out;
    for (const bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(MediaRecords, DamagedBytesAreSkippedAndTheNextRecordIsTaken)
{
    bytes a = record(1, 0, 1, 7, "a.mp3"), b = record(1, 1, 1, 8, "b.mp3");
    // Flipping the lowest bit of the final byte spoils only the check byte and leaves start and
    // length intact.
    bytes bad_sum = a;
    bad_sum.back() ^= 1;
    // A start byte with an impossible length must not hold the ring: the record
    // right behind it comes out at once.
    bytes too_long = {0xAA, 0x01, 0x00, 1, 2, 3};    // 259 bytes
    bytes beyond_ring = {0xAA, 0xFF, 0xFF, 1, 2, 3}; // longer than the ring
    bytes too_short = {0xAA, 0x00, 0x01, 0xAB};      // no room for a check byte
    struct {
        const char *what;
        bytes in;
        std::vector<std::string> names;
    } cases[] = {
        {"plain", cat({a, b}), {"a.mp3", "b.mp3"}},
        {"noise before", cat({{1, 2, 3, 0x55}, b}), {"b.mp3"}},
        {"wrong check byte", cat({bad_sum, b}), {"b.mp3"}},
        {"length above 256", cat({too_long, b}), {"b.mp3"}},
        {"length beyond the ring", cat({beyond_ring, b}), {"b.mp3"}},
        {"length too short", cat({too_short, b}), {"b.mp3"}},
        {"cut short", bytes(a.begin(), a.end() - 1), {}},
    };
    // Each case runs on its own ring through take_all, and the label names the failing case.
    for (auto &c : cases)
        EXPECT_EQ(take_all(c.in), c.names) << c.what;
}

TEST(MediaRecords, FieldsOfARecord)
{
    stream_ring *r = ring_create(MEDIA_RING_SIZE, false);
    // 0x41 and 0x80000001 set the top and bottom bits of their fields, so a swapped or shortened
    // field shows up.
    bytes a = record(1, 0x1234, 0x41, 0x80000001u, "x");
    ring_write(r, a.data(), int(a.size()));
    media_record rec;
    ASSERT_TRUE(media_take_record(r, &rec));
    EXPECT_EQ(rec.type, 1);
    EXPECT_EQ(rec.index, 0x1234);
    EXPECT_EQ(rec.flags, 0x41);
    EXPECT_EQ(media_loc_u32(rec.loc), 0x80000001u);
    // A taken record leaves the ring whole, with no byte left over.
    EXPECT_EQ(ring_used(r), 0);
    ring_free(r);
}

TEST(MediaRecords, Utf16NamesBecomeValidUtf8)
{
    std::string emoji = "\xF0\x9F\x8E\xB5";   // U+1F3B5, a surrogate pair
    std::string cjk_ext = "\xF0\xA0\x80\x8B"; // U+2000B
    std::string han = "\xE6\xAD\x8C";         // U+6B4C
    struct {
        const char *what;
        std::string name, expect;
    } cases[] = {
        {"pair", "a" + emoji + "b.mp3", "a" + emoji + "b.mp3"},
        {"rare CJK", cjk_ext + han, cjk_ext + han},
        // 63 units are kept: 31 pairs fit, the 32nd pair loses its low half.
        {"cut before a pair",
         [&] {
             std::string s;
             for (int i = 0; i < 40; i++)
                 s += emoji;
             return s;
         }(),
         [&] {
             std::string s;
             for (int i = 0; i < 31; i++)
                 s += emoji;
             return s;
         }()},
        // 42 three-byte characters fill the 126 bytes exactly; the 43rd is dropped whole.
        {"cut at 126 bytes",
         [&] {
             std::string s;
             for (int i = 0; i < 60; i++)
                 s += han;
             return s;
         }(),
         [&] {
             std::string s;
             for (int i = 0; i < 42; i++)
                 s += han;
             return s;
         }()},
    };
    // Each name is sent as UTF-16 and must come back as exactly one record whose UTF-8 is no
    // longer than MEDIA_NAME_MAX.
    for (auto &c : cases) {
        auto names = take_all(record(1, 0, 1, 1, c.name, true));
        ASSERT_EQ(names.size(), 1u) << c.what;
        EXPECT_EQ(names[0], c.expect) << c.what;
        EXPECT_LE(names[0].size(), size_t(MEDIA_NAME_MAX)) << c.what;
    }
    // Lone halves of a pair become U+FFFD.
    const uint8_t lone[] = {0x3D, 0xD8, 'a', 0, 0x00, 0xDC, 0, 0};
    char out[32];
    media_utf16_to_utf8(lone, sizeof lone, out, sizeof out);
    EXPECT_STREQ(out, "\xEF\xBF\xBD"
                      "a\xEF\xBF\xBD");
    // An 8-bit name cut inside a character loses the whole character.
    std::string long8;
    // 50 three-byte characters make 150 bytes, under the 240-byte cap in record, so the cut comes
    // from the scanner: 126 bytes is exactly 42 characters.
    for (int i = 0; i < 50; i++)
        long8 += han;
    auto names = take_all(record(1, 0, 1, 1, long8));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), 126u);
    // With one leading byte, 126 bytes would end two bytes into the 42nd character, so that
    // character is dropped and 1 + 123 bytes remain.
    names = take_all(record(1, 0, 1, 1, "x" + long8));
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], "x" + long8.substr(0, 123));
}

// ---- reports and commands

struct seen {
    // One counter per callback kind; the callbacks are lambdas without captures, so this global is
    // the only place they can report to.
    int attached = 0, removed = 0, infos = 0, statuses = 0;
    std::vector<int> sources, states;
    std::vector<std::pair<int, int>> finished; // (songs, reason)
    std::vector<std::string> files;
    std::set<std::string> paths; // folder/file
    int cancel_at = -1;          // file_found cancels the walk at this file
    // When set, a removed disk also cancels the running walk; EarlyEndsFreeEverything sets it in
    // every case.
    bool cancel_on_removal = false;
} S;

// Besides recording, disk_removed and file_found can cancel the walk from inside the callback, as
// the cancel fields in S ask.
media_callbacks recording_callbacks()
{
    media_callbacks c {};
    c.disk_attached = [] { S.attached++; };
    c.disk_removed = [] {
        S.removed++;
        if (S.cancel_on_removal)
            scan_cancel();
    };
    c.source_changed = [](int s) { S.sources.push_back(s); };
    c.player_state_changed = [](int s) { S.states.push_back(s); };
    c.play_info = [](unsigned, unsigned, unsigned, unsigned, unsigned, bool) { S.infos++; };
    c.status = [](const uint8_t *, const media_module_state *) { S.statuses++; };
    c.file_found = [](const media_node *folder, const char *name, uint32_t, unsigned, bool) {
        // Touch the folder as the page does: it must be alive here.
        volatile char c0 = folder->name[0];
        (void)c0;
        S.files.push_back(name);
        S.paths.insert(std::string(folder->name) + "/" + name);
        // The name is counted first, so cancel_at = 3 cancels inside the third call and exactly
        // three files are seen; -1 never matches.
        if (int(S.files.size()) == S.cancel_at)
            scan_cancel();
    };
    c.walk_finished = [](int songs, int reason) { S.finished.emplace_back(songs, reason); };
    return c;
}

class Scanner : public MediaTest {
protected:
    // S is reset after the base setup and before the callbacks are registered, so no count from an
    // earlier test carries over.
    void SetUp() override
    {
        MediaTest::SetUp();
        S = seen {};
        media_callbacks c = recording_callbacks();
        media_set_callbacks(&c);
    }
};

TEST_F(Scanner, StatusReportsCallOnlyOnChange)
{
    deliver(status(0, 2, 1));
    deliver(status(2, 2, 1));
    EXPECT_EQ(S.attached, 1);
    // infos and statuses are sampled after the first two reports so that only the repeat below is
    // counted.
    int infos = S.infos, statuses = S.statuses;
    // A third report identical to the second adds one play_info and one status call but no second
    // attach and no new source.
    deliver(status(2, 2, 1));
    EXPECT_EQ(S.attached, 1);
    EXPECT_EQ(S.sources, std::vector<int>({2}));
    EXPECT_EQ(S.infos, infos + 1);
    EXPECT_EQ(S.statuses, statuses + 1);
    // Other lengths are ignored.
    bytes f = status(0, 6, 1);
    // The frame is handed over with a length of 16, and the source read afterwards is still the 2
    // from before.
    media_on_report(f.data(), 16);
    EXPECT_EQ(media_state()->source, 2);
}

TEST_F(Scanner, SilenceRemovesTheDiskAfter4000ms)
{
    deliver(status(2, 2, 2));
    // At exactly 4000 ms of silence nothing is removed; the limit is only passed at 4001.
    advance(4000);
    media_step();
    EXPECT_EQ(S.removed, 0);
    advance(1);
    media_step();
    media_step();
    EXPECT_EQ(S.removed, 1);
    // Removal also resets the player state to 1, the source to 0 and clears disk_present.
    EXPECT_EQ(media_state()->player_state, 1);
    EXPECT_EQ(media_state()->source, 0);
    EXPECT_FALSE(media_state()->disk_present);
}

TEST_F(Scanner, CommandsAreExactPayloads)
{
    // For play_file the 32-bit value appears as its high half, then its low half, each low byte
    // first and followed by 0xD1 and 0xD2: 0x11223344 gives 22 11 and 44 33.
    struct {
        void (*send)();
        bytes payload;
    } cases[] = {
        {media_cmd_player, {0x00, 0x00, 0xA8}},
        {media_cmd_recorder, {0x00, 0x00, 0xC8}},
        {media_cmd_bluetooth, {0x00, 0x00, 0xC7}},
        {media_cmd_usb_audio, {0x00, 0x00, 0xB5}},
        {[] { media_cmd_digital_input(0); }, {0x01, 0x00, 0xC3}},
        {[] { media_cmd_digital_input(2); }, {0x03, 0x00, 0xC3}},
        {[] { media_cmd_play_file(0x11223344); },
         {0x22, 0x11, 0xD1, 0x44, 0x33, 0xD2, 0x01, 0x00, 0xD0}},
    };
    // Each command must send exactly one payload; take_sent empties the list so the next case
    // starts clean.
    for (auto &c : cases) {
        c.send();
        auto s = take_sent();
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0], c.payload);
    }
}

TEST_F(Scanner, WalkRequestsAndTheCommandHold)
{
    scan_start();
    // The walk opens with the same three-part shape as play_file, with a zero location and 0x02
    // where play_file has 0x01.
    EXPECT_EQ(take_sent(), std::vector<bytes>({{0, 0, 0xD1, 0, 0, 0xD2, 0x02, 0x00, 0xD0}}));
    // A first file that is not the last asks for the next item by its index.
    bytes r = record(1, 5, 0x01, 0x01020304, "song.mp3");
    // feed_items only fills the item ring; nothing is taken until media_step runs.
    feed_items(r.data(), int(r.size()));
    media_step();
    // The index 5 of the record just taken goes out low byte first ahead of 0xD1.
    EXPECT_EQ(take_sent(), std::vector<bytes>({{5, 0, 0xD1, 0x08, 0x00, 0xD0}}));
    // A command holds the walk for 2000 ms: no retry, no record taken.
    media_cmd_player();
    // Drops the command's own payload so only walk traffic is checked afterwards.
    take_sent();
    // Flags 0x41 add 0x40 to the 0x01 of the first record, and this record is what lets the walk
    // finish with two songs.
    bytes r2 = record(1, 6, 0x41, 0x01020305, "last.mp3");
    feed_items(r2.data(), int(r2.size()));
    advance(1999);
    media_step();
    // At 1999 ms the hold still stands, so the second record waits in the ring.
    EXPECT_TRUE(S.files.size() == 1);
    advance(1);
    // The hold ends at exactly 2000 ms: the record is taken and the walk reports SCAN_DONE with 2
    // songs in the same step.
    media_step();
    EXPECT_EQ(S.files, std::vector<std::string>({"song.mp3", "last.mp3"}));
    ASSERT_EQ(S.finished.size(), 1u);
    EXPECT_EQ(S.finished[0], std::make_pair(2, int(SCAN_DONE)));
}

TEST_F(Scanner, UnansweredWalkEndsAfterTenRetries)
{
    scan_start();
    take_sent();
    // Up to 12 rounds, stopping once a finish is reported; each round steps 2001 ms so every
    // request times out, while the fresh status report keeps the 4000 ms silence limit from
    // removing the disk.
    for (int i = 0; i < 12 && S.finished.empty(); i++) {
        deliver(status(2, 2, 1)); // the module lives, but never answers
        advance(2001);
        media_step();
    }
    // The first request was discarded above, so the 10 counts only the retries.
    EXPECT_EQ(take_sent().size(), 10u);
    ASSERT_EQ(S.finished.size(), 1u);
    EXPECT_EQ(S.finished[0].second, SCAN_NO_ANSWER);
}

// ---- whole walks against the simulated module

// 500 files in 40 folders (nested three deep), names in ASCII, CJK and emoji,
// and empty folders.
// Files as folder/file.
std::set<std::string> make_tree(const std::string &root)
{
    namespace fs = std::filesystem;
    // Keys are the folder's own last name plus the file name, matching how file_found builds
    // S.paths from folder->name.
    std::set<std::string> files;
    // Four name prefixes, the first empty, picked by f % 4 for folders and (f + i) % 4 for files,
    // so each folder holds files with all four.
    const char *tags[] = {"", "\xE6\xAD\x8C-", "\xF0\x9F\x8E\xB8 ", "\xF0\xA0\x80\x8B"};
    int file_no = 0;
    // Folders 0-9 sit under root, 10-29 under grp<f%10>, and 30-39 one level deeper under
    // grp<f%10>/deep<f%3>; the number f keeps every folder name unique.
    for (int f = 0; f < 40; f++) {
        std::string dir = root;
        if (f >= 10)
            dir += "/" + std::string("grp") + std::to_string(f % 10);
        if (f >= 30)
            dir += "/deep" + std::to_string(f % 3);
        dir += "/" + std::string(tags[f % 4]) + "folder" + std::to_string(f);
        fs::create_directories(dir);
        // The first 20 folders get 13 files and the other 20 get 12: 260 + 240 = 500, so the
        // file_no cap is reached exactly at the end.
        for (int i = 0; i < 12 + (f < 20 ? 1 : 0) && file_no < 500; i++, file_no++) {
            std::string name =
                std::string(tags[(f + i) % 4]) + "track" + std::to_string(i) + ".mp3";
            make_file(dir + "/" + name, 200);
            files.insert(std::filesystem::path(dir).filename().string() + "/" + name);
        }
    }
    // Folders without files, one of them nested, that the walk must pass without reporting a song.
    fs::create_directories(root + "/empty");
    fs::create_directories(root + "/empty2/empty3");
    return files;
}

TEST_F(Scanner, WalkOfFiveHundredFilesAgainstTheModule)
{
    std::string root = fresh_dir("tree");
    std::set<std::string> names = make_tree(root);
    attach_module(root);
    ASSERT_EQ(sim_media_total(module), 500);
    scan_start();
    ASSERT_TRUE(run_until([] { return !S.finished.empty(); }, 600000));
    EXPECT_EQ(S.finished[0], std::make_pair(500, int(SCAN_DONE)));
    // Every file once, under its own folder, with its name intact.
    EXPECT_EQ(S.paths, names);
    // Every allocation made during the walk must be freed by the time walk_finished has run.
    EXPECT_EQ(scan_alloc_count, 0);
}

TEST_F(Scanner, EmptyDiskFinishesAfterThePause)
{
    attach_module(fresh_dir("empty_disk"));
    scan_start();
    // With nothing to list, the walk still has to finish on its own within 1000, with 0 songs.
    ASSERT_TRUE(run_until([] { return !S.finished.empty(); }, 1000));
    EXPECT_EQ(S.finished[0], std::make_pair(0, int(SCAN_DONE)));
}

TEST_F(Scanner, EarlyEndsFreeEverything)
{
    std::string root = fresh_dir("early");
    make_tree(root);
    struct {
        const char *what;
        int cancel_at;   // from inside file_found
        int alloc_limit; // out of memory
        bool unplug;     // the disk is pulled during the walk
        int reason;
    } cases[] = {
        {"cancelled inside file found", 3, -1, false, SCAN_CANCELLED},
        {"cancelled on the first file of a folder", 1, -1, false, SCAN_CANCELLED},
        {"out of memory", -1, 3, false, SCAN_NO_MEMORY},
        {"disk pulled", -1, -1, true, SCAN_CANCELLED},
    };
    // Every case rebuilds the module from the same tree, clears inbox and sets its own allocation
    // limit, so one early end cannot shape the next.
    for (auto &c : cases) {
        S = seen {};
        S.cancel_at = c.cancel_at;
        // Set in every case, but only the unplug case removes the disk, which then cancels through
        // disk_removed.
        S.cancel_on_removal = true;
        sim_media_free(module);
        attach_module(root);
        inbox.clear();
        // A limit of 3 ends the walk with SCAN_NO_MEMORY; -1 is the setting put back after each
        // case.
        scan_alloc_set_limit(c.alloc_limit);
        scan_start();
        if (c.unplug) {
            // Waits until 20 files are in before pulling the disk, so the walk is stopped partway.
            run_until([] { return S.files.size() >= 20; }, 60000);
            std::string reply;
            sim_media_control(module, "unplug", &reply);
        }
        ASSERT_TRUE(run_until([] { return !S.finished.empty(); }, 60000)) << c.what;
        EXPECT_EQ(S.finished[0].second, c.reason) << c.what;
        // Cancelling inside file_found stops the walk at once: no file beyond cancel_at is
        // reported.
        if (c.cancel_at > 0) {
            EXPECT_EQ(int(S.files.size()), c.cancel_at) << c.what;
        }
        // Whatever the reason, every allocation is returned and the scanner is no longer running.
        EXPECT_EQ(scan_alloc_count, 0) << c.what;
        EXPECT_FALSE(scan_running());
        scan_alloc_set_limit(-1);
        advance(3000);
    }
}

} // namespace
