// A store with a fake link that keeps every frame sent, a clock the test moves,
// and recorders for the hooks the store calls.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/protocol/frame.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"
#include "app/protocol/text_msg.h"
#include "app/protocol/xfer.h"

using bytes = std::vector<uint8_t>;

struct announced {
    param_id id;
    uint16_t value;
    bool remote;
};

struct toast_rec {
    std::string text;
    uint16_t colour;
    int ms;
};

// Everything the hooks saw; one instance, reset by the fixture.
struct hook_log {
    std::vector<bytes> sent;
    std::vector<announced> params;
    std::vector<std::pair<unsigned, std::string>> names;
    std::vector<std::pair<int, std::string>> mode_names;
    std::vector<std::string> prints;
    std::vector<std::pair<std::string, std::string>> network;
    std::vector<std::string> ssids;
    std::vector<toast_rec> toasts;
    std::vector<int> lock_modes;
    std::vector<bool> lock_states;
    std::string device_name, firmware;
    int link_type = 2;
    uint32_t now = 1000;
    int wakeups = 0, keepalives = 0, led_refresh = 0, fader_refresh = 0, copy_clear = 0;
    int network_saved = 0, password_ok = 0, reset_done = 0, incompatible = 0, link_stops = 0;
    int headphone = 0;
    bool lock_dialog = false;
};
extern hook_log hl;

bytes make_frame(uint8_t code, const bytes &payload);
bytes pairs_frame(uint8_t code, const std::vector<std::pair<int, int>> &pairs);
void dispatch(const bytes &frame);
// The pairs / identifiers / text carried by a sent frame.
std::vector<std::pair<int, int>> frame_pairs(const bytes &f);
std::vector<int> frame_ids(const bytes &f);
std::string frame_text(const bytes &f);
// Sent frames of one code.
std::vector<bytes> sent_with(uint8_t code);

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // One main-loop pass of the store: the clock moves 20 ms first.
    void pass(int n = 1);
};
