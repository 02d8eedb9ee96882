/*
 * Maps a (channel type, index, code) address to a flat identifier as base + stride * index + code,
 * with a base and stride for each type. The fader, mute and solo aliases are first rewritten to
 * the type's own codes. Effects span three blocks, so id_of_fx picks the block by code.
 */
#include "app/protocol/param_id.h"

param_id id_of_fx(unsigned index, param_code code)
{
    if (code == PC_FX_VALUE)
        return param_id(5126 + index);
    if (code >= 181 && code <= 202)
        return param_id(4692 + 22 * index + code);
    // 235 is not an effect code but follows the block formula all the same.
    if (code >= 203 && code <= 235)
        return param_id(2524 + 31 * index + code);
    return PARAM_ID_NONE;
}

param_id id_of(unsigned type, unsigned index, param_code code)
{
    switch (type) {
    case CH_INPUT:
        if (code == PCODE_FADER)
            code = PC_IN_FADER;
        else if (code == PCODE_MUTE)
            code = PC_IN_ON;
        else if (code == PCODE_SOLO)
            code = PC_IN_SOLO;
        // Input 0's fader: 63 + 0 + 12 = 75.
        return param_id(63 + 72 * index + code);
    case CH_FX:
        if (code == PCODE_FADER)
            code = PC_FX_FADER;
        else if (code == PCODE_MUTE)
            code = PC_FX_ON;
        else if (code == PCODE_SOLO)
            code = PC_FX_SOLO;
        return id_of_fx(index, code);
    case CH_OUTPUT:
        if (code == PCODE_FADER)
            code = PC_OUT_FADER;
        else if (code == PCODE_MUTE)
            code = PC_OUT_ON;
        else if (code == PCODE_SOLO)
            code = PC_OUT_SOLO;
        return param_id(2818 + 109 * index + code);
    case CH_DCA:
        if (code == PCODE_FADER)
            code = PC_DCA_FADER;
        else if (code == PCODE_MUTE)
            code = PC_DCA_MUTE;
        else if (code == PCODE_SOLO)
            code = PC_DCA_SOLO;
        return param_id(4756 + 9 * index + code);
    // Mute groups and channel groups take the code as given, with no alias rewrite.
    case CH_MUTE_GROUP: return param_id(4820 + 5 * index + code);
    case CH_GROUP: return param_id(4856 + 3 * index + code);
    default: return PARAM_ID_NONE;
    }
}
