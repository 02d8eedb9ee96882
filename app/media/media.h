// The USB media module of the mixer as the UI sees it: the module state tracked
// from its code-42 reports, the walk of the USB disk's folder tree that builds the
// play list (breadth-first within each folder, one request at a time, with retries
// and pauses), and the code-43 media commands. The player page hands in its
// callbacks; everything runs on the main thread (reports through the main loop,
// the walk in media_step).
#pragma once

#include <cstdint>

#include "app/protocol/media_records.h"

constexpr int MEDIA_REPORT_LEN = 17;
constexpr uint8_t MEDIA_KIND_PROGRESS = 0x80;
constexpr uint8_t MEDIA_KIND_DATA = 0x82;
constexpr int MEDIA_CHUNK_MAX = MEDIA_CHUNK_BYTES;

constexpr uint32_t MEDIA_SILENCE_MS = 4000; // no report for longer: module gone
constexpr uint32_t MEDIA_HOLD_MS = 2000;    // after a command the walk waits
constexpr uint32_t MEDIA_RETRY_MS = 2001;   // a request unanswered this long is repeated
constexpr int MEDIA_RETRIES = 10;
constexpr uint32_t MEDIA_PAUSE_MS = 101; // after an end-of-folder record

// Sources the module reports (status offset 4).
enum media_source : int {
    MEDIA_SRC_NONE = 0,
    MEDIA_SRC_DISK = 2,
    MEDIA_SRC_RECORDER = 5,
    MEDIA_SRC_BLUETOOTH = 6,
    MEDIA_SRC_USB_AUDIO = 9,
    MEDIA_SRC_DIGITAL = 10,
};

// Device states (status offset 3).
constexpr int MEDIA_DEV_DISK = 2;
constexpr int MEDIA_DEV_USB_AUDIO = 4;

// Why a walk ended.
enum scan_reason : int {
    SCAN_DONE = 0,
    SCAN_CANCELLED = 1,
    SCAN_NO_ANSWER = 2,
    SCAN_NO_MEMORY = 3,
};

struct media_module_state {
    uint8_t device_state;
    uint8_t source;
    uint8_t player_state;
    bool bt_connected, bt_playing;
    bool disk_present;
    bool audio_present;
    bool media_flag8;
    uint32_t last_report; // tick of the last code-42 frame
    int song_count;       // files found by the current or last walk
};

// One folder known to the walk.
struct media_node {
    media_node *parent, *child, *next;
    uint8_t loc[4];
    uint16_t index;
    char name[MEDIA_NAME_MAX + 1];
};

// The page's side; any entry may be null.
struct media_callbacks {
    void (*disk_attached)();
    void (*disk_removed)();
    void (*audio_attached)();
    void (*audio_removed)();
    void (*source_changed)(int source);
    void (*player_state_changed)(int state);
    void (*bt_state_changed)(bool connected, bool playing);
    // (u16 at 8, u16 at 10, byte 12, byte 13, byte 14 >> 4, media_flag8)
    void (*play_info)(unsigned total, unsigned current, unsigned minutes, unsigned seconds,
                      unsigned mode, bool flag8);
    // (byte 4, byte 5, byte 6, u32 at 7, u32 at 11)
    void (*progress)(unsigned seconds, unsigned total_minutes, unsigned total_seconds,
                     uint32_t location, uint32_t extra);
    void (*status)(const uint8_t *content, const media_module_state *state);
    void (*file_found)(const media_node *folder, const char *name, uint32_t location,
                       unsigned index, bool first_file);
    void (*walk_finished)(int songs, int reason);
    void (*playing_file)(const char *name, uint32_t location, unsigned index);
};

void media_init();
void media_set_callbacks(const media_callbacks *table);
void media_on_report(const uint8_t *frame, int length);
void media_step();
const media_module_state *media_state();
// The module's player state alone (5 while recording), for the hardware panel.
int media_player_state();

void scan_start();
void scan_cancel();
bool scan_running();

// Commands (one code-43 frame each). All but the walk's own requests hold the walk
// for 2000 ms.
int media_send(const uint8_t *payload, int length);
void media_cmd_player();
void media_cmd_recorder();
void media_cmd_bluetooth();
void media_cmd_usb_audio();
void media_cmd_digital_input(int n); // 0 coaxial, 1, 2 optical
void media_cmd_play_file(uint32_t location);

// Tests: frees everything (ring, tree) and forgets the callbacks.
void media_shutdown();
