// Device text messages: KEY=VALUE lines carried by codes 56 (wireless list),
// 57 (queries and their answers) and 58 (settings, commands and their results),
// and the device identification (code 0).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t TEXT_CODE_WIFI = 56;
constexpr uint8_t TEXT_CODE_QUERY = 57;
constexpr uint8_t TEXT_CODE_SET = 58;

constexpr int TEXT_QUERY_MAX = 251;
constexpr int TEXT_SET_MAX = 249;

// What this program is and what the datacenter must report; the factory-reset
// confirmation word that the datacenter expects before it resets.
struct text_settings {
    char model[32];
    uint16_t device_code;
    uint8_t device_variant;
    uint16_t reset_word;
};
extern text_settings g_text_settings;
constexpr uint16_t RESET_WORD_DEFAULT = 0xA55A;
constexpr uint16_t DEVICE_CODE_DEFAULT = 0xE002;
constexpr uint8_t DEVICE_VARIANT_DEFAULT = 0x3A;
// Reads RESET_WORD of section "app" of the settings file (decimal, or hexadecimal
// with 0x); a missing or unreadable value keeps the default.
void text_settings_load(const char *ini_path);

// ---- line reader
constexpr int TEXT_FIELD = 64; // key and value buffers of the reply parsers
// Calls fn(key, value, user) for every line that has a key and a value that fit
// their 64-byte buffers. Returns the number of lines handed over.
int text_each_line(const char *text, void (*fn)(const char *key, const char *value, void *user),
                   void *user);
// The value of the first line whose key is exactly `key` (keys up to 31 bytes);
// "" when there is none. Returns false when there is none.
bool text_lookup(const char *text, const char *key, char *value, size_t value_size);

// ---- sending (false when the text is too long, or a value breaks a line)
bool send_text_query(const char *text); // code 57
bool send_text_set(const char *text);   // code 58
void send_ident_request();              // code 0, payload 0

bool text_query_link_up();       // "LAYER="
void text_query_read_finished(); // "DEVNAME=", then the scene-key lock
bool text_query_system();        // device name, firmware version and build
void text_query_network();       // the three network blocks
void text_request_wifi_list();   // code 56 without payload
bool text_set_device_name(const char *name);
bool text_change_password(const char *current, const char *next);
// Sends the lock command and queues parameter 5291 for reading.
bool text_set_lock(const char *password, bool lock);
bool text_set_wired(bool dhcp, const char *ip, const char *mask, const char *gateway,
                    const char *dns);
// False (nothing sent) when the key has fewer than 8 characters.
bool text_set_access_point(const char *ssid, const char *key);
bool text_set_station(bool dhcp, const char *ip, const char *mask, const char *gateway,
                      const char *dns);
bool text_join_network(const char *ssid, const char *key);
// Parameter 55 with the reset word, one code-3 frame sent at once.
void send_factory_reset();

// ---- receiving (from the dispatcher; texts are terminated where the CRC began)
void on_ident(uint16_t code, uint8_t variant);
void on_text_answer(const char *text); // code 57
void on_text_result(const char *text); // code 58
// Code 56 payload: a count byte, then that many NUL-terminated names.
void on_wifi_list(const uint8_t *payload, int length);
