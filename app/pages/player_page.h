// Page 9 "player": the mixer's media module. It picks the module's source (USB disk
// player, recorder, Bluetooth, optical input), browses the disk's play list folder
// by folder, plays a chosen file, shows the song, its format, times and progress
// with a spinning disc, and starts and saves recordings. The play list comes from
// the scanner's walk and is cached in playlist.json while the disk's song count
// stays the same. One client at a time holds the player.
#pragma once

#include <cstdint>

namespace gui {
struct obj;
}

// What a user (or the hardware panel) can do on the page, reachable by number.
enum player_action : int {
    PLAYER_PLAY_PAUSE,
    PLAYER_PREVIOUS,
    PLAYER_NEXT,
    PLAYER_REPEAT,
    PLAYER_RECORD,  // start a recording, or save the one running
    PLAYER_BT_PLAY, // Bluetooth play / pause
    PLAYER_BT_PREVIOUS,
    PLAYER_BT_NEXT,
    PLAYER_LEAVE_FOLDER,
    PLAYER_PAGE_UP,
    PLAYER_PAGE_DOWN,
    PLAYER_REFRESH,
    PLAYER_ACTION_COUNT,
};

// Runs one action of the page (nothing before the page exists, or while another
// client holds the player).
void player_action_run(player_action action);
// Selects a source by its value (2 player, 5 recorder, 6 Bluetooth, 9 USB audio,
// 10 coaxial, 522 optical), as the source list does.
void player_select_source(int value);

// Where playlist.json lives (default: the working directory).
void player_set_playlist_path(const char *path);

// ---- for tests
gui::obj *player_view();
gui::obj *player_folder_list();
gui::obj *player_file_list();
gui::obj *player_in_use_overlay();
gui::obj *player_path_label();
gui::obj *player_record_button();
gui::obj *player_source_list();
gui::obj *player_disc();
gui::obj *player_time_label();
gui::obj *player_song_label();
// Taps the row `index` of the folder list or the file list shown now.
void player_tap_row(int index);
int player_cached_count();
bool player_active();
int player_panel_source(); // the source whose panel is shown
