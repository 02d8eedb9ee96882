// RGB565 colours, opacity and the Material palette.
#pragma once
#include <cstdint>

namespace gui {

using color = uint16_t; // RGB565: 0xF800 red, 0x07E0 green, 0x001F blue
using opa = uint8_t;    // 0 transparent .. 255 opaque

constexpr opa opa_0 = 0;
constexpr opa opa_cover = 255;
constexpr opa opa_pct(int p) { return (opa)(p * 255 / 100); }

constexpr color color_white = 0xFFFF;
constexpr color color_black = 0x0000;

constexpr color rgb(uint8_t r, uint8_t g, uint8_t b)
{
    return (color)(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}
constexpr color hex(uint32_t rgb888)
{
    return rgb((rgb888 >> 16) & 0xFF, (rgb888 >> 8) & 0xFF, rgb888 & 0xFF);
}
constexpr uint8_t color_r8(color c) { return (uint8_t)((((c >> 11) & 0x1F) * 527 + 23) >> 6); }
constexpr uint8_t color_g8(color c) { return (uint8_t)((((c >> 5) & 0x3F) * 259 + 33) >> 6); }
constexpr uint8_t color_b8(color c) { return (uint8_t)(((c & 0x1F) * 527 + 23) >> 6); }

// mix weight of a: 255 gives a, 0 gives b.
color color_mix(color a, color b, uint8_t mix);
color color_lighten(color c, opa level); // towards white
color color_darken(color c, opa level);  // towards black
uint8_t color_brightness(color c);

enum class palette : uint8_t {
    red,
    pink,
    purple,
    deep_purple,
    indigo,
    blue,
    light_blue,
    cyan,
    teal,
    green,
    light_green,
    lime,
    yellow,
    amber,
    orange,
    deep_orange,
    brown,
    blue_grey,
    grey,
    count,
    none = 0xFF
};

color palette_main(palette p);               // the 500 shade
color palette_lighten(palette p, int level); // 1..5 = shades 400, 300, 200, 100, 50
color palette_darken(palette p, int level);  // 1..4 = shades 600, 700, 800, 900

} // namespace gui
