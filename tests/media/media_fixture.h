// The scanner on a fake clock, its code-43 frames captured, and optionally the
// simulator's media module answering them in-process over a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/media/media.h"

struct sim_media;

using bytes = std::vector<uint8_t>;

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The payloads of the code-43 frames sent since the last call.
    std::vector<bytes> take_sent();
    // A 17-byte code-42 report around 12 content bytes (offsets 3..14).
    static bytes report(const bytes &content);
    static bytes status(uint8_t device, uint8_t source, uint8_t state);
    void deliver(const bytes &frame);
    // Feeds item bytes to the scanner as data chunks.
    void feed_items(const uint8_t *data, int length);

    // The simulated module over `dir` answers every command from now on.
    void attach_module(const std::string &dir);
    // Runs passes (module clock, reports delivered, scanner step), `step_ms`
    // apart, until `done` or `limit_ms` of fake time; true when done.
    template <class F> bool run_until(F done, uint32_t limit_ms, uint32_t step_ms = 1)
    {
        for (uint32_t t = 0; t <= limit_ms; t += step_ms) {
            pass();
            if (done())
                return true;
            advance(step_ms);
        }
        return false;
    }
    void pass();
    void advance(uint32_t ms);

public:
    sim_media *module = nullptr;
    std::vector<bytes> sent;  // payloads not yet taken
    std::vector<bytes> inbox; // frames from the module not yet delivered
};

extern uint32_t fake_now;

// A folder under the test's temporary directory, made empty.
std::string fresh_dir(const char *name);
void make_file(const std::string &path, int bytes = 100);
