/*
 * Compares the headless display's pixels with a PNG reference, or rewrites that reference instead
 * when KL57_UPDATE_GOLDEN is set. golden_check fixes the folder and hands over to golden_check_in.
 * That function builds the path from KL57_SOURCE_DIR, or the current directory when it is unset,
 * and reads the reference into a colour buffer. It then counts the pixels whose largest
 * per-channel difference exceeds the tolerance. On any mismatch it saves the current screen as
 * NAME.actual.png relative to the working directory and appends that name to the message.
 */
#include "tests/gui/golden.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace guitest {

std::string golden_check(const gui::display *d, const char *name, golden_tolerance tol)
{
    return golden_check_in("tests/gui/golden", d, name, tol);
}

std::string golden_check_in(const char *folder, const gui::display *d, const char *name,
                            golden_tolerance tol)
{
    const char *src = getenv("KL57_SOURCE_DIR");
    std::string dir = std::string(src ? src : ".") + "/" + folder + "/";
    std::string ref = dir + name + ".png";
    int w = gui::display_width(d), h = gui::display_height(d);
    const char *upd = getenv("KL57_UPDATE_GOLDEN");
    // An unset or empty variable, or one starting with '0', means compare; any other value
    // overwrites the reference with the current screen and reports success without comparing.
    if (upd && upd[0] && upd[0] != '0') {
        if (!gui::headless_screenshot(d, ref.c_str()))
            return "cannot write " + ref;
        return "";
    }
    int rw = 0, rh = 0;
    // The buffer is released with free further down on both paths, the size mismatch and the pixel
    // comparison.
    gui::color *want = gui::png_read_565(ref.c_str(), &rw, &rh);
    if (!want)
        return "no reference " + ref + " (run with KL57_UPDATE_GOLDEN=1)";
    std::string err;
    if (rw != w || rh != h) {
        err = "size differs";
    } else {
        const gui::color *got = gui::headless_pixels(d);
        int bad = 0, worst = 0, wx = 0, wy = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                gui::color a = got[y * w + x], b = want[y * w + x];
                int dr = abs(gui::color_r8(a) - gui::color_r8(b));
                int dg = abs(gui::color_g8(a) - gui::color_g8(b));
                int db = abs(gui::color_b8(a) - gui::color_b8(b));
                // m is the largest of the three channel differences, so with the default tolerance
                // of 12 one channel off by 13 makes the pixel bad even when the other two match
                // exactly.
                int m = dr > dg ? (dr > db ? dr : db) : (dg > db ? dg : db);
                if (m > tol.channel)
                    bad++;
                // The worst pixel is tracked even below the tolerance, and strict > keeps the
                // first one in row order, so the message points at where the largest difference
                // first occurs.
                if (m > worst) {
                    worst = m;
                    wx = x;
                    wy = y;
                }
            }
        // With the default pixels of 0, a single bad pixel fails the check.
        if (bad > tol.pixels) {
            char buf[160];
            snprintf(buf, sizeof(buf), "%d pixels differ (worst %d at %d,%d)", bad, worst, wx, wy);
            err = buf;
        }
    }
    free(want);
    if (!err.empty()) {
        std::string out = std::string(name) + ".actual.png";
        // The file goes to the working directory, not into the golden folder, so a later update
        // run does not pick it up.
        gui::headless_screenshot(d, out.c_str());
        err += "; actual image in " + out;
    }
    return err;
}

} // namespace guitest
