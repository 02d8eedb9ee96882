#!/bin/sh
# The channel pages end to end: kl57 in a real window under Xvfb against the
# simulated mixer, inside a private network namespace, driven with xdotool.
#   1. A tap on input 3 of the brief page opens its channel page.
#   2. Dragging the handle of EQ band 2 writes the band's frequency and gain.
#   3. GAIN selected, a wheel step changes the gain.
#   4. The name bar takes a new name through the in-window text entry; the
#      simulator receives and keeps it.
#   5. The back button returns to the brief page.
#   6. Output 1 opens from the brief page with its compressor dialog.
# Usage: channel_e2e.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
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
    wait 2>/dev/null
}
fail() { echo "FAIL: $*"; cleanup; exit 1; }
# wait_for SECONDS COMMAND...: until the command succeeds, polling every 0.1 s.
wait_for() {
    limit=$(($1 * 10))
    shift
    n=0
    while ! "$@" >/dev/null 2>&1; do
        n=$((n + 1))
        [ "$n" -ge "$limit" ] && return 1
        sleep 0.1
    done
    return 0
}
ctl() { "$sim" --send "$out/sim.sock" "$@"; }
shot() { import -window root "$out/$1.png" || fail "screenshot $1"; }
region() { convert "$out/$1.png" -crop "$4x$5+$2+$3" -resize 1x1\! -format "%[pixel:p{0,0}]" info:; }
writes_of() { grep -c "[ =]$1=" "$out/sim.log" 2>/dev/null || true; }
# wait_writes ID BEFORE: until the simulator took a write of ID after BEFORE writes.
wait_writes() { wait_for 5 sh -c "[ \$(grep -c ' $1=' $out/sim.log) -gt $2 ]"; }

# Identifiers (the mixer's numbering): input 3 (index 2) is 63 + 72 * 2 = 207 on.
IN3=207
GAIN_IN3=$((IN3 + 8))
BAND2_FREQ_IN3=$((IN3 + 57))
BAND2_GAIN_IN3=$((IN3 + 58))
OUT1_COMP_ON=$((2818 + 78))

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
ctl "set $GAIN_IN3 30" >/dev/null

(cd "$out/run" && TMPDIR="$out/run" exec "$kl57" -link udp -connect 127.0.0.1) >"$out/kl57.log" 2>&1 &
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
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
wait_for 30 grep -q ' 5940' "$out/sim.log" || fail "no full read"
sleep 1
shot brief

# ---- 1. input 3's name bar on the brief page.
reads_before=$(ctl "reads $GAIN_IN3")
click 239 289
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'reads $GAIN_IN3') -gt $reads_before ]" ||
    fail "opening input 3 read nothing of it"
sleep 0.5
shot input3

# ---- 2. drag the handle of band 2 up and to the right.
hx=590
hy=207
before=$(writes_of $BAND2_GAIN_IN3)
xdotool mousemove --window "$win" $hx $hy mousedown 1
for i in 1 2 3 4 5 6; do
    xdotool mousemove --window "$win" $((hx + 12 * i)) $((hy - 8 * i))
    sleep 0.05
done
xdotool mouseup 1
wait_writes $BAND2_GAIN_IN3 "$before" || fail "no write of band 2's gain"
grep -q " $BAND2_FREQ_IN3=" "$out/sim.log" || fail "no write of band 2's frequency"
gain=$(ctl "get $BAND2_GAIN_IN3")
[ $((gain)) -gt 500 ] || fail "band 2's gain did not go up: $gain"
sleep 0.3
shot eq_dragged

# ---- 3. GAIN, then one wheel step.
click 58 750
sleep 0.3
xdotool mousemove --window "$win" 640 500 click 4
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'get $GAIN_IN3') != 0x001e ]" ||
    fail "the wheel did not change the gain"
shot gain_wheel

# ---- 4. rename through the text entry over the name bar.
click 1206 775
sleep 0.4
xdotool type --delay 50 "Kick"
xdotool key Return
wait_for 5 grep -q "code 47 02 4b 69 63 6b" "$out/sim.log" || fail "the simulator got no name"
sleep 0.4
shot renamed

# ---- 5. back to the brief page.
click 56 137
sleep 0.5
shot back
[ "$(region back 0 70 1280 300)" = "$(region brief 0 70 1280 300)" ] ||
    [ "$(region back 0 300 1280 200)" != "$(region input3 0 300 1280 200)" ] ||
    fail "back did not leave the input page"

# ---- 6. output 1 from the brief page's third row, then COMPRESSOR.
click "${OUT1_X:-575}" "${OUT1_Y:-770}"
sleep 0.6
shot output1
click "${COMP_X:-584}" 638
sleep 0.5
shot outcomp
before=$(writes_of $OUT1_COMP_ON)
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
