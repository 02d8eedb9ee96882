/*
 * Holds the registered language list and the current record. lang_startup registers lang_list,
 * takes a code from the settings file or else the environment, and selects it. lang_text searches
 * the current table linearly. It falls back to the first record's table when the current record
 * has none, and to the Chinese key itself when no row matches. lang_load and lang_choose return
 * static buffers that each call overwrites.
 */
#include "app/protocol/lang.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/ini.h"

bool lang_en = false;

namespace {

const lang_record *registered = nullptr;
const lang_record *current = nullptr;

const char *search(const lang_row *rows, const char *zh)
{
    // Rows whose text is null are skipped, so their keys fall through to the Chinese original.
    for (const lang_row *r = rows; r && r->key; r++)
        if (r->text && std::strcmp(r->key, zh) == 0)
            return r->text;
    return nullptr;
}

} // namespace

int lang_register(const lang_record *list)
{
    if (!list || !list[0].code)
        return -1;
    registered = list;
    current = &list[0];
    return 0;
}

int lang_select(const char *code)
{
    if (!registered || !code)
        return -1;
    for (const lang_record *r = registered; r->code; r++) {
        if (std::strcmp(r->code, code) == 0) {
            current = r;
            return 0;
        }
    }
    return -1;
}

const char *lang_text(const char *zh)
{
    if (!current || !zh)
        return zh;
    const lang_row *rows = current->table ? current->table : registered[0].table;
    const char *t = search(rows, zh);
    return t ? t : zh;
}

const char *lang_load()
{
    static char value[12];
    ini_get(native_cfg_path, "app", "LANG", "", value, sizeof value);
    if (!value[0])
        std::strcpy(value, "zh-cn");
    return value;
}

bool lang_save(const char *code) { return ini_set(native_cfg_path, "app", "LANG", code); }

const char *lang_of_locale()
{
    // The first of these that is set and not empty names the locale, as the C
    // library reads them for messages.
    const char *locale = nullptr;
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char *v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (!locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0 ||
        std::strncmp(locale, "C.", 2) == 0)
        return "zh-cn";
    // Example: "zh_CN.UTF-8" gives "zh-cn". For "zho_XX" the third character is 'o', so the result
    // is "en".
    if (std::strncmp(locale, "zh", 2) == 0 &&
        (locale[2] == 0 || locale[2] == '_' || locale[2] == '.' || locale[2] == '@'))
        return "zh-cn";
    return "en";
}

const char *lang_choose()
{
    static char value[12];
    ini_get(native_cfg_path, "app", "LANG", "", value, sizeof value);
    if (!value[0])
        std::strcpy(value, lang_of_locale());
    return value;
}

void lang_startup()
{
    lang_register(lang_list);
    const char *code = lang_choose();
    lang_select(code);
    // lang_en follows the chosen code whether or not lang_select found a record for it.
    lang_en = std::strcmp(code, "en") == 0;
}
