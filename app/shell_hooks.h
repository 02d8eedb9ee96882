// What the shell needs from the pages, as hooks the shell owns and the pages set.
// The shell includes no page header: the home page (or its stand-in) fills these
// when its view is made and clears them when it is deleted. Every hook left null
// does nothing. Main thread only.
#pragma once

namespace gui {
struct obj;
}

struct shell_hooks {
    // The root of parameter and name broadcasts: the home page's view (null before
    // the home page exists).
    gui::obj *root;
    // Shows the link state in the top bar (online / offline).
    void (*set_online)(bool online);
    // Shows the link's state in words beside it ("online", "sync 45 %", "demo",
    // or why it is offline).
    void (*set_link_text)(const char *text);
    // Registers a stand-in for every page id that no real page registered; called
    // once at start before the page table is finished.
    void (*register_stand_ins)();

    // ---- what the hardware panel and the keyboard map call on the pages
    // The layer key: the layer page up, then the next layer at each press.
    void (*next_layer)();
    // Layer n current and shown, LEDs and panel faders refreshed.
    void (*select_layer)(int n);
    // The scene confirmation: "call/save scene n. Continue?", then done(arg) on OK.
    void (*scene_confirm)(bool is_call, int scene, void (*done)(int arg), int arg);
    // The strip number of the console strip at a screen point, -1 when none.
    int (*strip_at)(int x, int y);

    // The link came up or went down, or demonstration mode was entered or left
    // (the offline banner follows).
    void (*offline_changed)();
};

extern shell_hooks g_shell;

// The one link state the top bar's icon, its text and the offline state show:
// records it, clears the read-finished flag when the link goes down, and calls
// g_shell.set_online(online) when set.
void shell_set_online(bool online);
// The state last given to shell_set_online.
bool shell_online();
