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
netns="$here/../../../shared/tools/netns-run"

for tool in Xvfb xdotool import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$netns" ] || { echo "skipped: no netns-run"; exit 77; }

if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$netns" sh "$0" "$@"
fi

rm -rf "$out"
mkdir -p "$out/run"
. "$here/../e2e_common.sh"
# above ID COMMAND BEFORE: the simulator's count (reads or writes) of ID went past BEFORE.
above() { [ "$(ctl "$2 $1")" -gt "$3" ]; }
# shot NAME: a screenshot once the window stopped changing (two equal pictures in a row).
shot() {
    import -window root "$out/$1.png" || fail "screenshot $1"
    n=0
    while :; do
        import -window root "$out/$1.next.png" || fail "screenshot $1"
        [ "$(compare -metric AE "$out/$1.png" "$out/$1.next.png" null: 2>&1)" = 0 ] && break
        mv "$out/$1.next.png" "$out/$1.png"
        n=$((n + 1))
        [ "$n" -ge 50 ] && fail "the window never settles for $1"
    done
    rm -f "$out/$1.next.png"
}
# region FILE X Y W H: the mean colour of an area of a screenshot.
region() { convert "$out/$1.png" -crop "$4x$5+$2+$3" -resize 1x1\! -format "%[pixel:p{0,0}]" info:; }
# flat FILE X Y W H: true when the area is one colour.
flat() {
    [ "$(convert "$out/$1.png" -crop "$4x$5+$2+$3" -format "%[fx:standard_deviation==0]" info:)" = 1 ]
}

# Identifiers (the mixer's numbering).
PROG1=5126
TYPE_FX1=$((2524 + 229))
GAIN_IN1=$((63 + 8))
GAIN_IN4=$((63 + 72 * 3 + 8))
OUT1_COMP_ON=$((2818 + 78))
AUX_LINK=5277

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

# start_kl57 [OPTION...]: the program on the UDP link to the simulator, until
# its window shows and the full read is done.
win=
start_kl57() {
    [ -n "$kl57_pid" ] && kill "$kl57_pid" 2>/dev/null && wait "$kl57_pid" 2>/dev/null
    full_reads=$(ctl "reads 5940")
    (cd "$out/run" && TMPDIR="$out/run" exec "$kl57" -link udp -connect 127.0.0.1 "$@") \
        >>"$out/kl57.log" 2>&1 &
    kl57_pid=$!
    win=
    n=0
    while [ -z "$win" ]; do
        win=$(xdotool search --pid "$kl57_pid" --name '^KL57$' 2>/dev/null | head -1)
        kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended early: $(tail -5 "$out/kl57.log")"
        n=$((n + 1))
        [ "$n" -ge 200 ] && fail "no window titled KL57"
        [ -z "$win" ] && sleep 0.1
    done
    wait_for 30 above 5940 reads "$full_reads" || fail "no full read"
}
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }

ctl "set $AUX_LINK 0" >/dev/null

start_kl57
shot brief
# The brief page is built when FX1's strip is more than one flat colour.
flat brief 990 80 80 200 && { echo "skipped: the brief page is a stand-in"; cleanup; exit 77; }

# same_area A B X Y W H: two screenshots agree on an area.
same_area() { [ "$(region "$1" "$3" "$4" "$5" "$6")" = "$(region "$2" "$3" "$4" "$5" "$6")" ]; }

# ---- 1. FX1, the program popup, program 3.
reads_before=$(ctl "reads $PROG1")
click 1030 778
wait_for 5 above $PROG1 reads "$reads_before" || fail "opening FX1 read no program"
shot efx
click 40 602
shot program_popup
same_area program_popup efx 200 200 880 300 && fail "SELECT opened no popup"
before=$(ctl "writes $PROG1")
click 748 243
click 826 556
wait_for 5 above $PROG1 writes "$before" || fail "OK wrote no program"
[ "$(ctl "get $PROG1")" = 0x0003 ] || fail "the program is $(ctl "get $PROG1"), not 3"
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'get $TYPE_FX1') = 0x0003 ]" ||
    fail "the simulator did not load the program's type"
shot program_chosen

# ---- 2. INPUT, input 4's card, back, back, back.
click 975 692
shot efx_info
same_area efx_info program_chosen 100 150 1000 400 && fail "INPUT showed no channel information"
reads_before=$(ctl "reads $GAIN_IN4")
click 511 180
wait_for 5 above $GAIN_IN4 reads "$reads_before" || fail "input 4's card opened nothing"
shot input4
click 56 137
shot efx_info_again
same_area efx_info_again efx_info 100 150 1000 400 || fail "back from input 4 did not show the cards"
click 1131 671
shot efx_again
same_area efx_again program_chosen 0 360 1130 440 || fail "the cards' back did not show the effects page"
click 56 137
shot brief_again
same_area brief_again brief 0 320 1280 470 || fail "the effects page's back did not return to the brief page"

# ---- 3. output 1: INPUT, input 1's card, back, back, back.
reads_before=$(ctl "reads $OUT1_COMP_ON")
click 443 770
wait_for 5 above $OUT1_COMP_ON reads "$reads_before" || fail "output 1 did not open"
shot output1
click 907 637  # without AUX VOL LINK the three buttons share the row
shot out_info
same_area out_info output1 100 150 1000 400 && fail "INPUT showed no channel information"
reads_before=$(ctl "reads $GAIN_IN1")
click 133 180
wait_for 5 above $GAIN_IN1 reads "$reads_before" || fail "input 1's card opened nothing"
shot input1
click 56 137
shot out_info_again
same_area out_info_again out_info 100 150 1000 400 || fail "back from input 1 did not show the cards"
click 1131 671
click 56 137
shot brief_third
same_area brief_third brief 0 320 1280 470 || fail "the output page's back did not return to the brief page"

# ---- 4. the main output's AUX VOL LINK: aux 1 and aux 3.
reads_before=$(ctl "reads $AUX_LINK")
click 1228 778
wait_for 5 above $AUX_LINK reads "$reads_before" || fail "the main output did not open"
shot main_out
click 936 637
shot outlink
same_area outlink main_out 200 300 880 250 && fail "AUX VOL LINK opened nothing"
click 370 385
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'get $AUX_LINK') = 0x0001 ]" || fail "aux 1 wrote no 5277"
click 906 385
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'get $AUX_LINK') = 0x0005 ]" ||
    fail "aux 1 and 3 give $(ctl "get $AUX_LINK"), not 5"
shot outlink_set
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
