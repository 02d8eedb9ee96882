#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the control surface connected to
# the simulated mixer, both inside one private network namespace.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec ../shared/tools/netns-run sh -c '
  build/sim/kl57-sim & sim=$!
  build/kl57 -connect 127.0.0.1 "$@"; status=$?
  kill "$sim"; wait "$sim" 2>/dev/null
  exit $status' run "$@"
