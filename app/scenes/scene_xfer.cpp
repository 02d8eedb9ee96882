/*
 * Moves one scene between the device and a file with two state machines, ex for export and im for
 * import, each stepped every 10 ms by its own timer. Each handles the parameter words in chunks,
 * then the 64 channel names one at a time, then the scene name. A step waits for its reply flag,
 * resends after 100 ms and fails after 3 s without progress. Export then prints the file and
 * awaits the save dialog; import sends a finish request. Both use the shared xfer buffers, so
 * scene_xfer_busy lets only one run.
 */
#include "app/scenes/scene_xfer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/app_state.h"
#include "app/link_status.h"
#include "app/protocol/lang.h"
#include "app/protocol/store_names.h"
#include "app/protocol/xfer.h"
#include "app/scene_files.h"
#include "app/scenes/scene_file.h"
#include "app/ui_common.h"
#include "gui/display.h"
#include "gui/obj.h"
#include "gui/timer.h"

namespace {

constexpr uint32_t STEP_MS = 10;
constexpr uint32_t RESEND_MS = 100;
constexpr uint32_t FINISH_RESEND_MS = 500;
constexpr uint32_t NO_REPLY_MS = 3000;
constexpr uint16_t COLOUR_OK = 0x07E0;
constexpr uint16_t COLOUR_FAIL = 0xF800;

enum step : int {
    IDLE = 0,
    WORDS = 1,
    NAMES = 2,
    SCENE_NAME = 3,
    DONE = 4,    // export: the file is written; import: the finish request
    SUCCESS = 5, // import only
    FAILED = 6,
    SAVING = 7, // export: waiting for the save dialog's outcome
};

// One transfer's progress; an all-zero record means IDLE, which stop, begin and scene_xfer_reset
// rely on.
struct machine {
    int step;
    int scene;
    int start; // next start word
    // Words in the current request. At the start of WORDS it is 0, which marks that the first
    // request has not been sized yet.
    int chunk;
    int name_index;
    uint32_t requested; // time of the last request
    uint32_t replied;   // time of the last progress
    gui::timer *timer;
};
machine ex, im;

// Removes the timer, returns the machine to IDLE and hides the overlay. Callers show their toast
// before calling it.
void stop(machine *m)
{
    if (m->timer)
        gui::timer_remove(m->timer);
    *m = {};
    busy_hide();
}

// Unsigned subtraction keeps both tests right when tick_ms wraps: now 5 and replied 0xFFFFFFF0
// give 21.
bool timed_out(const machine &m, uint32_t now) { return now - m.replied > NO_REPLY_MS; }
bool resend_due(const machine &m, uint32_t now, uint32_t after = RESEND_MS)
{
    return now - m.requested > after;
}

// The next step goes out at the next tick.
void enter(machine *m, int step, uint32_t now)
{
    m->step = step;
    // Back-dating by 200 ms makes resend_due true on the next tick (200 > 100), so the step's
    // first request goes out through the resend branch.
    m->requested = now - 2 * RESEND_MS;
}

void export_write_file()
{
    // Built on the heap, since scene_file_data holds every parameter word and 64 names.
    auto scene = std::make_unique<scene_file_data>();
    scene->num = ex.scene;
    name_copy(scene->name, xfer_text);
    for (int i = 0; i < SCENE_CHAN_NAMES; i++)
        name_copy(scene->names[i], xfer_names[i]);
    std::memcpy(scene->words, xfer_words, sizeof scene->words);
    // The file is built from what the read steps left in the shared buffers.
    char *text = scene_file_print(*scene, device_code, device_variant);
    if (!text) {
        // Printing failed: the next tick shows the failure toast and stops the export.
        ex.step = FAILED;
        return;
    }
    scene_export_start(text);
    std::free(text);
    // The dialog runs on its own thread; the overlay goes, the outcome is awaited.
    ex.step = SAVING;
    busy_hide();
}

gui::obj *overwrite_menu;

void overwrite_answered(gui::obj *box, gui::obj *button, void *)
{
    // The first option button follows the title label.
    bool yes = gui::obj_index(button) == 1;
    overwrite_menu = nullptr;
    option_menu_close(box);
    // The export stays in SAVING, and the dialog's final outcome arrives through
    // scene_export_result_take.
    scene_export_overwrite(yes);
}

// The chosen file is there: the export waits (still saving) for the answer.
void ask_overwrite()
{
    static const char *const options[] = {"覆盖", "取消", nullptr};
    overwrite_menu = option_menu(gui::layer_top(), "文件已存在，是否覆盖?", options,
                                 overwrite_answered, nullptr);
}

void export_tick(gui::timer *)
{
    uint32_t now = tick_ms();
    switch (ex.step) {
    case WORDS:
        // On the first tick of the step, the first request is sized XFER_CHUNK and back-dated so
        // the resend branch sends it at once.
        if (ex.start == 0 && ex.chunk == 0) {
            ex.chunk = XFER_CHUNK;
            ex.requested = now - 2 * RESEND_MS;
        }
        if (xfer_reply_flag[XFER_READ_WORDS]) {
            ex.replied = now;
            // m is the end of the next chunk, capped at PARAM_COUNT. Once start has reached
            // PARAM_COUNT, d == m and the words are done.
            int d = ex.start, m = d + XFER_CHUNK < PARAM_COUNT ? d + XFER_CHUNK : PARAM_COUNT;
            if (d == m) {
                ex.name_index = 0;
                enter(&ex, NAMES, now);
            } else {
                ex.chunk = m - d;
                ex.start = m;
                xfer_read_words(ex.scene, ex.chunk, ex.start);
                ex.requested = now;
            }
        } else if (timed_out(ex, now)) {
            ex.step = FAILED;
        } else if (resend_due(ex, now)) {
            xfer_read_words(ex.scene, ex.chunk, ex.start);
            ex.requested = now;
        }
        break;
    case NAMES:
        if (xfer_reply_flag[XFER_READ_NAME]) {
            ex.replied = now;
            // Names 0 to 63 are read in turn; the reply for index 63 ends the step.
            if (ex.name_index >= SCENE_CHAN_NAMES - 1) {
                enter(&ex, SCENE_NAME, now);
                break;
            }
            ex.name_index++;
            xfer_read_name(ex.scene, ex.name_index);
            ex.requested = now;
        } else if (timed_out(ex, now)) {
            ex.step = FAILED;
        } else if (resend_due(ex, now)) {
            xfer_read_name(ex.scene, ex.name_index);
            ex.requested = now;
        }
        break;
    case SCENE_NAME:
        if (xfer_reply_flag[XFER_READ_SCENE_NAME]) {
            ex.step = DONE;
            ex.requested = ex.replied = now;
        } else if (timed_out(ex, now)) {
            ex.step = FAILED;
        } else if (resend_due(ex, now)) {
            xfer_read_scene_name(ex.scene);
            ex.requested = now;
        }
        break;
    case DONE: export_write_file(); break;
    case SAVING:
        // Polled on each tick while the dialog runs on its own thread; none leaves the step as it
        // is.
        switch (scene_export_result_take()) {
        case export_result::written:
            toast("导出成功!", COLOUR_OK, 2000, nullptr, false);
            stop(&ex);
            break;
        case export_result::failed:
            toast("导出失败!", COLOUR_FAIL, 2000, nullptr, false);
            stop(&ex);
            break;
        case export_result::cancelled: stop(&ex); break;
        // The answer to the question goes to the dialog, which then reports again; meanwhile the
        // step stays SAVING.
        case export_result::exists: ask_overwrite(); break;
        case export_result::none: break;
        }
        break;
    case FAILED:
        toast("导出失败!", COLOUR_FAIL, 2000, nullptr, false);
        stop(&ex);
        break;
    // Any other step, IDLE included, only stops the machine.
    default: stop(&ex); break;
    }
}

void import_tick(gui::timer *)
{
    uint32_t now = tick_ms();
    switch (im.step) {
    case WORDS:
        if (im.start == 0 && im.chunk == 0) {
            // upload_chunk sizes each chunk from its start word, and 0 means nothing is left to
            // send.
            im.chunk = upload_chunk(0);
            im.requested = now - 2 * RESEND_MS;
        }
        if (xfer_reply_flag[XFER_WRITE_WORDS]) {
            im.replied = now;
            // start moves past the chunk just acknowledged, and the next size is taken from the
            // new start.
            im.start += im.chunk;
            im.chunk = upload_chunk(im.start);
            if (im.chunk == 0) {
                im.name_index = 0;
                enter(&im, NAMES, now);
            } else {
                xfer_write_words(im.scene, im.chunk, im.start);
                im.requested = now;
            }
        } else if (timed_out(im, now)) {
            im.step = FAILED;
        } else if (resend_due(im, now)) {
            xfer_write_words(im.scene, im.chunk, im.start);
            im.requested = now;
        }
        break;
    case NAMES:
        if (xfer_reply_flag[XFER_WRITE_NAME]) {
            im.replied = now;
            if (im.name_index >= SCENE_CHAN_NAMES - 1) {
                enter(&im, SCENE_NAME, now);
                break;
            }
            im.name_index++;
            xfer_write_name(im.scene, im.name_index);
            im.requested = now;
        } else if (timed_out(im, now)) {
            im.step = FAILED;
        } else if (resend_due(im, now)) {
            xfer_write_name(im.scene, im.name_index);
            im.requested = now;
        }
        break;
    case SCENE_NAME:
        if (xfer_reply_flag[XFER_WRITE_SCENE_NAME]) {
            im.step = DONE;
            im.requested = im.replied = now;
            // The first finish request goes out at once, not through the resend branch.
            xfer_finish(im.scene);
        } else if (timed_out(im, now)) {
            im.step = FAILED;
        } else if (resend_due(im, now)) {
            xfer_write_scene_name(im.scene);
            im.requested = now;
        }
        break;
    case DONE:
        if (xfer_reply_flag[XFER_FINISH]) {
            im.step = SUCCESS;
            im.requested = im.replied = now;
        } else if (timed_out(im, now)) {
            im.step = FAILED;
        } else if (resend_due(im, now, FINISH_RESEND_MS)) {
            xfer_finish(im.scene);
            im.requested = now;
        }
        break;
    case SUCCESS:
        toast("导入成功!", COLOUR_OK, 2000, nullptr, false);
        stop(&im);
        // The scene names are fetched again so the page can show the imported name.
        scene_names_request_all();
        break;
    case FAILED:
        toast("导入失败!", COLOUR_FAIL, 2000, nullptr, false);
        stop(&im);
        break;
    default: stop(&im); break;
    }
}

void show_progress(const char *format, int n)
{
    char text[64];
    std::snprintf(text, sizeof text, lang_text(format), n);
    busy_show(text);
}

void begin(machine *m, int n, gui::timer_cb tick)
{
    uint32_t now = tick_ms();
    *m = {};
    // Zeroing the record removes no timer, so both callers start a machine only after checking it
    // is IDLE.
    m->step = WORDS;
    m->scene = n;
    // The no-reply time counts from the start, not from a reply long ago.
    m->replied = now;
    m->requested = now;
    m->timer = gui::timer_add(tick, STEP_MS, nullptr);
}

} // namespace

bool scene_export_busy() { return ex.step != IDLE; }
gui::obj *scene_overwrite_menu() { return overwrite_menu; }
bool scene_import_busy() { return im.step != IDLE; }
// An export waiting on its dialog has already used the shared buffers, so it does not count as
// busy.
bool scene_xfer_busy() { return im.step != IDLE || (ex.step != IDLE && ex.step != SAVING); }

bool scene_export_begin(int n)
{
    if (n < 1 || n > 16 || ex.step != IDLE)
        return false;
    // A running import owns the shared buffers.
    if (im.step != IDLE) {
        toast("导出失败!", COLOUR_FAIL, 2000, nullptr, true);
        return false;
    }
    if (link_offline()) {
        toast("离线: 无法操作场景", COLOUR_FAIL, 2000, nullptr, false);
        return false;
    }
    // A flag left set by an earlier transfer would count as the first reply and skip a request.
    xfer_reply_flag[XFER_READ_WORDS] = false;
    xfer_reply_flag[XFER_READ_NAME] = false;
    xfer_reply_flag[XFER_READ_SCENE_NAME] = false;
    begin(&ex, n, export_tick);
    show_progress("从场景%d导出...", n);
    return true;
}

bool scene_import_text(int n, const char *text)
{
    auto scene = std::make_unique<scene_file_data>();
    size_t length = text ? std::strlen(text) : 0;
    // A null text is parsed as an empty string and fails as not JSON. The file is checked before
    // the busy test, so a bad file always reports its own reason.
    scene_check r =
        scene_file_parse(text ? text : "", length, device_code, device_variant, scene.get());
    if (r != SCENE_OK) {
        toast(scene_check_message(r), COLOUR_FAIL, r == SCENE_NOT_JSON ? 1500 : 2000, nullptr,
              true);
        return false;
    }
    // The transfer area is shared with the export, and an upload already running
    // would be restarted on another scene.
    if (scene_xfer_busy() || n < 1 || n > 16) {
        toast("导入失败!", COLOUR_FAIL, 2000, nullptr, true);
        return false;
    }
    if (link_offline()) {
        toast("离线: 无法操作场景", COLOUR_FAIL, 2000, nullptr, false);
        return false;
    }
    // Fills the shared buffers that the write requests in import_tick send.
    std::memset(xfer_text, 0, SCENE_NAME_SIZE);
    std::memcpy(xfer_text, scene->name, SCENE_NAME_SIZE);
    std::memcpy(xfer_names, scene->names, sizeof xfer_names);
    std::memcpy(xfer_words, scene->words, sizeof xfer_words);
    // Cleared so replies left from an earlier transfer are not taken as progress.
    for (xfer_reply r : {XFER_WRITE_WORDS, XFER_WRITE_NAME, XFER_WRITE_SCENE_NAME, XFER_FINISH})
        xfer_reply_flag[r] = false;
    begin(&im, n, import_tick);
    show_progress("导入到场景%d...", n);
    return true;
}

int scene_export_step() { return ex.step; }
int scene_import_step() { return im.step; }

// An open overwrite question is closed and answered no, and any waiting result is taken and
// dropped. Then both timers go and both machines return to IDLE, without hiding the overlay.
void scene_xfer_reset()
{
    if (overwrite_menu) {
        option_menu_close(overwrite_menu);
        overwrite_menu = nullptr;
        scene_export_overwrite(false);
        scene_export_result_take();
    }
    if (ex.timer)
        gui::timer_remove(ex.timer);
    if (im.timer)
        gui::timer_remove(im.timer);
    ex = {};
    im = {};
}
