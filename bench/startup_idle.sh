#!/bin/sh
# Start-up to first frame and idle CPU of the kl57 window, under Xvfb inside a
# private network namespace (demonstration link: no traffic, the window alone).
# Usage: bench/startup_idle.sh [BUILD_DIR] [RUNS] [IDLE_SECONDS]
# Goals: first frame within 300 ms of the program's start; an idle window below
# 1 % of one core.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-10}
idle_s=${3:-20}
kl57=$build/kl57
wm_close=$build/tests/app/wm_close
netns=$root/../shared/tools/netns-run
[ -x "$kl57" ] && [ -x "$wm_close" ] || { echo "build kl57 and wm_close first"; exit 1; }
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$netns" sh "$0" "$build" "$runs" "$idle_s"
fi

work=$(mktemp -d)
exec 3>"$work/display"
# -noreset: a desktop session does not restart its X server whenever its last client leaves.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
# The server may name its display a moment before it takes clients.
for i in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
cd "$work"
export TMPDIR="$work" KL57_REPORT_FIRST_FRAME=1

now_ns() { date +%s%N; }
window_of() {
    w=
    while [ -z "$w" ]; do w=$(xdotool search --name '^KL57$' 2>/dev/null | head -1); sleep 0.05; done
    echo "$w"
}

# Start-up: from just before the program starts to its first frame on screen.
"$kl57" -link demo >/dev/null 2>&1 &   # warm the file cache once
pid=$!
w=$(window_of); "$wm_close" "$w"; wait "$pid"
times=
i=0
while [ "$i" -lt "$runs" ]; do
    t0=$(now_ns)
    "$kl57" -link demo >"$work/out" 2>&1 &
    pid=$!
    while ! grep -q "^first frame: [0-9]*\.[0-9]\{9\}$" "$work/out"; do sleep 0.01; done
    t1=$(sed -n 's/^first frame: \([0-9]*\)\.\([0-9]*\)$/\1\2/p' "$work/out")
    times="$times $(( (t1 - t0) / 1000000 ))"
    w=$(window_of); "$wm_close" "$w"; wait "$pid"
    i=$((i + 1))
done
sorted=$(echo $times | tr ' ' '\n' | sort -n)
median=$(echo "$sorted" | sed -n "$(( (runs + 1) / 2 ))p")
echo "start-up to first frame, ms ($runs runs): $(echo $sorted | tr '\n' ' ')"
echo "median: $median ms (goal <= 300)"

# Idle: CPU time used by the program while nothing happens.
"$kl57" -link demo >/dev/null 2>&1 &
pid=$!
w=$(window_of)
sleep 3
ticks() { awk '{print $14 + $15}' /proc/$pid/stat; }
a=$(ticks); t0=$(now_ns)
sleep "$idle_s"
b=$(ticks); t1=$(now_ns)
hz=$(getconf CLK_TCK)
"$wm_close" "$w"; wait "$pid"
awk -v d=$((b - a)) -v hz="$hz" -v ns=$((t1 - t0)) \
    'BEGIN { printf "idle CPU: %.2f %% of one core over %.0f s (goal < 1 %%)\n", 100 * d / hz / (ns / 1e9), ns / 1e9 }'
