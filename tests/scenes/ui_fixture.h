// The scene UI in the headless display with a clock moved by hand and a fake
// link that records every frame sent; an optional fake datacenter answers the
// transfer requests (one step later, as over a real link).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/app/app_fixture.h"

namespace gui {
struct obj;
}

struct sent_frame {
    uint8_t code;
    std::vector<uint8_t> payload;
};

class SceneUiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the clock by ms in 5 ms steps: replies queued by the fake datacenter
    // are delivered, the store's loop pass and the toolkit run.
    void run(uint32_t ms);
    // Delivers a frame to the store as if received.
    void receive(uint8_t code, const std::vector<uint8_t> &payload);
    std::vector<sent_frame> sent_with(uint8_t code) const;
    // Shows the scene page (through the settings page) and returns its view.
    gui::obj *show_scene_page();
    void click(gui::obj *o);
    bool busy_shown() const;
    std::string busy_text() const;
    uint16_t busy_colour() const;

public:
    std::vector<sent_frame> sent;
    bool datacenter = false;  // answer transfer requests
    bool answer_words = true; // ... including the word requests
};
