#!/bin/sh
# The layer page end to end: kl57 in a real window under Xvfb against the
# simulated mixer, inside a private network namespace, driven with xdotool.
#   1. A tap on LAYER2 in the top bar shows the layer page with layer 2: its
#      stereo strips (green name bars) are on screen.
#   2. MUTE of input 14 (the panel's first strip) writes its on-switch 0.
#   3. SOLO of input 14 writes both of its solo words 1200 (top bits kept).
#   4. A tap on input 14's pan selects it; a wheel step moves it by one.
#   5. LAYER3, then SOLO of DCA 1 while the mixer reports its solo as 0x8000
#      (shown off): the group's solo comes on (1200), input 14's solo goes off.
#   6. The simulator switches input 14 back on: the MUTE button follows.
#   7. The simulator stops: the offline line shows; it starts again: the line goes.
# Usage: layer_e2e.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert
enter_netns "$@"
own_netns LAYER_WINDOW_OWN_NETNS "$@"

rm -rf "$out"
mkdir -p "$out/run"
# wait_write ID VALUE: until the simulator took the pair ID=VALUE (VALUE: a
# pattern of the 4 hex digits).
wait_write() { wait_for 5 grep -q " $1=$2" "$out/sim.log"; }
writes_of() { ctl "writes $1"; }
more_writes() { [ "$(writes_of "$1")" -gt "$2" ]; }

# Identifiers (the mixer's numbering): input i code c is 63 + 72 i + c; DCA d
# code c is 4756 + 9 d + c.
IN14_ON=$((63 + 72 * 13 + 10))
IN14_SOLO=$((63 + 72 * 13 + 31))
IN14_SOLO2=$((IN14_SOLO + 1))
IN14_PAN=$((63 + 72 * 13 + 11))
DCA1_SOLO=$((4756 + 238))

# Screen positions in the 1280 x 800 window: the top-bar layer buttons, and
# the parts of a panel's strips (each at least 140 px wide, 1 px apart; the
# first starts at x 0). Colour probes sit beside the texts.
LAYER2_X=${LAYER2_X:-300}
LAYER3_X=${LAYER3_X:-424}
BAR_Y=32
STRIP1_X=70
MUTE_Y=${MUTE_Y:-188}
SOLO_Y=${SOLO_Y:-238}
PAN_Y=${PAN_Y:-360}
BOX_X=20          # left part of the first strip's MUTE box
MUTE_PROBE_Y=$((MUTE_Y - 14))
NAME_PROBE_Y=${NAME_PROBE_Y:-756}
# Layer 2's eighth strip: inputs 27/28, a stereo pair with a green name bar.
STEREO_X=$((7 * 141 + 12))

start_xvfb
start_sim --log-frames --no-meters

run_kl57 -link udp -connect 127.0.0.1
wait_for 30 grep -q ' 5940' "$out/sim.log" || fail "no full read"
# Input is blocked while the second full read runs: wait until it has finished.
wait_for 30 reads_done || fail "the second full read did not finish"
shot brief

# ---- 1. LAYER2 shows layer 2's panel, with its green stereo strips.
click "$LAYER2_X" "$BAR_Y"
wait_for 5 near "$STEREO_X" "$NAME_PROBE_Y" 20 4 74 174 82 || {
    shot layer2_failed
    fail "LAYER2 did not show layer 2 (colour $(colour_at "$STEREO_X" "$NAME_PROBE_Y" 20 4))"
}
shot layer2

# ---- 2. MUTE of input 14.
click "$STRIP1_X" "$MUTE_Y"
wait_write "$IN14_ON" 0x0000 || fail "MUTE sent no on-switch 0 for input 14"
# The button lights red once the store has the value.
wait_for 5 near "$BOX_X" "$MUTE_PROBE_Y" 20 6 255 0 0 || fail "MUTE is not lit"

# ---- 3. SOLO of input 14: both words.
click "$STRIP1_X" "$SOLO_Y"
# A solo word keeps its top two bits (the mixer's defaults have bit 15 set).
wait_write "$IN14_SOLO" '0x[048c]4b0' || fail "SOLO sent no solo word for input 14"
wait_write "$IN14_SOLO2" '0x[048c]4b0' || fail "SOLO sent no second solo word for input 14"
shot layer2_mute_solo

# ---- 4. the pan: a tap selects it (no write); a wheel step over nothing that
#      steps (the empty right of the top bar) is the panel's encoder and moves
#      the selected pan; a wheel step over another strip's fader moves that
#      fader and leaves the pan alone.
pan_writes=$(writes_of "$IN14_PAN")
click "$STRIP1_X" "$PAN_Y"
xdotool mousemove --window "$win" 1000 20 click 4
wait_write "$IN14_PAN" '0x006[35]' || fail "the wheel did not step the selected pan"
[ "$(writes_of "$IN14_PAN")" -eq $((pan_writes + 1)) ] ||
    fail "selecting the pan wrote it: $(grep " $IN14_PAN=" "$out/sim.log")"
shot layer2_pan
# Layer 2's third strip is input 16; its fader's track runs down the strip.
IN16_FADER=$((63 + 72 * 15 + 12))
fader_writes=$(writes_of "$IN16_FADER")
pan_writes=$(writes_of "$IN14_PAN")
xdotool mousemove --window "$win" $((2 * 141 + 70)) 560 click 4
wait_for 5 more_writes "$IN16_FADER" "$fader_writes" ||
    fail "the wheel over input 16's fader did not move it"
[ "$(writes_of "$IN14_PAN")" -eq "$pan_writes" ] || fail "the wheel over a fader moved the pan"

# ---- 5. DCA 1's solo reported as 0x8000 (shown off): SOLO switches it on and
# every channel solo off first.
ctl "set $DCA1_SOLO 0x8000" >/dev/null || fail "the simulator took no set"
click "$LAYER3_X" "$BAR_Y"
# DCA 1 is layer 3's first strip: its name bar turns orange.
wait_for 5 near "$BOX_X" "$NAME_PROBE_Y" 20 4 247 134 99 || {
    shot layer3_failed
    fail "LAYER3 did not show layer 3 (colour $(colour_at "$BOX_X" "$NAME_PROBE_Y" 20 4))"
}
click "$STRIP1_X" "$SOLO_Y"
wait_write "$DCA1_SOLO" 0x04b0 || fail "SOLO of DCA 1 did not switch its solo on"
wait_write "$IN14_SOLO" '0x[048c]000' || fail "SOLO of DCA 1 left input 14's solo on"
shot layer3_dca_solo

# ---- 6. A change made on the mixer: input 14 back on; the MUTE button follows.
click "$LAYER2_X" "$BAR_Y"
wait_for 5 near "$STEREO_X" "$NAME_PROBE_Y" 20 4 74 174 82 || fail "LAYER2 again"
wait_for 5 near "$BOX_X" "$MUTE_PROBE_Y" 20 6 255 0 0 || fail "MUTE of input 14 is no longer lit"
ctl "set $IN14_ON 1" >/dev/null
wait_for 5 near "$BOX_X" "$MUTE_PROBE_Y" 20 6 74 73 74 || fail "MUTE did not follow the mixer"
shot layer2_unmuted

# ---- 7. The mixer stops answering: after the watchdog the foot of the window
#      says plainly that changes do not reach it; when it answers again the
#      line goes.
banner_shown() {
    set -- $(colour_at 600 747 20 3)
    [ $# -eq 3 ] && [ "$1" -gt 150 ] && [ "$2" -lt 70 ]
}
banner_shown && fail "the offline line shows while the mixer answers"
kill "$sim_pid"
wait "$sim_pid" 2>/dev/null
sim_pid=
wait_for 15 banner_shown || { shot offline_failed; fail "no offline line after the mixer stopped"; }
shot offline
"$sim" --control-socket "$out/sim.sock" --log-frames --no-meters >"$out/sim2.log" 2>&1 &
sim_pid=$!
wait_for 20 sh -c '! { set -- $(import -window root -crop 20x3+600+747 +repage -resize 1x1\! -depth 8 txt:- 2>/dev/null | sed -n "s/^0,0: *(\([0-9]*\),\([0-9]*\),.*/\1 \2/p"); [ "$1" -gt 150 ] && [ "$2" -lt 70 ]; }' ||
    { shot online_failed; fail "the offline line stays after the mixer came back"; }
shot back_online

kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
