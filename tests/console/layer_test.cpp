// The layer page: its strips per layer, their actions as exact writes, how they
// follow the parameters, the panel choice with next_layer, arrows, link images
// and meters, and its picture.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "../app/app_fixture.h"
#include "../gui/golden.h"
#include <cstring>

#include "app/app_state.h"
#include "app/page.h"
#include "app/pages/console_core.h"
#include "app/pages/home.h"
#include "app/pages/layer_page.h"
#include "app/pages/wheel.h"
#include "app/protocol/lang.h"
#include "app/protocol/param_links.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/store_names.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/value_text.h"
#include "app/supervise.h"
#include "app/widgets/channel_strip.h"
#include "app/widgets/fader.h"
#include "app/widgets/pan_slider.h"
#include "console_fixture.h"
#include "gui/display.h"
#include "gui/label.h"
#include "gui/layout.h"
#include "gui/obj.h"
#include "gui/scroll.h"
#include "gui/style.h"

namespace {

using writes = std::vector<std::pair<int, int>>;

// One stored value a case puts in place before acting, so the action starts from a known state.
struct preset {
    param_id id;
    uint16_t value;
};

// Shorthand for id_of, to keep the case tables short.
param_id id(unsigned kind, unsigned index, param_code code) { return id_of(kind, index, code); }

// The layer page's strip object for a channel, nullptr when that channel has no strip on this
// page.
gui::obj *strip_of(unsigned kind, unsigned index)
{
    return layer_page_strip(strip_no_of(kind, index));
}

gui::obj *shown_page() { return host_current(home_page_host()); }

// Nothing answers the writes here: the store would send them again and again.
void forget_writes()
{
    // Clearing the queues stops the unanswered writes from being sent again; taking the writes
    // then drops the frames already recorded.
    sync_queues_init();
    console_take_writes();
}

// The writes of one action: the store sends a pair again until the mixer
// answers, so only the first sending counts.
writes first_writes()
{
    // Keeps each pair once, in order of first appearance: [(a,1),(a,1),(b,0)] gives [(a,1),(b,0)].
    // A pair that an action deliberately sent twice would also show once.
    writes out;
    for (const auto &w : console_take_writes())
        if (std::find(out.begin(), out.end(), w) == out.end())
            out.push_back(w);
    // Clears the queue so the resends of this action do not show up in the next one.
    forget_writes();
    return out;
}

// Saves and restores the whole store and the hooks around each case, since all tests share the one
// running program.
class Layer : public ::testing::Test {
protected:
    void SetUp() override
    {
        console_app_start();
        // Copies the full store before the case, and TearDown copies it back.
        std::memcpy(saved_store, param_store, sizeof param_store);
        saved_hooks = g_store_hooks;
        // Supervision would act on the link states the tests pretend.
        supervise_stop();
        // Writes the store directly, without announcing the change and without sending anything.
        all_solos_off();
        select_layer(0);
        // Lets the page and the store's tasks settle, then drops whatever they sent, so a case
        // sees only its own writes.
        console_run(100);
        forget_writes();
    }
    // Every solo off, so that a solo action switches off only what a case sets.
    static void all_solos_off()
    {
        // Clears both solo words of inputs, effects and outputs, and the single solo word of each
        // DCA.
        for (unsigned i = 0; i < INPUT_COUNT; i++)
            param_store[id(CH_INPUT, i, PC_IN_SOLO)] = param_store[id(CH_INPUT, i, PC_IN_SOLO2)] =
                0;
        for (unsigned i = 0; i < FX_COUNT; i++)
            param_store[id(CH_FX, i, PC_FX_SOLO)] = param_store[id(CH_FX, i, PC_FX_SOLO2)] = 0;
        for (unsigned i = 0; i < OUTPUT_COUNT; i++)
            param_store[id(CH_OUTPUT, i, PC_OUT_SOLO)] =
                param_store[id(CH_OUTPUT, i, PC_OUT_SOLO2)] = 0;
        for (unsigned d = 0; d < DCA_COUNT; d++)
            param_store[id(CH_DCA, d, PC_DCA_SOLO)] = 0;
    }
    // The globals a case changes go back here, also when an assertion ended it early.
    void TearDown() override
    {
        // Runs also after a failed assertion, so a broken case does not leave changed hooks or
        // values for the next test.
        g_store_hooks = saved_hooks;
        std::memcpy(param_store, saved_store, sizeof param_store);
        // Leaves the layer page, so that the next SetUp's select_layer(0) opens it again from the
        // brief page.
        show_brief_page(-1);
        console_run(40);
        forget_writes();
    }
    // Must be as large as param_store, since the memcpy calls copy sizeof param_store bytes in
    // both directions.
    uint16_t saved_store[PARAM_COUNT];
    store_hooks saved_hooks;

    // Opens the strip's layer and brings the strip on screen.
    static gui::obj *show(unsigned kind, unsigned index)
    {
        // A strip in no layer is looked for in the last layer; the main output is one such strip.
        strip_no s = strip_no_of(kind, index);
        select_layer(strip_table[s].layer == NO_LAYER ? layer_count - 1 : strip_table[s].layer);
        gui::obj *o = layer_page_strip(s);
        // Without animation, so the strip is already in place after the short run that follows.
        gui::obj_scroll_to_view(o, false);
        console_run(40);
        return o;
    }
};

TEST_F(Layer, EveryLayerHasItsPanelOfStrips)
{
    // Layer 1: inputs 1..13. Layer 2: inputs 14..20, 21..26 hidden, the three
    // stereo inputs with two meters. Layer 3: DCAs, outputs, effects, main.
    for (unsigned i = 0; i <= 12; i++)
        EXPECT_EQ(strip_of(CH_INPUT, i)->parent, layer_page_panel(0)) << i;
    // Indices 13..32 are inputs 14..33: indices 20..25 exist but are hidden, and indices 26, 28
    // and 32 are stereo, with meter layout 1.
    for (unsigned i = 13; i <= 32; i++) {
        bool hidden = i >= 20 && i <= 25, stereo = i == 26 || i == 28 || i == 32;
        gui::obj *o = strip_of(CH_INPUT, i);
        // No strip of its own for indices 27, 29, 30 and 31.
        if (i == 27 || i == 29 || i == 30 || i == 31) {
            EXPECT_EQ(o, nullptr) << i; // second of a pair, or in no layer
            continue;
        }
        ASSERT_NE(o, nullptr) << i;
        EXPECT_EQ(o->parent, layer_page_panel(1)) << i;
        EXPECT_EQ(gui::obj_has_flag(o, gui::flag_hidden), hidden) << i;
        EXPECT_EQ(strip_get_meter_layout(o), stereo ? 1 : 0) << i;
    }
    gui::obj *panel = layer_page_panel(2);
    gui::obj *main_out = strip_of(CH_OUTPUT, 16);
    ASSERT_NE(main_out, nullptr);
    // The main output ends the last panel (the link image comes after it in the tree).
    gui::obj *last_strip = nullptr;
    // Only children of the strip class count, so the link image that follows the main output in
    // the tree is skipped.
    for (uint32_t i = 0; i < gui::obj_child_count(panel); i++)
        if (gui::obj_child(panel, i)->cls == &channel_strip_class)
            last_strip = gui::obj_child(panel, i);
    EXPECT_EQ(last_strip, main_out);
    EXPECT_EQ(strip_get_meter_layout(main_out), 1);
    EXPECT_EQ(strip_of(CH_OUTPUT, 6), nullptr);
    EXPECT_EQ(strip_of(CH_FX, 2), nullptr);

    // The expected look of one strip of each kind: name-bar colour, the end of the knob image
    // path, and which optional parts show or exist.
    struct {
        unsigned kind, index;
        uint16_t name_bar;
        const char *knob; // end of the knob image's path
        bool phantom, pan, source, badge;
    } looks[] = {
        {CH_INPUT, 0, 0x8410, "normal/img_slider_grey.png", true, true, false, false},
        {CH_INPUT, 26, COLOUR_PALETTE_GREEN, "normal/img_slider_grey.png", false, true, false,
         false},
        {CH_FX, 1, 0xF567, "normal/img_slider_gold.png", false, false, false, true},
        {CH_OUTPUT, 16, 0xE002, "normal/img_slider_red.png", false, false, true, false},
        {CH_OUTPUT, 5, 0x7458, "normal/img_slider_blue.png", false, false, false, false},
        {CH_DCA, 3, 0xF42C, "normal/img_slider_orange.png", false, false, true, false},
    };
    for (const auto &l : looks) {
        gui::obj *o = show(l.kind, l.index);
        ASSERT_NE(o, nullptr) << l.kind << "/" << l.index;
        // The strip's index packs the kind and the channel as kind times 256 plus index.
        EXPECT_EQ(strip_get_index(o), int(l.kind * 256 + l.index));
        EXPECT_EQ(gui::get_bg_color(strip_part_obj(o, STRIP_PART_NAME)), l.name_bar);
        // A null knob source becomes an empty string, so the check fails with a message instead of
        // crashing.
        const char *src = fader_get_knob_src(strip_part_obj(o, STRIP_PART_FADER));
        std::string knob = src ? src : "";
        EXPECT_NE(knob.find(l.knob), std::string::npos) << knob;
        // The phantom and pan parts are judged by opacity, so a part that exists but is fully
        // transparent counts as absent.
        EXPECT_EQ(gui::get_opa(strip_part_obj(o, STRIP_PART_PHANTOM)) != 0, l.phantom)
            << l.kind << "/" << l.index;
        EXPECT_EQ(gui::get_opa(strip_part_obj(o, STRIP_PART_PAN)) != 0, l.pan)
            << l.kind << "/" << l.index;
        EXPECT_EQ(strip_part_obj(o, STRIP_PART_SOURCE_PANEL) != nullptr, l.source);
        EXPECT_EQ(strip_part_obj(o, STRIP_PART_BADGE) != nullptr, l.badge);
        // The source panel hides the first meter; this page shows it again.
        EXPECT_FALSE(gui::obj_has_flag(strip_meter(o, 0), gui::flag_hidden));
        EXPECT_GE(gui::obj_width(o), 140);
    }
}

// A custom name set both in chan_names and through page_name does not replace the label: the name
// bar and the fader caption both keep the default text.
TEST_F(Layer, StripsShowTheDefaultLongName)
{
    gui::obj *o = strip_of(CH_INPUT, 2);
    std::snprintf(chan_names[strip_no_of(CH_INPUT, 2)], NAME_SLOT, "Kick");
    page_name(home_view(), uint8_t(strip_no_of(CH_INPUT, 2)), "Kick", true);
    select_layer(0);
    console_run(40);
    // The default is the language text with %d replaced by the channel number; index 2 is channel
    // 3.
    std::string want = lang_text("通道%d");
    want.replace(want.find("%d"), 2, "3");
    EXPECT_EQ(gui::label_text(strip_part_obj(o, STRIP_PART_NAME)), want);
    EXPECT_EQ(gui::label_text(strip_part_obj(o, STRIP_PART_FADER_CAPTION)), want);
    // The last input, index 32, is shown as DIGI, and index 26 uses its long name.
    EXPECT_STREQ(gui::label_text(strip_part_obj(strip_of(CH_INPUT, 32), STRIP_PART_NAME)), "DIGI");
    EXPECT_STREQ(gui::label_text(strip_part_obj(strip_of(CH_INPUT, 26), STRIP_PART_NAME)),
                 strip_long_name(CH_INPUT, 26));
    // Clears the custom name so later tests see the default again.
    chan_names[strip_no_of(CH_INPUT, 2)][0] = 0;
}

TEST_F(Layer, StripActionsWriteTheParameters)
{
    // Each case names a strip part, the stored values it starts from, and the exact first writes a
    // tap on that part must send, in order.
    struct {
        const char *what;
        unsigned kind, index;
        int part;
        std::vector<preset> before;
        writes want;
    } cases[] = {
        {"MUTE of input 3, playing",
         CH_INPUT,
         2,
         STRIP_PART_MUTE,
         {{id(CH_INPUT, 2, PC_IN_ON), 1}},
         {{id(CH_INPUT, 2, PC_IN_ON), 0}}},
        {"MUTE of input 3, muted",
         CH_INPUT,
         2,
         STRIP_PART_MUTE,
         {{id(CH_INPUT, 2, PC_IN_ON), 0}},
         {{id(CH_INPUT, 2, PC_IN_ON), 1}}},
        {"MUTE of effect 1",
         CH_FX,
         0,
         STRIP_PART_MUTE,
         {{id(CH_FX, 0, PC_FX_ON), 1}},
         {{id(CH_FX, 0, PC_FX_ON), 0}}},
        {"MUTE of the main output",
         CH_OUTPUT,
         16,
         STRIP_PART_MUTE,
         {{id(CH_OUTPUT, 16, PC_OUT_ON), 1}},
         {{id(CH_OUTPUT, 16, PC_OUT_ON), 0}}},
        {"MUTE of DCA 1 (1 is muted)",
         CH_DCA,
         0,
         STRIP_PART_MUTE,
         {{id(CH_DCA, 0, PC_DCA_MUTE), 0}},
         {{id(CH_DCA, 0, PC_DCA_MUTE), 1}}},
        {"SOLO of input 5 switches the soloed DCAs off",
         CH_INPUT,
         4,
         STRIP_PART_SOLO,
         {{id(CH_DCA, 1, PC_DCA_SOLO), 1200}},
         {{id(CH_INPUT, 4, PC_IN_SOLO), 1200},
          {id(CH_INPUT, 4, PC_IN_SOLO2), 1200},
          {id(CH_DCA, 1, PC_DCA_SOLO), 0}}},
        {"SOLO of input 5 off",
         CH_INPUT,
         4,
         STRIP_PART_SOLO,
         {{id(CH_INPUT, 4, PC_IN_SOLO), 1200},
          {id(CH_INPUT, 4, PC_IN_SOLO2), 1200},
          {id(CH_DCA, 1, PC_DCA_SOLO), 1200}},
         {{id(CH_INPUT, 4, PC_IN_SOLO), 0}, {id(CH_INPUT, 4, PC_IN_SOLO2), 0}}},
        {"SOLO of effect 2",
         CH_FX,
         1,
         STRIP_PART_SOLO,
         {},
         {{id(CH_FX, 1, PC_FX_SOLO), 1200}, {id(CH_FX, 1, PC_FX_SOLO2), 1200}}},
        {"SOLO of DCA 3 soloes the group, every other solo off first",
         CH_DCA,
         2,
         STRIP_PART_SOLO,
         {{id(CH_INPUT, 7, PC_IN_SOLO), 1200},
          {id(CH_INPUT, 7, PC_IN_SOLO2), 1200},
          {id(CH_DCA, 0, PC_DCA_SOLO), 1200}},
         {{id(CH_INPUT, 7, PC_IN_SOLO), 0},
          {id(CH_INPUT, 7, PC_IN_SOLO2), 0},
          {id(CH_DCA, 0, PC_DCA_SOLO), 0},
          {id(CH_DCA, 2, PC_DCA_SOLO), 1200}}},
        {"SOLO of DCA 3 reported as 0x8000 (shown off) comes on",
         CH_DCA,
         2,
         STRIP_PART_SOLO,
         {{id(CH_DCA, 2, PC_DCA_SOLO), 0x8000}},
         {{id(CH_DCA, 2, PC_DCA_SOLO), 1200}}},
        {"SOLO of DCA 3 off",
         CH_DCA,
         2,
         STRIP_PART_SOLO,
         {{id(CH_DCA, 2, PC_DCA_SOLO), 1200}},
         {{id(CH_DCA, 2, PC_DCA_SOLO), 0}}},
        {"+48V of input 1 on",
         CH_INPUT,
         0,
         STRIP_PART_PHANTOM,
         {{id(CH_INPUT, 0, PC_IN_PHANTOM), 0}},
         {{id(CH_INPUT, 0, PC_IN_PHANTOM), 1}}},
        {"+48V of input 1 off",
         CH_INPUT,
         0,
         STRIP_PART_PHANTOM,
         {{id(CH_INPUT, 0, PC_IN_PHANTOM), 1}},
         {{id(CH_INPUT, 0, PC_IN_PHANTOM), 0}}},
        {"ENTER writes nothing", CH_INPUT, 2, STRIP_PART_ENTER, {}, {}},
    };
    // Before each case, every solo is turned off and the strip is shown; each preset is stored and
    // announced, so the strip shows it before the tap.
    for (const auto &c : cases) {
        all_solos_off();
        gui::obj *o = show(c.kind, c.index);
        for (const preset &p : c.before) {
            param_store[p.id] = p.value;
            announce_stored(p.id);
        }
        forget_writes();
        console_tap_obj(strip_part_obj(o, c.part));
        // For example, input 5's solo from off writes 1200 to both of its solo words and then 0 to
        // the soloed DCA 2.
        EXPECT_EQ(first_writes(), c.want) << c.what;
        // The buttons show what the store now holds.
        EXPECT_EQ(strip_get_mute(o), strip_muted(c.kind, c.index)) << c.what;
        // After the tap the mute and monitor buttons must match what the store holds, read through
        // the same helpers the page uses.
        EXPECT_EQ(strip_get_monitor(o), solo_word_on(param_get(id_of(c.kind, c.index, PCODE_SOLO))))
            << c.what;
        // Presets go back to 0 rather than to their earlier values; TearDown restores the full
        // store after the test.
        for (const preset &p : c.before)
            param_store[p.id] = 0;
    }
}

TEST_F(Layer, EnterOpensTheChannelPageThatComesBackHere)
{
    // ENTER on an input opens the input page, and on a DCA the DCA page.
    gui::obj *o = show(CH_INPUT, 2);
    console_tap_obj(strip_part_obj(o, STRIP_PART_ENTER));
    EXPECT_EQ(view_page_id(shown_page()), PAGE_INPUT);
    show(CH_DCA, 1);
    console_tap_obj(strip_part_obj(strip_of(CH_DCA, 1), STRIP_PART_ENTER));
    EXPECT_EQ(view_page_id(shown_page()), PAGE_DCA);
}

// The fader starts at level 1000 with the two top bits set; an upward drag must raise the level
// and keep those bits.
TEST_F(Layer, FaderDragWritesTheLevelAndKeepsTheTopBits)
{
    gui::obj *o = show(CH_INPUT, 2);
    param_id f = id(CH_INPUT, 2, PC_IN_FADER);
    param_store[f] = 0xC000 | 1000;
    announce_stored(f);
    forget_writes();
    gui::obj *fader = strip_part_obj(o, STRIP_PART_FADER);
    gui::area knob = fader_knob_area(fader);
    // The knob area is relative to the fader, so the fader's screen origin is added to reach the
    // knob's centre on screen.
    int x = fader->coords.x1 + (knob.x1 + knob.x2) / 2,
        y = fader->coords.y1 + (knob.y1 + knob.y2) / 2;
    console_drag(x, y, x, y - 80);
    writes w = first_writes();
    ASSERT_FALSE(w.empty());
    // Only the last write is checked, because a drag sends several levels on its way.
    EXPECT_EQ(w.back().first, f);
    EXPECT_EQ(w.back().second & 0xC000, 0xC000);
    EXPECT_GT(w.back().second & 0x3FFF, 1000);
    EXPECT_EQ(param_get(f), w.back().second);
    // The value line shows the stored level.
    // In tenths of a dB above -120 dB (1200 is 0 dB), bits 14-15 aside.
    char text[32];
    // The expected text is derived from the stored word: for example, 0xC000|1150 gives
    // (1150-1200)/10 = -5.0dB.
    std::snprintf(text, sizeof text, "%.1fdB", ((param_get(f) & 0x3FFF) - 1200) / 10.0);
    EXPECT_STREQ(gui::label_text(strip_part_obj(o, STRIP_PART_VALUE_LINE)), text);
}

TEST_F(Layer, PanDragsAndWheelStepsOfTheSelectedPan)
{
    // Input 4's pan starts at raw 100.
    gui::obj *o = show(CH_INPUT, 3);
    param_id pan = id(CH_INPUT, 3, PC_IN_PAN);
    param_store[pan] = 100;
    announce_stored(pan);
    forget_writes();
    gui::obj *slider = strip_part_obj(o, STRIP_PART_PAN);
    // A tap selects the pan and writes nothing.
    console_tap_obj(slider);
    EXPECT_TRUE(gui::obj_has_state(slider, gui::state_checked));
    EXPECT_EQ(first_writes(), writes {});
    // A wheel step (encoder 2) moves the selected pan; other encoders do not.
    // (The store sends within a few of its 20 ms passes.)
    page_step(home_view(), 2, 1, true);
    console_run(100);
    EXPECT_EQ(first_writes(), (writes {{pan, 101}}));
    page_step(home_view(), 2, 1, true);
    // The encoder 0 step is ignored, so two steps give 102, shown as pan 2 (raw minus 100).
    page_step(home_view(), 0, 1, true);
    console_run(100);
    EXPECT_EQ(param_get(pan), 102);
    EXPECT_EQ(first_writes(), (writes {{pan, 102}}));
    EXPECT_EQ(strip_get_pan(o), 2);
    // Dragging to the left end writes hard left (raw 0).
    pan_geometry g = pan_slider_geometry(slider);
    console_drag(centre_x(slider), centre_y(slider), g.lx - 5, centre_y(slider));
    EXPECT_EQ(param_get(pan), 0);
    EXPECT_EQ(first_writes().back(), std::make_pair(int(pan), 0));
    // Selecting another input's pan moves the selection; stepping moves that one.
    gui::obj *other = strip_part_obj(strip_of(CH_INPUT, 4), STRIP_PART_PAN);
    // Set without announcing; the step below still starts from 200 and gives 199.
    param_store[id(CH_INPUT, 4, PC_IN_PAN)] = 200;
    console_tap_obj(other);
    EXPECT_FALSE(gui::obj_has_state(slider, gui::state_checked));
    page_step(home_view(), 2, -1, true);
    console_run(40);
    EXPECT_EQ(param_get(id(CH_INPUT, 4, PC_IN_PAN)), 199);
    // Hiding the page clears the selection: a step then does nothing.
    show_brief_page(-1);
    console_run(40);
    forget_writes();
    select_layer(0);
    page_step(home_view(), 2, 1, true);
    console_run(40);
    EXPECT_FALSE(gui::obj_has_state(other, gui::state_checked));
    EXPECT_EQ(first_writes(), writes {});
    param_store[pan] = param_store[id(CH_INPUT, 4, PC_IN_PAN)] = 100;
}

// Each value is stored and announced, and the strip getter must then read the expected state
// without any run of the loop.
TEST_F(Layer, StripsFollowTheParameters)
{
    gui::obj *in3 = strip_of(CH_INPUT, 2), *fx1 = strip_of(CH_FX, 0), *dca1 = strip_of(CH_DCA, 0);
    gui::obj *out1 = strip_of(CH_OUTPUT, 0);
    struct {
        param_id id;
        uint16_t value;
        gui::obj *strip;
        bool (*get)(const gui::obj *);
        bool want;
    } switches[] = {
        {id(CH_INPUT, 2, PC_IN_ON), 0, in3, strip_get_mute, true},
        {id(CH_INPUT, 2, PC_IN_ON), 1, in3, strip_get_mute, false},
        {id(CH_FX, 0, PC_FX_ON), 0, fx1, strip_get_mute, true},
        {id(CH_OUTPUT, 0, PC_OUT_ON), 0, out1, strip_get_mute, true},
        {id(CH_DCA, 0, PC_DCA_MUTE), 1, dca1, strip_get_mute, true},
        {id(CH_DCA, 0, PC_DCA_MUTE), 0, dca1, strip_get_mute, false},
        {id(CH_INPUT, 2, PC_IN_SOLO), 1200, in3, strip_get_monitor, true},
        {id(CH_INPUT, 2, PC_IN_SOLO), 0x4000 | 1200, in3, strip_get_monitor, false},
        {id(CH_INPUT, 2, PC_IN_SOLO), 0x8000, in3, strip_get_monitor, false},
        {id(CH_FX, 0, PC_FX_SOLO), 0x8000 | 5, fx1, strip_get_monitor, true},
        {id(CH_DCA, 0, PC_DCA_SOLO), 0x8000, dca1, strip_get_monitor, false},
        {id(CH_DCA, 0, PC_DCA_SOLO), 1200, dca1, strip_get_monitor, true},
        {id(CH_INPUT, 2, PC_IN_PHANTOM), 1, in3, strip_get_phantom, true},
        {id(CH_INPUT, 2, PC_IN_PHANTOM), 0, in3, strip_get_phantom, false},
    };
    // Solo words: 1200 is on, 0x4000|1200 and 0x8000 are off, while for the effect 0x8000|5 is on.
    for (const auto &s : switches) {
        param_store[s.id] = s.value;
        announce_stored(s.id);
        EXPECT_EQ(s.get(s.strip), s.want) << s.id << "=" << s.value;
    }
    param_store[id(CH_INPUT, 2, PC_IN_PAN)] = 50;
    announce_stored(id(CH_INPUT, 2, PC_IN_PAN));
    // Raw pan 50 shows as -50 (raw minus 100).
    EXPECT_EQ(strip_get_pan(in3), -50);
    param_store[id(CH_INPUT, 2, PC_IN_FADER)] = 0xC000 | 1100;
    announce_stored(id(CH_INPUT, 2, PC_IN_FADER));
    // 0xC000|1100 reads as (1100-1200)/10 = -10 dB, the top bits aside; the DCA's 1300 reads as
    // +10 dB.
    EXPECT_FLOAT_EQ(strip_get_fader(in3), -10.0f);
    EXPECT_STREQ(gui::label_text(strip_part_obj(in3, STRIP_PART_VALUE_LINE)), "-10.0dB");
    param_store[id(CH_DCA, 0, PC_DCA_FADER)] = 1300;
    announce_stored(id(CH_DCA, 0, PC_DCA_FADER));
    EXPECT_FLOAT_EQ(strip_get_fader(dca1), 10.0f);
    // The effect type on the badge.
    param_id type = id(CH_FX, 0, PC_FX_TYPE);
    struct {
        uint16_t type;
        const char *badge;
    } badges[] = {{0, ""}, {3, "板式混响"}}; // none; plate reverb
    // Effect type 0 leaves the badge empty, and type 3 shows its name.
    for (auto b : badges) {
        param_store[type] = b.type;
        announce_stored(type);
        EXPECT_STREQ(gui::label_text(strip_part_obj(fx1, STRIP_PART_BADGE)), b.badge) << b.type;
    }
    // Put back without announcing; the strips catch up on the next announce.
    param_store[id(CH_INPUT, 2, PC_IN_ON)] = 1;
    param_store[id(CH_INPUT, 2, PC_IN_SOLO)] = 0;
    param_store[id(CH_DCA, 0, PC_DCA_SOLO)] = 0;
}

TEST_F(Layer, SourcePanelsShowDcaMembersAndTheAuxVolumeLink)
{
    show(CH_DCA, 1);
    gui::obj *dca2 = strip_of(CH_DCA, 1), *main_out = strip_of(CH_OUTPUT, 16);
    strip_no in3 = strip_no_of(CH_INPUT, 2), out4 = strip_no_of(CH_OUTPUT, 3);
    // The DCA's membership is spread over words: the low word holds strips below 16 by bit, and
    // the word two codes on holds strip numbers from 32, at bit strip minus 32.
    param_id lo = id(CH_DCA, 1, PC_DCA_MEMBERS), hi = id(CH_DCA, 1, PC_DCA_MEMBERS + 2);
    param_store[lo] = uint16_t(1u << in3);
    param_store[hi] = uint16_t(1u << (out4 - 32));
    announce_stored(lo);
    announce_stored(hi);
    console_run(20);
    // Only member chips show: input 3 and output 4 on DCA 2, not the next strip and not DCA 1.
    EXPECT_FALSE(gui::obj_has_flag(strip_source_chip(dca2, int(in3)), gui::flag_hidden));
    EXPECT_FALSE(gui::obj_has_flag(strip_source_chip(dca2, int(out4)), gui::flag_hidden));
    EXPECT_TRUE(gui::obj_has_flag(strip_source_chip(dca2, int(in3) + 1), gui::flag_hidden));
    EXPECT_TRUE(
        gui::obj_has_flag(strip_source_chip(strip_of(CH_DCA, 0), int(in3)), gui::flag_hidden));
    // Aux outputs 1 and 3 in the aux volume link.
    param_store[5277] = 0x5;
    announce_stored(5277);
    EXPECT_FALSE(gui::obj_has_flag(strip_source_chip(main_out, 38), gui::flag_hidden));
    EXPECT_TRUE(gui::obj_has_flag(strip_source_chip(main_out, 39), gui::flag_hidden));
    EXPECT_FALSE(gui::obj_has_flag(strip_source_chip(main_out, 40), gui::flag_hidden));
    param_store[lo] = param_store[hi] = param_store[5277] = 0;
    announce_stored(lo);
    announce_stored(5277);
    console_run(20);
}

TEST_F(Layer, OpeningChoosesOrKeepsThePanel)
{
    gui::obj *view = shown_page();
    ASSERT_EQ(view_page_id(view), PAGE_LAYER);
    select_layer(1);
    // select_layer(1) has just put panel 1 up on the layer page.
    EXPECT_EQ(layer_page_shown(), 1);
    // Out-of-range numbers keep the panel; -1 is the current layer.
    for (int keep : {254, -2, 3, -100}) {
        page_select(view, 0, keep, false);
        EXPECT_EQ(layer_page_shown(), 1) << keep;
        EXPECT_FALSE(gui::obj_has_flag(layer_page_panel(1), gui::flag_hidden)) << keep;
    }
    // Panel 2 replaces panel 1, which gets hidden.
    page_select(view, 0, 2, false);
    EXPECT_EQ(layer_page_shown(), 2);
    EXPECT_TRUE(gui::obj_has_flag(layer_page_panel(1), gui::flag_hidden));
    page_select(view, 0, -1, false);
    EXPECT_EQ(layer_page_shown(), current_layer);
    EXPECT_EQ(current_layer, 1);
}

// Counters for the hook lambdas, which cannot capture anything because the hooks take plain
// function pointers.
int led_refreshes, fader_refreshes;

// The counters count from their reset, so the calls before the presses count too; together they
// make five refreshes of each kind.
TEST_F(Layer, NextLayerKeepsPanelCurrentLayerFadersAndLedsTogether)
{
    g_store_hooks.led_refresh_all = [] { led_refreshes++; };
    g_store_hooks.panel_refresh_faders = [] { fader_refreshes++; };
    led_refreshes = fader_refreshes = 0;
    select_layer(1);
    show_brief_page(-1);
    // The first press brings the page up on the current layer ...
    next_layer();
    EXPECT_EQ(view_page_id(shown_page()), PAGE_LAYER);
    EXPECT_EQ(layer_page_shown(), 1);
    EXPECT_EQ(current_layer, 1);
    // ... each further press steps on, round to the first layer.
    for (int want : {2, 0, 1}) {
        next_layer();
        EXPECT_EQ(layer_page_shown(), want);
        EXPECT_EQ(current_layer, want);
    }
    EXPECT_EQ(led_refreshes, 5);
    EXPECT_EQ(fader_refreshes, 5);
    // From a channel page the first press goes back to the current layer.
    show_channel_page(CH_INPUT, 0);
    next_layer();
    EXPECT_EQ(view_page_id(shown_page()), PAGE_LAYER);
    EXPECT_EQ(layer_page_shown(), 1);
}

TEST_F(Layer, ArrowsFollowTheScrollPosition)
{
    gui::obj *left = layer_page_arrow(0), *right = layer_page_arrow(1);
    gui::obj *panel = layer_page_panel(0);
    // At scroll 0 only the right arrow shows.
    EXPECT_TRUE(gui::obj_has_flag(left, gui::flag_hidden));
    EXPECT_FALSE(gui::obj_has_flag(right, gui::flag_hidden));
    console_tap_obj(right);
    // 800 ms lets the scroll animation finish before the arrows are checked.
    console_run(800);
    EXPECT_FALSE(gui::obj_can_scroll_right(panel));
    EXPECT_TRUE(gui::obj_has_flag(right, gui::flag_hidden));
    EXPECT_FALSE(gui::obj_has_flag(left, gui::flag_hidden));
    console_tap_obj(left);
    console_run(800);
    EXPECT_EQ(gui::obj_scroll_x(panel), 0);
    EXPECT_TRUE(gui::obj_has_flag(left, gui::flag_hidden));
    EXPECT_FALSE(gui::obj_has_flag(right, gui::flag_hidden));
}

TEST_F(Layer, LinkImagesSitOnTheRightEdgeOfLinkedPairs)
{
    // Bit 0 links inputs 1/2 and bit 2 links inputs 5/6, so image i sits on the right edge of
    // input 4*i+1's strip.
    param_store[ID_INPUT_LINKS] = 0x1 | 0x4; // inputs 1/2 and 5/6
    announce_stored(ID_INPUT_LINKS);
    console_run(100);
    ASSERT_EQ(layer_page_links_shown(0), 2);
    for (int i = 0; i < 2; i++) {
        gui::obj *img = layer_page_link(0, i);
        gui::obj *strip = strip_of(CH_INPUT, unsigned(4 * i));
        gui::layout_update();
        // Within 1.5 pixels, because the centres are halves of integer coordinates.
        EXPECT_NEAR((img->coords.x1 + img->coords.x2) / 2.0, strip->coords.x2, 1.5) << i;
        EXPECT_NEAR((img->coords.y1 + img->coords.y2) / 2.0,
                    (strip->coords.y1 + strip->coords.y2) / 2.0, 1.5)
            << i;
    }
    // They scroll with the strips.
    gui::obj_scroll_to_x(layer_page_panel(0), 200, false);
    gui::layout_update();
    EXPECT_NEAR((layer_page_link(0, 0)->coords.x1 + layer_page_link(0, 0)->coords.x2) / 2.0,
                strip_of(CH_INPUT, 0)->coords.x2, 1.5);
    gui::obj_scroll_to_x(layer_page_panel(0), 0, false);
    // Output pairs follow their own word.
    param_store[ID_INPUT_LINKS] = 0;
    // Bit 1 of the output word links outputs 3/4, which are shown on the third panel.
    param_store[ID_OUTPUT_LINKS] = 0x2; // outputs 3/4
    announce_stored(ID_INPUT_LINKS);
    console_run(100);
    EXPECT_EQ(layer_page_links_shown(0), 0);
    select_layer(2);
    console_run(100);
    EXPECT_EQ(layer_page_links_shown(2), 1);
    param_store[ID_OUTPUT_LINKS] = 0;
    announce_stored(ID_OUTPUT_LINKS);
    console_run(100);
    EXPECT_EQ(layer_page_links_shown(2), 0);
}

TEST_F(Layer, MetersRunOnlyOnALiveLinkAfterTheFullRead)
{
    gui::obj *in1 = strip_of(CH_INPUT, 0);
    // Word 2 holds two meters: -3 in the high byte and -18 in the low byte.
    param_store[2] = uint16_t(uint8_t(-3) << 8 | uint8_t(-18));
    // Only the meter identifiers, 2..52 and 2854..2879, count; other reads are dropped.
    auto meter_reads = [] {
        std::vector<int> out;
        for (int r : console_take_reads())
            if ((r >= 2 && r <= 52) || (r >= 2854 && r <= 2879))
                out.push_back(r);
        return out;
    };
    console_take_reads();
    console_run(200);
    // With the link not live, nothing is read and the meter stays at 0.
    EXPECT_EQ(meter_reads(), std::vector<int> {});
    EXPECT_EQ(strip_get_meter_value(in1, 0), 0);

    bool alive = link_alive;
    uint8_t complete = status_table[STATUS_READ_COMPLETE];
    bool latch = read_finished_latch;
    // The link state is faked live after a full read, and it is restored at the end of the test.
    link_alive = true;
    status_table[STATUS_READ_COMPLETE] = 1;
    read_finished_latch = true;
    console_run(200);
    std::vector<int> reads = console_take_reads();
    // Layer 1's thirteen inputs use words 2..8, two meters to a word, and word 9 is not read.
    for (int want = 2; want <= 8; want++) // inputs 1..13
        EXPECT_NE(std::find(reads.begin(), reads.end(), want), reads.end()) << want;
    EXPECT_EQ(std::find(reads.begin(), reads.end(), 9), reads.end());
    // -18 dB shows as 70 in the low meter, and -3 dB as 110 in the high one.
    EXPECT_EQ(strip_get_meter_value(in1, 0), 70);                    // -18 dB: 7 segments
    EXPECT_EQ(strip_get_meter_value(strip_of(CH_INPUT, 1), 0), 110); // the high byte
    // Falling: 5 units a tick.
    param_store[2] = 0x8080;
    console_run(20);
    EXPECT_LT(strip_get_meter_value(in1, 0), 70);
    EXPECT_GE(strip_get_meter_value(in1, 0), 60);
    // The main output's second meter is the high byte of its word.
    select_layer(2);
    // The main output's second meter reads the high byte of word 2862.
    param_store[2862] = uint16_t(uint8_t(-3) << 8 | uint8_t(-18));
    param_store[id(CH_OUTPUT, 16, PCODE_FADER)] = 1200; // 0 dB
    console_run(100);
    EXPECT_EQ(strip_get_meter_value(strip_of(CH_OUTPUT, 16), 1), 110);
    EXPECT_EQ(strip_get_meter_value(strip_of(CH_DCA, 0), 0), 0);
    // The link goes down: the meters show no level, not the last one.
    read_finished_latch = false;
    console_run(40);
    EXPECT_EQ(strip_get_meter_value(strip_of(CH_OUTPUT, 16), 1), 0);
    EXPECT_EQ(strip_get_meter_value(strip_of(CH_OUTPUT, 16), 0), 0);
    read_finished_latch = true;
    // Hidden (a page without meters shown): no more reads.
    show_channel_page(CH_DCA, 0);
    console_run(40);
    // Pending reads are dropped first, so only reads caused after the page change would be
    // counted.
    sync_queues_init();
    console_take_reads();
    console_run(200);
    EXPECT_EQ(meter_reads(), std::vector<int> {});
    // The link state and the meter words go back to what they were before.
    link_alive = alive;
    status_table[STATUS_READ_COMPLETE] = complete;
    read_finished_latch = latch;
    param_store[2] = param_store[2862] = 0;
}

TEST_F(Layer, Golden)
{
    // The mixer's defaults on every page, whatever the tests before changed;
    // panels at rest, meters down.
    fill_defaults(param_store, PARAM_COUNT);
    for (int i = 0; i <= ID_LAST; i++)
        announce_stored(param_id(i));
    for (int n = 0; n < layer_count; n++)
        gui::obj_scroll_to_x(layer_page_panel(n), 0, false);
    // Meters are reset so the picture does not depend on levels left by earlier tests.
    for (strip_no s = 0; s < STRIP_COUNT; s++)
        if (gui::obj *o = layer_page_strip(s))
            strip_set_meter_value(o, -1, 0);
    select_layer(0);
    console_run(100);
    // Redrawn before each comparison, since golden_check_in must return an empty string for a
    // match.
    gui::display_refresh(test_display());
    EXPECT_EQ(guitest::golden_check_in("tests/console/golden", test_display(), "layer_page_1"), "");
    select_layer(2);
    console_run(100);
    gui::display_refresh(test_display());
    EXPECT_EQ(guitest::golden_check_in("tests/console/golden", test_display(), "layer_page_3"), "");
}

} // namespace

// The wheel steps the control under the pointer: after input 5's pan was
// touched, the wheel over input 9's fader moves that fader, not the pan; over
// nothing that steps it is the panel's encoder for the selected control.
TEST_F(Layer, WheelStepsTheControlUnderThePointer)
{
    // Input 5's pan is selected first, so the check shows that the pointer position, not the
    // selection, picks the control.
    gui::obj *pan5 = strip_part_obj(strip_of(CH_INPUT, 4), STRIP_PART_PAN);
    gui::obj *fader9 = strip_part_obj(strip_of(CH_INPUT, 8), STRIP_PART_FADER);
    ASSERT_TRUE(pan5 && fader9);
    console_tap_obj(pan5);
    console_run(50);
    forget_writes();
    param_id fader_id = id_of(CH_INPUT, 8, PCODE_FADER);
    param_id pan_id = id_of(CH_INPUT, 4, PC_IN_PAN);
    uint16_t pan_before = param_get(pan_id);
    float db_before = fader_get_value(fader9);
    // The fader under the pointer is the control the wheel chooses.
    EXPECT_EQ(wheel_control_at(centre_x(fader9), centre_y(fader9)), fader9);
    wheel_turned_at(centre_x(fader9), centre_y(fader9), +1);
    console_run(20);
    writes w = first_writes();
    // One step gives exactly one write, to the fader, and the pan keeps its value.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].first, int(fader_id));
    EXPECT_GT(fader_get_value(fader9), db_before);
    EXPECT_EQ(param_get(pan_id), pan_before);

    // Over the pan: the pan steps.
    wheel_turned_at(centre_x(pan5), centre_y(pan5), +1);
    console_run(20);
    w = first_writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].first, int(pan_id));
    // Over the pan, the same step raises the pan by exactly 1.
    EXPECT_EQ(w[0].second, pan_before + 1);
}
