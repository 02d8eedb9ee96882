/*
 * Mounts the FAT volume as drive '0' and registers a toolkit file driver for it. It also provides
 * the stdio-like ft_* functions, which read the first .ttf file under "0:font" into memory once.
 * Fonts are opened from that one copy lazily, one per pixel size, and a failed size is remembered
 * so it is not retried. The channel icon list is read from its folder once, kept to .png names and
 * sorted. g_path is one buffer shared by res_path, font_file_path and ch_icon_path, so each
 * returned string lasts only until the next of those calls; resdisk_reset_caches frees and clears
 * everything so it is rebuilt on next use.
 */
#include "platform/resdisk.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/display.h"
#include "gui/font.h"
#include "gui/fs.h"
#include "gui/image.h"
#include "gui/style.h"
#include "platform/fat12.h"

// The file object is the FAT layer's own; ft_file only names it for FreeType's side.
struct ft_file : fat_file { };

// Filled by fonts_create with the 10, 12, ..., 24 px fonts; cleared again by resdisk_reset_caches.
const gui::font *font_table[font_table_count];
const gui::font *font_large;

namespace {

constexpr char drive_letter = '0';
constexpr int path_buffer_size = 296;
constexpr int icon_path_max = 256;
constexpr int icon_name_max = 256;
constexpr int icons_max = 256;
constexpr int font_sizes = 65; // 1..64; entry 0 holds the large font

// The 296 bytes cover "0:" plus a 256-byte icon path with room to spare.
char g_path[path_buffer_size];

// Indexed by pixel size, so g_fonts[20] is the 20 px font; g_font_failed marks sizes whose
// creation failed.
gui::font *g_fonts[font_sizes];
bool g_font_failed[font_sizes];
// The font file, read once through the ft_* functions and shared by every size.
uint8_t *g_font_data = nullptr;
size_t g_font_size = 0;
bool g_font_data_tried = false;

// 256 rows of 256 bytes each, one row per icon name with its terminator.
char g_icon_names[icons_max][icon_name_max];
int g_icon_count = 0;
bool g_icons_loaded = false;

// --- the toolkit's driver for drive '0' ---

void *drv_open(gui::fs_driver *, const char *path) { return ft_fopen(path, "rb"); }

// got receives the byte count even when the read fails; the result is true only for fat_ok.
bool drv_read(gui::fs_driver *, void *file, void *buf, uint32_t len, uint32_t *got)
{
    uint32_t done = 0;
    fat_result r = fat_file_read(*static_cast<ft_file *>(file), buf, len, &done);
    if (got)
        *got = done;
    return r == fat_ok;
}

// Unlike ft_fseek, which clamps, a target before the start or past the end is refused. With size
// 100, position 40 and pos -50 from cur, the target is -10 and the call returns false without
// moving.
bool drv_seek(gui::fs_driver *, void *file, int64_t pos, gui::fs_whence whence)
{
    fat_file *ff = static_cast<ft_file *>(file);
    int64_t base = whence == gui::fs_whence::set   ? 0
                   : whence == gui::fs_whence::cur ? fat_file_tell(*ff)
                                                   : fat_file_size(*ff);
    int64_t to = base + pos;
    if (to < 0 || to > int64_t(fat_file_size(*ff)))
        return false;
    return fat_file_seek(*ff, uint32_t(to)) == fat_ok;
}

// Always reports success; the file pointer is taken as valid.
bool drv_tell(gui::fs_driver *, void *file, uint32_t *pos)
{
    *pos = uint32_t(ft_ftell(static_cast<ft_file *>(file)));
    return true;
}

void drv_close(gui::fs_driver *, void *file) { ft_fclose(static_cast<ft_file *>(file)); }

// Heap-allocated so the toolkit can hold it as an opaque pointer; drv_dir_close frees it.
void *drv_dir_open(gui::fs_driver *, const char *path)
{
    fat_dir *d = new fat_dir;
    if (fat_dir_open(*d, path) != fat_ok) {
        delete d;
        return nullptr;
    }
    return d;
}

bool drv_dir_read(gui::fs_driver *, void *dir, char *name, uint32_t size)
{
    if (size == 0)
        return false;
    // Static so the large entry is not on the stack; this makes the function non-reentrant.
    static fat_dirent e; // large; the toolkit runs on one thread
    if (fat_dir_next(*static_cast<fat_dir *>(dir), e) != fat_ok)
        return false;
    // Folders get a leading "/" so callers can skip them. An empty name, the end of the listing,
    // stays empty. Names longer than size are cut by snprintf.
    std::snprintf(name, size, "%s%s", e.name[0] && (e.attr & fat_attr_dir) ? "/" : "", e.name);
    return true;
}

void drv_dir_close(gui::fs_driver *, void *dir)
{
    fat_dir *d = static_cast<fat_dir *>(dir);
    fat_dir_close(*d);
    delete d;
}

gui::fs_driver g_driver = {drive_letter, nullptr,   drv_open,     drv_read,     drv_seek,
                           drv_tell,     drv_close, drv_dir_open, drv_dir_read, drv_dir_close};

// Fallback font: the active screen's text font, or the toolkit default when there is no screen or
// it has no font.
const gui::font *screen_font()
{
    gui::obj *scr = gui::screen_active();
    const gui::font *f = scr ? gui::get_text_font(scr) : nullptr;
    return f ? f : gui::font_default();
}

bool ends_with_png(const char *name)
{
    size_t n = std::strlen(name);
    if (n < 4)
        return false;
    const char *e = name + n - 4;
    // OR with 0x20 lowercases ASCII letters, so "icon.PNG" and "icon.png" both match.
    return e[0] == '.' && (e[1] | 0x20) == 'p' && (e[2] | 0x20) == 'n' && (e[3] | 0x20) == 'g';
}

// Runs at most once until the caches are reset, and a failure is remembered too. The size comes
// from seeking to the end, since ft_fseek returns the new position. The buffer is kept only when
// every byte was read.
const uint8_t *font_data()
{
    if (g_font_data_tried)
        return g_font_data;
    g_font_data_tried = true;
    const char *path = font_file_path();
    if (!path[0])
        return nullptr;
    ft_file *f = ft_fopen(path, "rb");
    if (!f)
        return nullptr;
    long size = ft_fseek(f, 0, 2);
    ft_fseek(f, 0, 0);
    uint8_t *data = size > 0 ? static_cast<uint8_t *>(std::malloc(size_t(size))) : nullptr;
    if (data && ft_fread(data, 1, size_t(size), f) == size_t(size)) {
        g_font_data = data;
        g_font_size = size_t(size);
    } else {
        std::free(data);
    }
    ft_fclose(f);
    return g_font_data;
}

// qsort hands over pointers to rows of g_icon_names, which are char arrays, so they can be
// compared as strings.
int compare_names(const void *a, const void *b)
{
    return std::strcmp(static_cast<const char *>(a), static_cast<const char *>(b));
}

} // namespace

bool resdisk_mount()
{
    // The driver is registered even when the mount fails.
    resdisk_register_drive();
    if (fat_mount("0:") != fat_ok)
        return false;
    // ft_fopen strips the "0:" prefix, so its paths resolve on the current drive set here.
    return fat_set_current_drive("0:") == fat_ok;
}

void resdisk_register_drive() { gui::fs_register(&g_driver); }

const char *res_path(const char *path)
{
    // A null path gives just "0:".
    std::snprintf(g_path, sizeof g_path, "%c:%s", drive_letter, path ? path : "");
    return g_path;
}

ft_file *ft_fopen(const char *path, const char *mode)
{
    if (!path || !mode)
        return nullptr;
    uint8_t m;
    switch (mode[0]) {
    case 'r': m = fat_mode_read; break;
    case 'w': m = fat_mode_write | fat_mode_create | fat_mode_truncate; break;
    case 'a': m = fat_mode_write | fat_mode_create | fat_mode_append; break;
    default: return nullptr;
    }
    // Both "r+" and "rb+" open for reading and writing.
    if (mode[1] == '+' || (mode[1] == 'b' && mode[2] == '+'))
        m |= fat_mode_read | fat_mode_write;
    // "0:font/a.ttf" becomes "font/a.ttf". A bare "0:" is too short to be stripped.
    if (std::strlen(path) > 2 && path[1] == ':')
        path += 2;
    ft_file *f = new ft_file;
    if (fat_file_open(*f, path, m) != fat_ok) {
        delete f;
        return nullptr;
    }
    return f;
}

int ft_fclose(ft_file *f)
{
    if (!f)
        return fat_bad_object;
    int r = fat_file_close(*f);
    delete f;
    return r;
}

size_t ft_fread(void *buffer, size_t size, size_t count, ft_file *f)
{
    // Multiplication overflow, a null pointer or a zero size all give 0. A failed read also gives
    // 0, even if some bytes arrived.
    if (!f || !buffer || size == 0)
        return 0;
    size_t want = size * count;
    if (count != 0 && want / count != size)
        return 0;
    if (want > 0xFFFFFFFFu)
        want = 0xFFFFFFFFu;
    uint32_t got = 0;
    if (fat_file_read(*f, buffer, uint32_t(want), &got) != fat_ok)
        return 0;
    // Only whole items count: 10 bytes read with size 4 returns 2.
    return got / size;
}

// Origins 0, 1 and 2 act as set, current and end. An unknown origin leaves the file where it is.
// Unlike fseek, this returns the resulting position.
long ft_fseek(ft_file *f, long offset, int origin)
{
    if (!f)
        return -1;
    long base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = long(fat_file_tell(*f)); break;
    case 2: base = long(fat_file_size(*f)); break;
    default: return long(fat_file_tell(*f));
    }
    long to = base + offset;
    // The target is clamped to the 32-bit file range; a failed seek shows only in the position
    // returned.
    if (to < 0)
        to = 0;
    if (to > 0xFFFFFFFFL)
        to = 0xFFFFFFFFL;
    fat_file_seek(*f, uint32_t(to));
    return long(fat_file_tell(*f));
}

long ft_ftell(ft_file *f) { return f ? long(fat_file_tell(*f)) : -1; }

// Picks the first non-folder entry whose extension matches ".ttf" under fat_name_equal. The loop
// stops at an empty name, and a path that would not fit in g_path is skipped.
const char *font_file_path()
{
    char dir_path[8];
    std::snprintf(dir_path, sizeof dir_path, "%c:font", drive_letter);
    g_path[0] = 0;
    fat_dir d;
    if (fat_dir_open(d, dir_path) != fat_ok)
        return g_path;
    static fat_dirent e;
    while (fat_dir_next(d, e) == fat_ok && e.name[0]) {
        if (e.attr & fat_attr_dir)
            continue;
        const char *dot = std::strrchr(e.name, '.');
        size_t dir_len = std::strlen(dir_path), name_len = std::strlen(e.name);
        if (dot && fat_name_equal(dot, ".ttf") && dir_len + 1 + name_len < sizeof g_path) {
            std::memcpy(g_path, dir_path, dir_len);
            g_path[dir_len] = '/';
            std::memcpy(g_path + dir_len + 1, e.name, name_len + 1);
            break;
        }
    }
    fat_dir_close(d);
    return g_path;
}

// Size 0 or 65 gives the screen font. On the first call for size 20, the font data is loaded and
// the font is opened; if that fails, size 20 keeps returning the screen font without retrying.
const gui::font *font_get(int size)
{
    if (size < 1 || size > 64)
        return screen_font();
    if (!g_fonts[size] && !g_font_failed[size]) {
        const uint8_t *data = font_data();
        g_fonts[size] = data ? gui::font_open_memory(data, g_font_size, size) : nullptr;
        // Remember the failure: the font search is not repeated on every call.
        g_font_failed[size] = g_fonts[size] == nullptr;
    }
    return g_fonts[size] ? g_fonts[size] : screen_font();
}

void fonts_create()
{
    for (int i = 0; i < font_table_count; i++)
        font_table[i] = font_get(10 + 2 * i);
    font_large = font_get(30);
    // Entry 0 aliases the 30 px font and is null if that font failed.
    g_fonts[0] = g_fonts[30];
}

void ch_icons_load()
{
    if (g_icons_loaded)
        return;
    g_icons_loaded = true;
    g_icon_count = 0;
    char dir_path[32];
    std::snprintf(dir_path, sizeof dir_path, "%c:res/ch_icons", drive_letter);
    // The folder is read through the toolkit's driver, so folder names arrive with a leading "/".
    gui::fs_dir *d = gui::fs_dir_open(dir_path);
    if (!d)
        return;
    char name[icon_name_max];
    while (g_icon_count < icons_max && gui::fs_dir_read(d, name, sizeof name) && name[0]) {
        if (name[0] == '/' || !ends_with_png(name))
            continue; // folders start with '/'
        // The whole 256-byte buffer is copied, which is exactly one row.
        std::memcpy(g_icon_names[g_icon_count++], name, sizeof name);
    }
    gui::fs_dir_close(d);
    // strcmp orders by byte value, so uppercase names sort before lowercase ones.
    std::qsort(g_icon_names, size_t(g_icon_count), icon_name_max, compare_names);
}

int ch_icons_count() { return g_icon_count; }

const char *ch_icon_name(int index)
{
    return index >= 0 && index < g_icon_count ? g_icon_names[index] : nullptr;
}

const char *ch_icon_path(int index)
{
    const char *name = ch_icon_name(index);
    // Only the first 256 bytes of g_path are used, so a longer path is cut. An index outside the
    // list gives the blank icon's path.
    std::snprintf(g_path, icon_path_max, "%c:res/ch_icons/%s", drive_letter,
                  name ? name : "!blank.png");
    return g_path;
}

gui::image *img_load_decoded(const char *path)
{
    size_t size = 0;
    uint8_t *data = gui::fs_read_all(path, &size);
    if (!data)
        return nullptr;
    gui::image *img = gui::image_decode_png(data, size);
    // The raw file bytes are freed here whether or not decoding succeeded.
    std::free(data);
    return img;
}

void resdisk_reset_caches()
{
    // Starts at 1 because entry 0 aliases entry 30; closing it too would close that font twice.
    for (int i = 1; i < font_sizes; i++)
        if (g_fonts[i])
            gui::font_close(g_fonts[i]);
    std::memset(g_fonts, 0, sizeof g_fonts);
    std::memset(g_font_failed, 0, sizeof g_font_failed);
    std::free(g_font_data);
    g_font_data = nullptr;
    g_font_size = 0;
    g_font_data_tried = false;
    // font_table and font_large point at the fonts just closed, so they are cleared as well.
    std::memset(font_table, 0, sizeof font_table);
    font_large = nullptr;
    g_icon_count = 0;
    g_icons_loaded = false;
}
