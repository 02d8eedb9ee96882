/*
 * Test helpers for the group pages, built on the console's fake link. Writes the program sends are
 * taken with console_take_writes and either dropped, reduced to their first sending, or echoed
 * back as MSG_WRITE frames through store_dispatch as the mixer's acknowledgement.
 * GroupPages::SetUp starts the app and clears every group word before a case. TearDown lets any
 * copy still running finish before the next case.
 */
#include "groups_fixture.h"

#include <algorithm>

#include "app/pages/copy_page.h"
#include "app/protocol/frame.h"
#include "app/protocol/msg_dispatch.h"
#include "app/protocol/param_store.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/write_watch.h"
#include "app/supervise.h"

void groups_forget_writes()
{
    // The queues are emptied first so nothing still pending is sent later; taking the link's
    // writes then discards what was already sent.
    sync_queues_init();
    console_take_writes();
}

writes groups_first_writes()
{
    writes out;
    // A linear search keeps only the first copy of each pair, in send order, so a resent identical
    // pair counts once.
    for (const auto &w : console_take_writes())
        if (std::find(out.begin(), out.end(), w) == out.end())
            out.push_back(w);
    groups_forget_writes();
    return out;
}

writes groups_run_acked(uint32_t ms)
{
    writes acked;
    // Writes are echoed every 10 ms step, before the next step runs, so the store sees each
    // acknowledgement within one step of its send.
    for (uint32_t t = 0; t < ms; t += 10) {
        console_run(10);
        writes sent = console_take_writes();
        // Each frame carries at most 60 pairs of 4 bytes, filling the 240-byte payload; 72 writes
        // sent in one step become frames of 60 and 12.
        for (size_t i = 0; i < sent.size(); i += 60) {
            uint8_t payload[240];
            size_t n = std::min<size_t>(60, sent.size() - i);
            for (size_t k = 0; k < n; k++) {
                frame_put16(payload + 4 * k, uint16_t(sent[i + k].first));
                frame_put16(payload + 4 * k + 2, uint16_t(sent[i + k].second));
                acked.push_back(sent[i + k]);
            }
            uint8_t frame[FRAME_BUFFER_SIZE + 8];
            int len = frame_build(frame, sizeof frame, MSG_WRITE, payload, int(4 * n));
            store_dispatch(frame, len);
        }
    }
    return acked;
}

void GroupPages::SetUp()
{
    console_app_start();
    supervise_stop();
    // Every group empty and off, no stereo links, every channel on.
    for (unsigned g = 0; g < DCA_COUNT; g++)
        for (unsigned w = 0; w < 4; w++)
            param_store[pid(CH_DCA, g, PC_DCA_MEMBERS + w)] = 0;
    for (unsigned g = 0; g < 3; g++) {
        param_store[pid(CH_MUTE_GROUP, g, PC_MG_ON)] = 0;
        for (unsigned w = 0; w < 4; w++)
            param_store[pid(CH_MUTE_GROUP, g, PC_MG_MEMBERS + w)] = 0;
    }
    param_store[ID_INPUT_LINKS] = 0;
    param_store[ID_OUTPUT_LINKS] = 0;
    // A mute code of 1 leaves every input on, so a mute group switching members to 0 is visible.
    for (unsigned i = 0; i < INPUT_COUNT; i++)
        param_store[pid(CH_INPUT, i, PCODE_MUTE)] = 1;
    // The start-up traffic runs and is then dropped, so each case sees only the writes it causes.
    console_run(100);
    groups_forget_writes();
    write_watch_reset();
}

void GroupPages::TearDown()
{
    // A copy a case left running ends here (its writes go unanswered).
    for (int t = 0; t < 6000 && copy_in_progress(); t += 100)
        console_run(100);
    console_run(1100);
    groups_forget_writes();
    write_watch_reset();
}
