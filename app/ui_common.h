// Umbrella header for the shared on-screen pieces: overlays, small composite
// widgets, style and layout shorthands and deferred calls.
#pragma once

#include "app/composite.h"
#include "app/deferred.h"
#include "app/overlay.h"
#include "app/ui_layout.h"
