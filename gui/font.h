// Fonts through FreeType with a glyph cache, and UTF-8 text measurement.
#pragma once
#include "gui/area.h"
#include <cstddef>
#include <cstdint>

namespace gui {

struct font;

// Opens a TrueType/OpenType font at a pixel size (the em size). The path goes through the
// file-system layer ("0:res/font.ttf"), or is a plain file path. Null on failure.
font *font_open(const char *path, int px);
// The bytes must stay alive until font_close.
font *font_open_memory(const uint8_t *data, size_t size, int px);
void font_close(font *f);
// Glyphs missing in f are taken from the fallback (e.g. a Chinese font behind a Latin one).
void font_set_fallback(font *f, const font *fallback);

coord font_line_height(const font *f);
coord font_ascent(const font *f); // base line below the line top
int font_px(const font *f);

// The font used when a text style has none. Until set, a system sans font at 14 px if found.
const font *font_default();
void font_set_default(const font *f);

// Glyph metrics (advance in pixels, 0 when the font has no such glyph).
coord glyph_advance(const font *f, uint32_t codepoint);

// Decodes one UTF-8 character at *i and advances *i; invalid bytes read as U+FFFD.
uint32_t utf8_next(const char *s, uint32_t *i);
uint32_t utf8_count(const char *s);

// Width of the first len bytes of text on one line.
coord text_width(const char *txt, uint32_t len, const font *f, coord letter_space);
// Size of the text wrapped to max_width (text_flag_expand: no wrapping).
point text_size(const char *txt, const font *f, coord letter_space, coord line_space,
                coord max_width, uint8_t flags);
// Bytes of the next line when wrapping at max_width (breaks after spaces, between CJK
// characters, or anywhere when a word does not fit); *width receives its width.
uint32_t text_line_break(const char *txt, const font *f, coord max_width, coord letter_space,
                         coord *width, uint8_t flags);

// Glyph cache statistics and control (benchmarks and tests).
void glyph_cache_clear();
uint32_t glyph_cache_count();

} // namespace gui
