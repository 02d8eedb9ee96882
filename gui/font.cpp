/*
 * Opens FreeType faces from files read through the fs layer or from caller memory, and renders
 * glyphs on demand into 8-bit coverage bitmaps cached in a process-wide map whose key packs the
 * font id above the code point. A glyph the font lacks is fetched from its fallback and recorded
 * in a separate borrowed map, so it is owned and freed only under the fallback's key. font_close
 * and glyph_cache_clear free cached glyphs and empty the borrowed map, whose pointers could
 * otherwise outlive them. The default font is looked for once among system paths.
 */
#include "gui/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "gui/fs.h"
#include "gui/internal.h"
#include "gui/text_internal.h"

namespace gui {

namespace {
FT_Library library = nullptr;
const font *default_font = nullptr;
font *system_font = nullptr; // loaded on demand, kept for the whole process
bool default_tried = false;
uint32_t next_font_id = 1;

// Rendered glyphs live until the font closes or the process ends; the table frees
// what is left at exit so leak checkers see a clean shutdown.
struct glyph_table : std::unordered_map<uint64_t, glyph *> {
    ~glyph_table()
    {
        for (auto &kv : *this)
            free(kv.second);
    }
};
glyph_table glyphs;
std::unordered_map<uint64_t, const glyph *> borrowed; // glyphs a font takes from its fallback

bool ensure_library()
{
    if (library)
        return true;
    return FT_Init_FreeType(&library) == 0;
}
} // namespace

struct font {
    FT_Face face;
    int px;
    uint8_t *owned;
    const font *fallback;
    uint32_t id;
    coord line_height, ascent;
};

// owned is freed on every failure path and otherwise kept until font_close, so callers hand it
// over; memory fonts pass null, which free ignores.
static font *open_face(const uint8_t *data, size_t size, int px, uint8_t *owned)
{
    if (!ensure_library() || px <= 0) {
        free(owned);
        return nullptr;
    }
    FT_Face face;
    if (FT_New_Memory_Face(library, data, (FT_Long)size, 0, &face) != 0) {
        free(owned);
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)px) != 0) {
        FT_Done_Face(face);
        free(owned);
        return nullptr;
    }
    font *f = new font {face, px, owned, nullptr, next_font_id++, 0, 0};
    // Metrics are 26.6 fixed point; adding 63 before the shift rounds up, e.g. 1090 gives 18
    // pixels.
    f->line_height = (coord)((face->size->metrics.height + 63) >> 6);
    f->ascent = (coord)((face->size->metrics.ascender + 63) >> 6);
    return f;
}

font *font_open(const char *path, int px)
{
    size_t size = 0;
    uint8_t *data = fs_read_all(path, &size);
    if (!data)
        return nullptr;
    return open_face(data, size, px, data);
}

font *font_open_memory(const uint8_t *data, size_t size, int px)
{
    return open_face(data, size, px, nullptr);
}

void font_close(font *f)
{
    if (!f)
        return;
    // The whole borrowed map is emptied because entries of other fonts may point at glyphs of f
    // that are freed below.
    borrowed.clear();
    for (auto it = glyphs.begin(); it != glyphs.end();) {
        if ((uint32_t)(it->first >> 32) == f->id) {
            free(it->second);
            it = glyphs.erase(it);
        } else {
            ++it;
        }
    }
    if (default_font == f)
        default_font = nullptr;
    if (system_font == f)
        system_font = nullptr;
    FT_Done_Face(f->face);
    free(f->owned);
    delete f;
}

void font_set_fallback(font *f, const font *fallback)
{
    // Refusing f as its own fallback stops glyph_get from recursing on itself.
    if (f && fallback != f)
        f->fallback = fallback;
}
coord font_line_height(const font *f)
{
    if (!f)
        f = font_default();
    return f ? f->line_height : 0;
}
coord font_ascent(const font *f)
{
    if (!f)
        f = font_default();
    return f ? f->ascent : 0;
}
int font_px(const font *f) { return f ? f->px : 0; }

const font *font_default()
{
    if (!default_font && !default_tried) {
        default_tried = true;
        static const char *candidates[] = {
            "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"};
        // Stops opening once a candidate loads; default_tried keeps a failed search from repeating
        // on every call.
        for (const char *c : candidates) {
            if (!system_font)
                system_font = font_open(c, 14);
        }
        default_font = system_font;
    }
    return default_font;
}

void font_set_default(const font *f)
{
    default_font = f;
    default_tried = f != nullptr; // null: look for the system font again when asked
}

// Renders (once) and returns the glyph of cp, from the fallback font when f lacks it.
const glyph *glyph_get(const font *f, uint32_t cp)
{
    if (!f)
        return nullptr;
    uint64_t key = ((uint64_t)f->id << 32) | cp;
    auto it = glyphs.find(key);
    if (it != glyphs.end())
        return it->second;
    FT_UInt index = FT_Get_Char_Index(f->face, cp);
    // Index 0 means the face lacks the character; without a fallback, the face's own missing-glyph
    // image is rendered.
    if (index == 0 && f->fallback) {
        auto b = borrowed.find(key);
        if (b != borrowed.end())
            return b->second;
        const glyph *g = glyph_get(f->fallback, cp);
        borrowed[key] = g;
        return g;
    }
    glyph *g = nullptr;
    if (FT_Load_Glyph(f->face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
        FT_Render_Glyph(f->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        FT_GlyphSlot s = f->face->glyph;
        const FT_Bitmap &bm = s->bitmap;
        g = (glyph *)malloc(sizeof(glyph) + (size_t)bm.width * bm.rows);
        g->w = (uint16_t)bm.width;
        g->h = (uint16_t)bm.rows;
        g->left = (int16_t)s->bitmap_left;
        g->top = (int16_t)s->bitmap_top;
        // The advance is 26.6 fixed point, rounded to nearest by adding 32.
        g->advance = (int16_t)((s->advance.x + 32) >> 6);
        // Rows are copied one by one because the FreeType pitch can differ from the width.
        for (unsigned r = 0; r < bm.rows; r++)
            memcpy(g->bits + (size_t)r * bm.width, bm.buffer + (ptrdiff_t)r * bm.pitch, bm.width);
    } else {
        // A failed render caches an empty glyph with zero advance, so it is not retried.
        g = (glyph *)calloc(1, sizeof(glyph));
    }
    glyphs[key] = g;
    return g;
}

coord glyph_advance(const font *f, uint32_t cp)
{
    const glyph *g = glyph_get(f ? f : font_default(), cp);
    return g ? g->advance : 0;
}

void glyph_cache_clear()
{
    for (auto &kv : glyphs)
        free(kv.second);
    glyphs.clear();
    borrowed.clear();
}

uint32_t glyph_cache_count() { return (uint32_t)glyphs.size(); }

uint32_t utf8_next(const char *s, uint32_t *i)
{
    const uint8_t *p = (const uint8_t *)s + *i;
    uint8_t c = p[0];
    if (c == 0)
        return 0;
    if (c < 0x80) {
        (*i)++;
        return c;
    }
    // The lead byte gives the number of continuation bytes: 110xxxxx one, 1110xxxx two, 11110xxx
    // three; stray continuation bytes and other forms give -1.
    int n = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (n < 0) {
        (*i)++;
        return 0xFFFD;
    }
    // Example: C3 A9 keeps 0x03 from C3 (mask 0x1F), then (3 << 6) | 0x29 = 0xE9, and *i advances
    // by 2.
    uint32_t cp = c & (0x3F >> n);
    for (int k = 1; k <= n; k++) {
        if ((p[k] & 0xC0) != 0x80) {
            *i += (uint32_t)k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (p[k] & 0x3F);
    }
    *i += (uint32_t)n + 1;
    return cp;
}

uint32_t utf8_count(const char *s)
{
    uint32_t i = 0, n = 0;
    // Each replacement character counts as one; a null string counts 0.
    while (s && s[i]) {
        utf8_next(s, &i);
        n++;
    }
    return n;
}

} // namespace gui
