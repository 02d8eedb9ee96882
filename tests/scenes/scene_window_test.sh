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
if [ "${SCENE_WINDOW_OWN_NETNS:-}" != 1 ]; then
    SCENE_WINDOW_OWN_NETNS=1 exec sh "$here/../own_netns.sh" sh "$0" "$@"
fi

rm -rf "$out"
mkdir -p "$out/run"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../app/lsan.supp"
xvfb_pid=
kl57_pid=
sim_pid=
cleanup() {
    [ -n "$kl57_pid" ] && kill "$kl57_pid" 2>/dev/null
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
fail() { echo "FAIL: $*"; cleanup; exit 1; }
# Polls a condition every 0.1 s for up to 20 s.
wait_for() {
    for i in $(seq 1 200); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
shot() { import -window root "$out/$1.png" || fail "screenshot $1"; }

exec 3>"$out/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for '[ -s "$out/display" ]' || fail "Xvfb did not start"
DISPLAY=":$(head -1 "$out/display")"
export DISPLAY
wait_for 'xdotool getmouselocation >/dev/null 2>&1' || fail "X server takes no clients"

cd "$out/run"
printf '[app]\nLANG=en\n' > nativecfg.ini
"$sim" --verbose --no-meters --control-socket "$out/sim.sock" >"$out/sim.log" 2>&1 &
sim_pid=$!
wait_for '[ -S "$out/sim.sock" ]' || fail "the simulator did not start: $(tail -3 "$out/sim.log")"
default_fader=$("$sim" --send "$out/sim.sock" 'get 75') || fail "simulator control"

KL57_REPORT_FIRST_FRAME=1 TMPDIR="$out/run" "$kl57" -link tcp >"$out/kl57.log" 2>&1 &
kl57_pid=$!
win=
wait_for 'win=$(xdotool search --name "^KL57$" 2>/dev/null | head -1); [ -n "$win" ]' \
    || fail "no window: $(tail -5 "$out/kl57.log")"
wait_for 'grep -q "^first frame:" "$out/kl57.log"' || fail "no first frame"
wait_for 'grep -q "read finished" "$out/kl57.log"' || fail "no full read: $(tail -5 "$out/kl57.log")"

# Input 1's fader moves on the mixer; calling scene 2 puts it back.
"$sim" --send "$out/sim.sock" 'set 75 0x0300' >/dev/null || fail "set on the simulator"

# The settings hub opens on the scene page (in its content column); scene 2
# turns blue when picked.
xdotool mousemove --window "$win" 665 30 click 1
wait_for 'shot settings; pixel "$out/settings.png" 470 215 | grep -q "srgb(7[0-9],7[0-9],7[0-9])"' \
    || fail "no scene page"
xdotool mousemove --window "$win" 529 239 click 1
wait_for 'shot picked; pixel "$out/picked.png" 470 215 | grep -q "srgb(3[0-9],1[45][0-9],2[34][0-9])"' \
    || fail "scene 2 not shown picked: $(pixel "$out/picked.png" 470 215)"

# Call, then OK in the confirmation menu.
xdotool mousemove --window "$win" 568 614 click 1
wait_for 'shot confirm; [ "$(pixel "$out/confirm.png" 708 400)" != "$(pixel "$out/picked.png" 708 400)" ]' \
    || fail "no confirmation menu"
xdotool mousemove --window "$win" 708 400 click 1
word() { "$sim" --send "$out/sim.sock" "get $1" | awk '{print $NF}'; }
wait_for '[ "$(word 4979)" = 0x0002 ]' || fail "the simulator's current scene: $(word 4979)"
wait_for 'grep -q "call scene 2 success" "$out/kl57.log"' || fail "kl57 saw no answer"
wait_for 'shot called; [ "$(pixel "$out/called.png" 330 440)" = "$(pixel "$out/picked.png" 330 440)" ]' \
    || fail "the menu stayed"
[ "$("$sim" --send "$out/sim.sock" 'get 75')" = "$default_fader" ] || fail "scene 2 not loaded"
# The program reads everything again after the call.
wait_for '[ "$(grep -c "read finished" "$out/kl57.log")" -ge 2 ]' || fail "no second full read"
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo ok
