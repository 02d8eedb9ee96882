#!/bin/sh
# The hardware panel end to end: kl57 --take-over-panel in a real window under
# Xvfb against the simulated mixer (private network namespace), driven through
# the simulator's panel (key, fader) and the window's keyboard (xdotool); the
# LEDs and motor positions are read back from what the simulator recorded.
#   1. After the full read: LED 58 (layer 1) and the first row of layer LEDs.
#   2. Panel key 16 mutes input 1 and lights LED 16.
#   3. Panel fader 2 moved to 1000 writes input 3's fader 1000.
#   4. Keyboard F3: layer 2 current, LED 59 lit, motor 0 at input 14's fader.
#   5. Keyboard K: lock mode 1 (5140 = 1, LED 57 lit, the lock card shown);
#      K again unlocks.
#   6. Panel key 57 long: LED 57 blinks; long again: off.
#   7. Keyboard F1 shows the key help; Esc closes it.
# Usage: panel_e2e.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import
enter_netns "$@"
own_netns PANEL_WINDOW_OWN_NETNS "$@"

rm -rf "$out"
mkdir -p "$out/run"
# The mean brightness (R + G + B, 0..765) of a screen rectangle X Y W H.
brightness() {
    import -window root -crop "$3x$4+$1+$2" +repage -resize 1x1\! -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        { read -r r g b && echo $((r + g + b)); }
}
# dimmer_than LEVEL: the first strip's boxes are darker than LEVEL * 3 / 4.
dimmer_than() { [ "$(brightness 14 120 110 190)" -lt $(($1 * 3 / 4)) ]; }
wait_write() { wait_for 5 grep -q " $1=$2" "$out/sim.log"; }
# led_on N / led_off N: the simulator's LED N is lit / dark.
led_on() { ctl leds | tr ' ' '\n' | grep -qx "$1"; }
led_off() { ! led_on "$1"; }
# motor P VALUE: the simulator's motor fader P stands at VALUE (decimal).
motor() { ctl faders | tr ' ' '\n' | grep -qx "$1=$2"; }

IN1_ON=$((63 + 10))
IN3_FADER=$((63 + 72 * 2 + 12))
IN14_FADER=$((63 + 72 * 13 + 12))
LOCK_MODE=5140

start_xvfb
start_sim --log-frames --no-meters
# Input 14's fader somewhere a motor can be checked for.
ctl "set $IN14_FADER 900" >/dev/null || fail "the simulator took no set"

run_kl57 -link udp -connect 127.0.0.1 --take-over-panel
wait_for 30 reads_done || fail "the second full read did not finish"
key() { xdotool key --window "$win" "$@"; }
xdotool mousemove --window "$win" 640 20

# ---- 1. the layer LEDs after the full read
wait_for 5 led_on 58 || fail "LED 58 (layer 1) is dark: $(ctl leds)"
led_on 65 && led_on 77 || fail "the first row of layer LEDs is dark: $(ctl leds)"
led_off 59 || fail "LED 59 lit on layer 1"

# ---- 2. panel key 16: input 1's mute and LED 16
ctl "set $IN1_ON 1" >/dev/null
ctl "key 16" >/dev/null || fail "the simulator took no key"
wait_write "$IN1_ON" 0x0000 || fail "key 16 wrote no mute for input 1"
wait_for 5 led_on 16 || fail "LED 16 stayed dark: $(ctl leds)"

# ---- 3. panel fader 2: input 3's fader
ctl "fader 2 1000" >/dev/null || fail "the simulator took no fader move"
wait_write "$IN3_FADER" 0x03e8 || fail "fader 2 wrote nothing for input 3"

# ---- 4. keyboard F3: layer 2 with its motor positions and LEDs
key F3
wait_for 5 led_on 59 || fail "F3: LED 59 dark: $(ctl leds)"
led_off 58 || fail "F3: LED 58 still lit"
wait_for 5 motor 0 900 || fail "F3: motor 0 is not at input 14's fader: $(ctl faders)"
shot layer2

# ---- 5. keyboard K: lock mode 1 with the lock card; K again unlocks
unlocked=$(brightness 14 120 110 190)
key k
wait_write "$LOCK_MODE" 0x0001 || fail "K wrote no lock mode 1"
wait_for 5 led_on 57 || fail "K: LED 57 dark"
wait_for 5 dimmer_than "$unlocked" || {
    shot locked_failed
    fail "the locked window does not dim ($unlocked -> $(brightness 14 120 110 190))"
}
shot locked
key k
wait_write "$LOCK_MODE" 0x0000 || fail "K again did not unlock"
wait_for 5 led_off 57 || fail "K again: LED 57 still lit"

# ---- 6. panel key 57 long: LED 57 blinks
ctl "key 57 long" >/dev/null
wait_write "$LOCK_MODE" 0x0002 || fail "long 57 wrote no lock mode 2"
wait_for 5 led_on 57 || fail "mode 2: LED 57 never lit"
wait_for 5 led_off 57 || fail "mode 2: LED 57 never went out"
wait_for 5 led_on 57 || fail "mode 2: LED 57 did not blink"
modes_1=$(grep -c " $LOCK_MODE=0x0001" "$out/sim.log")
unlocks=$(grep -c " $LOCK_MODE=0x0000" "$out/sim.log")
ctl "key 57" >/dev/null # a short press is ignored in mode 2
ctl "key 57 long" >/dev/null
more_unlocks() { [ "$(grep -c " $LOCK_MODE=0x0000" "$out/sim.log")" -gt "$unlocks" ]; }
wait_for 5 more_unlocks || fail "long 57 did not unlock"
[ "$(grep -c " $LOCK_MODE=0x0001" "$out/sim.log")" -eq "$modes_1" ] ||
    fail "the short 57 in mode 2 switched to mode 1"
wait_for 5 led_off 57 || fail "unlocked: LED 57 still lit"

# ---- 7. F1 help
key F1
sleep 0.3
shot key_help
key Escape

kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
