/*
 * Routes the app's outgoing link frames through capture, which keeps only the payloads of code-43
 * media frames and, when a simulated module is attached, hands each one to it at fake_now. The
 * module's output frames collect in inbox, and pass() ticks the module, delivers the queued frames
 * to media_on_report and then runs media_step. SetUp must run first, because it points the
 * file-local current at the test and the tick source at fake_now; TearDown undoes both. fresh_dir
 * puts every folder under one per-process directory, which a global environment removes when the
 * program ends.
 */
#include "tests/media/media_fixture.h"

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "gui/timer.h"
#include "sim/sim_media.h"

// SetUp resets this to the same start value, so each test sees the same clock.
uint32_t fake_now = 100000;

namespace {
MediaTest *current;

int capture(const uint8_t *f, int length)
{
    // A frame under 5 bytes has no room for its 3-byte head and 2-byte tail. Other message codes
    // are not kept, but returning the full length still reports them as sent.
    if (!current || length < 5 || f[2] != MSG_MEDIA_43)
        return length;
    // The payload is the frame without its head and tail; a 10-byte frame gives bytes 3 to 7,
    // which is 5 bytes.
    bytes payload(f + 3, f + length - 2);
    current->sent.push_back(payload);
    if (current->module)
        sim_media_command(current->module, payload.data(), int(payload.size()), fake_now);
    return length;
}

void module_out(void *user, bool, const uint8_t *frame, int length)
{
    static_cast<MediaTest *>(user)->inbox.emplace_back(frame, frame + length);
}
} // namespace

void MediaTest::SetUp()
{
    current = this;
    fake_now = 100000;
    gui::tick_set_source([] { return fake_now; });
    g_link = {};
    g_link.send = capture;
    log_level = 2;
    scan_alloc_set_limit(-1);
    media_init();
}

void MediaTest::TearDown()
{
    media_set_callbacks(nullptr);
    // Any running scan is cancelled first, so the allocation count checked next reflects what the
    // scanner failed to release.
    if (scan_running())
        scan_cancel();
    EXPECT_EQ(scan_alloc_count, 0);
    media_shutdown();
    sim_media_free(module);
    module = nullptr;
    g_link = {};
    gui::tick_set_source(nullptr);
    scan_alloc_set_limit(-1);
    current = nullptr;
}

std::vector<bytes> MediaTest::take_sent()
{
    std::vector<bytes> out;
    out.swap(sent);
    return out;
}

bytes MediaTest::report(const bytes &content)
{
    uint8_t f[32];
    bytes c = content;
    // The content is padded with zeros, or cut, to exactly the 12 bytes that frame_build is given.
    c.resize(12);
    int n = frame_build(f, sizeof f, MSG_MEDIA, c.data(), 12);
    return bytes(f, f + n);
}

bytes MediaTest::status(uint8_t device, uint8_t source, uint8_t state)
{
    return report({device, source, state, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

void MediaTest::deliver(const bytes &frame) { media_on_report(frame.data(), int(frame.size())); }

void MediaTest::feed_items(const uint8_t *data, int length)
{
    // Items go out in chunks of at most 10 bytes, each led by 0x82 and its length; 25 bytes give
    // chunks of 10, 10 and 5.
    for (int pos = 0; pos < length; pos += 10) {
        int n = std::min(10, length - pos);
        bytes c = {0x82, uint8_t(n)};
        c.insert(c.end(), data + pos, data + pos + n);
        deliver(report(c));
    }
}

void MediaTest::attach_module(const std::string &dir)
{
    module = sim_media_create(dir.c_str());
    sim_media_set_output(module, module_out, this);
}

void MediaTest::pass()
{
    if (module)
        sim_media_tick(module, fake_now);
    std::vector<bytes> in;
    // Swapping first means frames the module queues while these are delivered wait for the next
    // pass, instead of growing the vector being walked.
    in.swap(inbox);
    for (const bytes &f : in)
        deliver(f);
    media_step();
}

void MediaTest::advance(uint32_t ms) { fake_now += ms; }

namespace {
std::string base_dir; // fixed at the first call (the app fixture changes TMPDIR later)

// The folders the tests made go when the program ends.
struct folders_env : ::testing::Environment {
    void TearDown() override
    {
        std::error_code ec;
        if (!base_dir.empty())
            std::filesystem::remove_all(base_dir, ec);
    }
};
const ::testing::Environment *folders = ::testing::AddGlobalTestEnvironment(new folders_env);
} // namespace

std::string fresh_dir(const char *name)
{
    namespace fs = std::filesystem;
    // The directory is named once per process id, so concurrent test processes do not share
    // folders.
    if (base_dir.empty()) {
        const char *tmp = getenv("TMPDIR");
        base_dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kl57_media_test_" +
                   std::to_string(getpid());
    }
    std::string dir = base_dir + "/" + name;
    // Removing the folder before creating it empties any folder a previous test made under the
    // same name.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void make_file(const std::string &path, int n)
{
    std::ofstream f(path, std::ios::binary);
    // The file holds n bytes of 'x'.
    f << std::string(size_t(n), 'x');
}
