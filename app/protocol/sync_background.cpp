#include "app/protocol/sync_background.h"

#include <cstring>

#include "app/protocol/param_store.h"
#include "app/protocol/sync_queues.h"
#include "app/protocol/sync_tasks.h"

namespace {

// Per word: 0 not asked in the background, 1 asked, else the verdict + 1 until
// the word is delivered.
uint8_t mark[PARAM_COUNT];
int cursor;
uint32_t last_step;
bool stepped;
// Without an answer for this long the link is taken as down: no re-read.
constexpr uint32_t QUIET_MS = 3000;

} // namespace

void sync_background_init()
{
    std::memset(mark, 0, sizeof mark);
    cursor = 0;
    stepped = false;
}

void sync_background_step(uint32_t now)
{
    if (!read_finished_latch || read_pending.active || send_pending.active ||
        scene_call_req.scene || !sync_answer_heard(now, QUIET_MS))
        return;
    if (stepped && now - last_step < BACKGROUND_PERIOD_MS)
        return;
    stepped = true;
    last_step = now;
    int count = PARAM_COUNT - cursor < SYNC_BATCH ? PARAM_COUNT - cursor : SYNC_BATCH;
    for (int i = 0; i < count; i++)
        if (!queue_has(&read_pending, cursor + i))
            mark[cursor + i] = 1;
    request_read_run(static_cast<param_id>(cursor), count);
    cursor = (cursor + count) % PARAM_COUNT;
}

bg_verdict sync_background_answer(param_id id, uint16_t value, uint16_t stored, bool write_pending)
{
    if (id > ID_LAST || mark[id] != 1)
        return BG_NONE;
    bg_verdict v = write_pending ? BG_HELD : value == stored ? BG_SAME : BG_DRIFT;
    mark[id] = static_cast<uint8_t>(v + 1);
    return v;
}

bg_verdict sync_background_take(param_id id)
{
    if (id > ID_LAST || mark[id] < 2)
        return BG_NONE;
    bg_verdict v = static_cast<bg_verdict>(mark[id] - 1);
    mark[id] = 0;
    return v;
}
