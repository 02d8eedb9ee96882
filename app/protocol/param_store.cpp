// So far a plain mirror: queueing for the link, propagation to linked channels
// and page announcements are added on top of param_write/param_set.
#include "app/protocol/param_store.h"

uint16_t param_store[PARAM_COUNT];

uint16_t param_get(param_id id)
{
    return id <= ID_LAST ? param_store[id] : 0;
}

void param_write(param_id id, uint16_t value)
{
    if (id <= ID_LAST)
        param_store[id] = value;
}

void param_set(param_id id, uint16_t value)
{
    param_write(id, value);
}

void param_set_quiet(param_id id, uint16_t value)
{
    param_write(id, value);
}
