/*
 * Gives each channel-logic test a parameter store at its defaults, English language, empty link
 * and store hooks, and a page_name hook that records names on the fixture. take_writes then reads
 * which ids the actions queued for sending and clears the queues.
 */
#include "logic_fixture.h"

#include <cstring>

#include "app/protocol/lang.h"
#include "app/protocol/link_hooks.h"
#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/preset.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"
#include "app/protocol/sync_queues.h"

namespace {
// The page_name lambda captures nothing, so it reaches the running fixture through this pointer,
// which is set in SetUp and cleared in TearDown.
ChannelLogic *current;
}

void ChannelLogic::SetUp()
{
    lang_register(lang_list);
    lang_select("en");
    lang_en = true;
    param_meta_init();
    strip_table_ensure();
    defaults_init();
    // The defaults are written into param_store before param_store_init runs, so the store starts
    // from them.
    fill_defaults(param_store, PARAM_COUNT);
    param_store_init();
    g_link = {};
    g_store_hooks = {};
    current = this;
    g_store_hooks.page_name = [](strip_no s, const char *n) { current->names.emplace_back(s, n); };
}

void ChannelLogic::TearDown()
{
    g_store_hooks = {};
    current = nullptr;
}

pair_list ChannelLogic::take_writes()
{
    pair_list out;
    // Scans every id in order, so the result is sorted by id and an id queued more than once
    // appears once. The value is the store's current value, not the value at the time it was
    // queued.
    for (int id = 0; id <= ID_LAST; id++)
        if (queue_has(&send_pending, id))
            out.emplace_back(id, param_get(param_id(id)));
    // Clears all sync queues, so the next take_writes reports only what was queued after this
    // call.
    sync_queues_init();
    return out;
}

param_id in_id(unsigned index, param_code code) { return id_of(CH_INPUT, index, code); }

param_id out_id(unsigned index, param_code code) { return id_of(CH_OUTPUT, index, code); }
