/*
 * Applies the mute group rule after writes are stored, and holds the switch that makes the
 * simulator ignore write frames. sim_groups_after_write scans the stored pairs for a mute group's
 * on word. apply_group then walks every strip whose membership bit that group sets, changes its
 * channel's mute word, and collects the changed pairs for one report to every client. The
 * acknowledgement switch is a single atomic flag: the --no-acks option, the 'acks' control command
 * and sim_groups_set_acks write it, and sim_groups_writes_ignored reads it.
 */
#include "sim/sim_groups.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "app/protocol/frame.h"
#include "app/protocol/param_meta.h"
#include "sim/sim.h"

namespace {

// Starts true, so writes are taken unless --no-acks or 'acks off' has cleared it.
std::atomic<bool> acks_on {true};

constexpr unsigned HELD_GROUPS = 3; // groups whose mute holds a member muted

// The channel of a strip number; false for DCAs and numbers out of range.
bool strip_channel_of(unsigned s, unsigned *type, unsigned *index)
{
    // Strip numbers run input, FX, output, then DCA from ascending bases; for example
    // STRIP_FX_BASE + 2 gives CH_FX index 2.
    if (s < STRIP_FX_BASE) {
        *type = CH_INPUT;
        *index = s;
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

bool member(const sim_state *sim, unsigned g, unsigned s)
{
    // Membership is a bitmap of 16 strips per word: strip 20 sits in the second members word (20 /
    // 16 = 1) at bit 4 (20 % 16). An id past ID_LAST counts as not a member.
    param_id w = id_of(CH_MUTE_GROUP, g, PC_MG_MEMBERS + s / 16);
    return w <= ID_LAST && ((sim->words[w] >> (s % 16)) & 1);
}

bool group_on(const sim_state *sim, unsigned g)
{
    param_id id = id_of(CH_MUTE_GROUP, g, PC_MG_ON);
    return id <= ID_LAST && sim->words[id] != 0;
}

// Group g switched: members muted (on-switch 0) or unmuted (1) unless another
// of the first three groups that is on holds a muted member.
int apply_group(sim_state *sim, unsigned g, bool on, uint8_t *out, int room)
{
    int n = 0;
    for (unsigned s = 0; s < STRIP_COUNT && n < room; s++) {
        unsigned type, index;
        if (!member(sim, g, s) || !strip_channel_of(s, &type, &index))
            continue;
        param_id id = id_of(type, index, PCODE_MUTE);
        if (id > ID_LAST)
            continue;
        uint16_t value = on ? 0 : 1;
        // Only the first HELD_GROUPS groups can hold a strip muted, and g itself is skipped since
        // it is the group being switched off.
        if (!on && sim->words[id] == 0)
            for (unsigned other = 0; other < HELD_GROUPS; other++)
                if (other != g && group_on(sim, other) && member(sim, other, s))
                    value = 0;
        // Unchanged words are neither written nor reported, so n counts only real changes; once
        // room pairs are filled the loop stops and later members stay as they were.
        if (sim->words[id] == value)
            continue;
        sim->words[id] = value;
        frame_put16(out + 4 * n, id);
        frame_put16(out + 4 * n + 2, value);
        n++;
    }
    return n;
}

} // namespace

void sim_groups_after_write(sim_state *sim, const uint8_t *pairs, int pair_count)
{
    // Room for 60 pairs of 4 bytes, matching the room given to apply_group; each switched group
    // gets its own report.
    uint8_t report[4 * 60];
    for (int i = 0; i < pair_count; i++) {
        param_id id = frame_get16(pairs + 4 * i);
        // Only a mute group's on word matters; its new value is the second half of the pair.
        if (id > ID_LAST || meta_chan_type(id) != CH_MUTE_GROUP || meta_param_code(id) != PC_MG_ON)
            continue;
        int n =
            apply_group(sim, meta_chan_index(id), frame_get16(pairs + 4 * i + 2) != 0, report, 60);
        if (n)
            sim_report(sim, -1, report, n);
        if (sim->opt.verbose)
            printf("sim: mute group %u %s, %d member(s) changed\n", meta_chan_index(id) + 1,
                   frame_get16(pairs + 4 * i + 2) ? "on" : "off", n);
    }
}

bool sim_groups_writes_ignored() { return !acks_on.load(); }

void sim_groups_set_acks(bool on) { acks_on.store(on); }

int sim_groups_option(const char *arg)
{
    if (std::strcmp(arg, "--no-acks") != 0)
        return 0;
    acks_on.store(false);
    return 1;
}

const char *sim_groups_help()
{
    return "acks on|off                  take and acknowledge writes (on) or ignore them\n";
}

void sim_groups_usage()
{
    printf("\nFault of the mixer's writes:\n"
           "  --no-acks            ignore every write frame (nothing taken, nothing\n"
           "                       acknowledged) until the command 'acks on'\n"
           "Command:\n%s",
           sim_groups_help());
}

int sim_groups_command(const char *cmd, const char *args, std::string *reply)
{
    if (std::strcmp(cmd, "acks") != 0)
        return 0;
    while (*args == ' ' || *args == '\t')
        args++;
    char word[8] = "";
    std::sscanf(args, "%7s", word);
    if (std::strcmp(word, "on") != 0 && std::strcmp(word, "off") != 0) {
        *reply = "error: acks on|off\n";
        return -1;
    }
    // 'on' and 'off' differ at their second letter, and only 'on' has 'n' there.
    acks_on.store(word[1] == 'n');
    *reply = "ok\n";
    return 1;
}
