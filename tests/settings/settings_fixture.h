// The settings pages in the headless display with the fake link of the scene
// UI tests: every frame sent is recorded; texts the mixer would send are
// delivered by hand.
#pragma once

#include <string>
#include <vector>

#include "app/page.h"
#include "tests/scenes/ui_fixture.h"

class SettingsTest : public SceneUiTest {
public:
    void SetUp() override;
    void TearDown() override;

    // Navigates to a settings page through the hub; returns its view.
    gui::obj *show(page_id page);
    // The texts of every code-58 (settings) frame sent, in order.
    std::vector<std::string> sets() const;
    std::vector<std::string> queries() const;
    // A code-57 answer or code-58 result from the mixer.
    void answer(const std::string &text);
    void result(const std::string &text);
    // Types `text` into the open text entry and accepts it.
    void type(const char *text);
    // The text of the toast shown (either kind), "" when none.
    std::string toast_shown() const;
};
