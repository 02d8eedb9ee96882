// Writes app/protocol/id_32ch.h, the enumeration of identifiers 0..4989 whose
// names the write traces print. Run it from the repository root after a change of
// the identifier layout:
//   build/tools/gen_id_names > app/protocol/id_32ch.h
// With --check FILE it only says (exit status 1) whether FILE is out of date.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/protocol/param_id.h"
#include "app/protocol/param_meta.h"

namespace {

constexpr int NAME_COUNT = 4990;

std::string band_name(const char *bank, unsigned band, unsigned part)
{
    static const char *parts[4] = {"TYPE", "FREQ", "GAIN", "Q"};
    return std::string(bank) + std::to_string(band + 1) + "_" + parts[part];
}

std::string output_short(unsigned out)
{
    if (out == OUTPUT_MAIN_L)
        return "MAINL";
    if (out == OUTPUT_MAIN_R)
        return "MAINR";
    return "AUX" + std::to_string(out + 1);
}

std::string input_code_name(unsigned c)
{
    static const char *fixed[] = {
        "RAW0",         "PHANTOM", "GATE_ON", "GATE_THRESH", "RAW4", "GATE_ATTACK", "GATE_RATIO",
        "GATE_RELEASE", "GAIN",    "PHASE",   "ON",          "PAN",  "FADER",
    };
    if (c <= 12)
        return fixed[c];
    if (c <= 30)
        return "SEND_" + output_short(c - 13);
    if (c == 31)
        return "SOLO";
    if (c == 32)
        return "SOLO2";
    if (c <= 36)
        return "SEND_FX" + std::to_string(c - 33 + 1);
    static const char *mid[] = {
        "SW37",         "DELAY",       "COMP_ON",  "COMP_RATIO", "COMP_ATTACK",
        "COMP_RELEASE", "COMP_THRESH", "RAW44",    "COMP_GAIN",  "EQ_ON",
        "SW47",         "HPF_TYPE",    "HPF_FREQ", "LPF_TYPE",   "LPF_FREQ",
    };
    if (c <= 51)
        return mid[c - 37];
    return band_name("EQ", (c - 52) / 4, (c - 52) % 4);
}

std::string output_code_name(unsigned c)
{
    static const char *fixed[] = {
        "FADER",    "PHASE",      "ON",          "FBC",          "RAW76",       "DELAY",
        "COMP_ON",  "COMP_RATIO", "COMP_ATTACK", "COMP_RELEASE", "COMP_THRESH", "COMP_GAIN",
        "SOLO",     "SOLO2",      "SW86",        "EQ_ON",        "SW88",        "HPF_TYPE",
        "HPF_FREQ", "LPF_TYPE",   "LPF_FREQ",
    };
    if (c <= 92)
        return fixed[c - 72];
    if (c <= 120)
        return band_name("PEQ", (c - 93) / 4, (c - 93) % 4);
    return band_name("GEQ", (c - 121) / 4, (c - 121) % 4);
}

std::string fx_code_name(unsigned c)
{
    if (c == 181)
        return "FADER";
    if (c == 182)
        return "ON";
    if (c <= 200)
        return "SEND_" + output_short(c - 183);
    static const char *fixed[] = {
        "SOLO", "SOLO2", "EQ_ON", "SW204", "HPF_TYPE", "HPF_FREQ", "LPF_TYPE", "LPF_FREQ",
    };
    if (c <= 208)
        return fixed[c - 201];
    if (c <= 228)
        return band_name("EQ", (c - 209) / 4, (c - 209) % 4);
    if (c == 229)
        return "TYPE";
    return "PARAM" + std::to_string(c - 230 + 1);
}

void name_run(std::vector<std::string> &names, unsigned first, unsigned last,
              const std::string &prefix, unsigned number_from = 1)
{
    for (unsigned id = first; id <= last; id++)
        names[id] = prefix + std::to_string(id - first + number_from);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> names(NAME_COUNT);
    auto put = [&names](param_id id, const std::string &name) {
        if (id < NAME_COUNT)
            names[id] = name;
    };

    // Channel blocks, cross-checked against the metadata records.
    int mismatches = 0;
    auto check = [&mismatches](param_id id, unsigned type, unsigned index, unsigned code) {
        if (meta_chan_type(id) != 0 &&
            (meta_chan_type(id) != type || meta_chan_index(id) != index ||
             meta_param_code(id) != code)) {
            std::fprintf(stderr, "metadata of id %u disagrees with the layout\n", id);
            mismatches++;
        }
    };
    for (unsigned i = 0; i < INPUT_COUNT; i++)
        for (unsigned c = 0; c <= 71; c++) {
            param_id id = id_of(CH_INPUT, i, c);
            check(id, CH_INPUT, i, c);
            put(id, "ID_IN" + std::to_string(i + 1) + "_" + input_code_name(c));
        }
    for (unsigned o = 0; o < OUTPUT_COUNT; o++)
        for (unsigned c = 72; c <= 180; c++) {
            param_id id = id_of(CH_OUTPUT, o, c);
            check(id, CH_OUTPUT, o, c);
            put(id, "ID_" + output_short(o) + "_" + output_code_name(c));
        }
    for (unsigned f = 0; f < FX_COUNT; f++)
        for (unsigned c = 181; c <= 233; c++) {
            param_id id = id_of_fx(f, c);
            check(id, CH_FX, f, c);
            put(id, "ID_FX" + std::to_string(f + 1) + "_" + fx_code_name(c));
        }

    // Single parameters; none of these may repeat a name of param_id.h.
    names[0] = "ID_GLOBAL0";
    names[1] = "ID_HEARTBEAT";
    name_run(names, 2, 52, "ID_SPECTRUM1_", 0);
    names[2511] = "ID_G2511_SWITCH";
    names[2513] = "ID_G2513_FREQ";
    names[2514] = "ID_G2514_LEVEL";
    name_run(names, 2515, 2532, "ID_LEVEL_");
    name_run(names, 2533, 2554, "ID_ASSIGN_A");
    name_run(names, 2565, 2584, "ID_ASSIGN_B");
    name_run(names, 2597, 2660, "ID_PERCENT_");
    name_run(names, 2661, 2692, "ID_SWITCH_");
    name_run(names, 2693, 2726, "ID_ASSIGN_C");
    name_run(names, 2854, 2879, "ID_SPECTRUM2_", 0);
    names[4852] = "ID_G4852_RAW";
    names[4853] = "ID_HEADPHONE_LEVEL";
    name_run(names, 4855, 4872, "ID_ASSIGN_D");
    names[4979] = "ID_CURRENT_SCENE";
    names[NAME_COUNT - 1] = "ID_M0_END";
    for (int id = 0; id < NAME_COUNT; id++)
        if (names[id].empty())
            names[id] = "ID_UNUSED_" + std::to_string(id);

    std::string out = "// Generated by tools/gen_id_names.cpp; do not edit by hand.\n"
                      "// Identifiers 0..4989 by name, read at run time for the write traces.\n"
                      "#pragma once\n\n"
                      "typedef enum {\n";
    for (int id = 0; id < NAME_COUNT; id++)
        out += "    " + names[id] + ", // " + std::to_string(id) + "\n";
    out += "} id_32ch;\n";

    if (argc == 3 && std::strcmp(argv[1], "--check") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream have;
        have << in.rdbuf();
        if (have.str() != out) {
            std::fprintf(stderr, "%s is out of date; run gen_id_names again\n", argv[2]);
            return 1;
        }
        return mismatches ? 1 : 0;
    }
    std::fputs(out.c_str(), stdout);
    return mismatches ? 1 : 0;
}
