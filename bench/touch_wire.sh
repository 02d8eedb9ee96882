#!/bin/sh
# Touch to wire as the user gets it: the real program in its window under Xvfb
# against kl57-sim over TCP, inside a private network namespace. A persistent X
# client (bench/xtest_drag.py: XTest, one connection) drags input 3's fader on
# the brief page in steps INTERVAL ms apart; each step is timed from the moment
# its motion event was sent (and flushed) to the X server to the arrival of the write frame
# at the simulator (its frame log, stamped as each line arrives). Runs while the
# background re-read goes on, as it does whenever the link is idle.
# Usage: bench/touch_wire.sh [BUILD_DIR] [MOVES] [INTERVAL_MS]
# Goals: median <= 10 ms, p90 <= 25 ms.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
moves=${2:-41}
interval=${3:-120}
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "$moves" "$interval"
fi
kl57=$build/kl57
sim=$build/sim/kl57-sim
work=$(mktemp -d)
pids=
trap 'kill $pids 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids="$pids $!"
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
for i in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

"$sim" --control-socket "$work/sim.sock" --log-frames 2>&1 |
    perl -MTime::HiRes=time -ne '$| = 1; printf "%.6f %s", time, $_' >"$work/sim.log" &
pids="$pids $!"
ctl() { "$sim" --send "$work/sim.sock" "$@"; }
for i in $(seq 1 50); do ctl clients >/dev/null 2>&1 && break; sleep 0.1; done
FADER_IN3=219
ctl "set $FADER_IN3 0xC4B0" >/dev/null # 0 dB: the knob at (238, 122)
(cd "$work" && TMPDIR="$work" exec "$kl57" -link tcp) >"$work/kl57.log" 2>&1 &
pids="$pids $!"
while ! grep -q ' 2862 2864 ' "$work/sim.log"; do sleep 0.1; done
sleep 1
win=$(xdotool search --name '^KL57$' | head -1)
xdotool windowmove "$win" 0 0
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$win")"

python3 "$root/bench/xtest_drag.py" $((X + 238)) $((Y + 122)) 10 "$moves" "$interval" >"$work/moves"
sleep 0.5
grep " $FADER_IN3=" "$work/sim.log" | cut -d' ' -f1 >"$work/writes"
# Each move against the first write that arrived after it. The first move is left
# out: no write of its own follows it (one write comes before its time stamp).
awk 'NR == FNR { w[n++] = $1; next }
     FNR == 1 { next }
     { t = $2; while (i < n && w[i] < t) i++; if (i < n) print (w[i] - t) * 1000; else miss++ }
     END { if (miss) print "missing " miss > "/dev/stderr" }' "$work/writes" "$work/moves" |
    sort -n >"$work/lat"
n=$(wc -l <"$work/lat")
pick() { sed -n "$(( ($1 * n + 99) / 100 ))p" "$work/lat"; }
printf 'touch to wire over TCP, ms (%s moves %s ms apart): median %.1f, p90 %.1f, min %.1f, max %.1f (goals: median <= 10, p90 <= 25)\n' \
    "$n" "$interval" "$(pick 50)" "$(pick 90)" "$(head -1 "$work/lat")" "$(tail -1 "$work/lat")"
