#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the control surface connected to
# the simulated mixer, both inside one private network namespace, in a window on
# the user's display (under a virtual X server when there is no display).
# Arguments are passed to kl57 (after -connect 127.0.0.1).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

# The simulator's USB disk: a small folder of music files (KL57_MEDIA=DIR serves
# another folder instead).
if [ -z "${KL57_MEDIA:-}" ]; then
  KL57_MEDIA=build/media-sample
  for f in "Welcome.mp3" "Live Set/Intro.mp3" "Live Set/Opening Song.mp3" "Live Set/Encore.flac" \
      "Studio/Take 1.wav" "Studio/Take 2.wav" "Studio/Demos/Sketch.mp3" "Ambient/Drift.ape"; do
    mkdir -p "$KL57_MEDIA/$(dirname "$f")"
    [ -e "$KL57_MEDIA/$f" ] || head -c 48000 /dev/zero >"$KL57_MEDIA/$f"
  done
fi
export KL57_MEDIA

run_inside='
  build/sim/kl57-sim --media "$KL57_MEDIA" & sim=$!
  # The program probes for a local datacenter at start: let the simulator bind first.
  for i in $(seq 1 50); do
    ss -lun 2>/dev/null | grep -q ":8086 " && break
    sleep 0.1
  done
  build/kl57 -connect 127.0.0.1 "$@"; status=$?
  kill "$sim"; wait "$sim" 2>/dev/null
  exit $status'

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: there is no display (DISPLAY is not set), so nothing can be seen." >&2
  echo "run.sh: running under a virtual X server (xvfb-run) instead; close it with Ctrl+C." >&2
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
    ../shared/tools/netns-run sh -c "$run_inside" run "$@"
fi
exec ../shared/tools/netns-run sh -c "$run_inside" run "$@"
