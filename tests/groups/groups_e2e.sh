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
netns="$here/../../../shared/tools/netns-run"

for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$netns" ] || { echo "skipped: no netns-run"; exit 77; }

if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$netns" sh "$0" "$@"
fi
# A namespace of its own as well: other window tests of the same ctest run start
# their simulators on the same default ports.
if [ "${GROUPS_WINDOW_OWN_NETNS:-}" != 1 ]; then
    GROUPS_WINDOW_OWN_NETNS=1 exec sh "$here/../own_netns.sh" sh "$0" "$@"
fi

rm -rf "$out"
mkdir -p "$out/run"
. "$here/../e2e_common.sh"
shot() { import -window root "$out/$1.png"; }
# The mean colour of a screen rectangle (X Y W H) as "R G B", 0..255.
colour_at() {
    import -window root -crop "$3x$4+$1+$2" +repage -resize 1x1\! -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
near() {
    set -- $(colour_at "$1" "$2" "$3" "$4") "$5" "$6" "$7"
    [ $# -eq 6 ] || return 1
    for d in $(($1 - $4)) $(($2 - $5)) $(($3 - $6)); do
        [ "${d#-}" -le 24 ] || return 1
    done
}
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

exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 10 test -s "$out/display" || fail "Xvfb did not start"
DISPLAY=":$(head -1 "$out/display")"
export DISPLAY
wait_for 5 xdotool getmouselocation || fail "the X server takes no clients"

"$sim" --control-socket "$out/sim.sock" --log-frames --no-meters >"$out/sim.log" 2>&1 &
sim_pid=$!
wait_for 5 ctl clients || fail "the simulator does not answer on its control socket"

win=
# start_kl57 [ARGS...]: a fresh program (the last one ended), its window found
# and both full reads done.
start_kl57() {
    if [ -n "$kl57_pid" ]; then
        kill "$kl57_pid" 2>/dev/null
        wait "$kl57_pid" 2>/dev/null
    fi
    : >"$out/kl57.log"
    (cd "$out/run" && TMPDIR="$out/run" exec "$kl57" -link udp -connect 127.0.0.1 "$@") \
        >"$out/kl57.log" 2>&1 &
    kl57_pid=$!
    win=
    n=0
    while [ -z "$win" ]; do
        win=$(xdotool search --name '^KL57$' 2>/dev/null | head -1)
        kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended early: $(tail -5 "$out/kl57.log")"
        n=$((n + 1))
        [ "$n" -ge 200 ] && fail "no window titled KL57"
        [ -z "$win" ] && sleep 0.1
    done
    # Input is blocked while a full read runs: wait for the second one as well.
    reads_done() { [ "$(grep -c 'read finished' "$out/kl57.log")" -ge 2 ]; }
    wait_for 30 reads_done || fail "the second full read did not finish"
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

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
