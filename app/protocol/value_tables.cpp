// Effect types, filter type words and the meter scale.
#include "app/protocol/value_text.h"

#include <array>

#include "app/protocol/lang.h"

namespace {

struct effect_desc {
    const char *name;
    const char *label1;
    int max1;
    const char *label2;
    int default1, default2; // what loading the type sets its parameters to
};

// One table for the effect types: the page, the simulated mixer and the scene
// tool all read it. Parameter 2 ranges 0..100 for every type.
const effect_desc k_effects[32] = {
    {"大厅混响", "混响预延时", 30, "混响时间", 0, 78},
    {"房间混响", "混响预延时", 30, "混响时间", 0, 25},
    {"板式混响", "混响预延时", 30, "混响时间", 0, 40},
    {"人声混响1", "混响预延时", 30, "混响时间", 10, 20},
    {"人声混响2", "混响预延时", 30, "混响时间", 15, 30},
    {"人声回声1", "回声延时", 68, "回声次数", 40, 30},
    {"人声回声2", "回声延时", 68, "回声次数", 60, 40},
    {"延时1", "回声延时", 135, "回声次数", 80, 30},
    {"延时2", "回声延时", 135, "回声次数", 100, 40},
    {"调制延迟", "回声延时", 135, "回声次数", 60, 30},
    {"门限混响", "混响延时", 100, "回声延时", 10, 20},
    {"音高变化", "斜率", 63, "深度", 32, 50},
    {"合唱", "频率", 42, "深度", 10, 50},
    {"移相", "频率", 63, "深度", 20, 50},
    {"镶边", "频率", 63, "深度", 15, 50},
    {"颤音", "频率", 127, "深度", 40, 50},
    {"大厅混响", "混响预延时", 30, "混响时间", 0, 78},
    {"房间混响", "混响预延时", 30, "混响时间", 0, 25},
    {"板式混响", "混响预延时", 30, "混响时间", 0, 40},
    {"人声混响1", "混响预延时", 30, "混响时间", 10, 20},
    {"人声混响2", "混响预延时", 30, "混响时间", 15, 30},
    {"人声回声1", "回声延时", 68, "回声次数", 40, 30},
    {"人声回声2", "回声延时", 68, "回声次数", 60, 40},
    {"延时1", "回声延时", 135, "回声次数", 80, 30},
    {"延时2", "回声延时", 135, "回声次数", 100, 40},
    {"早期反射", "混响延时", 100, "回声次数", 10, 30},
    {"门限混响", "混响延时", 100, "回声次数", 10, 20},
    {"人声增强", "频率", 42, "混合比例", 10, 50},
    {"镶边", "频率", 63, "混合比例", 15, 50},
    {"交响乐", "回声延时", 42, "回声次数", 20, 40},
    {"失真", "频率", 63, "深度", 30, 50},
    {"节拍延时", "回声延时", 135, "回声次数", 100, 40},
};

const effect_desc *effect(int type)
{
    return type >= 1 && type <= 32 ? &k_effects[type - 1] : nullptr;
}

// High-pass words by slope and family; the low-pass words are one higher.
const uint16_t k_filter_words[FILTER_SLOPES][FILTER_FAMILIES] = {
    {8, 10, 12}, {14, 16, 18}, {20, 22, 24}, {46, 48, 50}, {52, 54, 56}, {58, 60, 62}, {26, 28, 30},
};

} // namespace

const char *effect_type_name(int type)
{
    const effect_desc *e = effect(type);
    return e ? lang_text(e->name) : "";
}

const char *effect_param1_label(int type)
{
    const effect_desc *e = effect(type);
    return lang_text(e ? e->label1 : "未定义");
}

const char *effect_param2_label(int type)
{
    const effect_desc *e = effect(type);
    return lang_text(e ? e->label2 : "未定义");
}

int effect_param1_max(int type)
{
    const effect_desc *e = effect(type);
    return e ? e->max1 : 0;
}

int effect_param2_max(int type) { return effect(type) ? 100 : 0; }

bool effect_param_defaults(int type, int *param1, int *param2)
{
    const effect_desc *e = effect(type);
    if (!e)
        return false;
    *param1 = e->default1;
    *param2 = e->default2;
    return true;
}

uint16_t filter_word(int table, int slope, int family)
{
    if (table < 0 || table > 1 || slope < 0 || slope >= FILTER_SLOPES || family < 0 ||
        family >= FILTER_FAMILIES)
        return 0;
    return uint16_t(k_filter_words[slope][family] + table);
}

bool filter_decode(int table, uint16_t word, int *slope, int *family)
{
    for (int s = 0; s < FILTER_SLOPES; s++)
        for (int f = 0; f < FILTER_FAMILIES; f++)
            if (filter_word(table, s, f) == word) {
                *slope = s;
                *family = f;
                return true;
            }
    return false;
}

namespace {

// The meter byte is dB relative to full scale. Lowest level of each of the 12
// segments, as on a console's LED meter: -60 (signal present), -48 .. -12 in
// 6 dB steps (-18 being the usual nominal level), then -9, -6, -3 for the
// headroom, and 0 dB and above lights the top (clip) segment. Below -60 the
// meter stays dark.
constexpr int k_meter_floor[12] = {-60, -48, -42, -36, -30, -24, -18, -12, -9, -6, -3, 0};

constexpr std::array<uint8_t, 256> build_meter_table()
{
    std::array<uint8_t, 256> t {};
    for (int b = 0; b < 256; b++) {
        int db = b < 128 ? b : b - 256;
        uint8_t seg = 0;
        for (int s = 0; s < 12; s++)
            if (db >= k_meter_floor[s])
                seg = uint8_t(s + 1);
        t[b] = seg;
    }
    return t;
}

} // namespace

const std::array<uint8_t, 256> meter_segment_table = build_meter_table();

int meter_segment(int level_db)
{
    if (level_db < -128)
        level_db = -128;
    if (level_db > 127)
        level_db = 127;
    return meter_segment_table[uint8_t(level_db)];
}
