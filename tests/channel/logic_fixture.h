// The store at its defaults with the writes a page action queues for the mixer,
// read straight from the send queue (what the next code-3 frames will carry).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/protocol/param_id.h"

using pair_list = std::vector<std::pair<int, int>>;

class ChannelLogic : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The queued writes as (id, value), by id; the queue is emptied.
    pair_list take_writes();
    std::vector<std::pair<unsigned, std::string>> names; // page_name hook
};

// Shorthands for one input / output code.
param_id in_id(unsigned index, param_code code);
param_id out_id(unsigned index, param_code code);
