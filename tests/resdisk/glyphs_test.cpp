// Every Chinese character the program can show has a glyph in the UI font of the disk:
// those of the string literals of the sources (the language table included) and of the
// channel icon names. FreeType reads the font through the ft_* file functions.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/resdisk.h"
#include "tests/resdisk/helpers.h"

using namespace resdisk_test;
namespace fs = std::filesystem;

namespace {

// True for code points in the ranges from CJK radicals through unified ideographs, compatibility
// ideographs, CJK compatibility forms, halfwidth and fullwidth forms, and the supplementary
// ideographic plane.
bool is_cjk(uint32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x2FFFF);
}

// Decodes UTF-8 text; invalid bytes are skipped.
std::vector<uint32_t> code_points(const std::string &s)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        uint8_t c = uint8_t(s[i]);
        // The sequence length comes from the lead byte. A continuation byte, or a lead byte of
        // 0xF8 or above, gives 0.
        int n = c < 0x80             ? 1
                : (c & 0xE0) == 0xC0 ? 2
                : (c & 0xF0) == 0xE0 ? 3
                : (c & 0xF8) == 0xF0 ? 4
                                     : 0;
        // A bad lead byte, or a sequence cut off by the end of the text, is skipped one byte at a
        // time.
        if (n == 0 || i + size_t(n) > s.size()) {
            i++;
            continue;
        }
        // The lead byte keeps 7-n payload bits (mask 0x7F>>n), and each continuation byte adds six
        // more. For example, E4 B8 BB gives 0x04, then 0x138, then 0x4E3B.
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; k++)
            cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
        out.push_back(cp);
        i += size_t(n);
    }
    return out;
}

// The string literals of a C++ source (comments and character literals skipped).
std::vector<std::string> literals(const std::string &src)
{
    std::vector<std::string> out;
    size_t i = 0, n = src.size();
    while (i < n) {
        // Both comment forms are skipped. A line comment stops at its newline, which the final
        // branch then steps over.
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos)
                break;
        } else if (src.compare(i, 2, "/*") == 0) {
            i = src.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
        } else if (src[i] == 'R' && i + 1 < n && src[i + 1] == '"') {
            size_t open = src.find('(', i + 2);
            if (open == std::string::npos)
                break;
            std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            size_t end = src.find(close, open);
            if (end == std::string::npos)
                break;
            out.push_back(src.substr(open + 1, end - open - 1));
            i = end + close.size();
        } else if (src[i] == '"' || src[i] == '\'') {
            // Character literals are scanned the same way so that a quote inside one, like '"',
            // does not open a string, but only double-quoted literals are kept. A backslash copies
            // itself and the next character, so an escaped quote does not end the literal and
            // escapes stay undecoded.
            char q = src[i++];
            std::string lit;
            while (i < n && src[i] != q && src[i] != '\n') {
                if (src[i] == '\\' && i + 1 < n)
                    lit += src[i++];
                lit += src[i++];
            }
            // Steps past the closing quote, or past the newline of an unterminated literal.
            i++;
            if (q == '"')
                out.push_back(lit);
        } else {
            i++;
        }
    }
    return out;
}

// A FreeType stream over ft_fopen/ft_fread/ft_fseek, as the program feeds FreeType.
unsigned long stream_read(FT_Stream s, unsigned long offset, unsigned char *buffer,
                          unsigned long count)
{
    ft_file *f = static_cast<ft_file *>(s->descriptor.pointer);
    // FreeType calls this with count zero for a bare seek, where 0 means success and non-zero
    // failure. For a real read it expects the number of bytes read, 0 on failure.
    if (ft_fseek(f, long(offset), 0) != long(offset))
        return count == 0 ? 1 : 0;
    return count ? ft_fread(buffer, 1, count, f) : 0;
}

void stream_close(FT_Stream s) { ft_fclose(static_cast<ft_file *>(s->descriptor.pointer)); }

} // namespace

TEST(Glyphs, EveryChineseTextOfTheProgramHasGlyphs)
{
    mounted_image m(builtin_copy());
    ASSERT_EQ(m.mount_result, fat_ok);
    // Characters and one place each is used.
    std::map<uint32_t, std::string> used;
    fs::path root = source_dir();
    int sources = 0;
    // Only these top folders are scanned, and any that is absent is skipped. Each character keeps
    // the first place it was seen, since emplace never replaces an entry.
    for (const char *top : {"app", "gui", "platform", "sim"}) {
        if (!fs::exists(root / top))
            continue;
        for (auto &e : fs::recursive_directory_iterator(root / top)) {
            std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            sources++;
            std::ifstream in(e.path());
            std::stringstream ss;
            ss << in.rdbuf();
            for (auto &lit : literals(ss.str()))
                for (uint32_t cp : code_points(lit))
                    if (is_cjk(cp))
                        used.emplace(cp,
                                     fs::relative(e.path(), root).string() + ": \"" + lit + "\"");
        }
    }
    fat_dir d;
    ASSERT_EQ(fat_dir_open(d, "0:res/ch_icons"), fat_ok);
    fat_dirent e;
    // Channel icon names are shown too, so their characters must also have glyphs.
    while (fat_dir_next(d, e) == fat_ok && e.name[0])
        for (uint32_t cp : code_points(e.name))
            if (is_cjk(cp))
                used.emplace(cp, std::string("channel icon ") + e.name);
    fat_dir_close(d);
    EXPECT_GT(sources, 0);

    const char *path = font_file_path();
    ASSERT_STRNE(path, "");
    // The font is opened from the mounted disk through the same ft_* functions the program uses.
    ft_file *f = ft_fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    FT_StreamRec stream {};
    stream.descriptor.pointer = f;
    // ft_fseek returns the new position, as stream_read relies on, so seeking to the end gives the
    // file size.
    stream.size = (unsigned long)ft_fseek(f, 0, 2);
    stream.read = stream_read;
    stream.close = stream_close;
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Open_Args args {};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    FT_Face face;
    ASSERT_EQ(FT_Open_Face(lib, &args, 0, &face), 0);
    EXPECT_TRUE(face->face_flags & FT_FACE_FLAG_SCALABLE);

    std::string missing;
    for (auto &[cp, where] : used)
        if (FT_Get_Char_Index(face, cp) == 0) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", cp);
            missing += std::string("  ") + hex + " in " + where + "\n";
        }
    EXPECT_TRUE(missing.empty()) << "characters without a glyph in the UI font:\n" << missing;
    // The symbols the pages draw, and a glyph that really renders.
    for (uint32_t cp : {0xF00Du, 0xF053u, 0xF054u, 0xF078u, uint32_t(u'主'), uint32_t('A')})
        EXPECT_NE(FT_Get_Char_Index(face, cp), 0u) << std::hex << cp;
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 16), 0);
    // Rendering at 16 pixels into a bitmap wider than 8 shows that the outline really draws, not
    // only that the character map has an entry.
    ASSERT_EQ(FT_Load_Char(face, u'页', FT_LOAD_RENDER), 0);
    EXPECT_GT(face->glyph->bitmap.width, 8u);
    RecordProperty("characters_checked", int(used.size()));
    // FT_Done_Face closes the client stream through stream_close, which closes the font file. The
    // stream lives on the stack until this point.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
