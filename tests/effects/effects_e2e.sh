#!/bin/sh
# The effects page, the channel information page and the aux volume link page
# end to end: kl57 in a real window under Xvfb against the simulated mixer,
# inside a private network namespace, driven with xdotool.
#   1. Brief page -> FX1; SELECT opens the program popup; tile 3 and OK write
#      program 3, and the simulator loads its effect type.
#   2. INPUT shows the channel information; a tap on input 4's card opens its
#      page; back comes back to the cards, back again to the effects page, and
#      its back to the brief page.
#   3. The same from output 1 (aux 1): INPUT, input 1's card, back, back, back.
#   4. The main output's AUX VOL LINK: tiles aux 1 and aux 3 write 5277 = 5.
# Screenshots stay in OUTDIR.
# Usage: effects_e2e.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert compare
enter_netns "$@"

rm -rf "$out"
mkdir -p "$out/run"

# Identifiers (the mixer's numbering).
PROG1=5126
TYPE_FX1=$((2524 + 229))
GAIN_IN1=$((63 + 8))
GAIN_IN4=$((63 + 72 * 3 + 8))
OUT1_COMP_ON=$((2818 + 78))
AUX_LINK=5277

start_xvfb
start_sim --log-frames --no-meters

# start_kl57 [OPTION...]: the program on the UDP link to the simulator, until
# its window shows and the full read is done.
start_kl57() {
    [ -n "$kl57_pid" ] && kill "$kl57_pid" 2>/dev/null && wait "$kl57_pid" 2>/dev/null
    full_reads=$(ctl "reads 5940")
    finished=$(grep -c 'read finished' "$out/kl57.log" 2>/dev/null || true)
    run_kl57 -link udp -connect 127.0.0.1 "$@"
    wait_for 30 above 5940 reads "$full_reads" || fail "no full read"
    # The program's side: the last answer taken in and the pages live.
    wait_for 30 sh -c "[ \$(grep -c 'read finished' '$out/kl57.log') -gt ${finished:-0} ]" ||
        fail "the full read did not finish"
}

ctl "set $AUX_LINK 0" >/dev/null

start_kl57
steady_shot brief
# The brief page is built when FX1's strip is more than one flat colour.
flat brief 990 80 80 200 && { echo "skipped: the brief page is a stand-in"; cleanup; exit 77; }

# same_area A B X Y W H: two screenshots agree on an area.
same_area() { [ "$(region "$1" "$3" "$4" "$5" "$6")" = "$(region "$2" "$3" "$4" "$5" "$6")" ]; }

# ---- 1. FX1, the program popup, program 3.
reads_before=$(ctl "reads $PROG1")
click 1030 778
wait_for 5 above $PROG1 reads "$reads_before" || fail "opening FX1 read no program"
steady_shot efx
click 40 602
steady_shot program_popup
same_area program_popup efx 200 200 880 300 && fail "SELECT opened no popup"
before=$(ctl "writes $PROG1")
click 748 243
click 826 556
wait_for 5 above $PROG1 writes "$before" || fail "OK wrote no program"
[ "$(ctl "get $PROG1")" = 0x0003 ] || fail "the program is $(ctl "get $PROG1"), not 3"
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'get $TYPE_FX1') = 0x0003 ]" ||
    fail "the simulator did not load the program's type"
steady_shot program_chosen

# ---- 2. INPUT, input 4's card, back, back, back.
click 975 692
steady_shot efx_info
same_area efx_info program_chosen 100 150 1000 400 && fail "INPUT showed no channel information"
reads_before=$(ctl "reads $GAIN_IN4")
click 511 180
wait_for 5 above $GAIN_IN4 reads "$reads_before" || fail "input 4's card opened nothing"
steady_shot input4
click 56 137
steady_shot efx_info_again
same_area efx_info_again efx_info 100 150 1000 400 || fail "back from input 4 did not show the cards"
click 1131 671
steady_shot efx_again
same_area efx_again program_chosen 0 360 1130 440 || fail "the cards' back did not show the effects page"
click 56 137
steady_shot brief_again
same_area brief_again brief 0 320 1280 470 || fail "the effects page's back did not return to the brief page"

# ---- 3. output 1: INPUT, input 1's card, back, back, back.
reads_before=$(ctl "reads $OUT1_COMP_ON")
click 443 770
wait_for 5 above $OUT1_COMP_ON reads "$reads_before" || fail "output 1 did not open"
steady_shot output1
click 907 637  # without AUX VOL LINK the three buttons share the row
steady_shot out_info
same_area out_info output1 100 150 1000 400 && fail "INPUT showed no channel information"
reads_before=$(ctl "reads $GAIN_IN1")
click 133 180
wait_for 5 above $GAIN_IN1 reads "$reads_before" || fail "input 1's card opened nothing"
steady_shot input1
click 56 137
steady_shot out_info_again
same_area out_info_again out_info 100 150 1000 400 || fail "back from input 1 did not show the cards"
click 1131 671
click 56 137
steady_shot brief_third
same_area brief_third brief 0 320 1280 470 || fail "the output page's back did not return to the brief page"

# ---- 4. the main output's AUX VOL LINK: aux 1 and aux 3.
reads_before=$(ctl "reads $AUX_LINK")
click 1228 778
wait_for 5 above $AUX_LINK reads "$reads_before" || fail "the main output did not open"
steady_shot main_out
click 936 637
steady_shot outlink
same_area outlink main_out 200 300 880 250 && fail "AUX VOL LINK opened nothing"
click 370 385
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'get $AUX_LINK') = 0x0001 ]" || fail "aux 1 wrote no 5277"
click 906 385
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'get $AUX_LINK') = 0x0005 ]" ||
    fail "aux 1 and 3 give $(ctl "get $AUX_LINK"), not 5"
steady_shot outlink_set
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
