#include "app/pages/wheel.h"

#include <cstdint>
#include <initializer_list>

#include "app/pending.h"
#include "app/widgets/fader.h"
#include "app/widgets/pan_slider.h"
#include "app/widgets/value_box.h"
#include "gui/display.h"
#include "gui/event.h"
#include "gui/indev.h"
#include "gui/obj.h"

namespace {

constexpr float FADER_STEP_DB = 1.0f;

// Something on the top layers (a dialog, the text entry, a menu) takes the
// pointer: the controls under it are out of reach.
bool covered_at(gui::point p)
{
    for (gui::obj *layer : {gui::layer_sys(), gui::layer_top()})
        if (layer && gui::obj_find_at(layer, p))
            return true;
    return false;
}

} // namespace

gui::obj *wheel_control_at(int x, int y)
{
    gui::point p {gui::coord(x), gui::coord(y)};
    if (covered_at(p))
        return nullptr;
    for (gui::obj *o = gui::obj_find_at(gui::screen_active(), p); o; o = o->parent)
        if (gui::obj_is_kind(o, &fader_class) || gui::obj_is_kind(o, &pan_slider_class) ||
            value_box_is(o))
            return o;
    return nullptr;
}

void wheel_turned(int direction)
{
    gui::indev *pointer = gui::indev_first(gui::indev_type::pointer);
    gui::point p = pointer ? gui::indev_point(pointer) : gui::point {-1, -1};
    wheel_turned_at(p.x, p.y, direction);
}

void wheel_turned_at(int x, int y, int direction)
{
    gui::obj *o = lock_mode == 0 ? wheel_control_at(x, y) : nullptr;
    if (o && gui::obj_is_kind(o, &fader_class)) {
        // The fader tells its page as a drag would.
        fader_set_value(o, fader_clamp_db(fader_get_value(o) + float(direction) * FADER_STEP_DB));
        gui::obj_send(o, gui::ev_value_changed);
        return;
    }
    if (o) {
        // A pan or a value box is chosen as a tap chooses it (it shows as
        // selected), then the encoder steps it as the page steps its choice.
        gui::obj_send(o, gui::ev_clicked);
    }
    panel_encoder(2, direction > 0 ? 1 : uint16_t(-1));
}
