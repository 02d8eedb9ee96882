// The window's keys for the application's key map: letters, digits and F-keys
// reach the hook with their modifiers; while a text field has text input on,
// every key goes to the field and none to the hook.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gui/gui.h"
#include "gui/sdl_backend.h"

using namespace gui;

namespace {

// One key as the hook received it.
struct seen_key {
    uint32_t key;
    uint16_t mods;
    bool down;
};
std::vector<seen_key> seen;
// Records every key it is handed and returns true for each.
bool take_all(uint32_t key, uint16_t mods, bool down)
{
    seen.push_back({key, mods, down});
    return true;
}

// Queues a synthetic key event for sdl_pump to take.
void push_key(SDL_Keycode k, uint16_t mod, bool down)
{
    SDL_Event e {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Empty handlers: sdl_text_begin needs a handler set, but the test looks only at what reaches the
// key hook.
void text_commit(const char *, void *) { }
void text_compose(const char *, int32_t, void *) { }
void text_key(uint32_t, bool, void *) { }

TEST(KeyHook, MapKeysReachTheHookButNeverWhileTextInputIsOn)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    sdl_config cfg {"key test", 640, 480, false, true};
    display *d = sdl_open(&cfg);
    if (!d)
        GTEST_SKIP() << "no SDL video driver";
    seen.clear();
    sdl_set_key_hook(take_all);
    push_key(SDLK_m, 0, true);
    push_key(SDLK_m, 0, false);
    // F3 arrives as key_f1 + 2, and the left-side SDL modifiers arrive as mod_shift and mod_ctrl.
    push_key(SDLK_F3, KMOD_LSHIFT, true);
    push_key(SDLK_5, KMOD_LCTRL, true);
    sdl_pump();
    // Releases reach the hook too (down false), so four queued events give four entries.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].key, uint32_t('m'));
    EXPECT_TRUE(seen[0].down);
    EXPECT_FALSE(seen[1].down);
    EXPECT_EQ(seen[2].key, key_f1 + 2);
    EXPECT_EQ(seen[2].mods, mod_shift);
    EXPECT_EQ(seen[3].key, uint32_t('5'));
    EXPECT_EQ(seen[3].mods, mod_ctrl);

    seen.clear();
    static const sdl_text_handler h {text_commit, text_compose, text_key, nullptr};
    // With text input on, letters, F-keys and Escape all skip the hook.
    sdl_text_begin(area {0, 0, 100, 20}, &h);
    push_key(SDLK_m, 0, true);
    push_key(SDLK_F1, 0, true);
    push_key(SDLK_ESCAPE, 0, true);
    sdl_pump();
    EXPECT_TRUE(seen.empty()) << "a key typed into a text field reached the key map";
    sdl_text_end();
    // The hook is cleared before closing so it does not outlive this test.
    sdl_set_key_hook(nullptr);
    sdl_close();
}

} // namespace
