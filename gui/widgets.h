// The built-in widgets, scrolling, focus groups and the input devices in one include.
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
