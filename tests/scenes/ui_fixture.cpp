/*
 * Sets up the world of the scene UI tests. SetUp points the file-level `current` at the running
 * fixture and installs capture as the link's send function, so every frame the app sends is split
 * into code and payload and recorded in `sent`. When `datacenter` is set, answer builds a reply to
 * each transfer request and queues it in `replies` rather than dispatching it. run hands that
 * queue to the store at the start of its next 5 ms step. The process-wide setup runs once under
 * pages_ready, while the store, transfer state and page tree are rebuilt for every test.
 */
#include "tests/scenes/ui_fixture.h"

#include <cstring>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/placeholders.h"
#include "app/protocol/frame.h"
#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/xfer.h"
#include "app/scene_files.h"
#include "app/scenes/scene_ops.h"
#include "app/scenes/scene_xfer.h"
#include "app/shell_hooks.h"
#include "app/store_wiring.h"
#include "app/ui_common.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "platform/file_dialog.h"
#include "platform/resdisk.h"

namespace {

// The fixture of the running test. TearDown sets it back to null, and from then on capture records
// nothing and answers nothing.
SceneUiTest *current;
// Replies from the fake datacenter wait here and are not dispatched from inside capture, which
// keeps each answer one run step behind its request.
std::vector<std::vector<uint8_t>> replies;

void reply(uint8_t code, const std::vector<uint8_t> &payload)
{
    // The buffer gets 8 bytes of room beyond the payload for the frame's own bytes. frame_build
    // returns the length it wrote and the vector is cut to it; an empty payload gives 5 bytes.
    std::vector<uint8_t> f(payload.size() + 8);
    int n = frame_build(f.data(), (int)f.size(), code, payload.data(), (int)payload.size());
    f.resize((size_t)n);
    replies.push_back(f);
}

// What a datacenter answers to a transfer request (stored scene of zeros).
void answer(const sent_frame &s)
{
    const std::vector<uint8_t> &p = s.payload;
    switch (s.code) {
    case MSG_XFER_READ: {
        // With answer_words off, read and write requests get no reply, while the name, scene-name,
        // rename and finish requests below are still answered.
        if (!current->answer_words)
            return;
        // The reply echoes the request's first four bytes, then p[1] two-byte words of 0x12 and
        // the word's index. For example, p[1] == 3 gives the four echoed bytes followed by 0x12 0
        // 0x12 1 0x12 2.
        std::vector<uint8_t> out = {p[0], p[1], p[2], p[3]};
        for (int i = 0; i < p[1]; i++) {
            out.push_back(0x12);
            out.push_back(uint8_t(i));
        }
        reply(s.code, out);
        break;
    }
    case MSG_XFER_WRITE:
        if (current->answer_words)
            reply(s.code, {p[0], p[2], p[3]});
        break;
    // A name read answers 'N' and the last digit of p[1]; for example, p[1] == 12 gives "N2".
    case MSG_XFER_NAME_READ: reply(s.code, {p[0], p[1], 'N', uint8_t('0' + p[1] % 10)}); break;
    case MSG_XFER_NAME_WRITE: reply(s.code, {p[0], p[1]}); break;
    case MSG_XFER_SCENE_NAME: reply(s.code, {p[0], 'S', 'c'}); break;
    case MSG_XFER_FINISH:
    case MSG_XFER_SCENE_RENAME: reply(s.code, {p[0]}); break;
    default: break;
    }
}

// Stands in for the link's send. Byte 2 is the code, and the payload runs from byte 3 up to, but
// not including, the last two bytes. Frames under 5 bytes, shorter than a frame with no payload,
// are not recorded. The full length is always returned, as if every byte went out.
int capture(const uint8_t *bytes, int length)
{
    if (!current || length < 5)
        return length;
    sent_frame s {bytes[2], std::vector<uint8_t>(bytes + 3, bytes + length - 2)};
    current->sent.push_back(s);
    if (current->datacenter)
        answer(s);
    return length;
}

bool pages_ready;

} // namespace

void SceneUiTest::SetUp()
{
    current = this;
    replies.clear();
    fresh_screen();
    // The language table, parameter metadata, resource disk, fonts and page registrations are made
    // once per process and kept across tests.
    if (!pages_ready) {
        lang_register(lang_list);
        lang_select("en");
        param_meta_init();
        resdisk_mount();
        fonts_create();
        placeholders_register();
        register_pages_finish();
        pages_ready = true;
    }
    device_code = 0xE002;
    device_variant = 0x3A;
    param_store_init();
    // Every test starts from a default-filled store and a fresh transfer state before the store is
    // wired and the link is replaced.
    fill_defaults(param_store, PARAM_COUNT);
    xfer_init();
    store_wiring_install();
    // The link is cleared whole before capture is installed, so no other hook from an earlier test
    // stays set.
    g_link = {};
    g_link.send = capture;
    busy_create();
    // A mixer is there: scene operations are not refused as offline. (Before
    // the page tree, so that the pictures keep the link icon as it was.)
    shell_set_online(true);
    page_tree_create();
    // Any import or export result left by an earlier test is taken and dropped here.
    std::free(import_mailbox_take());
    scene_export_result_take();
}

void SceneUiTest::TearDown()
{
    // The scene operations and transfers are reset before the link is cleared, while it still
    // points at capture.
    scene_ops_reset();
    scene_xfer_reset();
    toast_hide();
    // Its spinner runs until it is deleted.
    if (busy_overlay)
        gui::obj_delete(busy_overlay);
    g_link = {};
    current = nullptr;
}

void SceneUiTest::run(uint32_t ms)
{
    while (ms > 0) {
        // Each step is at most 5 ms; for example, run(12) moves the clock by 5, then 5, then 2.
        uint32_t step = ms > 5 ? 5 : ms;
        ms -= step;
        std::vector<std::vector<uint8_t>> now;
        // The queue is swapped out before dispatch, so replies queued while these are handled wait
        // for the following step.
        now.swap(replies);
        for (const auto &f : now)
            store_dispatch(f.data(), (int)f.size());
        // Replies are handled first, then the clock moves, then the store's loop pass sees the new
        // time.
        advance(step);
        sync_loop_pass(test_now);
    }
}

void SceneUiTest::receive(uint8_t code, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> f(payload.size() + 8);
    int n = frame_build(f.data(), (int)f.size(), code, payload.data(), (int)payload.size());
    // Unlike run, the frame goes to the store at once, without the queue and without moving the
    // clock.
    store_dispatch(f.data(), n);
}

std::vector<sent_frame> SceneUiTest::sent_with(uint8_t code) const
{
    std::vector<sent_frame> out;
    for (const sent_frame &s : sent)
        if (s.code == code)
            out.push_back(s);
    return out;
}

gui::obj *SceneUiTest::show_scene_page()
{
    navigate(root_view, PAGE_SET_SCENE, true);
    // The 5 ms advance lets the toolkit finish the navigation before the view is looked up.
    advance(5);
    return find_view(root_view, PAGE_SET_SCENE);
}

void SceneUiTest::click(gui::obj *o)
{
    // Both events are sent, short click first, so a handler bound to either one runs.
    gui::obj_send(o, gui::ev_short_clicked);
    gui::obj_send(o, gui::ev_clicked);
}

bool SceneUiTest::busy_shown() const
{
    // Shown only when the overlay exists and does not carry the hidden flag.
    return busy_overlay && !gui::obj_has_flag(busy_overlay, gui::flag_hidden);
}

// Without a busy label the text is empty; busy_colour below returns 0 in that case.
std::string SceneUiTest::busy_text() const { return busy_label ? gui::label_text(busy_label) : ""; }

uint16_t SceneUiTest::busy_colour() const
{
    return busy_label ? gui::get_text_color(busy_label) : 0;
}
