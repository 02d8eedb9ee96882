// Glyphs of the cache, shared by the font and text drawing modules.
#pragma once
#include <cstdint>

namespace gui {

struct font;

struct glyph {
    uint16_t w, h;     // bitmap size
    int16_t left, top; // bitmap offset from the pen (top: above the base line)
    int16_t advance;
    uint8_t bits[]; // w * h coverage bytes
};

const glyph *glyph_get(const font *f, uint32_t cp);

} // namespace gui
