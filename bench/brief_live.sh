#!/bin/sh
# The brief page live under Xvfb against kl57-sim, inside a private network
# namespace:
#   - touch to wire: from an xdotool pointer move on the fader of input 3 to the
#     write frame logged by the simulator (median and spread of SAMPLES moves;
#     the figure includes starting the xdotool process, measured alone too);
#   - CPU use of kl57 with the simulator's meters animating, and at rest.
# Usage: bench/brief_live.sh [BUILD_DIR] [SAMPLES] [CPU_SECONDS]
# Goals: touch to wire median <= 25 ms; CPU <= 10 % of a core while meters move.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
samples=${2:-31}
cpu_s=${3:-10}
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "$samples" "$cpu_s"
fi
kl57=$build/kl57
sim=$build/sim/kl57-sim
work=$(mktemp -d)
pids=
trap 'kill $pids 2>/dev/null; rm -rf "$work"' EXIT
now() { perl -MTime::HiRes=time -e 'printf "%.6f\n", time'; }
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids="$pids $!"
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
for i in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# The simulator's frame log, each line stamped on arrival.
"$sim" --control-socket "$work/sim.sock" --log-frames 2>&1 |
    perl -MTime::HiRes=time -ne '$| = 1; printf "%.6f %s", time, $_' >"$work/sim.log" &
pids="$pids $!"
ctl() { "$sim" --send "$work/sim.sock" "$@"; }
for i in $(seq 1 50); do ctl clients >/dev/null 2>&1 && break; sleep 0.1; done
FADER_IN3=219
ctl "set $FADER_IN3 0xC4B0" >/dev/null   # 0 dB: the knob at (238, 122)
(cd "$work" && TMPDIR="$work" exec "$kl57" -link udp -connect 127.0.0.1) >"$work/kl57.log" 2>&1 &
kl57_pid=$!
pids="$pids $kl57_pid"
while ! grep -q ' 2862 2864 ' "$work/sim.log"; do sleep 0.1; done
sleep 1
win=$(xdotool search --name '^KL57$' | head -1)

# ---- touch to wire
writes() { grep -c " $FADER_IN3=" "$work/sim.log" || true; }
xdotool mousemove --window "$win" 238 122 mousedown 1
sleep 0.2
lat=
i=0
while [ "$i" -lt "$samples" ]; do
    y=$((i % 2 == 0 ? 112 : 132))
    before=$(writes)
    t0=$(now)
    xdotool mousemove --window "$win" 238 "$y"
    n=0
    while [ "$(writes)" -le "$before" ]; do
        n=$((n + 1)); [ "$n" -lt 2000 ] || { echo "no write for a move"; exit 1; }
    done
    t1=$(grep " $FADER_IN3=" "$work/sim.log" | sed -n "$((before + 1))p" | cut -d' ' -f1)
    lat="$lat $(echo "$t0 $t1" | awk '{ printf "%.1f", ($2 - $1) * 1000 }')"
    i=$((i + 1))
    sleep 0.05
done
xdotool mouseup 1
sorted=$(echo $lat | tr ' ' '\n' | sort -n)
med=$(echo "$sorted" | sed -n "$(( (samples + 1) / 2 ))p")
lo=$(echo "$sorted" | head -1); hi=$(echo "$sorted" | tail -1)
x0=$(now); xdotool getmouselocation >/dev/null; x1=$(now)
echo "touch to wire, ms ($samples moves): median $med, min $lo, max $hi (goal: median <= 25)"
echo "  of which starting xdotool alone: $(echo "$x0 $x1" | awk '{ printf "%.1f", ($2 - $1) * 1000 }') ms"

# ---- CPU
ticks() { awk '{print $14 + $15}' /proc/$kl57_pid/stat; }
cpu() {
    a=$(ticks); t0=$(now)
    sleep "$cpu_s"
    b=$(ticks); t1=$(now)
    awk -v d=$((b - a)) -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
        'BEGIN { printf "%.1f %% of one core over %.0f s", 100 * d / hz / (t1 - t0), t1 - t0 }'
}
xdotool mousemove --window "$win" 640 760
ctl "meters on" >/dev/null
sleep 1
echo "CPU with the meters animating: $(cpu) (goal <= 10 %)"
ctl "meters off" >/dev/null
sleep 2
echo "CPU with the meters at rest:   $(cpu)"
echo "resident memory of kl57 (connected, brief page shown): $(awk '/VmRSS/ {print $2 / 1024 " MB"}' /proc/$kl57_pid/status) (goal < 80 MB)"
