// The channel information page's cards, for the tests and benchmarks.
#pragma once

namespace gui {
struct obj;
}

constexpr int CHINFO_MAX_CARDS = 35; // 9 x 4 cells, the last one the back button

int chinfo_card_count(gui::obj *view);
gui::obj *chinfo_card_at(gui::obj *view, int i, unsigned *kind, unsigned *index);
gui::obj *chinfo_back_button(gui::obj *view);
