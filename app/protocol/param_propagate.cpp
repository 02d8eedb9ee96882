// param_set and param_set_quiet: a local change and everything that follows from
// it (linked input and output pairs, fixed stereo strips with their pair modes,
// the main outputs' solo pair, mute groups, channel groups), and the membership,
// link and solo helpers built on them.
#include "app/protocol/param_links.h"

#include "app/protocol/param_meta.h"
#include "app/protocol/param_store.h"
#include "app/protocol/store_hooks.h"
#include "app/protocol/strips.h"

// This is a depth counter rather than a flag, so a param_set reached from inside a param_set_quiet
// (for example through member_bit_set) stays quiet until the outermost quiet call returns.
static int quiet_depth;

bool param_quiet_active() { return quiet_depth > 0; }

// Reports the value now in the store, not the value that was requested, and only when no quiet
// call is running and a page hook is installed.
static void announce(param_id id)
{
    if (quiet_depth == 0 && id <= ID_LAST && g_store_hooks.page_param)
        g_store_hooks.page_param(id, param_get(id), false);
}

static void write_announce(param_id id, uint16_t value)
{
    if (id > ID_LAST)
        return;
    param_write(id, value);
    announce(id);
}

// A strip number as (type, index) for inputs, effects and outputs; false for DCAs
// and numbers out of range. Mute-group members are resolved by the numbering
// itself, not by the layers: a member in no layer (the main outputs) still counts.
static bool strip_channel(strip_no s, unsigned *type, unsigned *index)
{
    // Relies on the strip numbering order inputs, effects, outputs, DCAs. For example,
    // STRIP_FX_BASE + 2 gives (CH_FX, 2).
    if (s < STRIP_FX_BASE) {
        *type = CH_INPUT;
        *index = s - STRIP_INPUT_BASE;
    } else if (s < STRIP_OUTPUT_BASE) {
        *type = CH_FX;
        *index = s - STRIP_FX_BASE;
    } else if (s < STRIP_DCA_BASE) {
        *type = CH_OUTPUT;
        *index = s - STRIP_OUTPUT_BASE;
    } else {
        return false;
    }
    return true;
}

static bool in_input_send_set(unsigned k)
{
    // These codes are not copied across a linked input pair; they go through the fixed-pair rules
    // below instead, or are written plainly.
    return (k >= 13 && k <= 18) || k == 29 || k == 30 || (k >= 33 && k <= 36);
}

static void set_input(unsigned L, unsigned k, param_id id, uint16_t v)
{
    // A link covers both strips of a pair (L & ~1 and L | 1). Every copied code is written to both
    // strips and announced for both.
    if (link_get(CH_INPUT, L) && !in_input_send_set(k) && k != PC_IN_PAN) {
        write_announce(id_of(CH_INPUT, L & ~1u, k), v);
        write_announce(id_of(CH_INPUT, L | 1u, k), v);
        return;
    }
    // Only the fixed stereo strips have a role; any other strip is written plainly.
    uint8_t role = strip_link_role(CH_INPUT, L);
    if (role != ROLE_FIRST && role != ROLE_SECOND) {
        write_announce(id, v);
        return;
    }
    bool first = role == ROLE_FIRST;
    param_id partner = id_of(CH_INPUT, first ? L + 1 : L - 1, k);
    uint16_t self_v = v, partner_v = v;
    // The first strip's rows that give it 0 and the partner the value show the
    // partner's id instead of its own.
    bool show_partner = false;
    // Codes 13 to 18 follow the pair mode of field k - 13. Mode 1 keeps the value on the first
    // strip and gives the second 0, mode 2 does the reverse, and modes 0 and 3 give both strips
    // the value. For example, setting strip 26 with mode 2 writes 0 to 26 and v to 27.
    if (k >= 13 && k <= 18) {
        unsigned mode = pair_mode(L, k - 13);
        if (mode == 1) {
            self_v = first ? v : 0;
            partner_v = first ? 0 : v;
        } else if (mode == 2) {
            self_v = first ? 0 : v;
            partner_v = first ? v : 0;
            show_partner = first;
        }
    } else if (k == 29 || k == 31) {
        partner_v = 0;
    } else if (k == 30 || k == 32) {
        self_v = first ? 0 : v;
        partner_v = first ? v : 0;
        show_partner = first;
    }
    // Uses param_write so that only one of the two ids is announced after both words are stored.
    param_write(id, self_v);
    if (partner <= ID_LAST)
        param_write(partner, partner_v);
    announce(show_partner ? partner : id);
}

static void set_output(unsigned L, unsigned k, param_id id, uint16_t v)
{
    // Needs either a link or a fixed-pair role; otherwise the output is written plainly.
    if (!link_get(CH_OUTPUT, L) && strip_link_role(CH_OUTPUT, L) == ROLE_NONE) {
        write_announce(id, v);
        return;
    }
    unsigned P = L & ~1u, O = L | 1u;
    bool even = L == P;
    // A solo change on the solo code that matches the strip's side is mirrored crosswise. For
    // example, L = 5 with SOLO2 writes output 4's SOLO and output 5's SOLO2, and both are
    // announced.
    if ((k == PC_OUT_SOLO && even) || (k == PC_OUT_SOLO2 && !even)) {
        write_announce(id_of(CH_OUTPUT, P, PC_OUT_SOLO), v);
        write_announce(id_of(CH_OUTPUT, O, PC_OUT_SOLO2), v);
    } else if (k == PC_OUT_SOLO) { // odd channel's 84
        param_write(id_of(CH_OUTPUT, O, PC_OUT_SOLO), v);
        param_write(id_of(CH_OUTPUT, P, PC_OUT_SOLO2), v);
    } else if (k == PC_OUT_SOLO2) { // even channel's 85
        param_write(id_of(CH_OUTPUT, P, PC_OUT_SOLO2), v);
        param_write(id_of(CH_OUTPUT, O, PC_OUT_SOLO), v);
    } else {
        write_announce(id_of(CH_OUTPUT, P, k), v);
        write_announce(id_of(CH_OUTPUT, O, k), v);
    }
}

static bool group_on(unsigned type, unsigned g)
{
    return param_get(id_of(type, g, type == CH_MUTE_GROUP ? PC_MG_ON : PC_GRP_ON)) != 0;
}

static void set_mute_group(unsigned g, unsigned k, param_id id, uint16_t v)
{
    // The group's own word is always stored; only a change to its on code touches the members.
    write_announce(id, v);
    if (k != PC_MG_ON)
        return;
    // Members are read from the mute group's bits. DCA members are skipped because strip_channel
    // rejects them.
    for (strip_no s = 0; s < STRIP_COUNT; s++) {
        unsigned type, index;
        if (!group_member(CH_MUTE_GROUP, g, s) || !strip_channel(s, &type, &index))
            continue;
        param_id on_id = id_of(type, index, PCODE_MUTE);
        // Switching the group on writes 0 to each member's PCODE_MUTE.
        if (v != 0) {
            write_announce(on_id, 0);
            continue;
        }
        // Switching the group off writes 1, unless the member already reads 0 and another group
        // among indices 0 to 2 that is on also contains it.
        bool held = false;
        if (param_get(on_id) == 0)
            for (unsigned other = 0; other < 3 && !held; other++)
                held = other != g && group_on(CH_MUTE_GROUP, other) &&
                       group_member(CH_MUTE_GROUP, other, s);
        if (!held)
            write_announce(on_id, 1);
    }
}

static void set_channel_group(unsigned g, unsigned k, param_id id, uint16_t v)
{
    write_announce(id, v);
    if (k != PC_GRP_ON)
        return;
    // Only strips 0 to 31 are examined, and each one is used as an input index for its phantom
    // code.
    for (strip_no s = 0; s < 32; s++) {
        if (!group_member(CH_GROUP, g, s))
            continue;
        param_id phantom = id_of(CH_INPUT, s, PC_IN_PHANTOM);
        // Switching the group on copies the group's value to each member's phantom code.
        if (v != 0) {
            write_announce(phantom, v);
            continue;
        }
        // Switching the group off clears the phantom code, unless it is set and another channel
        // group that is on also contains the strip.
        bool held = false;
        if (param_get(phantom) != 0)
            for (unsigned other = 0; other < GROUP_COUNT && !held; other++)
                held = other != g && group_on(CH_GROUP, other) && group_member(CH_GROUP, other, s);
        if (!held)
            write_announce(phantom, 0);
    }
}

static void set_with_rules(param_id id, uint16_t value)
{
    if (id > ID_LAST)
        return;
    // Dispatches on the strip type from the id's metadata record. Types without propagation rules
    // are written and announced as they are.
    unsigned type = meta_chan_type(id);
    unsigned index = meta_chan_index(id);
    unsigned code = meta_param_code(id);
    switch (type) {
    case CH_INPUT: set_input(index, code, id, value); break;
    case CH_OUTPUT: set_output(index, code, id, value); break;
    case CH_MUTE_GROUP: set_mute_group(index, code, id, value); break;
    case CH_GROUP: set_channel_group(index, code, id, value); break;
    default: write_announce(id, value); break;
    }
}

void param_set(param_id id, uint16_t value) { set_with_rules(id, value); }

void param_set_quiet(param_id id, uint16_t value)
{
    // quiet_depth stays raised for the whole chain, so every announce reached by this call is
    // suppressed.
    quiet_depth++;
    set_with_rules(id, value);
    quiet_depth--;
}

// ---- membership and links ---------------------------------------------------

static param_code first_member_code(unsigned type, unsigned *words)
{
    // DCAs and mute groups have four member words (64 strips); channel groups have two (32
    // strips). Other types get zero words, so member_word returns PARAM_ID_NONE for them.
    switch (type) {
    case CH_DCA: *words = 4; return PC_DCA_MEMBERS;
    case CH_MUTE_GROUP: *words = 4; return PC_MG_MEMBERS;
    case CH_GROUP: *words = 2; return PC_GRP_MEMBERS;
    default: *words = 0; return 0;
    }
}

static param_id member_word(unsigned type, unsigned group, strip_no s)
{
    unsigned words;
    param_code first = first_member_code(type, &words);
    // Strip s is bit s % 16 of member word s / 16. For example, s = 37 is bit 5 of word first + 2.
    if (s / 16 >= words)
        return PARAM_ID_NONE;
    param_id id = id_of(type, group, first + s / 16);
    return id <= ID_LAST ? id : PARAM_ID_NONE;
}

bool group_member(unsigned type, unsigned group, strip_no s)
{
    param_id id = member_word(type, group, s);
    return id != PARAM_ID_NONE && ((param_get(id) >> (s % 16)) & 1);
}

static void member_bit_set(unsigned type, unsigned group, strip_no s, bool on)
{
    param_id id = member_word(type, group, s);
    if (id == PARAM_ID_NONE)
        return;
    // Read-modify-write through param_set, so the changed word is sent and announced.
    uint16_t bit = static_cast<uint16_t>(1u << (s % 16));
    uint16_t word = param_get(id);
    param_set(id, on ? word | bit : word & ~bit);
}

void group_member_set(unsigned type, unsigned group, strip_no s, bool on)
{
    // Only DCA and mute-group membership can be changed here; other types are ignored.
    if (type != CH_DCA && type != CH_MUTE_GROUP)
        return;
    member_bit_set(type, group, s, on);
    unsigned ch_type, index;
    // Effects and DCAs are never mirrored; a linked input or output also sets or clears its
    // partner, index ^ 1.
    if (!strip_channel(s, &ch_type, &index) || ch_type == CH_FX)
        return;
    if (link_get(ch_type, index))
        member_bit_set(type, group, strip_no_of(ch_type, index ^ 1u), on);
}

static param_id links_word(unsigned type)
{
    // Inputs and outputs each have one links word holding one bit per pair; every other type has
    // none.
    return type == CH_INPUT ? ID_INPUT_LINKS : type == CH_OUTPUT ? ID_OUTPUT_LINKS : PARAM_ID_NONE;
}

bool link_get(unsigned type, unsigned index)
{
    param_id id = links_word(type);
    // Both strips of a pair share bit index / 2. For example, index 7 reads bit 3, the same bit as
    // index 6; indices 32 and up read false.
    if (id == PARAM_ID_NONE || index / 2 >= 16)
        return false;
    return (param_get(id) >> (index / 2)) & 1;
}

void link_set(unsigned type, unsigned index, bool on)
{
    param_id id = links_word(type);
    if (id == PARAM_ID_NONE || index / 2 >= 16)
        return;
    // Changing the bit links or unlinks both strips of the pair at once.
    uint16_t bit = static_cast<uint16_t>(1u << (index / 2));
    uint16_t word = param_get(id);
    param_set(id, on ? word | bit : word & ~bit);
}

bool link_is_first(unsigned type, unsigned index)
{
    return link_get(type, index) && index % 2 == 0;
}

unsigned pair_mode(unsigned index, unsigned b)
{
    // Each fixed pair (26/27, 28/29, 32/33) has two words of eight 2-bit fields. For example,
    // index 29 with b = 10 reads word ID_PAIR_FIELDS + 3, shifted right by 4. Any other strip
    // gives mode 0.
    if (b > 15)
        return 0;
    param_id base;
    switch (index) {
    case 26:
    case 27: base = ID_PAIR_FIELDS; break;
    case 28:
    case 29: base = ID_PAIR_FIELDS + 2; break;
    case 32:
    case 33: base = ID_PAIR_FIELDS + 4; break;
    default: return 0;
    }
    return (param_get(static_cast<param_id>(base + b / 8)) >> (2 * (b % 8))) & 3;
}

// ---- solo words ---------------------------------------------------------------

bool solo_word_on(uint16_t word) { return (word & 0x4000) == 0 && (word & 0x3FFF) != 0; }

uint16_t solo_word_switch(uint16_t word, bool on)
{
    // Keeps the top two flag bits and replaces the low 14-bit level with SOLO_ON_LEVEL or 0.
    // solo_word_on counts a word as on when bit 14 is clear and the level is nonzero.
    return static_cast<uint16_t>((word & 0xC000) | (on ? SOLO_ON_LEVEL : 0));
}

static param_id solo_id(unsigned type, unsigned index)
{
    // Main right's solo is read from its SOLO2 code. Types outside the range CH_INPUT to CH_DCA
    // have no solo id.
    if (type == CH_OUTPUT && index == OUTPUT_MAIN_R)
        return id_of(CH_OUTPUT, index, PC_OUT_SOLO2);
    if (type < CH_INPUT || type > CH_DCA)
        return PARAM_ID_NONE;
    return id_of(type, index, PCODE_SOLO);
}

bool channel_solo(unsigned type, unsigned index)
{
    param_id id = solo_id(type, index);
    return id <= ID_LAST && solo_word_on(param_get(id));
}

void channel_solo_set(unsigned type, unsigned index, bool on)
{
    param_id id = solo_id(type, index);
    if (id > ID_LAST)
        return;
    uint16_t word = solo_word_switch(param_get(id), on);
    // Writes the same word to both solo codes of a strip so that the two codes agree. Each main
    // output keeps only its own code and has the other cleared to 0.
    switch (type) {
    case CH_INPUT:
        param_set(id, word);
        param_set(id_of(CH_INPUT, index, PC_IN_SOLO2), word);
        break;
    case CH_FX:
        param_set(id, word);
        param_set(id_of(CH_FX, index, PC_FX_SOLO2), word);
        break;
    case CH_OUTPUT:
        if (index == OUTPUT_MAIN_L) {
            param_set(id, word);
            param_set(id_of(CH_OUTPUT, index, PC_OUT_SOLO2), 0);
        } else if (index == OUTPUT_MAIN_R) {
            param_set(id, word);
            param_set(id_of(CH_OUTPUT, index, PC_OUT_SOLO), 0);
        } else {
            param_set(id, word);
            param_set(id_of(CH_OUTPUT, index, PC_OUT_SOLO2), word);
        }
        break;
    default: param_set(id, word); break;
    }
}

// A DCA's solo is one word with no partner: on writes a plain 1200 and off 0, the
// flag bits dropped, so that a word reported with bit 14 set (which reads as off)
// really comes on. Switching it on first switches every other solo off.
void dca_solo_write(unsigned d, bool on)
{
    if (d >= DCA_COUNT)
        return;
    // Solo on a DCA is exclusive. Every input, effect and output solo that is on is switched off,
    // and so is the solo of every other DCA, before this DCA's word is written.
    if (on) {
        static const struct {
            unsigned type, count;
        } kinds[] = {{CH_INPUT, INPUT_COUNT}, {CH_FX, FX_COUNT}, {CH_OUTPUT, OUTPUT_COUNT}};
        for (const auto &k : kinds)
            for (unsigned i = 0; i < k.count; i++)
                if (channel_solo(k.type, i))
                    channel_solo_set(k.type, i, false);
        for (unsigned o = 0; o < DCA_COUNT; o++)
            if (o != d && channel_solo(CH_DCA, o))
                param_set(id_of(CH_DCA, o, PC_DCA_SOLO), 0);
    }
    param_set(id_of(CH_DCA, d, PC_DCA_SOLO), on ? SOLO_ON_LEVEL : 0);
}
