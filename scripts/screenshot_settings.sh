#!/bin/sh
# docs/settings.png: the settings hub with the network page as kl57 --screenshot
# renders it against the simulated mixer (its stored network configuration).
# Runs inside a private network namespace.
# Usage: scripts/screenshot_settings.sh [BUILD_DIR] [OUT.png] [PAGE]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
png=${2:-$root/docs/settings.png}
page=${3:-network}
case $png in /*) ;; *) png=$(pwd)/$png ;; esac
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "$png" "$page"
fi
work=$(mktemp -d)
sim=$build/sim/kl57-sim
sock=$work/sim.sock
"$sim" --name "FOH Desk" --fw-ver 2.3.1 --control-socket "$sock" >"$work/sim.log" 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; rm -rf "$work"' EXIT
i=0
while ! "$sim" --send "$sock" clients >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -lt 100 ] || { echo "the simulator does not start"; exit 1; }
    sleep 0.05
done
mkdir -p "$(dirname "$png")"
(cd "$work" && TMPDIR="$work" "$build/kl57" -link udp -connect 127.0.0.1 \
    --screenshot "$png" --page "$page" --lang en) >"$work/kl57.log" 2>&1 ||
    { tail -5 "$work/kl57.log"; exit 1; }
echo "written $png"
