// Golden-image comparison: the screen against tests/gui/golden/NAME.png.
//
// After an intended change of the rendering, regenerate the references with
//   KL57_UPDATE_GOLDEN=1 ctest -R test_gui      (or run test_gui with that variable set)
// and look at every changed PNG before committing it. A failing comparison writes the actual
// image next to the test binary as NAME.actual.png.
#pragma once
#include <string>

#include "gui/gui.h"

namespace guitest {

// Per-channel tolerance in 8-bit units, and how many pixels may exceed it.
struct golden_tolerance {
    int channel = 12;
    int pixels = 0;
};

// Returns an empty string when the display matches, else a description of the mismatch.
std::string golden_check(const gui::display *d, const char *name, golden_tolerance tol = {});
// The same against <source>/<folder>/NAME.png (folder relative to the source tree).
std::string golden_check_in(const char *folder, const gui::display *d, const char *name,
                            golden_tolerance tol = {});

} // namespace guitest
