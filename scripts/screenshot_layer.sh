#!/bin/sh
# Renders docs/layer.png: the layer page on layer 1 against the simulated mixer,
# with a few values set as on the mixer (fader levels, a mute, a solo, +48V,
# two pans, a linked pair) and the meters moving. Runs inside the private
# network namespace.   Usage: scripts/screenshot_layer.sh [BUILD] [OUT.png] [LAYER]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/layer.png}
layer=${3:-0}
case "$out" in /*) ;; *) out=$(pwd)/$out ;; esac
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "$out" "$layer"
fi
sim=$build/sim/kl57-sim
work=$(mktemp -d)
sock=$work/sim.sock
"$sim" --control-socket "$sock" >"$work/sim.log" 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; rm -rf "$work"' EXIT
n=0
until "$sim" --send "$sock" clients >/dev/null 2>&1; do
    n=$((n + 1))
    [ $n -lt 100 ] || { echo "the simulator does not answer"; exit 1; }
    sleep 0.1
done
# Input i code c is identifier 63 + 72 i + c: 12 fader, 10 on, 31/32 solo,
# 1 +48V, 11 pan; 5118 links input pairs.
pairs=
i=0
for level in 1200 1150 1080 1200 1020 950 1100 1180 1000 1120 1060 900 1140; do
    pairs="$pairs $((63 + 72 * i + 12)) $level"
    i=$((i + 1))
done
"$sim" --send "$sock" "set$pairs" >/dev/null
"$sim" --send "$sock" "set $((63 + 72 * 3 + 10)) 0 $((63 + 72 * 5 + 31)) 1200 \
$((63 + 72 * 5 + 32)) 1200 $((63 + 72 + 1)) 1 $((63 + 11)) 60 $((63 + 72 * 2 + 11)) 150 5118 1" >/dev/null
cd "$work"
TMPDIR=$work "$build/kl57" --screenshot "$out" --page layer --select "0,$layer" \
    -link udp -connect 127.0.0.1 >"$work/kl57.log" 2>&1 || { tail -5 "$work/kl57.log"; exit 1; }
echo "written $out"
