// Readable parameter names for the scene tool: "input 3 fader", "aux 2 eq 1 gain".
#pragma once

#include <string>

#include "app/protocol/param_id.h"

// param_meta_init must have run.
std::string param_label(param_id id);
// A name slot by strip_no: "input 3", "effect 1", "aux 16", "main L", "dca 8".
std::string strip_label(unsigned strip);
