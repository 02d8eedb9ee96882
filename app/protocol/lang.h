// Localised text. Every UI text in the code is its Chinese original; lang_text
// turns it into the current language when a translation exists. The language is
// read once at start; a change takes effect at the next start.
#pragma once

struct lang_row {
    const char *key;  // Chinese text, compared byte for byte; nullptr ends a table
    const char *text; // translation, or nullptr when the key is shown as it is
};

struct lang_record {
    const char *code;      // nullptr ends a list
    const lang_row *table; // nullptr: use the first registered language's table
};

constexpr int LANG_EN_ROWS = 259;
extern const lang_row lang_rows_en[LANG_EN_ROWS + 1];
extern const lang_row lang_rows_zh[2];
// The program's languages: "en" first, then "zh-cn".
extern const lang_record lang_list[3];

// True when English is selected (the stored code is exactly "en").
extern bool lang_en;

// Installs a language list and makes its first record current; -1 when the list
// or its first record is missing.
int lang_register(const lang_record *list);
// Makes the record with this code current; -1 (current unchanged) when none has it.
int lang_select(const char *code);
// The text to show for the Chinese UI text `zh` in the current language.
const char *lang_text(const char *zh);
// Key "LANG" of section "app" of the settings file, "zh-cn" when missing or empty.
// The result lives in a static buffer until the next call.
const char *lang_load();
// Stores `code` as key "LANG" of section "app"; false when the file cannot be written.
bool lang_save(const char *code);
// The language of the locale: the first non-empty of LC_ALL, LC_MESSAGES and
// LANG; a Chinese locale ("zh...") gives "zh-cn", any other language "en", and
// no locale, "C" or "POSIX" the default "zh-cn".
const char *lang_of_locale();
// The language to start in: the settings file's key when set, else the locale's.
const char *lang_choose();
// Start-up: register lang_list, select lang_choose()'s language and set lang_en.
void lang_startup();
