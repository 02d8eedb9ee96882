/*
 * Checks id_of, which turns a channel type, channel index and parameter code into a flat param_id,
 * and the meta_* lookups that map an id back to its channel, code and kind. Input channels start
 * at 63 with 72 ids each, so (1, 2, 12) is 63 + 144 + 12; some codes are aliases landing on
 * another code's id, and unknown types fall to 5293.
 */
#include <gtest/gtest.h>

#include "app/protocol/param_id.h"
#include "app/protocol/param_meta.h"

namespace {

struct id_case {
    unsigned type, index, code;
    param_id id;
};

TEST(IdOf, LayoutAndAliases)
{
    // Codes 252, 253 and 254 on input 0 give 75, 73 and 94, the ids of codes 12, 10 and 31 (63 +
    // code). On the FX row, 180 and 236 land on the same 5293 as the unknown types 0 and 7.
    const id_case cases[] = {
        {1, 0, 252, 75},
        {1, 0, 253, 73},
        {1, 0, 254, 94},
        {1, 33, 71, 2510},
        {1, 2, 12, 63 + 144 + 12},
        {3, 16, 252, 4634},
        {3, 17, 254, 4755},
        {3, 0, 253, 2892},
        {3, 0, 72, 2890},
        {3, 17, 180, 4851},
        {2, 0, 181, 4873},
        {2, 0, 252, 4873},
        {2, 1, 253, 4896},
        {2, 0, 254, 4893},
        {2, 3, 202, 4960},
        {2, 0, 203, 2727},
        {2, 3, 233, 2850},
        {2, 1, 235, 2790},
        {2, 3, 234, 5129},
        {2, 0, 180, 5293},
        {2, 0, 236, 5293},
        {4, 0, 235, 4991},
        {4, 0, 252, 4992},
        {4, 0, 253, 4993},
        {4, 7, 238, 5057},
        {4, 7, 243, 5062},
        {5, 0, 244, 5064},
        {5, 7, 248, 5103},
        {5, 0, 252, 5072}, // no aliases: plain formula
        {6, 0, 249, 5105},
        {6, 3, 251, 5116},
        {7, 0, 0, 5293},
        {0, 0, 12, 5293},
        // Not range-tested: the caller must still compare with ID_LAST.
        {1, 100, 12, param_id(63 + 7200 + 12)},
    };
    for (const id_case &c : cases)
        EXPECT_EQ(id_of(c.type, c.index, c.code), c.id)
            << c.type << "/" << c.index << "/" << c.code;
}

TEST(IdOf, FxRowTakesPlainCodesOnly)
{
    // id_of_fx agrees with id_of for a plain code, refuses the fader code, and places code 234 at
    // 5126 + index, so FX 1 is 5127.
    EXPECT_EQ(id_of_fx(2, 229), id_of(CH_FX, 2, 229));
    EXPECT_EQ(id_of_fx(0, PCODE_FADER), PARAM_ID_NONE);
    EXPECT_EQ(id_of_fx(1, 234), 5127);
}

// Every channel parameter with a record must be found again by id_of.
TEST(Meta, RecordsAgreeWithLayout)
{
    int checked = 0;
    // Walks every id up to and including ID_LAST and keeps only those whose record names a type in
    // CH_INPUT..CH_GROUP.
    for (int id = 0; id <= ID_LAST; id++) {
        unsigned type = meta_chan_type(param_id(id));
        if (type < CH_INPUT || type > CH_GROUP)
            continue;
        // Feeding a record's own type, index and code back to id_of must give that same id, so no
        // two records can carry the same triple.
        EXPECT_EQ(id_of(type, meta_chan_index(param_id(id)), meta_param_code(param_id(id))), id)
            << id;
        checked++;
    }
    // 34*70 + 18*109 + 4*53 + 8*9 + 8*5 + 4*3
    EXPECT_EQ(checked, 34 * 70 + 18 * 109 + 4 * 53 + 8 * 9 + 8 * 5 + 4 * 3);
}

struct meta_case {
    param_id id;
    int index, type, code, kind;
};

TEST(Meta, Records)
{
    // Ids outside any channel give 0 for index, type and code but may still have a kind, as 2513
    // with 22 and 2660 with 44; 65535 gives 0 for all four. 5126 and 5129 carry index 0 and 3 with
    // type 0.
    const meta_case cases[] = {
        {id_of(1, 2, 12), 2, 1, 12, 15},
        {id_of(1, 0, 4), 0, 0, 0, 0},
        {id_of(1, 5, 44), 0, 0, 0, 0},
        {id_of(1, 33, 6), 33, 1, 6, 8},
        {id_of(1, 1, 31), 1, 1, 31, 17},
        {id_of(1, 0, 70), 0, 1, 70, 23},
        {id_of(3, 17, 77), 17, 3, 77, 39},
        {id_of(3, 4, 123), 4, 3, 123, 26},
        {id_of(3, 4, 124), 4, 3, 124, 27},
        {id_of(3, 0, 94), 0, 3, 94, 22},
        {id_of(2, 3, 229), 3, 2, 229, 28},
        {id_of(2, 0, 231), 0, 2, 231, 30},
        {id_of(2, 1, 183), 1, 2, 183, 16},
        {id_of(2, 2, 182), 2, 2, 182, 0},
        {5126, 0, 0, 234, 33},
        {5129, 3, 0, 234, 33},
        {id_of(4, 5, 238), 5, 4, 238, 16},
        {id_of(4, 5, 237), 5, 4, 237, 1},
        {id_of(5, 6, 244), 6, 5, 244, 1},
        {id_of(6, 2, 250), 2, 6, 250, 0},
        {2513, 0, 0, 0, 22},
        {2521, 0, 0, 0, 0},
        {2660, 0, 0, 0, 44},
        {4853, 0, 0, 0, 16},
        {5274, 0, 0, 0, 45},
        {5940, 0, 0, 0, 0},
        {5941, 0, 0, 0, 0},
        {65535, 0, 0, 0, 0},
    };
    for (const meta_case &c : cases) {
        EXPECT_EQ(meta_chan_index(c.id), c.index) << c.id;
        EXPECT_EQ(meta_chan_type(c.id), c.type) << c.id;
        EXPECT_EQ(meta_param_code(c.id), c.code) << c.id;
        EXPECT_EQ(meta_kind(c.id), c.kind) << c.id;
    }
}

TEST(Meta, KindRows)
{
    // Kinds 17, 30, 46 and -1 all resolve to row 0 of kind_table.
    EXPECT_EQ(&kind_desc_of(17), &kind_table[0]);
    EXPECT_EQ(&kind_desc_of(30), &kind_table[0]);
    EXPECT_EQ(&kind_desc_of(46), &kind_table[0]);
    EXPECT_EQ(&kind_desc_of(-1), &kind_table[0]);
    EXPECT_EQ(kind_desc_of(15).min, -1200);
    // Drag distance per step comes from the parameter's kind row: 1 for code 12 and 100 for code
    // 2.
    EXPECT_EQ(drag_px_per_step(id_of(1, 0, 12)), 1);
    EXPECT_EQ(drag_px_per_step(id_of(1, 0, 11)), 5); // 0 in the row
    EXPECT_EQ(drag_px_per_step(id_of(1, 0, 2)), 100);
}

TEST(Meta, SpectrumIds)
{
    // Spectrum ids are the closed ranges 2..52 and 2854..2879; the ids just outside each end are
    // not.
    for (int id : {2, 52, 2854, 2879})
        EXPECT_TRUE(is_spectrum_id(param_id(id))) << id;
    for (int id : {1, 53, 2853, 2880, 5940})
        EXPECT_FALSE(is_spectrum_id(param_id(id))) << id;
}

} // namespace
