#!/bin/sh
# The scene page end to end: kl57 in a real window under Xvfb on the TCP link
# to the simulated datacenter, inside a private network namespace. The settings
# button, scene 2, Call and OK by mouse; the simulator must have called scene 2
# and the program must say so. Screenshots stay in OUTDIR.
# Usage: scene_window_test.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert
enter_netns "$@"
own_netns SCENE_WINDOW_OWN_NETNS "$@"

rm -rf "$out"
mkdir -p "$out/run"

start_xvfb

cd "$out/run"
printf '[app]\nLANG=en\n' > nativecfg.ini
start_sim --verbose --no-meters
default_fader=$("$sim" --send "$out/sim.sock" 'get 75') || fail "simulator control"

KL57_REPORT_FIRST_FRAME=1 TMPDIR="$out/run" "$kl57" -link tcp >"$out/kl57.log" 2>&1 &
kl57_pid=$!
find_window
until_true 'grep -q "^first frame:" "$out/kl57.log"' || fail "no first frame"
until_true 'grep -q "read finished" "$out/kl57.log"' || fail "no full read: $(tail -5 "$out/kl57.log")"

# Input 1's fader moves on the mixer; calling scene 2 puts it back.
"$sim" --send "$out/sim.sock" 'set 75 0x0300' >/dev/null || fail "set on the simulator"

# The settings hub opens on the scene page (in its content column); scene 2
# turns blue when picked.
click 665 30
until_true 'shot settings; pixel "$out/settings.png" 470 215 | grep -q "srgb(7[0-9],7[0-9],7[0-9])"' \
    || fail "no scene page"
click 529 239
until_true 'shot picked; pixel "$out/picked.png" 470 215 | grep -q "srgb(3[0-9],1[45][0-9],2[34][0-9])"' \
    || fail "scene 2 not shown picked: $(pixel "$out/picked.png" 470 215)"

# Call, then OK in the confirmation menu.
click 568 614
until_true 'shot confirm; [ "$(pixel "$out/confirm.png" 708 400)" != "$(pixel "$out/picked.png" 708 400)" ]' \
    || fail "no confirmation menu"
click 708 400
word() { "$sim" --send "$out/sim.sock" "get $1" | awk '{print $NF}'; }
until_true '[ "$(word 4979)" = 0x0002 ]' || fail "the simulator's current scene: $(word 4979)"
until_true 'grep -q "call scene 2 success" "$out/kl57.log"' || fail "kl57 saw no answer"
until_true 'shot called; [ "$(pixel "$out/called.png" 330 440)" = "$(pixel "$out/picked.png" 330 440)" ]' \
    || fail "the menu stayed"
[ "$("$sim" --send "$out/sim.sock" 'get 75')" = "$default_fader" ] || fail "scene 2 not loaded"
# The program reads everything again after the call.
until_true '[ "$(grep -c "read finished" "$out/kl57.log")" -ge 2 ]' || fail "no second full read"
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo ok
