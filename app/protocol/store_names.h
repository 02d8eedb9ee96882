// The mixer's name tables: 16 scene names and 64 channel names (by strip_no),
// each at most 31 bytes of text, always terminated.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

constexpr int NAME_SLOT = 32; // 31 bytes of text and the terminator

extern char scene_names[16][NAME_SLOT]; // scenes 1..16 at [0..15]
extern char chan_names[STRIP_COUNT][NAME_SLOT];

// Copies at most 31 bytes of UTF-8 text into a name slot without splitting a
// character; always terminated (null reads as "").
void name_copy(char *slot, const char *text);

// Text of scene n (1..16) or of strip s (0..63); "" otherwise.
const char *scene_name(int n);
const char *chan_name(strip_no s);

// Store the text (cut to 31 bytes, never inside a character) and queue it for
// the datacenter (codes 16 and 47).
void scene_rename(int n, const char *text);
void chan_rename(strip_no s, const char *text);
// chan_rename, and the pages are told at once.
void chan_rename_notify(strip_no s, const char *text);

// Queue requests for all 16 scene names (code 4) / all 64 channel names (code 46).
void scene_names_request_all();
void chan_names_request_all();

// Every scene named "模式%d" in the current language, every channel name empty.
void store_names_init();
void scene_names_default();

// Received names (codes 4 and 46): store, then tell the pages (scene names at
// once, channel names in one batch 100 ms after the first change).
void scene_name_received(int n, const uint8_t *bytes, int length);
void chan_name_received(int index, const uint8_t *bytes, int length);
// Delivers the changed channel names once the 100 ms batch time has passed.
void chan_names_deliver_due(uint32_t now);
// True while changed names wait for delivery.
bool chan_names_pending();
