#include <string>
#include <vector>

#include "tests/gui/fixture.h"

using namespace gui;

namespace guitest {
uint32_t fake_ms = 0;
}
using guitest::GuiTest;

namespace {
std::vector<std::string> log_lines;
void log_delete(event* e) { log_lines.push_back((const char*)e->user_data); }
}  // namespace

TEST_F(GuiTest, TreeAndDeletionSendDeleteEventsParentFirst) {
    obj* a = obj_create(scr);
    obj* b = obj_create(a);
    obj* c = obj_create(b);
    obj* d = obj_create(a);
    EXPECT_EQ(obj_child_count(a), 2u);
    EXPECT_EQ(obj_child(a, 0), b);
    EXPECT_EQ(obj_child(a, -1), d);
    EXPECT_EQ(obj_index(d), 1);
    EXPECT_EQ(obj_screen(c), scr);
    log_lines.clear();
    obj_listen(a, log_delete, ev_delete, (void*)"a");
    obj_listen(b, log_delete, ev_delete, (void*)"b");
    obj_listen(c, log_delete, ev_delete, (void*)"c");
    obj_listen(d, log_delete, ev_delete, (void*)"d");
    obj_delete(a);
    EXPECT_EQ(log_lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(obj_child_count(scr), 0u);
}
