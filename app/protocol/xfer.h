// The transfer area: copying a stored scene out of the datacenter and into it
// (codes 90..94, 106, 107). The scene page drives the steps; the store keeps the
// data, sends the requests and accepts only the replies that match them.
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

constexpr int XFER_TEXT_SIZE = 2048;

extern uint16_t xfer_words[PARAM_COUNT];
extern char xfer_names[STRIP_COUNT][32];
extern char xfer_text[XFER_TEXT_SIZE];

enum xfer_reply {
    XFER_READ_WORDS,       // 90
    XFER_WRITE_WORDS,      // 91
    XFER_FINISH,           // 92
    XFER_READ_NAME,        // 93
    XFER_WRITE_NAME,       // 94
    XFER_READ_SCENE_NAME,  // 106
    XFER_WRITE_SCENE_NAME, // 107
    XFER_REPLY_COUNT
};
// Set when the reply to the last request of that kind arrived.
extern bool xfer_reply_flag[XFER_REPLY_COUNT];

// Requests. Each records the scene as the running transfer and clears its own
// reply flag; word requests record their start word, name requests their index.
void xfer_read_words(int scene, int count, int start);  // 90
void xfer_write_words(int scene, int count, int start); // 91, from xfer_words
void xfer_finish(int scene);                            // 92
void xfer_read_name(int scene, int index);              // 93
void xfer_write_name(int scene, int index);             // 94, xfer_names[index]
void xfer_read_scene_name(int scene);                   // 106
void xfer_write_scene_name(int scene);                  // 107, xfer_text

// A reply frame of code 90..94, 106 or 107 (total length F).
void xfer_on_reply(const uint8_t *frame, int length);

void xfer_init();
