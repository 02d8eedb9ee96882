// Sections: state, display helpers, ownership, sources, play list, media
// callbacks, browsing, actions, layout, descriptor, test access.
#include "app/pages/player_page.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/diag.h"
#include "app/media/media.h"
#include "app/media/playlist_file.h"
#include "app/page.h"
#include "app/pending.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_store.h"
#include "app/shell_hooks.h"
#include "app/ui_common.h"
#include "app/widgets/buttons.h"
#include "app/widgets/disc.h"
#include "app/widgets/play_list.h"
#include "gui/event.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/style.h"
#include "gui/timer.h"
#include "gui/widgets_bar.h"
#include "gui/widgets_dropdown.h"
#include "gui/widgets_image.h"
#include "platform/resdisk.h"

using gui::obj;

namespace {

// ---- state

constexpr uint16_t VIEW_BG = 0x52F4;
constexpr uint16_t OVERLAY_BG = 0x3186;
constexpr uint16_t HEADER_BG = 0x5BD7;
constexpr uint16_t BADGE_BG = 0x4208;
constexpr uint16_t PRESS_TINT = 0x2DBE;
constexpr uint16_t GREEN = 0x07E0;
// Row height of all three lists.
constexpr int ROW_HEIGHT = 56;

// Toggled between 0 and 1 every BLINK_MS while recording.
constexpr param_id ID_BLINK = 54;
// ID_OWNER and ID_SELF each start four consecutive params that player_available compares word by
// word. page_on_param reacts to the whole range 5282..5290.
constexpr param_id ID_OWNER = 5282, ID_SELF = 5286, ID_CLAIM = 5290;

// After this client picks a source, status reports do not redraw the panel for 3 s, so a stale
// report cannot flip the panel back.
constexpr uint32_t SOURCE_HOLD_MS = 3000;
// Period at which claim_tick refreshes or drops the claim.
constexpr uint32_t CLAIM_MS = 1000;
constexpr uint32_t BLINK_MS = 500;
// Delay before a tapped file is played; a new tap restarts it.
constexpr uint32_t PLAY_DELAY_MS = 1000;
// Time after the last touch before the lists scroll to the playing entry again.
constexpr uint32_t ACTIVITY_MS = 10000;
// Refresh-icon frame period; each frame turns it 150 angle units.
constexpr uint32_t SPIN_MS = 80;

// A digital input carries its input number in the high byte over MEDIA_SRC_DIGITAL. module_source
// builds the same form from player_state, and select_source divides by 256 to get 2 back.
constexpr int SRC_OPTICAL = 2 * 256 + MEDIA_SRC_DIGITAL;

// Order of the stack's panels; panel_of maps each source value to one of them.
enum panel_index {
    PANEL_PLAYER,
    PANEL_RECORDER,
    PANEL_BT,
    PANEL_USB_AUDIO,
    PANEL_COAX,
    PANEL_OPTICAL,
    PANEL_COUNT
};

// The source list's entries and their values.
const char *const source_names[] = {"U盘播放", "录音", "蓝牙", "光纤"};
// Parallel to source_names: dropdown row i selects source_values[i]. USB audio and coax have
// panels but no row here.
const int source_values[] = {MEDIA_SRC_DISK, MEDIA_SRC_RECORDER, MEDIA_SRC_BLUETOOTH, SRC_OPTICAL};

// Indexed by the play-info format code; 0 and codes 6 and above give an empty badge, which
// on_play_info also hides.
const char *const formats[] = {"", "MP3", "WAV", "WMA", "APE", "FLAC"};

// The player page's widgets and its play state, owned by the view and deleted in view_deleted.
struct player_page {
    obj *view;
    obj *in_use;
    obj *source_list;
    obj *stack;
    obj *panels[PANEL_COUNT];
    // Player panel.
    obj *repeat_img;
    obj *path_label, *scan_counter, *refresh_img;
    obj *lists[2]; // [0] current folder list, [1] cached folder list (hidden)
    obj *file_list;
    obj *disc;
    obj *song_label, *total_label, *format_badge, *time_label, *total_time_label, *bar;
    obj *play_img;
    // Recorder panel.
    obj *rec_status, *rec_time, *rec_button;
    // Bluetooth panel.
    obj *bt_label, *bt_play_img;

    play_list data[2]; // rows of lists[0] and lists[1]
    int open_folder;   // folder row whose files are listed, -1: the folder list is shown

    int total;     // the device's song count (play information)
    int last_song; // song number last announced
    int elapsed_min, elapsed_sec;
    int total_min, total_sec;
    bool has_playing;
    uint32_t playing_loc; // the entry marked as playing
    bool reselect;        // mark again from the next progress report (after a resume)
    bool user_active;
    gui::timer *activity_timer;
    // Location that play_pending asks the module to play.
    uint32_t pending_loc;
    gui::timer *play_timer;
    // Files in the cached list (data[1]) or in the last walk that finished. play_list_rule
    // compares it with the device's total.
    int cached_count;
    int scan_count; // files the running walk delivered to the list
    bool recording;
    gui::timer *blink_timer;
    bool active; // this client holds the player
    gui::timer *claim_timer;
    bool holding; // source-switch hold
    // tick_ms() at the last source pick; hold_active measures SOURCE_HOLD_MS from here.
    uint32_t hold_start;
    // While true, play_list_rule starts no walk. It is set by each walk and by disk removal, and
    // cleared when a disk is present after a finished walk or a refresh.
    bool no_auto_scan;
    bool disk_present;
    bool scan_exception; // the running walk found more songs than the device has
    gui::timer *spin_timer;
    // Kept within 0..3599 by spin_tick.
    int spin_angle;
    // Source value whose panel the stack shows.
    int panel_source;
};

player_page *page; // the one player page (null before it is made)
// Points either at the literal or into playlist_path_store, which player_set_playlist_path fills.
const char *playlist_path = "playlist.json";
std::string playlist_path_store;

// Index 0 is always the list on screen, and swap_lists exchanges widgets and data together.
obj *current_list() { return page->lists[0]; }
play_list &current_data() { return page->data[0]; }

// ---- display helpers

void set_text(obj *label, const char *zh) { gui::label_set_text(label, lang_text(zh)); }

void set_time(obj *label, int minutes, int seconds)
{
    gui::label_set_text_fmt(label, "%02d:%02d", minutes, seconds);
}

void set_number(obj *label, int n) { gui::label_set_text_fmt(label, "%d", n); }

// true shows the pause picture, which callers use while the state is 2 (playing).
void set_play_image(obj *img, bool pause)
{
    gui::img_set_src(
        img, res_path(pause ? "res/media/png_icon_pause.png" : "res/media/png_icon_play.png"));
}

// Lists emptied, path "/", counters "0", times "00:00", bar 0.
void reset_display()
{
    // Clears only the shown list (data[0]) and the playing mark; the cache in lists[1]/data[1] is
    // untouched.
    player_page *st = page;
    list_clear(st->lists[0]);
    st->data[0].folders.clear();
    list_clear(st->file_list);
    st->open_folder = -1;
    gui::obj_show(st->file_list, false);
    gui::obj_show(st->lists[0], true);
    gui::obj_show(st->lists[1], false);
    gui::label_set_text(st->path_label, "/");
    set_number(st->song_label, 0);
    set_number(st->total_label, 0);
    gui::label_set_text(st->scan_counter, "0 / 0");
    set_time(st->time_label, 0, 0);
    set_time(st->total_time_label, 0, 0);
    gui::bar_set_value(st->bar, 0, false);
    st->has_playing = false;
    st->last_song = 0;
    st->elapsed_min = st->elapsed_sec = 0;
}

void folder_suffix(obj *list, const play_list &data, int row)
{
    char s[16];
    // The folder's file count in parentheses, for example "(12)".
    std::snprintf(s, sizeof s, "(%d)", int(data.folders[size_t(row)].files.size()));
    list_set_suffix(list, row, s);
}

void add_file_row(obj *list, int number, const play_file &f)
{
    // The list cuts the text at a character boundary.
    char text[16 + PLAY_NAME_MAX + 1];
    std::snprintf(text, sizeof text, "%d.%s", number, f.name);
    list_add(list, -1, text, nullptr);
}

// Rebuilds a folder list widget from its data.
void fill_folder_list(obj *list, const play_list &data)
{
    list_clear(list);
    for (size_t i = 0; i < data.folders.size(); i++) {
        list_add(list, -1, data.folders[i].name, nullptr);
        folder_suffix(list, data, int(i));
    }
}

void show_folder_list()
{
    page->open_folder = -1;
    gui::obj_show(page->file_list, false);
    gui::obj_show(page->lists[0], true);
    gui::label_set_text(page->path_label, "/");
}

// Rows out of range are ignored. If the playing file is in this folder, its row is selected and
// scrolled into view.
void open_folder(int row)
{
    player_page *st = page;
    if (row < 0 || row >= int(current_data().folders.size()))
        return;
    st->open_folder = row;
    list_clear(st->file_list);
    const play_folder &f = current_data().folders[size_t(row)];
    int selected = -1;
    for (size_t i = 0; i < f.files.size(); i++) {
        add_file_row(st->file_list, int(i) + 1, f.files[i]);
        if (st->has_playing && f.files[i].location == st->playing_loc)
            selected = int(i);
    }
    if (selected >= 0) {
        list_select(st->file_list, selected);
        list_scroll_to(st->file_list, selected);
    }
    gui::label_set_text(st->path_label, f.name);
    gui::obj_show(st->lists[0], false);
    gui::obj_show(st->file_list, true);
}

// Selects the playing entry's folder row and file row and scrolls them into view.
void select_playing(bool scroll)
{
    // The first file matching playing_loc wins. Its folder row is always selected, but its file
    // row only when that folder is open; scroll false leaves the user's position alone.
    player_page *st = page;
    if (!st->has_playing)
        return;
    const play_list &d = current_data();
    for (size_t r = 0; r < d.folders.size(); r++)
        for (size_t i = 0; i < d.folders[r].files.size(); i++) {
            if (d.folders[r].files[i].location != st->playing_loc)
                continue;
            list_select(st->lists[0], int(r));
            if (scroll)
                list_scroll_to(st->lists[0], int(r));
            if (st->open_folder == int(r)) {
                list_select(st->file_list, int(i));
                if (scroll)
                    list_scroll_to(st->file_list, int(i));
            }
            return;
        }
}

// The current and cached lists trade places; the other one is hidden.
void swap_lists()
{
    // Widgets and data swap together, so data[i] always holds the rows of lists[i]. The view
    // returns to the folder list.
    player_page *st = page;
    list_swap(st->lists[0], st->lists[1]);
    std::swap(st->data[0], st->data[1]);
    show_folder_list();
    gui::obj_show(st->lists[1], false);
}

// ---- ownership

bool player_available()
{
    uint16_t owner = param_get(ID_OWNER);
    if (!(owner & 0x8000) || param_get(ID_CLAIM) == 0)
        return true;
    if ((owner & 0x7FFF) != (param_get(ID_SELF) & 0x7FFF))
        return false;
    for (int i = 1; i < 4; i++)
        if (param_get(param_id(ID_OWNER + i)) != param_get(param_id(ID_SELF + i)))
            return false;
    return true;
}

// True when the first child host of the root page currently shows this page.
bool shown_in_home()
{
    if (!g_shell.root)
        return false;
    const page_desc *d = page_of_view(g_shell.root);
    if (!d || !d->child_at)
        return false;
    return host_current(d->child_at(g_shell.root, 0)) == page->view;
}

void stop_claim()
{
    if (page->claim_timer)
        gui::timer_pause(page->claim_timer);
}

// The claim is kept at 1 while the page is shown in home, a walk runs, or a recording goes on with
// ownership. Otherwise the timer is paused, ready for page_on_show to resume it, and the claim
// drops to 0.
void claim_tick(gui::timer *)
{
    player_page *st = page;
    if (!st)
        return;
    if (shown_in_home() || scan_running() || (st->recording && player_available())) {
        param_set(ID_CLAIM, 1);
    } else {
        stop_claim();
        param_set(ID_CLAIM, 0);
    }
}

// The overlay covers the page and blocks its controls. The claim timer stops, though ID_CLAIM
// itself is not cleared here.
void become_inactive()
{
    page->active = false;
    gui::obj_show(page->in_use, true);
    gui::obj_bring_to_front(page->in_use);
    stop_claim();
}

// Commands reach the module only while this client holds the player.
void send_cmd(uint8_t a, uint8_t c)
{
    // Commands go out as three bytes: a, 0, c.
    if (!page || !page->active)
        return;
    const uint8_t p[] = {a, 0x00, c};
    media_send(p, sizeof p);
}

// ---- sources

int panel_of(int source)
{
    switch (source) {
    case MEDIA_SRC_DISK: return PANEL_PLAYER;
    case MEDIA_SRC_RECORDER: return PANEL_RECORDER;
    case MEDIA_SRC_BLUETOOTH: return PANEL_BT;
    case MEDIA_SRC_USB_AUDIO: return PANEL_USB_AUDIO;
    case MEDIA_SRC_DIGITAL: return PANEL_COAX;
    case SRC_OPTICAL: return PANEL_OPTICAL;
    default: return -1;
    }
}

// The module's source as the page counts it (digital inputs carry their number).
int module_source()
{
    // Example: a digital source with player_state 2 gives 2*256 + MEDIA_SRC_DIGITAL, which equals
    // SRC_OPTICAL.
    const media_module_state *m = media_state();
    return m->source == MEDIA_SRC_DIGITAL ? m->player_state * 256 + MEDIA_SRC_DIGITAL : m->source;
}

// The module has reported lately (it is there to be told a source).
bool module_heard()
{
    const media_module_state *m = media_state();
    // last_report 0 means the module has never reported.
    return m->last_report != 0 && tick_ms() - m->last_report <= MEDIA_SILENCE_MS;
}

// Sources without a dropdown row (USB audio, coax) leave the dropdown selection as it was.
void show_source(int source)
{
    int panel = panel_of(source);
    if (panel < 0)
        return;
    page->panel_source = source;
    stack_show(page->stack, page->panels[panel]);
    for (int i = 0; i < 4; i++)
        if (source_values[i] == source)
            gui::dropdown_set_selected(page->source_list, uint32_t(i));
}

void start_hold()
{
    page->holding = true;
    page->hold_start = tick_ms();
}

// The hold expires lazily: the first query after SOURCE_HOLD_MS clears it.
bool hold_active()
{
    if (page->holding && tick_ms() - page->hold_start >= SOURCE_HOLD_MS)
        page->holding = false;
    return page->holding;
}

// Works only while this client holds the player. The panel switches first, then the module is
// told, then the hold starts.
void select_source(int source)
{
    if (!page || source == -1 || !page->active)
        return;
    if (panel_of(source) < 0)
        return;
    show_source(source);
    switch (source) {
    case MEDIA_SRC_DISK: media_cmd_player(); break;
    case MEDIA_SRC_RECORDER:
        // The recorder command is skipped when the module already reports state 5, which
        // on_player_state treats as recording.
        if (media_state()->player_state != 5)
            media_cmd_recorder();
        break;
    case MEDIA_SRC_BLUETOOTH: media_cmd_bluetooth(); break;
    case MEDIA_SRC_USB_AUDIO: media_cmd_usb_audio(); break;
    // Digital sources send their input number; for example, SRC_OPTICAL / 256 = 2.
    default: media_cmd_digital_input(source / 256); break;
    }
    start_hold();
}

const char *source_text(int source)
{
    static const char *const names[] = {"none",
                                        "sd card",
                                        "u-disk",
                                        "fm",
                                        "linein",
                                        "unknown",
                                        "bluetooth",
                                        "linein to u-disk",
                                        "linein to sd card",
                                        "usb audio",
                                        "spdif"};
    // Indexes 0..10 only; anything else reads "unknown".
    return source >= 0 && source <= 10 ? names[source] : "unknown";
}

// ---- play list

void spin_tick(gui::timer *)
{
    if (!page)
        return;
    // 150 units per 80 ms frame, wrapped at 3600, so one full turn takes 24 frames (about 1.9 s).
    page->spin_angle = (page->spin_angle + 150) % 3600;
    gui::img_set_angle(page->refresh_img, int16_t(page->spin_angle));
}

void stop_spin()
{
    if (page->spin_timer)
        gui::timer_pause(page->spin_timer);
    page->spin_angle = 0;
    gui::img_set_angle(page->refresh_img, 0);
}

// A walk blocks further automatic walks and empties both the display and the cache; on_file_found
// fills data[0] as files arrive.
void start_walk()
{
    player_page *st = page;
    st->no_auto_scan = true;
    st->scan_count = 0;
    st->scan_exception = false;
    reset_display();
    list_clear(st->lists[1]);
    st->data[1].folders.clear();
    scan_start();
    gui::obj_show(st->scan_counter, true);
    if (!st->spin_timer)
        st->spin_timer = gui::timer_add(spin_tick, SPIN_MS, nullptr);
    gui::timer_resume(st->spin_timer);
}

// After each play information report.
void play_list_rule()
{
    player_page *st = page;
    if (!st->active || st->no_auto_scan || st->total <= 0 || scan_running())
        return;
    if (st->total != st->cached_count) {
        start_walk();
    } else if (list_count(st->lists[1]) > 0) {
        swap_lists();
        st->has_playing = false;
        st->reselect = true;
        // Sent after the swap, while the playing mark is cleared and reselect is set.
        send_cmd(0x05, 0xD0);
    }
}

// The file is read into the cache (data[1]/lists[1]), never the shown list. A missing file leaves
// the cache empty, and a damaged one empties it. cached_count is taken from data[1] in every case.
void load_playlist()
{
    player_page *st = page;
    long size = 0;
    uint32_t t0 = tick_ms();
    playlist_result r = playlist_load(playlist_path, &st->data[1], &size);
    print_message("play list file size: %ld\n", size);
    if (r == PLAYLIST_OK) {
        print_message("parsing play list file...\n");
        fill_folder_list(st->lists[1], st->data[1]);
        print_message("parse play list file finished!  elapsed time: %ums\n", tick_ms() - t0);
    } else if (r != PLAYLIST_MISSING) {
        print_message("play list file %s is damaged (%s); the disk will be scanned again\n",
                      playlist_path,
                      r == PLAYLIST_TOO_LARGE  ? "too large"
                      : r == PLAYLIST_BAD_JSON ? "not a play list"
                                               : "unreadable");
        st->data[1].folders.clear();
    }
    st->cached_count = playlist_file_count(st->data[1]);
}

// ---- media callbacks

void on_disk_attached()
{
    print_message("==== usb disk plug in ====\n");
    if (!page)
        return;
    // A newly attached disk allows play_list_rule to start a walk again.
    page->no_auto_scan = false;
    page->disk_present = true;
}

void on_disk_removed()
{
    print_message("==== usb disk pull out ====\n");
    if (!page)
        return;
    player_page *st = page;
    // Auto walks stop until a disk is attached again, and a running walk is cancelled.
    st->no_auto_scan = true;
    st->disk_present = false;
    bool walking = scan_running();
    if (walking)
        scan_cancel();
    // A list the walk had not finished is no play list of the disk: it is not
    // kept as the cache.
    if (!walking && st->cached_count > 0 && list_count(st->lists[0]) > 0)
        swap_lists();
    reset_display();
}

void on_source_changed(int source)
{
    // Leaving the disk source cancels a running walk.
    if (source != MEDIA_SRC_DISK && scan_running())
        scan_cancel();
    print_message("play device: %s\n", source_text(source));
}

void stop_blink()
{
    if (page->blink_timer)
        gui::timer_pause(page->blink_timer);
}

void blink_tick(gui::timer *) { param_set(ID_BLINK, param_get(ID_BLINK) ? 0 : 1); }

void on_player_state(int state)
{
    if (!page)
        return;
    player_page *st = page;
    // Only states 5 and 1 change anything. 5 starts recording mode and the blink; 1 ends it,
    // resets the time and pauses the blink.
    if (state == 5) {
        st->recording = true;
        flat_button_set_text(st->rec_button, lang_text("保存"));
        if (!st->blink_timer)
            st->blink_timer = gui::timer_add(blink_tick, BLINK_MS, nullptr);
        gui::timer_resume(st->blink_timer);
    } else if (state == 1) {
        st->recording = false;
        flat_button_set_text(st->rec_button, lang_text("开始录音"));
        set_time(st->rec_time, 0, 0);
        stop_blink();
    }
}

void on_bt_state(bool connected, bool playing)
{
    if (!page)
        return;
    set_play_image(page->bt_play_img, playing);
    set_text(page->bt_label, connected ? "已连接" : "未连接");
    gui::set_text_color(page->bt_label, connected ? gui::color(GREEN) : gui::color_white);
}

// The picture, the disc and the panel follow the module; the panel is held while hold_active() is
// true.
void on_status(const uint8_t *, const media_module_state *m)
{
    if (!page)
        return;
    set_play_image(page->play_img, m->player_state == 2);
    if (m->player_state == 2 && m->source == MEDIA_SRC_DISK)
        disc_start(page->disc);
    else
        disc_stop(page->disc);
    // Skipped during the hold, so the panel a user just picked is not replaced by a report made
    // before the switch.
    if (!hold_active())
        show_source(module_source());
}

void on_play_info(unsigned total, unsigned current, unsigned minutes, unsigned seconds,
                  unsigned format, bool repeat_one)
{
    if (!page)
        return;
    player_page *st = page;
    const media_module_state *m = media_state();
    // Song and total counts are shown only in states 2 and 3. The song number is logged only when
    // it changes.
    if (m->source == MEDIA_SRC_DISK) {
        st->total = int(total);
        if (m->player_state == 2 || m->player_state == 3) {
            if (int(current) != st->last_song) {
                st->last_song = int(current);
                print_message("song change: %d\n", int(current));
            }
            set_number(st->song_label, int(current));
            set_number(st->total_label, int(total));
        }
        st->elapsed_min = int(minutes);
        set_time(st->time_label, int(minutes), int(seconds));
        gui::label_set_text(st->format_badge, format < 6 ? formats[format] : "");
        gui::obj_show(st->format_badge, format >= 1 && format <= 5);
        gui::img_set_src(st->repeat_img,
                         res_path(repeat_one ? "res/media/png_icon_repeat_one.png"
                                             : "res/media/png_icon_repeat_all.png"));
    } else if (m->source == MEDIA_SRC_RECORDER && st->recording) {
        set_time(st->rec_time, int(minutes), int(seconds));
    }
    // Runs after every report, whatever the source; total stays unchanged while the source is not
    // the disk.
    play_list_rule();
}

void on_progress(unsigned seconds, unsigned total_minutes, unsigned total_seconds,
                 uint32_t location, uint32_t)
{
    if (!page)
        return;
    player_page *st = page;
    // A new location, or reselect after a swap, marks the entry. It scrolls only while the user is
    // idle.
    if (!st->has_playing || st->playing_loc != location || st->reselect) {
        st->has_playing = true;
        st->playing_loc = location;
        st->reselect = false;
        select_playing(!st->user_active);
    }
    // Bumps the minute locally when the seconds wrap from 59 to 0 between play-information
    // reports.
    if (st->elapsed_sec == 59 && seconds == 0)
        st->elapsed_min++;
    st->elapsed_sec = int(seconds);
    st->total_min = int(total_minutes);
    st->total_sec = int(total_seconds);
    // Example: 1:30 elapsed of 3:00 gives 90 * 100 / 180 = 50. When the total is 0, the bar is
    // left alone.
    int whole = st->total_sec + st->total_min * 60;
    if (whole)
        gui::bar_set_value(st->bar, (st->elapsed_sec + st->elapsed_min * 60) * 100 / whole, false);
    set_time(st->total_time_label, st->total_min, st->total_sec);
}

void on_file_found(const media_node *folder, const char *name, uint32_t location, unsigned,
                   bool first)
{
    if (!page)
        return;
    player_page *st = page;
    // If the device counts more songs than play info reported, the walk is stopped and marked as
    // an exception, which later blocks auto walks.
    if (st->total > 0 && media_state()->song_count > st->total && scan_running()) {
        print_message("scanning exception!\n");
        st->scan_exception = true;
        scan_cancel();
        return; // the walk freed its tree: `folder` is gone
    }
    play_list &d = current_data();
    // A new folder row starts on the walk's first file in a folder, or when none exists yet; the
    // file always goes into the last folder.
    if (first || d.folders.empty()) {
        play_folder f {};
        playlist_copy_name(f.name, folder->name, PLAY_FOLDER_NAME_MAX);
        d.folders.push_back(std::move(f));
        list_add(current_list(), -1, d.folders.back().name, nullptr);
    }
    int row = int(d.folders.size()) - 1;
    play_file file {};
    file.location = location;
    playlist_copy_name(file.name, name, PLAY_NAME_MAX);
    d.folders.back().files.push_back(file);
    folder_suffix(current_list(), d, row);
    // If the user has that folder open, the file row is added live and selected when it is the
    // playing entry.
    if (st->open_folder == row) {
        add_file_row(st->file_list, int(d.folders.back().files.size()), file);
        if (st->has_playing && location == st->playing_loc) {
            int i = list_count(st->file_list) - 1;
            list_select(st->file_list, i);
            if (!st->user_active)
                list_scroll_to(st->file_list, i);
        }
    }
    gui::label_set_text_fmt(st->scan_counter, "%d / %d", media_state()->song_count, st->total);
    st->scan_count++;
}

void on_walk_finished(int count, int reason)
{
    print_message("scan finished! count: %d    err: %d\n", count, reason);
    if (!page)
        return;
    player_page *st = page;
    print_message("cache count: %d\n", st->scan_count);
    gui::obj_show(st->scan_counter, false);
    stop_spin();
    // Any ending other than SCAN_DONE leaves cached_count at 0.
    if (reason != SCAN_DONE) {
        // A walk that ended early is no play list of the disk: nothing is cached,
        // and after a count the device contradicts, no answer or no memory the
        // next walk waits for the user (refresh) or a new disk.
        st->cached_count = 0;
        if (st->scan_exception || reason == SCAN_NO_ANSWER || reason == SCAN_NO_MEMORY)
            st->no_auto_scan = true;
        else if (st->disk_present)
            st->no_auto_scan = false;
        return;
    }
    // A finished walk's count becomes the cache count, and the shown list (data[0]) is what gets
    // saved.
    st->cached_count = st->scan_count;
    print_message("saving play list...\n");
    if (!playlist_save(playlist_path, current_data()))
        print_message("cannot write %s\n", playlist_path);
    print_message("save play list finish!\n");
    if (st->disk_present)
        st->no_auto_scan = false;
}

// ---- browsing

void activity_done(gui::timer *t)
{
    if (page) {
        page->user_active = false;
        page->activity_timer = nullptr;
        select_playing(true);
    }
    (void)t;
}

// Each touch restarts the 10 s window during which automatic scrolling is suppressed.
void touch_activity()
{
    player_page *st = page;
    st->user_active = true;
    if (st->activity_timer) {
        gui::timer_restart(st->activity_timer);
    } else {
        st->activity_timer = gui::timer_add(activity_done, ACTIVITY_MS, nullptr);
        gui::timer_set_repeat(st->activity_timer, 1);
    }
}

// Plays only if this client still holds the player when the delay ends.
void play_pending(gui::timer *)
{
    if (!page)
        return;
    page->play_timer = nullptr;
    if (page->active)
        media_cmd_play_file(page->pending_loc);
}

void folder_row_tapped(obj *, int index, list_row *) { open_folder(index); }

// Ignored while the folder list is shown or when the row is out of range.
void file_row_tapped(obj *, int index, list_row *)
{
    player_page *st = page;
    if (st->open_folder < 0)
        return;
    const play_folder &f = current_data().folders[size_t(st->open_folder)];
    if (index < 0 || index >= int(f.files.size()))
        return;
    st->pending_loc = f.files[size_t(index)].location;
    // A second tap within the second replaces the first: only it is played.
    if (st->play_timer) {
        gui::timer_restart(st->play_timer);
    } else {
        st->play_timer = gui::timer_add(play_pending, PLAY_DELAY_MS, nullptr);
        gui::timer_set_repeat(st->play_timer, 1);
    }
}

void list_touched(gui::event *) { touch_activity(); }

// The list the user currently sees: the file list when a folder is open, otherwise the folder
// list.
obj *visible_list() { return page->open_folder >= 0 ? page->file_list : page->lists[0]; }

// ---- actions

void act_play_pause()
{
    // The command chosen depends on whether the module reports state 2 (playing).
    if (media_state()->player_state == 2)
        send_cmd(0x00, 0xA1);
    else
        send_cmd(0x00, 0xA0);
}
void act_previous() { send_cmd(0x00, 0xA4); }
void act_next() { send_cmd(0x00, 0xA6); }
void act_repeat() { send_cmd(0x00, 0xAA); }
void act_record() { send_cmd(0x00, 0xE0); }
void act_bt_play() { send_cmd(0x00, 0xA2); }
void act_leave_folder()
{
    touch_activity();
    show_folder_list();
}
void act_page_up()
{
    touch_activity();
    list_page_up(visible_list());
}
void act_page_down()
{
    touch_activity();
    list_page_down(visible_list());
}
// Does nothing during a walk. Setting cached_count to 0 makes the next play report with a nonzero
// total differ from the cache and start a walk, provided a disk is present.
void act_refresh()
{
    player_page *st = page;
    if (scan_running())
        return;
    reset_display();
    list_clear(st->lists[1]);
    st->data[1].folders.clear();
    st->cached_count = 0;
    // The user asks for a new walk: it may start even after an early end.
    if (st->disk_present)
        st->no_auto_scan = false;
}

// Indexed by player_action value. The Bluetooth previous and next entries reuse act_previous and
// act_next.
void (*const actions[PLAYER_ACTION_COUNT])() = {
    act_play_pause, act_previous, act_next,         act_repeat,  act_record,    act_bt_play,
    act_previous,   act_next,     act_leave_folder, act_page_up, act_page_down, act_refresh,
};

// Goes through player_action_run, so the page check and bounds check apply to taps too.
void action_clicked(gui::event *e)
{
    auto a = player_action(reinterpret_cast<intptr_t>(gui::event_user_data(e)));
    player_action_run(a);
}

// ---- layout

obj *column(obj *parent, int width, int height, int gap)
{
    obj *o = gui::obj_create(parent);
    set_box_style(o, width, height, 0, gui::opa_0, 0, 0, 0);
    set_flex(o, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::center,
             gui::flex_align::center, gap);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    return o;
}

obj *row(obj *parent, int width, int height, int gap, gui::flex_align main = gui::flex_align::start)
{
    obj *o = gui::obj_create(parent);
    set_box_style(o, width, height, 0, gui::opa_0, 0, 0, 0);
    set_flex(o, gui::flex_flow::row, main, gui::flex_align::center, gui::flex_align::center, gap);
    gui::obj_set_flag(o, gui::flag_scrollable, false);
    return o;
}

obj *label(obj *parent, const char *text, int size)
{
    obj *l = gui::label_create(parent);
    gui::set_text_font(l, font_get(size));
    gui::set_text_color(l, gui::color_white);
    gui::label_set_text(l, text);
    return l;
}

// A clickable picture that runs an action; pressing tints it.
obj *action_image(obj *parent, const char *path, player_action a)
{
    obj *img = gui::img_create(parent);
    gui::img_set_src(img, res_path(path));
    gui::obj_set_flag(img, gui::flag_clickable, true);
    gui::set_image_recolor(img, PRESS_TINT, gui::state_pressed);
    gui::set_image_recolor_opa(img, gui::opa_cover, gui::state_pressed);
    gui::obj_listen(img, action_clicked, gui::ev_clicked, reinterpret_cast<void *>(intptr_t(a)));
    return img;
}

// A side button of the player panel: picture above a caption.
obj *side_button(obj *parent, const char *path, const char *caption, player_action a,
                 obj **img_out = nullptr)
{
    obj *b = flat_button_create(parent);
    gui::set_size(b, 120, 100);
    set_flex(b, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 4);
    obj *img = gui::img_create(b);
    gui::img_set_src(img, res_path(path));
    gui::obj_set_flag(img, gui::flag_clickable, false);
    obj *l = label(b, lang_text(caption), 16);
    gui::obj_set_flag(l, gui::flag_clickable, false);
    gui::obj_listen(b, action_clicked, gui::ev_clicked, reinterpret_cast<void *>(intptr_t(a)));
    if (img_out)
        *img_out = img;
    return b;
}

// Lists ignore layout, so the three lists overlap in one container and only visibility picks the
// one seen. Both press and release count as user activity.
obj *make_list(obj *parent, list_row_cb cb)
{
    obj *l = list_create(parent);
    gui::set_size(l, gui::pct(100), gui::pct(100));
    gui::obj_set_flag(l, gui::flag_ignore_layout, true);
    gui::set_text_font(l, font_get(20));
    gui::set_text_color(l, gui::color_white);
    gui::set_bg_opa(l, gui::opa_0);
    gui::set_border_width(l, 0);
    gui::set_pad_all(l, 2);
    list_set_row_height(l, ROW_HEIGHT);
    list_set_row_cb(l, cb);
    gui::obj_listen(l, list_touched, gui::ev_pressed, nullptr);
    gui::obj_listen(l, list_touched, gui::ev_released, nullptr);
    return l;
}

void build_player_panel(player_page *st, obj *panel)
{
    set_flex(panel, gui::flex_flow::row, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 8);
    gui::set_pad_all(panel, 8);
    // Left column of 120-wide side buttons; the repeat button's picture is kept so on_play_info
    // can swap it.
    obj *left = column(panel, 120, gui::pct(100), 8);
    side_button(left, "res/media/png_icon_leave_folder.png", "后退", PLAYER_LEAVE_FOLDER);
    side_button(left, "res/media/png_icon_pageup.png", "上一页", PLAYER_PAGE_UP);
    side_button(left, "res/media/png_icon_pagedown.png", "下一页", PLAYER_PAGE_DOWN);
    side_button(left, "res/media/png_icon_repeat_all.png", "", PLAYER_REPEAT, &st->repeat_img);

    obj *main = column(panel, -1, gui::pct(100), 8);
    obj *header = row(main, gui::pct(100), 58, 12);
    set_box_style(header, gui::pct(100), 58, 0, gui::opa_cover, HEADER_BG, 6, 0);
    gui::set_pad_hor(header, 12);
    st->path_label = label(header, "/", 20);
    gui::set_flex_grow(st->path_label, 1);
    gui::label_set_long(st->path_label, gui::label_long::dots);
    st->scan_counter = label(header, "0 / 0", 16);
    gui::obj_show(st->scan_counter, false);
    st->refresh_img = action_image(header, "res/media/png_icon_refresh.png", PLAYER_REFRESH);

    // The two folder lists and the file list share this box; only lists[0] starts visible.
    obj *lists = gui::obj_create(main);
    set_box_style(lists, gui::pct(100), -1, 0, gui::opa_cover, 0x4A69, 6, 0);
    gui::obj_set_flag(lists, gui::flag_scrollable, false);
    st->lists[0] = make_list(lists, folder_row_tapped);
    st->lists[1] = make_list(lists, folder_row_tapped);
    gui::obj_show(st->lists[1], false);
    st->file_list = make_list(lists, file_row_tapped);
    gui::obj_show(st->file_list, false);

    obj *bottom = row(main, gui::pct(100), gui::size_content, 16);
    // The disc widget gets its body size plus 48 by 16 of margin.
    gui::point body = disc_body_size();
    st->disc = disc_create(bottom);
    gui::set_size(st->disc, body.x + 48, body.y + 16);
    obj *info = column(bottom, -1, gui::size_content, 12);
    gui::set_pad_left(info, 24); // room for the tone-arm
    obj *song = row(info, gui::pct(100), gui::size_content, 8);
    st->song_label = label(song, "0", 24);
    label(song, "/", 24);
    st->total_label = label(song, "0", 24);
    st->format_badge = label(song, "MP3", 16);
    gui::set_bg_color(st->format_badge, BADGE_BG);
    gui::set_bg_opa(st->format_badge, gui::opa_cover);
    gui::set_radius(st->format_badge, 0x7FFF);
    gui::set_pad_hor(st->format_badge, 10);
    gui::set_pad_ver(st->format_badge, 2);
    obj *times = row(info, gui::pct(100), gui::size_content, 8, gui::flex_align::space_between);
    st->time_label = label(times, "00:00", 20);
    st->total_time_label = label(times, "00:00", 20);
    st->bar = gui::bar_create(info);
    gui::set_size(st->bar, gui::pct(100), 8);
    gui::bar_set_range(st->bar, 0, 100);
    obj *transport = row(info, gui::pct(100), gui::size_content, 40, gui::flex_align::center);
    action_image(transport, "res/media/png_icon_prev_song.png", PLAYER_PREVIOUS);
    st->play_img = action_image(transport, "res/media/png_icon_play.png", PLAYER_PLAY_PAUSE);
    action_image(transport, "res/media/png_icon_next_song.png", PLAYER_NEXT);
}

void build_recorder_panel(player_page *st, obj *panel)
{
    set_flex(panel, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 24);
    obj *img = gui::img_create(panel);
    gui::img_set_src(img, res_path("res/media/img_record_small.png"));
    gui::img_set_zoom(img, 512);
    st->rec_status = label(panel, lang_text("就绪"), 24);
    st->rec_time = label(panel, "00:00", 40);
    st->rec_button = flat_button_create(panel);
    gui::set_size(st->rec_button, 200, 64);
    gui::set_text_font(st->rec_button, font_get(24));
    flat_button_set_text(st->rec_button, lang_text("开始录音"));
    gui::obj_listen(st->rec_button, action_clicked, gui::ev_clicked,
                    reinterpret_cast<void *>(intptr_t(PLAYER_RECORD)));
}

void build_bt_panel(player_page *st, obj *panel)
{
    set_flex(panel, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 24);
    st->bt_label = label(panel, lang_text("未连接"), 24);
    obj *img = gui::img_create(panel);
    gui::img_set_src(img, res_path("res/media/img_bluetooth.png"));
    obj *transport = row(panel, gui::size_content, gui::size_content, 40, gui::flex_align::center);
    action_image(transport, "res/media/png_icon_prev_song.png", PLAYER_BT_PREVIOUS);
    st->bt_play_img = action_image(transport, "res/media/png_icon_play.png", PLAYER_BT_PLAY);
    action_image(transport, "res/media/png_icon_next_song.png", PLAYER_BT_NEXT);
}

void build_image_panel(obj *panel, const char *path, const char *caption)
{
    set_flex(panel, gui::flex_flow::column, gui::flex_align::center, gui::flex_align::center,
             gui::flex_align::center, 16);
    obj *img = gui::img_create(panel);
    gui::img_set_src(img, res_path(path));
    label(panel, lang_text(caption), 24);
}

// Returns to the layer page in the root, then selects it with the arguments it expects from this
// page.
void back_clicked(gui::event *)
{
    if (!g_shell.root)
        return;
    navigate(g_shell.root, PAGE_LAYER, true);
    if (obj *v = find_view(g_shell.root, PAGE_LAYER))
        page_select(v, 0, -2, false);
}

void source_list_changed(gui::event *e)
{
    // Rows 0..3 map through source_values, and the row index is checked against 4 first.
    uint32_t i = gui::dropdown_selected(e->current);
    if (i < 4)
        select_source(source_values[i]);
}

// Removes every timer that still exists, then clears page only if it still points at this state.
void view_deleted(gui::event *e)
{
    auto *st = static_cast<player_page *>(gui::event_user_data(e));
    for (gui::timer *t :
         {st->activity_timer, st->play_timer, st->blink_timer, st->claim_timer, st->spin_timer})
        if (t)
            gui::timer_remove(t);
    if (page == st)
        page = nullptr;
    delete st;
}

// page is set first because the helpers reach the state through it. Auto walks start disabled
// unless the module reports a disk. load_playlist runs last because it fills lists[1].
void page_create(obj *view, page_id)
{
    auto *st = new player_page {};
    page = st;
    st->view = view;
    st->open_folder = -1;
    st->no_auto_scan = true;
    gui::obj_set_user_data(view, st);
    gui::obj_listen(view, view_deleted, gui::ev_delete, st);
    set_box_style(view, gui::pct(100), gui::pct(100), 0, gui::opa_cover, VIEW_BG, 0, 0);
    set_flex(view, gui::flex_flow::column, gui::flex_align::start, gui::flex_align::start,
             gui::flex_align::start, 0);
    gui::obj_set_flag(view, gui::flag_scrollable, false);
    gui::set_text_font(view, font_get(20));
    gui::set_text_color(view, gui::color_white);

    // A full-size overlay kept out of the layout. It is clickable, so taps do not reach the
    // controls beneath; a tap goes back like the back button.
    st->in_use = gui::obj_create(view);
    set_box_style(st->in_use, gui::pct(100), gui::pct(100), 0, gui::opa_cover, OVERLAY_BG, 0, 0);
    gui::obj_set_flag(st->in_use, gui::flag_ignore_layout, true);
    gui::obj_set_flag(st->in_use, gui::flag_clickable, true);
    obj *msg = label(st->in_use, lang_text("多媒体播放器正在被其他客户端使用中."), 24);
    gui::obj_center(msg);
    gui::obj_listen(st->in_use, back_clicked, gui::ev_clicked, nullptr);
    gui::obj_show(st->in_use, false);

    obj *top = row(view, gui::pct(100), 64, 16);
    gui::set_pad_hor(top, 8);
    obj *back = gui::obj_create(top);
    set_box_style(back, 160, 64, 0, gui::opa_0, 0, 0, 0);
    gui::obj_set_flag(back, gui::flag_clickable, true);
    obj *back_img = gui::img_create(back);
    gui::img_set_src(back_img, res_path("res/common/img_back.png"));
    gui::obj_center(back_img);
    gui::obj_listen(back, back_clicked, gui::ev_clicked, nullptr);
    st->source_list = gui::dropdown_create(top);
    gui::set_width(st->source_list, 200);
    gui::set_bg_color(st->source_list, 0x4A69);
    gui::set_bg_opa(st->source_list, gui::opa_cover);
    gui::set_text_color(st->source_list, gui::color_white);
    gui::set_border_color(st->source_list, 0x8C71);
    // Dropdown options are one newline-separated string in the order of source_names.
    std::string opts;
    for (int i = 0; i < 4; i++) {
        if (i)
            opts += '\n';
        opts += lang_text(source_names[i]);
    }
    gui::dropdown_set_options(st->source_list, opts.c_str());
    gui::obj_listen(st->source_list, source_list_changed, gui::ev_value_changed, nullptr);

    st->stack = stack_create(view);
    set_box_style(st->stack, gui::pct(100), -1, 0, gui::opa_0, 0, 0, 0);
    for (int i = 0; i < PANEL_COUNT; i++) {
        st->panels[i] = gui::obj_create(st->stack);
        set_box_style(st->panels[i], gui::pct(100), gui::pct(100), 0, gui::opa_0, 0, 0, 0);
        gui::obj_set_flag(st->panels[i], gui::flag_scrollable, false);
        stack_add(st->stack, st->panels[i]);
    }
    build_player_panel(st, st->panels[PANEL_PLAYER]);
    build_recorder_panel(st, st->panels[PANEL_RECORDER]);
    build_bt_panel(st, st->panels[PANEL_BT]);
    build_image_panel(st->panels[PANEL_USB_AUDIO], "res/media/img_usbaudio.png", "USB声卡");
    build_image_panel(st->panels[PANEL_COAX], "res/media/img_coaxial.png", "同轴");
    build_image_panel(st->panels[PANEL_OPTICAL], "res/media/img_optical.png", "光纤");
    st->panel_source = MEDIA_SRC_DISK;
    stack_show(st->stack, st->panels[PANEL_PLAYER]);
    st->disk_present = media_state()->disk_present;
    st->no_auto_scan = !st->disk_present;

    load_playlist();
}

// An open source dropdown is closed when the page is hidden.
void page_on_hide(obj *view)
{
    auto *st = static_cast<player_page *>(gui::obj_user_data(view));
    if (st && gui::dropdown_is_open(st->source_list))
        gui::dropdown_close(st->source_list);
}

// Does nothing while the page tree is still being built.
void page_on_show(obj *view)
{
    auto *st = static_cast<player_page *>(gui::obj_user_data(view));
    if (!st || page_tree_building())
        return;
    toast_hide();
    int source = module_source();
    bool available = player_available();
    // Digital sources are shown as they are. With no source, this client free and the module heard
    // from, it asks for the disk player when a disk is attached, otherwise Bluetooth, then starts
    // the hold.
    if (source == MEDIA_SRC_DIGITAL || source == SRC_OPTICAL) {
        show_source(source);
    } else if (source == MEDIA_SRC_NONE && available && module_heard()) {
        // Another client's player is never switched from here, nor a module
        // that has not reported yet.
        if (media_state()->device_state == MEDIA_DEV_DISK)
            media_cmd_player();
        else
            media_cmd_bluetooth();
        start_hold();
    }
    // A free player is claimed at once, and the claim timer keeps it up; otherwise the overlay
    // shows.
    if (available) {
        st->active = true;
        gui::obj_show(st->in_use, false);
        param_set(ID_CLAIM, 1);
        if (!st->claim_timer)
            st->claim_timer = gui::timer_add(claim_tick, CLAIM_MS, nullptr);
        gui::timer_resume(st->claim_timer);
    } else {
        become_inactive();
    }
}

void page_on_select(obj *, int a, int)
{
    // 0 comes with the MEDIA button: the page shows the module's own source.
    if (a > 0)
        select_source(a);
}

// Reacts only to the ownership params, ID_OWNER..ID_CLAIM.
void page_on_param(obj *view, uint16_t id, uint16_t, bool)
{
    auto *st = static_cast<player_page *>(gui::obj_user_data(view));
    if (!st || id < ID_OWNER || id > ID_CLAIM)
        return;
    if (id == ID_CLAIM && st->active && !player_available()) {
        become_inactive();
    } else if (!st->active && shown_in_home() && player_available()) {
        // The owner let go, or this client's own words arrived after the owner's
        // (a claim made before the first full read): the page is ours again.
        page_on_show(view);
    }
}

} // namespace

const page_desc player_page_desc = {
    PAGE_PLAYER,    "player", page_create, page_on_hide, page_on_show,
    page_on_select, nullptr,  nullptr,     nullptr,      page_on_param,
    nullptr,        nullptr,  nullptr,     nullptr,      nullptr,
};

static page_registrar registrar(&player_page_desc);

// Installs this page's handlers as the media module's callbacks. Each handler returns early while
// no page exists.
void player_register_scanner()
{
    media_callbacks c {};
    c.disk_attached = on_disk_attached;
    c.disk_removed = on_disk_removed;
    c.source_changed = on_source_changed;
    c.player_state_changed = on_player_state;
    c.bt_state_changed = on_bt_state;
    c.play_info = on_play_info;
    c.progress = on_progress;
    c.status = on_status;
    c.file_found = on_file_found;
    c.walk_finished = on_walk_finished;
    media_set_callbacks(&c);
}

void player_action_run(player_action a)
{
    // Runs only when a page exists and a is within the table.
    if (page && a >= 0 && a < PLAYER_ACTION_COUNT)
        actions[a]();
}

void player_select_source(int value) { select_source(value); }

void player_set_playlist_path(const char *path)
{
    // A null path restores the default. The string is copied, so the pointer stays valid until the
    // next call.
    playlist_path_store = path ? path : "playlist.json";
    playlist_path = playlist_path_store.c_str();
}

// ---- test access

obj *player_view() { return page ? page->view : nullptr; }
obj *player_folder_list() { return page ? page->lists[0] : nullptr; }
obj *player_file_list() { return page ? page->file_list : nullptr; }
obj *player_in_use_overlay() { return page ? page->in_use : nullptr; }
obj *player_path_label() { return page ? page->path_label : nullptr; }
obj *player_record_button() { return page ? page->rec_button : nullptr; }
obj *player_source_list() { return page ? page->source_list : nullptr; }
obj *player_disc() { return page ? page->disc : nullptr; }
obj *player_time_label() { return page ? page->time_label : nullptr; }
obj *player_song_label() { return page ? page->song_label : nullptr; }
int player_cached_count() { return page ? page->cached_count : 0; }
bool player_active() { return page && page->active; }
int player_panel_source() { return page ? page->panel_source : 0; }

// Acts like a tap on the visible list: it counts as activity, selects the row, then runs the
// matching row handler. Out-of-range rows do nothing.
void player_tap_row(int index)
{
    if (!page)
        return;
    touch_activity();
    obj *l = visible_list();
    if (list_row *r = list_row_at(l, index)) {
        list_select(l, index);
        (l == page->file_list ? file_row_tapped : folder_row_tapped)(l, index, r);
    }
}
