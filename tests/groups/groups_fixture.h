// What the group page tests share: the program on the fake link, a clean store
// for the group words, the first sending of each write, and acknowledging the
// writes sent as the mixer would.
#pragma once

#include <utility>
#include <vector>

#include "app/protocol/param_id.h"
#include "console_fixture.h"

using writes = std::vector<std::pair<int, int>>;

inline param_id pid(unsigned kind, unsigned index, param_code code)
{
    return id_of(kind, index, code);
}

// Drops every queued write and what the fake link kept.
void groups_forget_writes();
// The writes of one action: the first sending of each pair, in order; then the
// queue is emptied.
writes groups_first_writes();
// Runs `ms` of test time, answering every write frame sent with its echo (the
// mixer's acknowledgement); returns the pairs acknowledged.
writes groups_run_acked(uint32_t ms);

class GroupPages : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
