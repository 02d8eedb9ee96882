// The mirror of the mixer's parameter words. Every read and change of a mixer
// value goes through these functions; ids above ID_LAST are ignored (reads give 0).
#pragma once

#include <cstdint>

#include "app/protocol/param_id.h"

extern uint16_t param_store[PARAM_COUNT];

uint16_t param_get(param_id id);
// The normal way to change a parameter.
void param_set(param_id id, uint16_t value);
// The same without announcing the change to the pages.
void param_set_quiet(param_id id, uint16_t value);
// The primitive under both: store the word.
void param_write(param_id id, uint16_t value);
