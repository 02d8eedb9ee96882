#!/bin/sh
# The brief page end to end: kl57 in a real window under Xvfb against the
# simulated mixer, inside a private network namespace, driven with xdotool.
#   1. In demonstration mode the program sends nothing, meter reads included.
#   2. Connected: no meter read before the full read has finished; then they
#      come every 50 ms.
#   3. Dragging the fader of input 3 writes its level with bits 14-15 kept, and
#      the knob moves.
#   4. The mixer reports a fader value and a name: the strip follows (back to
#      the very pixels of the start when the mixer restores them).
#   5. A tap on input 3's name bar opens its channel page.
# Usage: brief_e2e.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert compare
# ctest starts it in a namespace of its own (tests/own_netns.sh); by hand it
# goes into one through netns-run.
if [ "${NETNS_RUN_INSIDE:-}" != 1 ] && [ "$(ip -o link 2>/dev/null | wc -l)" != 1 ]; then
    enter_netns "$@"
fi

rm -rf "$out"
mkdir -p "$out/run" "$out/demo"
# same_region A B W H X Y: the two screenshots agree exactly in that rectangle.
same_region() {
    pixels=$(compare -metric AE -extract "$3x$4+$5+$6" "$out/$1.png" "$out/$2.png" null: 2>&1)
    [ "$pixels" = 0 ]
}
# settled NAME W H X Y: two screenshots in a row agree there (nothing moves).
settled() {
    import -window root "$out/$1.png" && import -window root "$out/$1.b.png" &&
        compare -metric AE -extract "$2x$3+$4+$5" "$out/$1.png" "$out/$1.b.png" null: 2>/dev/null
}
# start_kl57 DIR ARGS...: the program in its own working directory; sets win.
start_kl57() {
    dir=$1
    shift
    (cd "$dir" && TMPDIR="$dir" exec "$kl57" "$@") >"$dir/kl57.log" 2>&1 &
    kl57_pid=$!
    find_window "$dir/kl57.log"
}
stop_kl57() {
    kill "$kl57_pid" 2>/dev/null
    wait "$kl57_pid" 2>/dev/null
    kl57_pid=
}
# A meter request: the main output's word and the first effect return's without
# the word between them, which a run of the full read always holds.
meter_line() { grep -n ' read .* 2862 2864 ' "$out/sim.log" | head -1 | cut -d: -f1; }
has_meter_line() { [ -n "$(meter_line)" ]; }

# Identifiers: input 3 (index 2) starts at 63 + 72 * 2 = 207; its fader is code 12.
IN3=207
FADER_IN3=$((IN3 + 12))
GAIN_IN3=$((IN3 + 8))
# Input 3's strip on the page (window coordinates, as the headless layout has
# them): the knob at 0 dB, the strip (W H X Y) and its name bar.
KNOB_X=238
KNOB_Y=122
STRIP="96 242 198 66"
NAME="92 35 200 271"
NAME_X=245
NAME_Y=288

start_xvfb
# Replies held a little, so that the full read takes a while.
start_sim --log-frames --no-meters --delay 20
# Input 3 at 0 dB with both flag bits set.
ctl "set $FADER_IN3 0xC4B0" >/dev/null

# ---- 1. demonstration mode: the page runs, nothing reaches the mixer.
start_kl57 "$out/demo" -link demo
wait_for 10 settled demo_a 1280 736 0 64 || fail "the demo page does not settle"
# (The start-up probe for a local mixer may ask once for word 0; nothing else.)
[ -z "$(meter_line)" ] || fail "demo mode sent meter reads"
for id in 2 3 18 2854 2862 2864; do
    [ "$(ctl "reads $id")" = 0 ] || fail "demo mode read meter word $id"
done
[ "$(grep -c '^rx .* code [^6]' "$out/sim.log")" = 0 ] || fail "demo mode sent frames: $(grep '^rx ' "$out/sim.log" | head -3)"
stop_kl57

# ---- 2. connected: meters only after the full read.
start_kl57 "$out/run" -link udp -connect 127.0.0.1
wait_for 30 grep -q ' 5940' "$out/sim.log" || fail "no full read"
wait_for 10 has_meter_line || fail "no meter reads after the full read"
# (The frame that holds 5940 may hold it alone: how the ids fall into frames
# depends on how the answers come back.)
full=$(grep -nE ' read( [0-9]+)* 5940( |$)' "$out/sim.log" | head -1 | cut -d: -f1)
[ -n "$full" ] || fail "no read of word 5940 in the simulator's log"
[ "$(meter_line)" -gt "$full" ] || fail "a meter read at line $(meter_line) before the full read ended (line $full)"
wait_for 10 settled brief $STRIP || fail "input 3's strip does not settle"

# ---- 3. drag input 3's fader up.
before=$(ctl "writes $FADER_IN3")
xdotool mousemove --window "$win" "$KNOB_X" "$KNOB_Y" mousedown 1
for i in 1 2 3 4 5 6; do
    xdotool mousemove --window "$win" "$KNOB_X" $((KNOB_Y - 5 * i))
done
xdotool mouseup 1
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'writes $FADER_IN3') -gt $before ]" ||
    fail "no write of input 3's fader"
wait_for 5 settled dragged $STRIP || fail "the strip does not settle after the drag"
word=$(ctl "get $FADER_IN3")
[ $((word & 0xC000)) = $((0xC000)) ] || fail "bits 14-15 lost: $word"
[ $((word & 0x3FFF)) -gt 1200 ] || fail "the level did not go up: $word"
for w in $(grep ' write ' "$out/sim.log" | grep -o " $FADER_IN3=0x[0-9a-f]*" | cut -d= -f2); do
    [ $((w & 0xC000)) = $((0xC000)) ] || fail "a write without bits 14-15: $w"
done
same_region brief dragged $STRIP && fail "the knob did not move on screen"

# ---- 4. the mixer moves the fader back and renames the strip.
ctl "set $FADER_IN3 0xC4B0" >/dev/null
follows() { import -window root "$out/$1.png" && same_region "$1" "$2" $STRIP; }
wait_for 5 follows restored brief || fail "the strip does not follow the mixer's fader value"
ctl "name 2 Kick" >/dev/null
differs() { import -window root "$out/$1.png" && ! same_region "$1" "$2" $NAME; }
wait_for 5 differs named brief ||
    fail "the name bar does not follow the mixer's name"
ctl "name 2" >/dev/null
wait_for 5 follows unnamed brief || fail "the name does not fall back to the default"

# ---- 5. a tap on the name bar opens input 3's channel page.
reads_before=$(ctl "reads $GAIN_IN3")
xdotool mousemove --window "$win" "$NAME_X" "$NAME_Y" click 1
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'reads $GAIN_IN3') -gt $reads_before ]" ||
    fail "the tap did not open input 3's page"
shot input3
same_region brief input3 1280 300 0 400 && fail "the screen did not change to the channel page"
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
