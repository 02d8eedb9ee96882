/*
 * Creates and frees in-memory images, decodes PNG data to RGB565 through libpng's simplified API,
 * reads a PNG's size from its header bytes, and caches decoded files by path. The cache pairs a
 * list ordered most recent first with a map from path to list position. A hit moves its entry to
 * the front in constant time, eviction takes from the back, and cache_used sums the data_size of
 * cached images. png_write_565 and png_read_565 convert between RGB565 buffers and PNG files.
 */
#include "gui/image.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <unordered_map>

#include "gui/fs.h"

namespace gui {

// Pixel bytes per format. For 10x10, rgb565 needs 200, rgb565a8 needs 300 (colours then the alpha
// plane) and a8 needs 100; an unknown format gives 0.
static size_t data_bytes(uint16_t w, uint16_t h, color_format cf)
{
    size_t n = (size_t)w * h;
    switch (cf) {
    case color_format::rgb565: return n * 2;
    case color_format::rgb565a8: return n * 3;
    case color_format::a8: return n;
    default: return 0;
    }
}

image *image_new(uint16_t w, uint16_t h, color_format cf)
{
    size_t n = data_bytes(w, h, cf);
    // Zero bytes with a nonzero size means the format is unknown. A zero-sized image is still
    // allowed and gets a one-byte buffer, so the allocation size is never zero.
    if (n == 0 && (w && h))
        return nullptr;
    uint8_t *data = (uint8_t *)calloc(n ? n : 1, 1);
    if (!data)
        return nullptr;
    image *img = new image {};
    img->header = image_header {w, h, cf};
    img->data_size = (uint32_t)n;
    img->data = data;
    img->owns_data = true;
    return img;
}

void image_free(image *img)
{
    if (!img)
        return;
    if (img->owns_data)
        free((void *)img->data);
    delete img;
}

static inline color to565(uint8_t r, uint8_t g, uint8_t b)
{
    // Keeps the top 5, 6 and 5 bits of red, green and blue: (255,128,64) gives 0xF800 | 0x0400 |
    // 0x0008 = 0xFC08.
    return (color)(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

image *image_decode_png(const uint8_t *data, size_t size)
{
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return nullptr;
    png_image pi;
    memset(&pi, 0, sizeof(pi));
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&pi, data, size))
        return nullptr;
    // Rejects empty images and any side above 8192, which also keeps the uint16_t casts below
    // lossless.
    if (pi.width == 0 || pi.height == 0 || pi.width > 8192 || pi.height > 8192) {
        png_image_free(&pi);
        return nullptr;
    }
    // Has libpng expand every PNG type to 8-bit RGBA, so one conversion loop serves all of them.
    pi.format = PNG_FORMAT_RGBA;
    size_t n = (size_t)pi.width * pi.height;
    uint8_t *rgba = (uint8_t *)malloc(n * 4);
    if (!rgba || !png_image_finish_read(&pi, nullptr, rgba, 0, nullptr)) {
        free(rgba);
        png_image_free(&pi);
        return nullptr;
    }
    bool opaque = true;
    // Stops at the first pixel whose alpha is not 255; only a fully opaque image drops the alpha
    // plane.
    for (size_t i = 0; i < n && opaque; i++)
        opaque = rgba[i * 4 + 3] == 255;
    image *img = image_new((uint16_t)pi.width, (uint16_t)pi.height,
                           opaque ? color_format::rgb565 : color_format::rgb565a8);
    if (img) {
        color *px = image_colors(img);
        uint8_t *al = image_alpha(img);
        for (size_t i = 0; i < n; i++) {
            px[i] = to565(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2]);
            if (al)
                al[i] = rgba[i * 4 + 3];
        }
    }
    free(rgba);
    return img;
}

image *image_decode_file(const char *path)
{
    size_t size = 0;
    uint8_t *data = fs_read_all(path, &size);
    if (!data)
        return nullptr;
    image *img = image_decode_png(data, size);
    free(data);
    return img;
}

bool image_info(const char *path, image_header *out)
{
    fs_file *f = fs_open(path);
    if (!f)
        return false;
    // The 8-byte signature, chunk length, "IHDR" type, 13 IHDR data bytes and CRC make 33 bytes.
    // Width sits at offset 16 and height at 20, both big-endian, and the colour type at 25.
    uint8_t h[33];
    uint32_t got = 0;
    bool ok = fs_read(f, h, sizeof(h), &got) && got == sizeof(h);
    fs_close(f);
    if (!ok || png_sig_cmp(h, 0, 8) != 0 || memcmp(h + 12, "IHDR", 4) != 0)
        return false;
    uint32_t w = ((uint32_t)h[16] << 24) | ((uint32_t)h[17] << 16) | ((uint32_t)h[18] << 8) | h[19];
    uint32_t ht =
        ((uint32_t)h[20] << 24) | ((uint32_t)h[21] << 16) | ((uint32_t)h[22] << 8) | h[23];
    if (w == 0 || ht == 0 || w > 65535 || ht > 65535)
        return false;
    uint8_t ctype = h[25];
    out->w = (uint16_t)w;
    out->h = (uint16_t)ht;
    // In the PNG colour type, the bit of value 4 marks an alpha channel.
    out->cf = (ctype & 4) ? color_format::rgb565a8 : color_format::rgb565;
    return true;
}

// ---- cache ----

namespace {
struct cache_entry {
    std::string path;
    image *img;
};
std::list<cache_entry> lru; // most recent first
std::unordered_map<std::string, std::list<cache_entry>::iterator> index;
// 16 MiB of decoded pixel data.
size_t cache_limit = 16u << 20;
size_t cache_used = 0;

// Drops the least recently used entries from the back of the list, keeping the map and cache_used
// in step.
void evict()
{
    // The most recent entry stays even when alone above the limit.
    while (cache_used > cache_limit && lru.size() > 1) {
        cache_entry &e = lru.back();
        cache_used -= e.img->data_size;
        index.erase(e.path);
        image_free(e.img);
        lru.pop_back();
    }
}
} // namespace

const image *image_cached(const char *path)
{
    if (!path)
        return nullptr;
    std::string key(path);
    auto it = index.find(key);
    if (it != index.end()) {
        // On a hit, splice moves the entry to the front without copying it, and the map's iterator
        // stays valid.
        lru.splice(lru.begin(), lru, it->second);
        return it->second->img;
    }
    image *img = image_decode_file(path);
    if (!img)
        return nullptr;
    evict(); // before adding, so that the returned image survives this call
    lru.push_front(cache_entry {key, img});
    index[key] = lru.begin();
    // Eviction ran before this image was counted, so cache_used can stay above the limit until the
    // next miss or limit change.
    cache_used += img->data_size;
    return img;
}

void image_cache_drop(const char *path)
{
    for (auto it = lru.begin(); it != lru.end();) {
        // A null path matches every entry.
        if (!path || it->path == path) {
            cache_used -= it->img->data_size;
            index.erase(it->path);
            image_free(it->img);
            it = lru.erase(it);
        } else {
            ++it;
        }
    }
}

void image_cache_set_limit(size_t bytes)
{
    cache_limit = bytes;
    // Lowering the limit evicts at once.
    evict();
}

size_t image_cache_bytes() { return cache_used; }

// ---- PNG files of RGB565 pixels ----

bool png_write_565(const char *path, const color *px, int w, int h, int stride)
{
    if (!path || !px || w <= 0 || h <= 0)
        return false;
    png_image pi;
    memset(&pi, 0, sizeof(pi));
    pi.version = PNG_IMAGE_VERSION;
    pi.width = (png_uint_32)w;
    pi.height = (png_uint_32)h;
    pi.format = PNG_FORMAT_RGB;
    // The output is packed to w pixels per row while the source is read with stride, so a region
    // of a wider buffer can be written.
    uint8_t *rgb = (uint8_t *)malloc((size_t)w * h * 3);
    if (!rgb)
        return false;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            color c = px[(size_t)y * stride + x];
            uint8_t *o = rgb + ((size_t)y * w + x) * 3;
            o[0] = color_r8(c);
            o[1] = color_g8(c);
            o[2] = color_b8(c);
        }
    bool ok = png_image_write_to_file(&pi, path, 0, rgb, 0, nullptr) != 0;
    free(rgb);
    return ok;
}

color *png_read_565(const char *path, int *w, int *h)
{
    png_image pi;
    memset(&pi, 0, sizeof(pi));
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path))
        return nullptr;
    // Any PNG type is expanded to 8-bit RGB, with alpha dropped, before packing to RGB565.
    pi.format = PNG_FORMAT_RGB;
    size_t n = (size_t)pi.width * pi.height;
    uint8_t *rgb = (uint8_t *)malloc(n * 3);
    if (!rgb || !png_image_finish_read(&pi, nullptr, rgb, 0, nullptr)) {
        free(rgb);
        png_image_free(&pi);
        return nullptr;
    }
    color *out = (color *)malloc(n * 2);
    if (out)
        for (size_t i = 0; i < n; i++)
            out[i] = to565(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
    free(rgb);
    *w = (int)pi.width;
    *h = (int)pi.height;
    return out;
}

} // namespace gui
