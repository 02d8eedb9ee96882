#include "app/protocol/lang.h"

#include <cstring>

#include "platform/ini.h"

bool lang_en = false;

namespace {

const lang_record *registered = nullptr;
const lang_record *current = nullptr;

const char *search(const lang_row *rows, const char *zh)
{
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

void lang_startup()
{
    lang_register(lang_list);
    const char *code = lang_load();
    lang_select(code);
    lang_en = std::strcmp(code, "en") == 0;
}
