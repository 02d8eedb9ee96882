// The page framework in the headless display: a small tree of test pages under
// the root page.
//
//   1 main -> main_host: 2
//   2 -> host A: 3, 4
//   4 -> host B: 5, 6
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/page.h"
#include "app_fixture.h"
#include "gui/display.h"
#include "gui/obj.h"

namespace {

// Each callback appends "page id:event" here in call order, and the tests compare the whole list,
// so both the set of pages reached and their order are checked.
std::vector<std::string> events;
// Counts create calls per page id, indexed by the id itself; only ids 2 to 6 are used, so eight
// slots leave room.
int creates[8];
int hook_calls;
// Arguments of the most recent call to the page-shown hook, kept so a test can check which host
// switched and to which view.
gui::obj *hook_host, *hook_view;

struct test_view {
    gui::obj *host;
};

// The page id comes from the view through view_page_id, so showing page 6 logs "6:show".
void log_event(gui::obj *v, const char *what)
{
    events.push_back(std::to_string(view_page_id(v)) + ":" + what);
}

void on_hide(gui::obj *v) { log_event(v, "hide"); }
void on_show(gui::obj *v) { log_event(v, "show"); }
// A remote change gets " r" appended: id 40, value 7, remote gives "param 40=7 r".
void on_param(gui::obj *v, uint16_t id, uint16_t value, bool remote)
{
    log_event(v,
              ("param " + std::to_string(id) + "=" + std::to_string(value) + (remote ? " r" : ""))
                  .c_str());
}
void on_name(gui::obj *v, uint8_t i, const char *t)
{
    log_event(v, ("name " + std::to_string(i) + " " + t).c_str());
}

// Only pages 2 and 4 build a host inside their own view, keep it as the view's user data and add
// two pages to it (2 holds 3 and 4, 4 holds 5 and 6); adding does not create those views, as the
// first test checks. Every other page is only counted.
void create(gui::obj *v, page_id id)
{
    creates[id]++;
    if (id == 2 || id == 4) {
        gui::obj *h = host_create(v);
        gui::obj_set_user_data(v, h);
        host_add_page(h, page_id(id == 2 ? 3 : 5));
        host_add_page(h, page_id(id == 2 ? 4 : 6));
    }
}

// These two callbacks report the host kept in user data as the view's single child, which is how
// recursive hides, shows and events descend from a page into its host; a page without a host
// reports none.
int child_count(gui::obj *v) { return gui::obj_user_data(v) ? 1 : 0; }
gui::obj *child_at(gui::obj *v, int i)
{
    return i == 0 ? static_cast<gui::obj *>(gui::obj_user_data(v)) : nullptr;
}

// All test pages share the same logging callbacks and differ only by id, so the log tells them
// apart through view_page_id.
page_desc desc(page_id id)
{
    page_desc d {};
    d.id = id;
    d.name = "test";
    d.create = create;
    d.on_hide = on_hide;
    d.on_show = on_show;
    d.on_param = on_param;
    d.on_name = on_name;
    d.child_count = child_count;
    d.child_at = child_at;
    return d;
}

// Records the last call for the switching test; the third argument is the null context given to
// set_page_shown_hook.
void hook(gui::obj *host, gui::obj *view, void *)
{
    hook_calls++;
    hook_host = host;
    hook_view = view;
}

// Returns null both when the page's view has not been created yet and when the page holds no host.
gui::obj *host_of(page_id id)
{
    gui::obj *v = find_view(root_view, id);
    return v ? static_cast<gui::obj *>(gui::obj_user_data(v)) : nullptr;
}

class PageTest : public ::testing::Test {
protected:
    // Counters are cleared after registration but before page_tree_create, so the tree's own
    // creates and the initial "2:show" are recorded.
    void SetUp() override
    {
        fresh_screen();
        register_page(&main_page_desc);
        for (page_id id = 2; id <= 6; id++) {
            page_desc d = desc(id);
            register_page(&d);
        }
        register_pages_finish();
        events.clear();
        for (int &c : creates)
            c = 0;
        hook_calls = 0;
        set_page_shown_hook(hook, nullptr);
        page_tree_create();
    }
    // Clearing the hook keeps tests outside this fixture from calling into this file's recorder.
    void TearDown() override { set_page_shown_hook(nullptr, nullptr); }
};

} // namespace

TEST_F(PageTest, AddingToMainHostShowsAtOnceOtherHostsDoNot)
{
    ASSERT_TRUE(root_view && main_host);
    EXPECT_EQ(view_page_id(root_view), PAGE_MAIN);
    gui::obj *home = host_current(main_host);
    ASSERT_TRUE(home);
    EXPECT_EQ(view_page_id(home), 2);
    EXPECT_EQ(events, (std::vector<std::string> {"2:show"}));
    // Host A was filled by page 2's create without show-on-add: nothing shown, no view made.
    gui::obj *a = static_cast<gui::obj *>(gui::obj_user_data(home));
    EXPECT_EQ(host_current(a), nullptr);
    EXPECT_EQ(host_page_count(a), 2);
    EXPECT_EQ(creates[3] + creates[4], 0);
}

TEST_F(PageTest, NavigateCreatesThePathAndShowsTopDown)
{
    events.clear();
    // Page 2 is already shown by the main host, so only 4 and then 6 log a show, parent before
    // child.
    navigate(root_view, 6, true);
    EXPECT_EQ(events, (std::vector<std::string> {"4:show", "6:show"}));
    // Every page searched through got its view, once, and the siblings stay hidden.
    for (int id = 2; id <= 6; id++)
        EXPECT_EQ(creates[id], 1) << id;
    gui::obj *v3 = find_view(root_view, 3);
    gui::obj *v5 = find_view(root_view, 5);
    ASSERT_TRUE(v3 && v5);
    EXPECT_TRUE(gui::obj_has_flag(v3, gui::flag_hidden));
    EXPECT_TRUE(gui::obj_has_flag(v5, gui::flag_hidden));
    EXPECT_FALSE(gui::obj_has_flag(find_view(root_view, 6), gui::flag_hidden));
    EXPECT_EQ(view_page_id(host_current(host_of(4))), 6);

    // A page that does not exist: nothing happens.
    events.clear();
    // Id 17 was never registered.
    navigate(root_view, 17, true);
    EXPECT_TRUE(events.empty());

    // By object: the same path.
    navigate(root_view, 0, false, v5);
    EXPECT_EQ(events, (std::vector<std::string> {"6:hide", "5:show"}));
}

TEST_F(PageTest, ShowingTheCurrentPageSendsNothing)
{
    navigate(root_view, 6, true);
    events.clear();
    hook_calls = 0;
    gui::obj *v = host_show_page(host_of(4), 6);
    EXPECT_EQ(v, find_view(root_view, 6));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(hook_calls, 0);
}

TEST_F(PageTest, SwitchingHidesRecursivelyAndCallsTheHook)
{
    navigate(root_view, 6, true);
    events.clear();
    hook_calls = 0;
    gui::obj *a = host_of(2);
    // Host A switches from 4 to 3: page 4 and its shown child 6 are hidden, parent first, before 3
    // is shown, and the hook fires once with host A and the new view.
    gui::obj *v3 = host_show_page(a, 3);
    EXPECT_EQ(events, (std::vector<std::string> {"4:hide", "6:hide", "3:show"}));
    EXPECT_EQ(hook_calls, 1);
    EXPECT_EQ(hook_host, a);
    EXPECT_EQ(hook_view, v3);
    EXPECT_TRUE(gui::obj_has_flag(find_view(root_view, 4), gui::flag_hidden));
    EXPECT_EQ(host_current(a), v3);
}

TEST_F(PageTest, RecursiveEventsReachOnlyShownViews)
{
    navigate(root_view, 6, true); // 5 and 3 exist but are hidden
    events.clear();
    // Hidden pages 3 and 5 get nothing; the visit runs top down through 2, 4 and 6.
    page_param(root_view, 40, 7, true, true);
    EXPECT_EQ(events,
              (std::vector<std::string> {"2:param 40=7 r", "4:param 40=7 r", "6:param 40=7 r"}));
    events.clear();
    // With false as the last argument the name reaches page 4 alone, not its shown child 6.
    page_name(find_view(root_view, 4), 3, "Kick", false);
    EXPECT_EQ(events, (std::vector<std::string> {"4:name 3 Kick"}));
    // Objects that are not page views are ignored.
    events.clear();
    // The main host has no page id, so it logs nothing.
    page_param(main_host, 1, 1, false, true);
    EXPECT_TRUE(events.empty());
}

TEST_F(PageTest, HostViewAtCreatesHiddenAndShowAppendsUnknownPages)
{
    gui::obj *a = host_of(2);
    // Host A holds two pages, so index 2 and index -1 are both out of range.
    EXPECT_EQ(host_view_at(a, 2), nullptr);
    EXPECT_EQ(host_view_at(a, -1), nullptr);
    // The view for index 1 is made on first ask, hidden, and a second ask returns the same view
    // without another create.
    gui::obj *v4 = host_view_at(a, 1);
    ASSERT_TRUE(v4);
    EXPECT_TRUE(gui::obj_has_flag(v4, gui::flag_hidden));
    EXPECT_EQ(host_view_at(a, 1), v4);
    EXPECT_EQ(creates[4], 1);
    // Showing a page the host does not hold adds it first.
    gui::obj *v6 = host_show_page(a, 6);
    ASSERT_TRUE(v6);
    EXPECT_EQ(host_page_count(a), 3);
    EXPECT_EQ(host_page_at(a, 2), 6);
    EXPECT_EQ(host_current(a), v6);
}

TEST_F(PageTest, AViewDeletedOnItsOwnLeavesItsHost)
{
    navigate(root_view, 4, true);
    gui::obj *a = host_of(2);
    // Deleting the current view directly, not through the host, still leaves the host with no
    // current view.
    gui::obj_delete(host_current(a));
    EXPECT_EQ(host_current(a), nullptr);
    creates[4] = 0;
    gui::obj *again = host_show_page(a, 4); // made anew
    ASSERT_TRUE(again);
    EXPECT_EQ(creates[4], 1);
}

TEST(PageRegistration, IdsOutOfRangeAreRefusedAndLaterOnesReplace)
{
    page_table_reset();
    page_desc big {};
    big.id = 22;
    big.name = "big";
    page_desc zero {};
    zero.name = "zero";
    page_desc first {};
    first.id = 7;
    first.name = "first";
    page_desc second = first;
    second.name = "second";
    // Each faulty registration says so and is counted; a sound one is not.
    const struct {
        const page_desc *desc;
        bool sound;
    } cases[] = {{&big, false}, {&zero, false}, {&first, true}, {&second, false}, {nullptr, false}};
    int faults = 0;
    for (const auto &c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(register_page(c.desc), c.sound) << (c.desc ? c.desc->name : "null");
        std::string err = ::testing::internal::GetCapturedStderr();
        // The fault counter accumulates across cases, so after the duplicate and the null it
        // stands at 3.
        faults += c.sound ? 0 : 1;
        EXPECT_EQ(page_registration_faults(), faults);
        EXPECT_EQ(err.empty(), c.sound) << err;
    }
    EXPECT_TRUE(page_registered(7));
    // The list of pages is printed at a diagnostic level above the default.
    int kept_level = log_level;
    log_level = 3;
    ::testing::internal::CaptureStdout();
    register_pages_finish();
    std::string out = ::testing::internal::GetCapturedStdout();
    log_level = kept_level;
    // At level 3 the finish prints a fault line and then each registered page; the duplicate id 7
    // is listed under the later name.
    EXPECT_NE(out.find("register page info bug!\n"), std::string::npos);
    EXPECT_NE(out.find("register page: second\n"), std::string::npos);
    EXPECT_STREQ(page_desc_of(7)->name, "second");
    EXPECT_EQ(page_desc_of(22), nullptr);
    EXPECT_EQ(page_desc_of(-1), nullptr);
    EXPECT_FALSE(page_registered(7)); // the list is gone
    // A reset also clears the fault count.
    page_table_reset();
    EXPECT_EQ(page_registration_faults(), 0);
}
