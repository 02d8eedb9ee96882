// The built-in widgets, scrolling, focus groups and the input devices in one include.
//
//   gui::obj* dd = gui::dropdown_create(parent);            // drop-down: options, selection, open list
//   gui::dropdown_set_options(dd, "U盘播放\n录音\n蓝牙\n光纤");
//   gui::obj_listen(dd, on_source, gui::ev_value_changed, state);   // then gui::dropdown_selected(dd)
//   gui::obj* cb = gui::checkbox_create(parent);            // state_checked + ev_value_changed on taps
//   gui::checkbox_set_radio(cb, true);                      // round mark for radio groups
//   gui::obj* sw = gui::switch_create(parent);              // the same for a switch
//   gui::obj* sp = gui::spinner_create(parent, 1000, 60);   // period ms, arc degrees
//   gui::obj* bar = gui::bar_create(parent); gui::bar_set_value(bar, 40, false);
//   gui::obj* im = gui::img_create(parent); gui::img_set_src(im, "0:res/common/img_back.png");
//   gui::img_set_zoom(im, 192); gui::set_image_recolor_opa(im, 255, gui::state_pressed);
//   gui::obj* list = gui::list_create(parent); gui::list_add_button(list, nullptr, "SSID");
//   gui::obj_scroll_to_view(child, true);                   // arrows of a scrolling row
//   bool more_right = gui::obj_can_scroll_right(row);       // hide the right arrow when false
//   gui::obj_set_flag(row, gui::flag_scroll_elastic, false);
//   gui::obj_set_scrollbar_mode(row, gui::scrollbar_mode::off);
//
// Widgets style themselves with shared styles added in their constructors, so local styles set
// by the application (gui::set_radius(dd, 4), gui::set_bg_color(o, c, gui::part_indicator)) win.
// Setters never send events; user actions send ev_value_changed (or ev_clicked).
#pragma once
#include "gui/group.h"
#include "gui/indev.h"
#include "gui/scroll.h"
#include "gui/widgets_bar.h"
#include "gui/widgets_checkbox.h"
#include "gui/widgets_dropdown.h"
#include "gui/widgets_image.h"
#include "gui/widgets_list.h"
#include "gui/widgets_spinner.h"
#include "gui/widgets_switch.h"
#include "gui/widgets_textarea.h"
