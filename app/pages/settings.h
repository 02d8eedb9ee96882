// The settings pages: the hub (page 10) with its menu of the pages 15..21, the
// system page (20) with its password, lock and factory-reset dialogs, the network
// page (18), the language page (19) and the factory test page (21). The store
// reaches them through its hooks (settings_hooks.cpp); this header is for the
// pages themselves and for tests.
#pragma once

#include <cstdint>

namespace gui {
struct obj;
}

// ---- hub
// Every text of the hub in the current language (header, rows, content title).
void setting_refresh_texts();
// The hub's parts (tests): the header, the row of a settings page id (null when
// the id has no row), the content title.
gui::obj *setting_header();
gui::obj *setting_row(int page);
const char *setting_content_title();
// Rows shown in the menu (six without factory mode, seven with it).
int setting_visible_rows();

// ---- system page
void sys_show_device_name(const char *text);
void sys_show_firmware(const char *text);
constexpr int DEVICE_NAME_MAX = 32; // bytes
enum sys_part { SYS_NAME, SYS_PASSWORD, SYS_LOCK, SYS_RESET, SYS_UI_VERSION, SYS_FIRMWARE };
gui::obj *sys_part_obj(sys_part part);
gui::obj *sys_page_view(); // null before the page exists
// The text entry returned `text` for the device name: false (nothing sent, the
// label unchanged) when it is over 32 bytes or cannot be sent.
bool sys_take_device_name(const char *text);

// ---- dialogs
constexpr int PASSWORD_MAX_CHARS = 8;
// Why a typed password is refused: 0 accepted, else the message (Chinese key).
const char *password_refusal(const char *text);
// Characters as the user sees them (UTF-8 code points).
int utf8_length(const char *text);

void show_password_dialog();
void hide_password_dialog();
bool password_dialog_shown();
enum pwd_field { PWD_CURRENT, PWD_NEW, PWD_CONFIRM };
// The text entry returned `text` for one field; false when refused.
bool password_dialog_take(pwd_field field, const char *text);
const char *password_dialog_label(pwd_field field); // what the label shows
void password_dialog_submit();
void password_dialog_changed(); // the mixer accepted the change
// 0..2 labels, 3 change, 4 cancel, 5 the note of what was sent
gui::obj *password_dialog_part(int index);

enum lock_dialog_mode { LOCK_MODE_LOCK, LOCK_MODE_UNLOCK };
void show_lock_dialog(lock_dialog_mode mode);
void hide_lock_dialog();
bool lock_dialog_shown();
bool lock_dialog_active();
int lock_dialog_opened_count(); // times it was opened in unlock mode (tests)
bool lock_dialog_take(const char *text);
const char *lock_dialog_label();
const char *lock_dialog_note(); // why the window is locked and how to unlock
void lock_dialog_submit();
gui::obj *lock_dialog_part(int index); // 0 label, 1 action, 2 cancel
// Parameter 5291 arrived (every report; acts on changes only).
void lock_state_changed(bool locked);
// Tests: the remembered state and the dialog back to their start.
void lock_state_reset();

// The reset dialog on the active screen; the mixer answers within
// RESET_TIMEOUT_S seconds or the dialog says that the reset failed.
constexpr int RESET_TIMEOUT_S = 60;
void show_reset_dialog(gui::obj *parent);
void close_reset_dialog();
bool reset_dialog_shown();
void reset_dialog_confirm();
const char *reset_dialog_progress();    // the progress label's text
bool reset_dialog_running();            // waiting for the mixer
gui::obj *reset_dialog_part(int index); // 0 question, 1 progress, 2 OK, 3 cancel

// ---- network page
void network_show_value(const char *key, const char *value);
void network_add_ssids(const char *names, int count);
void network_show_saved();
// The toast of the network page: a full-screen layer that swallows taps with a
// centred box, gone 2000 ms later.
void show_toast(const char *text, uint16_t colour);
const char *show_toast_text();     // the newest such toast still shown, else ""
constexpr int NET_BLOCK_MAX = 256; // a composed block, terminator included
constexpr int SSID_MAX_BYTES = 32; // a hotspot name as a station may join it
constexpr int NET_LIST_MAX = 255;  // entries of the hotspot list
enum net_part {
    NET_ETH_DHCP,
    NET_ETH_IP,
    NET_ETH_MASK,
    NET_ETH_GW,
    NET_ETH_DNS,
    NET_ETH_OK,
    NET_AP,
    NET_STA,
    NET_STATUS,
    NET_AP_SSID,
    NET_AP_KEY,
    NET_AP_OK,
    NET_AP_IP,
    NET_AP_URL,
    NET_STA_SSID,
    NET_STA_DHCP,
    NET_STA_IP,
    NET_STA_MASK,
    NET_STA_GW,
    NET_STA_DNS,
    NET_STA_OK,
    NET_POPUP,
    NET_LIST,
    NET_REFRESH,
    NET_HOT_KEY,
    NET_HOT_CANCEL,
    NET_HOT_OK,
    NET_STATUS_ICON,
    NET_WARNING,
    NET_PART_COUNT
};
gui::obj *network_part(net_part part);
// The text entry returned `text` for a value label: false when refused (an
// address that is not one, a text that breaks a line).
bool network_take_text(net_part part, const char *text);
// A hotspot list entry (null past the end) and the name it stands for.
gui::obj *network_list_entry(int index);
int network_list_count();

// ---- language page
gui::obj *lang_page_button(int index); // 0 English, 1 Chinese
gui::obj *lang_page_note();

// ---- factory test page
constexpr uint16_t FACTORY_LEVEL_OPEN = 1200;
gui::obj *factory_page_button(int index); // 0 open all, 1 close all
// Writes level word `level` (or 0 where the strip is absent) as the page's
// buttons do.
void factory_set_all_levels(uint16_t level);
