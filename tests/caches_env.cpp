// Linked into the test programs that draw: the toolkit keeps decoded images and
// glyphs until exit; freeing them there lets the leak checker see only real leaks.
#include <gtest/gtest.h>

#include "gui/font.h"
#include "gui/image.h"

namespace {
struct caches_env : ::testing::Environment {
    void TearDown() override
    {
        gui::glyph_cache_clear();
        gui::image_cache_drop(nullptr);
    }
};
const ::testing::Environment *env = ::testing::AddGlobalTestEnvironment(new caches_env);
} // namespace
