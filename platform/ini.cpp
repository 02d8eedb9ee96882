/*
 * Reads and rewrites INI-style settings files as text. A file is loaded whole up to a size cap,
 * split on '\n', and each line is classified as a section header, a key=value pair or other.
 * Lookup returns the first matching key inside a matching section, comparing names ASCII
 * case-insensitively, and copies its value or the default into a caller buffer. Update rebuilds
 * the text line by line, replacing the first match or inserting a new entry. It then replaces the
 * file through a temporary copy and a rename.
 */
#include "platform/ini.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

const char *const native_cfg_path = "./nativecfg.ini";

namespace {

// Settings files are tiny; anything larger is not ours.
constexpr long max_file_size = 1 << 20;

// '\n' is left out because lines are already split on it; the '\r' of CRLF files is trimmed here
// as space.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only A-Z are folded, so bytes outside ASCII in UTF-8 names must match exactly.
bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z')
            x = (unsigned char)(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = (unsigned char)(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// One line, classified. A header needs both brackets; a key line needs a non-empty
// name before '='. Everything else (comments, junk) is kept but never matches.
struct ini_line {
    enum { other, header, pair } type;
    // Both views point into the line text, so they are valid only while that text lives.
    std::string_view name; // section or key
    std::string_view value;
};

ini_line classify(std::string_view raw)
{
    std::string_view s = trim(raw);
    ini_line l {ini_line::other, {}, {}};
    if (s.empty() || s.front() == ';' || s.front() == '#')
        return l;
    // Text after ']' is ignored and a '[' without ']' stays other; e.g. "[ Net ] x" names section
    // "Net".
    if (s.front() == '[') {
        size_t close = s.find(']');
        if (close != std::string_view::npos) {
            l.type = ini_line::header;
            l.name = trim(s.substr(1, close - 1));
        }
        return l;
    }
    // Only the first '=' splits, so the value may hold more: "url = a=b" gives name url and value
    // a=b.
    size_t eq = s.find('=');
    if (eq == std::string_view::npos)
        return l;
    l.name = trim(s.substr(0, eq));
    if (l.name.empty())
        return l;
    l.type = ini_line::pair;
    l.value = trim(s.substr(eq + 1));
    return l;
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // A final line without '\n' is kept, a trailing '\n' adds no empty line, and "a\n\nb"
        // gives three lines with an empty middle one.
        size_t nl = text.find('\n');
        if (nl == std::string_view::npos) {
            lines.push_back(text);
            break;
        }
        lines.push_back(text.substr(0, nl));
        text.remove_prefix(nl + 1);
    }
    return lines;
}

int copy_out(std::string_view v, char *out, int out_size)
{
    if (!out || out_size <= 0)
        return 0;
    // Cutting at an embedded NUL keeps the returned count equal to the length of the C string;
    // e.g. value "abcdef" into 4 bytes gives "abc" and 3.
    v = v.substr(0, v.find('\0')); // callers get a C string
    size_t n = v.size() < size_t(out_size - 1) ? v.size() : size_t(out_size - 1);
    if (n)
        std::memcpy(out, v.data(), n);
    out[n] = 0;
    return int(n);
}

bool read_file(const char *path, std::string &text)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    char chunk[4096];
    size_t n;
    bool ok = true;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Passing the cap fails the whole read rather than returning a prefix.
        if (text.size() + n > size_t(max_file_size)) {
            ok = false;
            break;
        }
        text.append(chunk, n);
    }
    // A read error stops fread just as end-of-file does, so ferror tells the two apart.
    if (std::ferror(f))
        ok = false;
    std::fclose(f);
    return ok;
}

} // namespace

int ini_lookup(const char *text, size_t length, const char *section, const char *key,
               const char *def, char *out, int out_size)
{
    // Keys before any header belong to no section and never match.
    bool in_section = false;
    for (std::string_view raw :
         split_lines(std::string_view(text ? text : "", text ? length : 0))) {
        ini_line l = classify(raw);
        if (l.type == ini_line::header)
            in_section = same_name(l.name, section);
        else if (in_section && l.type == ini_line::pair && same_name(l.name, key))
            return copy_out(l.value, out, out_size);
    }
    return copy_out(def ? def : "", out, out_size);
}

int ini_get(const char *path, const char *section, const char *key, const char *def, char *out,
            int out_size)
{
    // A missing, unreadable or oversized file is treated as empty, so the default comes back.
    std::string text;
    if (!read_file(path, text))
        text.clear();
    return ini_lookup(text.data(), text.size(), section, key, def, out, out_size);
}

bool ini_set(const char *path, const char *section, const char *key, const char *value)
{
    // A line break in a name or value would smuggle extra lines into the file.
    for (const char *s : {section, key, value})
        if (std::strpbrk(s, "\r\n"))
            return false;

    std::string text;
    // A missing file is no error: text stays empty and a new file is built.
    FILE *probe = std::fopen(path, "rb");
    if (probe) {
        std::fclose(probe);
        // Never rewrite a file we could not read whole: that would lose its contents.
        if (!read_file(path, text))
            return false;
    }

    // Keep the file's own line ending.
    size_t first_nl = text.find('\n');
    // Decided by the first line break only; a file with none gets "\n".
    const char *eol =
        first_nl != std::string::npos && first_nl > 0 && text[first_nl - 1] == '\r' ? "\r\n" : "\n";
    std::string entry = std::string(key) + "=" + value;

    std::vector<std::string_view> lines = split_lines(text);
    std::string result;
    bool done = false, in_section = false;
    size_t insert_at = std::string::npos; // after the last key line of our section
    for (std::string_view raw : lines) {
        ini_line l = classify(raw);
        if (l.type == ini_line::header) {
            // Once the key is written, no later header counts as the section, so only the first
            // occurrence of the key is replaced and any later ones are kept.
            in_section = !done && same_name(l.name, section);
        } else if (in_section && !done && l.type == ini_line::pair && same_name(l.name, key)) {
            result += entry;
            result += eol;
            done = true;
            continue;
        }
        // Each kept line is re-ended with eol after dropping its own '\r', so mixed endings become
        // uniform and a final line without a newline gains one.
        result.append(raw.data(), raw.size());
        if (!raw.empty() && raw.back() == '\r')
            result.pop_back();
        result += eol;
        // insert_at follows the last header or pair of a matching section (the last one if the
        // header repeats), so a new key lands before trailing comments or blank lines.
        if (in_section && !done && (l.type == ini_line::header || l.type == ini_line::pair))
            insert_at = result.size();
    }
    if (!done) {
        if (insert_at != std::string::npos) {
            // E.g. "[a]\nx=1\n\n[b]" with key y and value 2 becomes "[a]\nx=1\ny=2\n\n[b]\n".
            result.insert(insert_at, entry + eol);
        } else {
            // With no matching section, a new header and the entry are appended at the end.
            result += "[";
            result += section;
            result += "]";
            result += eol;
            result += entry;
            result += eol;
        }
    }

    // Write beside the file and rename, so a failed write leaves the old file.
    std::string tmp = std::string(path) + ".tmp";
    // "wb" replaces any leftover temporary from an earlier attempt.
    FILE *f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(result.data(), 1, result.size(), f) == result.size();
    // fclose is checked too, since buffered data may only fail when it is flushed.
    ok = (std::fclose(f) == 0) && ok;
    // The temporary is removed on any failure, so no stray .tmp stays beside the file.
    if (!ok || std::rename(tmp.c_str(), path) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}
