// The mute group page (page 17, a settings page): which strips belong to each of
// the three mute groups, and each group's mute switch. Four grids of checkable
// tiles (inputs 1..26; the stereo inputs and effects 1 and 2; aux 1..6; the
// main output), SELECT ALL and CLEAR ALL.
#pragma once

#include "app/protocol/param_id.h"

namespace gui {
struct obj;
}

constexpr int MUTE_GROUP_PAGE_GROUPS = 3;
constexpr int MUTE_GROUP_GRIDS = 4;

// For tests: the page's parts (null before the page exists), the group shown
// (-1 none), the number of columns of the grids.
gui::obj *mute_group_page_group_button(int g);
gui::obj *mute_group_page_mute_button(int g);
gui::obj *mute_group_page_tile(strip_no s);
gui::obj *mute_group_page_select_all();
gui::obj *mute_group_page_clear_all();
int mute_group_page_current();
int mute_group_page_columns();
