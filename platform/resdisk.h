// The resource disk as the program sees it: mounting drive "0:", resource paths, the file
// functions FreeType reads the font through, the application fonts, the channel icon list
// and decoding images to memory.
#pragma once
#include <cstddef>
#include <cstdint>

namespace gui {
struct font;
struct image;
} // namespace gui

// Mounts drive "0:" at once, makes it the current drive and registers it with the
// toolkit's file-system layer so that "0:res/..." paths load. False when the disk holds
// no volume (the program then runs without fonts and images from the disk).
bool resdisk_mount();
// Registration alone (the toolkit's file layer keeps the driver; calling it again is harmless).
void resdisk_register_drive();

// "0:" followed by path, in one shared buffer valid until the next call of res_path,
// font_file_path or ch_icon_path.
const char *res_path(const char *path);

// stdio-like file functions over the disk, for FreeType. FreeType's headers define these
// names as macros for the C library's functions; here they mean ours.
#undef ft_fopen
#undef ft_fclose
#undef ft_fread
#undef ft_fseek
#undef ft_ftell
struct ft_file;
ft_file *ft_fopen(const char *path, const char *mode);
int ft_fclose(ft_file *f);
size_t ft_fread(void *buffer, size_t size, size_t count, ft_file *f);
long ft_fseek(ft_file *f, long offset, int origin);
long ft_ftell(ft_file *f);

// "0:font/<first .ttf file>" (shared buffer); "" when the folder has none.
const char *font_file_path();
// The font of that pixel size (1..64), created on first use; the active screen's text font
// when the size is out of range or the font cannot be created.
const gui::font *font_get(int size);
// Fills the font table (10, 12, ..., 24 px) and the large font (30 px).
void fonts_create();
constexpr int font_table_count = 8;
extern const gui::font *font_table[font_table_count];
extern const gui::font *font_large;

// Channel icons: the sorted ".png" names of "0:res/ch_icons", read once.
void ch_icons_load();
int ch_icons_count();
// "0:res/ch_icons/<name>" (shared buffer); the blank icon for an index outside the list.
const char *ch_icon_path(int index);
// The name of an icon (no folder), null outside the list.
const char *ch_icon_name(int index);

// Reads and decodes a whole image file into a new image owned by the caller
// (gui::image_free); null when the file cannot be read or decoded.
gui::image *img_load_decoded(const char *path);

// Tests: forget the fonts and the icon list so that they are made again.
void resdisk_reset_caches();
