#!/bin/sh
# Renders docs/player.png: the player page against the simulated mixer serving
# a small folder as its USB disk, its play list already cached in playlist.json,
# the third song playing. Runs inside the private network namespace.
#   Usage: scripts/screenshot_player.sh [BUILD] [OUT.png] [LANG]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs/player.png}
lang=${3:-en}
case "$out" in /*) ;; *) out=$(pwd)/$out ;; esac
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "$out" "$lang"
fi
sim=$build/sim/kl57-sim
work=$(mktemp -d)
sock=$work/sim.sock
mkdir -p "$work/disk" "$work/run"
for f in "Welcome.mp3" "Live Set/Intro.mp3" "Live Set/Opening Song.mp3" "Live Set/Encore.flac" \
    "Studio/Take 1.wav" "Studio/Take 2.wav" "Studio/Demos/Sketch.mp3" "Ambient/Drift.ape"; do
    mkdir -p "$work/disk/$(dirname "$f")"
    head -c 48000 /dev/zero >"$work/disk/$f"
done
"$sim" --media "$work/disk" --control-socket "$sock" --no-meters >"$work/sim.log" 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; rm -rf "$work"' EXIT
n=0
until "$sim" --send "$sock" clients >/dev/null 2>&1; do
    n=$((n + 1))
    [ $n -lt 100 ] || { echo "the simulator does not answer"; exit 1; }
    sleep 0.1
done
# The play list as the walk leaves it (the module numbers the disk's paths as it
# meets them: locations are those of its first listing).
cat >"$work/run/playlist.json" <<'JSON'
{"folders":[{"c":"0","n":"ROOT","files":[{"c":"4","n":"Welcome.mp3"}]},{"c":"0","n":"Ambient","files":[{"c":"5","n":"Drift.ape"}]},{"c":"0","n":"Live Set","files":[{"c":"6","n":"Encore.flac"},{"c":"7","n":"Intro.mp3"},{"c":"8","n":"Opening Song.mp3"}]},{"c":"0","n":"Studio","files":[{"c":"10","n":"Take 1.wav"},{"c":"11","n":"Take 2.wav"}]},{"c":"0","n":"Demos","files":[{"c":"12","n":"Sketch.mp3"}]}]}
JSON
"$sim" --send "$sock" "media play 3" >/dev/null
cd "$work/run"
TMPDIR=$work "$build/kl57" --screenshot "$out" --page player --lang "$lang" \
    -link udp -connect 127.0.0.1 >"$work/kl57.log" 2>&1 || { tail -5 "$work/kl57.log"; exit 1; }
echo "written $out"
