// In-memory images (RGB565, with an optional alpha plane), PNG decoding and the decoded-image cache.
#pragma once
#include "gui/color.h"
#include <cstddef>
#include <cstdint>

namespace gui {

enum class color_format : uint8_t {
    unknown = 0,
    rgb565 = 1,   // w*h colours
    rgb565a8 = 2, // w*h colours followed by w*h alpha bytes
    a8 = 3,       // w*h alpha bytes, drawn in the recolour (or the paint's colour)
};

struct image_header {
    uint16_t w, h;
    color_format cf;
};

struct image {
    image_header header;
    uint32_t data_size;
    const uint8_t *data;
    bool owns_data;
};

// A zeroed off-screen image that owns its pixels (draw into it with draw_ctx_for_image).
image *image_new(uint16_t w, uint16_t h, color_format cf);
// Frees an image made by image_new or image_decode_*; data too when the image owns it.
void image_free(image *img);
inline color *image_colors(image *img) { return (color *)img->data; }
inline const color *image_colors(const image *img) { return (const color *)img->data; }
inline uint8_t *image_alpha(image *img)
{
    return img->header.cf == color_format::rgb565a8
               ? (uint8_t *)img->data + (size_t)img->header.w * img->header.h * 2
           : img->header.cf == color_format::a8 ? (uint8_t *)img->data
                                                : nullptr;
}
inline const uint8_t *image_alpha(const image *img) { return image_alpha((image *)img); }

// Decoding (PNG): a new image owned by the caller; null when unreadable or not a PNG.
// Opaque PNGs give rgb565, others rgb565a8.
image *image_decode_file(const char *path);
image *image_decode_png(const uint8_t *data, size_t size);
// Size and format from the file's header only.
bool image_info(const char *path, image_header *out);

// Cache of decoded files by path: the image stays valid until image_cache_drop of the path
// or the cache evicts it (least recently used first, above the byte limit) at a later call.
const image *image_cached(const char *path);
void image_cache_drop(const char *path); // null: everything
void image_cache_set_limit(size_t bytes);
size_t image_cache_bytes();

// Writes RGB565 pixels to a PNG file (plain path, not through the drive layer).
bool png_write_565(const char *path, const color *px, int w, int h, int stride);
// Reads a PNG file to RGB565 (plain path); caller frees with free(). Null on failure.
color *png_read_565(const char *path, int *w, int *h);

} // namespace gui
