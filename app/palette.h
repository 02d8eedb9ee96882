// Named RGB565 colours by role, for the colours that recur across pages. A colour
// used once may stay literal where the layout table it comes from is clearer.
// The strip colours (knob and name-bar colours by strip kind) belong to the strip
// table: strip_colour() in app/protocol/strips.h.
//
// Add new recurring colours to a commented group of your own at the end.
#pragma once

#include <cstdint>

// ---- plain colours
constexpr uint16_t pal_black = 0x0000;
constexpr uint16_t pal_white = 0xFFFF;
constexpr uint16_t pal_red = 0xF800;   // errors, "offline", failure toasts
constexpr uint16_t pal_green = 0x07E0; // success toasts, highlight shadows
constexpr uint16_t pal_blue = 0x001F;
constexpr uint16_t pal_yellow = 0xFFE0; // graph indicators

// ---- panel greys, darkest first
constexpr uint16_t pal_panel_darkest = 0x2104; // toast background
constexpr uint16_t pal_graph_bg = 0x2966;      // graph backgrounds
constexpr uint16_t pal_panel_dark = 0x3186;    // list items, lower end of gradients
constexpr uint16_t pal_control_bg = 0x39E8;    // list rows, flat controls
constexpr uint16_t pal_panel = 0x4208;         // overlay boxes and labels
constexpr uint16_t pal_cell = 0x4A49;          // cells, grid lines
constexpr uint16_t pal_frame = 0x52CB;         // borders, row separators
constexpr uint16_t pal_button_top = 0x5AEB;    // upper end of the button gradient
constexpr uint16_t pal_panel_light = 0x630C;   // menu boxes, box borders
constexpr uint16_t pal_text_dim = 0x8410;      // secondary text
constexpr uint16_t pal_bevel = 0xA514;         // light borders, upper end of bevels
constexpr uint16_t pal_caption = 0xBDF7;       // captions on dark panels

// ---- selection and state
constexpr uint16_t pal_selected_blue = 0x34DF;      // pressed / checked, upper end
constexpr uint16_t pal_selected_blue_dark = 0x020F; // pressed / checked, lower end
constexpr uint16_t pal_pressed_orange = 0xFA08;     // pressed flat buttons
constexpr uint16_t pal_checked_orange = 0xFC84;     // the checked entry of a list
constexpr uint16_t pal_online = 0x57EF;             // link indicator while online
constexpr uint16_t pal_offline = pal_red;           // link indicator while offline
constexpr uint16_t pal_meter_fill = 0xF568;         // strip meters and level fills
