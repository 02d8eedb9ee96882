#!/bin/sh
# The group pages end to end: kl57 in a real window under Xvfb against the
# simulated mixer, inside a private network namespace, driven with xdotool.
#   1. LAYER3, then the Enter button of DCA 1: the DCA page; taps on inputs 1
#      and 2 assign them (the mixer's word 4995 becomes 0x0003).
#   2. Started on the mute group page: group 2, input 3 made a member, MUTE of
#      group 2: the mixer has the group on and input 3 muted.
#   3. Started on the copy page: input 1 copied to inputs 2..20 (the mixer
#      holds input 1's words there, "Copy finished!" in green, the time it
#      took written to OUTDIR/figures); then with the mixer ignoring writes, a
#      copy to input 5 alone shows the failure in red.
# Usage: groups_e2e.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert
enter_netns "$@"
own_netns GROUPS_WINDOW_OWN_NETNS "$@"

rm -rf "$out"
mkdir -p "$out/run"
# text_in X Y W H green|red: some pixel of the rectangle is strongly that colour
# (a line of text in it).
text_in() {
    m=$(import -window root -crop "$3x$4+$1+$2" +repage \
        -format '%[fx:int(maxima.r*255)] %[fx:int(maxima.g*255)]' info: 2>/dev/null)
    set -- $m "$5"
    [ $# -eq 3 ] || return 1
    case $3 in
    green) [ "$2" -ge 200 ] && [ "$1" -le 60 ] ;;
    red) [ "$1" -ge 200 ] && [ "$2" -le 60 ] ;;
    esac
}
word_is() { [ "$(ctl "get $1")" = "$2" ]; }

# Identifiers: input i code c is 63 + 72 i + c (the on-switch is code 10);
# DCA d member word w is 4995 + 9 d + w; mute group g is 5064 + 5 g (+1.. words).
DCA1_WORD0=4995
MG2_ON=5069
MG2_WORD0=5070
IN3_ON=$((63 + 72 * 2 + 10))
IN1_C20=$((63 + 20))
IN1_C40=$((63 + 40))

start_xvfb
start_sim --log-frames --no-meters

# start_kl57 [ARGS...]: a fresh program (the last one ended), its window found
# and both full reads done.
start_kl57() {
    if [ -n "$kl57_pid" ]; then
        kill "$kl57_pid" 2>/dev/null
        wait "$kl57_pid" 2>/dev/null
    fi
    : >"$out/kl57.log"
    run_kl57 -link udp -connect 127.0.0.1 "$@"
    wait_for 30 reads_done || fail "the second full read did not finish"
}

# ---- 1. the DCA page from layer 3's DCA 1.
start_kl57
click 424 32
# DCA 1 is layer 3's first strip: its name bar turns orange.
wait_for 5 near 20 756 20 4 247 134 99 || { shot layer3_failed; fail "LAYER3 did not show layer 3"; }
click 70 141
# The first tile (input 1) in its unchecked grey.
wait_for 5 near 50 212 20 6 99 97 99 || { shot dca_failed; fail "Enter of DCA 1 showed no DCA page"; }
click 138 234
click 338 234
wait_for 5 word_is "$DCA1_WORD0" 0x0003 || { shot dca_assign_failed; fail "inputs 1 and 2 not in DCA 1: $(ctl "get $DCA1_WORD0")"; }
# Checked tiles turn light blue; the output tiles grey out (kind lock).
wait_for 5 near 50 212 20 6 0 170 247 || fail "the tile of input 1 is not checked"
wait_for 5 near 50 462 20 6 49 48 49 || fail "the output tiles are not locked"
shot dca_page

# ---- 2. the mute group page: group 2, input 3, MUTE.
start_kl57 --page set_mute_group
click 743 233
wait_for 5 near 700 222 20 6 49 154 255 || { shot mg_failed; fail "group 2 is not chosen"; }
click 594 338
wait_for 5 word_is "$MG2_WORD0" 0x0004 || fail "input 3 is not in mute group 2: $(ctl "get $MG2_WORD0")"
click 743 283
wait_for 5 word_is "$MG2_ON" 0x0001 || fail "MUTE did not switch group 2 on"
wait_for 5 word_is "$IN3_ON" 0x0000 || fail "input 3 is not muted: $(ctl "get $IN3_ON")"
shot mute_group_page

# ---- 3. the copy page: input 1 to inputs 2..20, then a copy that fails.
# Target tile i (input i + 1) sits in column i % 8, row i / 8.
tile() { click $((379 + 117 * ($1 % 8))) $((338 + 56 * ($1 / 8))); }
ctl "set $IN1_C20 0x0345 $IN1_C40 0x0101" >/dev/null || fail "the simulator took no set"
start_kl57 --page set_copy
i=1
while [ "$i" -le 19 ]; do
    tile "$i"
    i=$((i + 1))
done
t0=$(date +%s%N)
click 545 274
wait_for 10 text_in 620 260 400 30 green || { shot copy_failed; fail "no green \"Copy finished!\""; }
t1=$(date +%s%N)
# The program's own figure (click to result shown) and the one seen from outside.
{
    grep 'copy: ' "$out/kl57.log"
    echo "copy of input 1 to 19 inputs: \"Copy finished!\" seen after $(((t1 - t0) / 1000000)) ms"
} | tee "$out/figures"
for ch in 1 2 10 19; do
    word_is $((63 + 72 * ch + 20)) 0x0345 || fail "input $((ch + 1)) did not get code 20"
    word_is $((63 + 72 * ch + 40)) 0x0101 || fail "input $((ch + 1)) did not get code 40"
done
shot copy_finished
# The labels empty a second later; then the mixer stops acknowledging and a
# copy to input 5 alone fails.
no_green() { ! text_in 620 260 400 30 green; }
wait_for 5 no_green || fail "the status did not empty"
ctl "acks off" >/dev/null || fail "the simulator took no acks off"
i=1
while [ "$i" -le 19 ]; do
    [ "$i" -eq 4 ] || tile "$i"
    i=$((i + 1))
done
click 545 274
wait_for 15 text_in 620 260 400 30 red || { shot copy_fail_failed; fail "no red failure after an unacknowledged copy"; }
shot copy_failed_shown
ctl "acks on" >/dev/null

kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
