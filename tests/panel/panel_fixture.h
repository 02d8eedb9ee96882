// The whole program started once in the headless display (demonstration link,
// panel taken over, full read marked complete), with a fake link that keeps every
// frame sent, and helpers to read the code-3 writes and the code-99 panel pairs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using pair_list = std::vector<std::pair<int, int>>;

void panel_app_start();
// Runs the toolkit and the store's tasks for `ms` of test time.
void panel_run(uint32_t ms);
// The pairs of every frame of `code` sent since the last take (all frames are
// dropped by a take).
pair_list take_pairs(uint8_t code);
// The code-99 frames sent since the last take, each as its pairs.
std::vector<pair_list> take_panel_frames();
void drop_frames();

// Each test starts from layer 0 on the layer page, lock mode 0, every LED off,
// no timers, empty queues, the panel taken over and the store hooks as wired.
class panel_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
