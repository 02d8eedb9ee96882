#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the control surface.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec ../shared/tools/netns-run build/kl57 "$@"
