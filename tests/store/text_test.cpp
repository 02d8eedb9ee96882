// Device text messages: the line reader, what is sent, what each reply does,
// the identification check and the masking of passwords in traces.
#include "store_fixture.h"

#include <cstdio>
#include <fstream>

// Gathers every key/value pair that text_each_line reports, in order; the captureless lambda
// reaches the vector only through the user pointer passed as the third argument.
static std::vector<std::pair<std::string, std::string>> lines_of(const char *text)
{
    std::vector<std::pair<std::string, std::string>> out;
    text_each_line(
        text,
        [](const char *k, const char *v, void *u) {
            static_cast<decltype(out) *>(u)->emplace_back(k, v);
        },
        &out);
    return out;
}

// Each row pins one rule of the line reader. Keys and values lose surrounding spaces, and a CR
// before LF is dropped. A line without '=' is skipped. Only the first '=' splits, so "D=x=y" gives
// "x=y". A lone CR ends the value, so the rest of that line is ignored. Empty text yields nothing.
TEST(TextLines, ReaderRules)
{
    using kv = std::vector<std::pair<std::string, std::string>>;
    struct c {
        const char *text;
        kv expect;
    };
    // A 64-character value drops the whole line while 63 characters are kept, which places the
    // reader's value limit at 63.
    const std::string long_value = "A=" + std::string(64, 'x');
    const std::string fits_value = "A=" + std::string(63, 'x');
    const c cases[] = {
        {"A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
        {"  KEY  =  value  \r\n", {{"KEY", "value"}}},
        {"A=\r\nB=\n", {{"A", ""}, {"B", ""}}},
        {"no equals\nC=3", {{"C", "3"}}},
        {"D=x=y", {{"D", "x=y"}}},
        {"E=a\rjunk\n", {{"E", "a"}}},
        {long_value.c_str(), {}},
        {fits_value.c_str(), {{"A", std::string(63, 'x')}}},
        {"", {}},
    };
    for (const c &k : cases)
        EXPECT_EQ(lines_of(k.text), k.expect) << k.text;
}

// text_lookup trims the value (" OK" gives "OK") and matches whole keys only ("CMDX" is not
// "CMD"). On a miss it leaves an empty string in the buffer. With duplicate keys, the first line
// wins.
TEST(TextLines, SingleKeyLookup)
{
    char v[64];
    EXPECT_TRUE(text_lookup("CMD=CHGPWD\nRESULT= OK\n", "RESULT", v, sizeof v));
    EXPECT_STREQ(v, "OK");
    EXPECT_FALSE(text_lookup("CMDX=1\n", "CMD", v, sizeof v));
    EXPECT_STREQ(v, "");
    EXPECT_TRUE(text_lookup("A=1\nA=2", "A", v, sizeof v));
    EXPECT_STREQ(v, "1");
    // A line whose key is 32 characters long is passed over without ending the scan, so the later
    // "K=2" is found.
    const std::string long_key = std::string(32, 'K') + "=1\nK=2";
    EXPECT_TRUE(text_lookup(long_key.c_str(), "K", v, sizeof v));
    EXPECT_STREQ(v, "2");
}

// A DEVNAME of "unnamed" makes the store send exactly one MSG_TEXT_SET that renames the device to
// "KL57". The hooks also get FW_VER as the firmware and the ETH_IP pair as network data, while
// FW_BUILD and LAYER do not reach the network hook.
TEST_F(StoreTest, UnnamedDeviceIsNamedAfterTheModel)
{
    on_text_answer("DEVNAME=unnamed\nFW_VER=1.2.3\nFW_BUILD=77\nLAYER=1\nETH_IP=10.0.0.2\n");
    auto set = sent_with(MSG_TEXT_SET);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(frame_text(set[0]), "DEVNAME=KL57");
    EXPECT_EQ(hl.device_name, "KL57");
    EXPECT_EQ(hl.firmware, "1.2.3");
    EXPECT_EQ(hl.network,
              (std::vector<std::pair<std::string, std::string>> {{"ETH_IP", "10.0.0.2"}}));
    // The sent log is cleared so the next step can show that a real name causes no frame at all.
    hl.sent.clear();
    on_text_answer("DEVNAME=Stage left");
    EXPECT_TRUE(hl.sent.empty());
    EXPECT_EQ(hl.device_name, "Stage left");
}

// Each row dispatches a MSG_TEXT_SET reply and checks the toast's text, colour and duration and
// the three counters. RESULT is trimmed, so " OK" counts as success. A CHGLOCK success and a
// failed RESET show nothing, and a bare ETH_ key counts as saved network settings.
TEST_F(StoreTest, CommandResults)
{
    struct c {
        const char *text;
        const char *toast;
        uint16_t colour;
        int ms;
        int pwd, reset, saved;
    };
    const c cases[] = {
        {"CMD=CHGPWD\nRESULT= OK\n", "CHANGE PASSWORD SUCCESS!", 0x07E0, 1500, 1, 0, 0},
        {"CMD=CHGPWD\nRESULT=ERR\n", "CHANGE PASSWORD FAIL!", 0xF800, 1500, 0, 0, 0},
        {"CMD=CHGLOCK\nRESULT=BAD", "FAIL!", 0xF800, 1500, 0, 0, 0},
        {"CMD=CHGLOCK\nRESULT=OK", nullptr, 0, 0, 0, 0, 0},
        {"CMD=RESET\nRESULT=OK",
         "Factory settings restored successfully!\nThe device will restart automatically.", 0x07E0,
         5000, 0, 1, 0},
        {"CMD=RESET\nRESULT=NO", nullptr, 0, 0, 0, 0, 0},
        {"CMD=SCENEKEYLOCK\nSCENEKEYLOCK=1", nullptr, 0, 0, 0, 0, 0},
        {"ETH_IP=10.0.0.9\n", nullptr, 0, 0, 0, 0, 1},
        {"DEVNAME=abc", nullptr, 0, 0, 0, 0, 0},
    };
    for (const c &k : cases) {
        // The hook log is reset by the fixture only once per test, so each row clears what it
        // checks.
        hl.toasts.clear();
        hl.password_ok = hl.reset_done = hl.network_saved = 0;
        dispatch(make_frame(MSG_TEXT_SET, bytes(k.text, k.text + std::strlen(k.text))));
        if (k.toast) {
            ASSERT_EQ(hl.toasts.size(), 1u) << k.text;
            EXPECT_EQ(hl.toasts[0].text, k.toast);
            EXPECT_EQ(hl.toasts[0].colour, k.colour);
            EXPECT_EQ(hl.toasts[0].ms, k.ms);
        } else {
            EXPECT_TRUE(hl.toasts.empty()) << k.text;
        }
        EXPECT_EQ(hl.password_ok, k.pwd) << k.text;
        EXPECT_EQ(hl.reset_done, k.reset) << k.text;
        EXPECT_EQ(hl.network_saved, k.saved) << k.text;
    }
}

// make_frame adds a 3-byte header and a 2-byte CRC (see the masking test), so a 4-byte payload
// gives the 9-byte frame that is ignored. Only a full-length identification that differs from the
// first one counts as incompatible and stops the link once.
TEST_F(StoreTest, IdentificationOfAnotherModelStopsTheLink)
{
    dispatch(make_frame(MSG_IDENT, {0, 0xE0, 0x02, 0x3A, 1}));
    EXPECT_EQ(hl.incompatible, 0);
    dispatch(make_frame(MSG_IDENT, {0, 0xE0, 0x02, 0x3B})); // 9 bytes: too short
    EXPECT_EQ(hl.incompatible, 0);
    dispatch(make_frame(MSG_IDENT, {0, 0xE0, 0x02, 0x3B, 1}));
    EXPECT_EQ(hl.incompatible, 1);
    EXPECT_EQ(hl.link_stops, 1);
}

TEST_F(StoreTest, SettingsTextsAndTheirLimits)
{
    // Commands are newline-joined KEY=value lines. Setting the lock also puts ID_PANEL_LOCK in
    // read_pending, so the new state is read back.
    EXPECT_TRUE(text_change_password("1234", "abcd"));
    EXPECT_EQ(frame_text(hl.sent.back()), "CMD=CHGPWD\nPWD=1234\nNEWPWD=abcd");
    EXPECT_TRUE(text_set_lock("9", true));
    EXPECT_EQ(frame_text(hl.sent.back()), "CMD=CHGLOCK\nPWD=9\nLOCK=ON");
    EXPECT_TRUE(queue_has(&read_pending, ID_PANEL_LOCK));
    // An access-point key shorter than 8 characters is refused.
    EXPECT_FALSE(text_set_access_point("net", "1234567"));
    EXPECT_TRUE(text_set_access_point("net", "12345678"));
    EXPECT_EQ(frame_text(hl.sent.back()), "WIFI_MODE=ap\nAP_SSID=net\nAP_KEY=12345678\n");
    EXPECT_TRUE(text_set_wired(false, "1.2.3.4", "255.0.0.0", "1.2.3.1", "8.8.8.8"));
    EXPECT_EQ(frame_text(hl.sent.back()),
              "ETH_DHCP=off\nETH_IP=1.2.3.4\nETH_NETMASK=255.0.0.0\nETH_GATEWAY=1.2.3.1\n"
              "ETH_DNS=8.8.8.8\n");
    // A typed value cannot smuggle in a line (a key) of its own.
    size_t before = hl.sent.size();
    // Values holding LF or CR are rejected before anything is sent, so the number of sent frames
    // stays at `before`.
    EXPECT_FALSE(text_set_device_name("x\nCMD=RESET"));
    EXPECT_FALSE(text_join_network("net", "pw\rNEWPWD=1"));
    EXPECT_EQ(hl.sent.size(), before);
    // Length limits of one frame.
    EXPECT_TRUE(send_text_query(std::string(251, 'q').c_str()));
    EXPECT_FALSE(send_text_query(std::string(252, 'q').c_str()));
    EXPECT_TRUE(send_text_set(std::string(249, 's').c_str()));
    EXPECT_FALSE(send_text_set(std::string(250, 's').c_str()));
    text_request_wifi_list();
    EXPECT_EQ(hl.sent.back(), (bytes {0x80, 0x03, 0x38, 0x0A, 0x71}));
    send_ident_request();
    EXPECT_EQ(hl.sent.back(), (bytes {0x80, 0x04, 0x00, 0x00, 0x25, 0x68}));
}

TEST_F(StoreTest, FactoryResetWordIsASetting)
{
    // A factory reset is a MSG_WRITE of the pair (55, reset word). The word is RESET_WORD_DEFAULT
    // until a settings file supplies RESET_WORD, and hex notation is accepted.
    send_factory_reset();
    EXPECT_EQ(hl.sent.back(), pairs_frame(MSG_WRITE, {{55, RESET_WORD_DEFAULT}}));
    // mkstemp rewrites the XXXXXX in place, so the template must be a writable array rather than a
    // literal.
    char path[] = "/tmp/kl57-store-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    FILE *f = fdopen(fd, "w");
    std::fputs("[app]\nRESET_WORD=0x1234\n", f);
    std::fclose(f);
    text_settings_load(path);
    send_factory_reset();
    EXPECT_EQ(hl.sent.back(), pairs_frame(MSG_WRITE, {{55, 0x1234}}));
    // Loading a file that does not exist keeps the word read earlier, 0x1234.
    text_settings_load("/nonexistent/nativecfg.ini");
    EXPECT_EQ(g_text_settings.reset_word, 0x1234);
    std::remove(path);
}

TEST_F(StoreTest, WirelessListKeepsOnlyWholeNames)
{
    // The first byte is the count 3, followed by NUL-terminated names. "de" has no terminator, so
    // only two names are reported.
    bytes p = {3, 'a', 0, 'b', 'c', 0, 'd', 'e'}; // the third name is cut
    dispatch(make_frame(MSG_WIFI_LIST, p));
    EXPECT_EQ(hl.ssids, (std::vector<std::string> {"a", "bc"}));
}

// ---- masking ---------------------------------------------------------------------

static bytes text_frame(uint8_t code, const std::string &t)
{
    return make_frame(code, bytes(t.begin(), t.end()));
}

TEST(TraceMask, PasswordValuesAreMasked)
{
    // trace_mask_frame copies the frame to out, turning each character of a secret value into '*'.
    // The length stays the same, header and CRC bytes are copied unchanged, and the frame length
    // is returned.
    bytes f = text_frame(MSG_TEXT_SET, "CMD=CHGPWD\nPWD=1234\nNEWPWD=secret");
    bytes out(f.size());
    EXPECT_EQ(trace_mask_frame(f.data(), static_cast<int>(f.size()), out.data()),
              static_cast<int>(f.size()));
    EXPECT_EQ(std::string(out.begin() + 3, out.end() - 2), "CMD=CHGPWD\nPWD=****\nNEWPWD=******");
    EXPECT_EQ(out[out.size() - 2], f[f.size() - 2]); // CRC untouched
    EXPECT_EQ(out[out.size() - 1], f[f.size() - 1]);

    // Spaces around the key (" PWD ") still match. Only the value "ab" is masked, and the CR after
    // it is kept.
    bytes lock = text_frame(MSG_TEXT_SET, "CMD=CHGLOCK\n PWD =ab\r\nLOCK=ON");
    trace_mask_frame(lock.data(), static_cast<int>(lock.size()), out.data());
    EXPECT_EQ(std::string(out.begin() + 3, out.begin() + lock.size() - 2),
              "CMD=CHGLOCK\n PWD =**\r\nLOCK=ON");

    // Every secret key, in both text codes (requests and answers alike).
    struct row {
        uint8_t code;
        const char *text, *masked;
    } rows[] = {
        {MSG_TEXT_SET, "WIFI_MODE=ap\nAP_SSID=Stage\nAP_KEY=apsecret\n",
         "WIFI_MODE=ap\nAP_SSID=Stage\nAP_KEY=********\n"},
        {MSG_TEXT_SET, "WIFI_MODE=sta\nSTA_SSID=Hall\nSTA_KEY=stasecret\n",
         "WIFI_MODE=sta\nSTA_SSID=Hall\nSTA_KEY=*********\n"},
        {MSG_TEXT_QUERY, "AP_SSID=KL57\nAP_KEY=k1\nSTA_SSID=\nSTA_KEY=k22\nAPIP=1.2.3.4\n",
         "AP_SSID=KL57\nAP_KEY=**\nSTA_SSID=\nSTA_KEY=***\nAPIP=1.2.3.4\n"},
        {MSG_TEXT_QUERY, "PWD=1\nNEWPWD=22", "PWD=*\nNEWPWD=**"},
        {MSG_TEXT_QUERY, "AP_SSID=\nAP_KEY=\n", "AP_SSID=\nAP_KEY=\n"},
    };
    // Every listed secret key is masked in both text codes, and an empty value ("AP_KEY=") stays
    // empty.
    for (const row &r : rows) {
        bytes g = text_frame(r.code, r.text);
        bytes o(g.size());
        trace_mask_frame(g.data(), static_cast<int>(g.size()), o.data());
        EXPECT_EQ(std::string(o.begin() + 3, o.end() - 2), r.masked) << r.text;
    }

    // Other codes and other keys stay as they are.
    for (bytes g :
         {text_frame(MSG_TEXT_SET, "XPWD=1\nAP_KEYS=k\nSTA_KEY2=k"),
          text_frame(MSG_WIFI_LIST, "\x01PWD=1"), pairs_frame(MSG_WRITE, {{0x5057, 0x443D}})}) {
        bytes o(g.size());
        trace_mask_frame(g.data(), static_cast<int>(g.size()), o.data());
        EXPECT_EQ(o, g);
    }
}

TEST(TraceMask, ChunksCutAnywhereAreMaskedAcrossCalls)
{
    // The stream is two stray bytes, a read frame, the password frame and a short "PWD=x" frame.
    // It is then split at every position from 1 to size-1.
    bytes stream = pairs_frame(MSG_READ, {{1, 2}});
    bytes pw = text_frame(MSG_TEXT_SET, "CMD=CHGPWD\nPWD=hunter2\nNEWPWD=swordfish");
    stream.insert(stream.end(), pw.begin(), pw.end());
    bytes tail = text_frame(MSG_TEXT_SET, "PWD=x");
    stream.insert(stream.begin(), {0x11, 0x80}); // garbage first
    stream.insert(stream.end(), tail.begin(), tail.end());
    for (size_t cut = 1; cut < stream.size(); cut++) {
        bytes a(stream.begin(), stream.begin() + static_cast<long>(cut));
        bytes b(stream.begin() + static_cast<long>(cut), stream.end());
        // The state starts zeroed for each split, and the same state object carries a partial
        // frame from the first call to the second.
        trace_mask_state st = {};
        trace_mask(&st, a.data(), static_cast<int>(a.size()));
        trace_mask(&st, b.data(), static_cast<int>(b.size()));
        // The assertions read a and b after the calls, so trace_mask must mask in place and keep
        // each chunk's length.
        std::string all(a.begin(), a.end());
        all.append(b.begin(), b.end());
        EXPECT_EQ(all.find("hunter2"), std::string::npos) << cut;
        EXPECT_EQ(all.find("swordfish"), std::string::npos) << cut;
        // "sword" catches a split inside NEWPWD's value that would leave the value's first part
        // unmasked.
        EXPECT_EQ(all.find("sword"), std::string::npos) << cut;
        EXPECT_NE(all.find("NEWPWD=*********"), std::string::npos) << cut;
        EXPECT_EQ(all.size(), stream.size());
    }
}
