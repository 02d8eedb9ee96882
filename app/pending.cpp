// Do-nothing stand-ins, replaced by the real definitions when their modules are
// linked in (these are weak).
#include "app/pending.h"

#include "app/palette.h"
#include "gui/button.h"
#include "gui/label.h"
#include "gui/obj.h"
#include "gui/style.h"

#define PENDING __attribute__((weak))

PENDING void media_init() { }
PENDING void media_step() { }
PENDING void media_on_report(const uint8_t *, int) { }

PENDING int lock_mode = 0;
PENDING void panel_encoder(int, uint16_t) { }
PENDING void panel_install() { }

PENDING void device_list_link_up() { }

PENDING void wheel_turned(int direction) { panel_encoder(2, direction > 0 ? 1 : uint16_t(-1)); }

PENDING void scene_scramble(uint8_t *, size_t) { }

PENDING void player_register_scanner() { }

PENDING gui::obj *flat_button_create(gui::obj *parent)
{
    gui::obj *b = gui::button_create(parent);
    gui::set_pad_all(b, 0);
    gui::set_radius(b, 4);
    gui::set_bg_opa(b, gui::opa_cover);
    gui::set_bg_color(b, pal_button_top);
    gui::set_border_width(b, 1);
    gui::set_border_opa(b, 102);
    gui::set_shadow_width(b, 0);
    gui::set_bg_color(b, pal_selected_blue, gui::state_pressed);
    gui::set_bg_color(b, pal_selected_blue, gui::state_checked);
    return b;
}

PENDING void flat_button_set_text(gui::obj *button, const char *text)
{
    gui::obj *l = gui::obj_child_count(button) ? gui::obj_child(button, 0) : nullptr;
    if (!l) {
        if (!text || !*text)
            return;
        l = gui::label_create(button);
        gui::set_text_color(l, gui::color_white);
        gui::set_text_align(l, gui::text_align::center);
        gui::obj_center(l);
    }
    gui::label_set_text(l, text ? text : "");
    gui::obj_show(l, text && *text);
}

// The settings pages' store hooks (device name, network values, dialogs).
PENDING void settings_hooks_install() {}
