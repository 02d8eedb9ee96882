/*
 * Defines the button class on base_class. Its constructor turns scrolling off and makes the object
 * focus on click and scroll into view when focused. button_create builds one under parent and
 * initialises it.
 */
#include "gui/button.h"

#include "gui/event.h"

namespace gui {

namespace {
void button_ctor(const obj_class *, obj *o)
{
    obj_set_flag(o, flag_scrollable, false);
    obj_set_flag(o, flag_scroll_on_focus | flag_click_focusable, true);
}
} // namespace

const obj_class button_class = {
    &base_class,  button_ctor,  nullptr, nullptr, sizeof(obj),
    size_content, size_content, 0,       1,       "button",
};

obj *button_create(obj *parent)
{
    obj *o = class_new_object(&button_class, parent);
    class_init_object(o);
    return o;
}

} // namespace gui
