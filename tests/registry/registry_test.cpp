// The registrations the linked program makes from its static initialisers: each
// one sound (id in range, no duplicate), every real page in the table after the
// stand-ins filled the gaps, and every page id with an entry.
#include <gtest/gtest.h>

#include <vector>

#include "app/page.h"
#include "app/shell_hooks.h"

TEST(Registry, EveryRealPageReplacesItsStandIn)
{
    EXPECT_EQ(page_registration_faults(), 0);
    std::vector<page_desc> real;
    for (int i = 0; const page_desc *d = page_registered_at(i); i++)
        real.push_back(*d);
    ASSERT_FALSE(real.empty()); // at least the main page registers itself

    ASSERT_TRUE(g_shell.register_stand_ins);
    g_shell.register_stand_ins();
    EXPECT_EQ(page_registration_faults(), 0);
    register_pages_finish();

    for (const page_desc &d : real) {
        const page_desc *entry = page_desc_of(d.id);
        ASSERT_TRUE(entry) << d.id;
        EXPECT_EQ(entry->create, d.create) << "page " << d.id << " (" << (d.name ? d.name : "")
                                           << ") did not replace its stand-in";
    }
    for (int id = 1; id < PAGE_TABLE_SIZE; id++) {
        const page_desc *entry = page_desc_of(id);
        ASSERT_TRUE(entry && entry->name) << id;
        EXPECT_EQ(entry->id, id);
        if (id != PAGE_MAIN) { // the root page's view is built by page_tree_create
            EXPECT_TRUE(entry->create) << id;
        }
    }
}
