#!/bin/sh
# Drift under loss, from outside: the real program in its window under Xvfb
# against kl57-sim with faults both ways (--loss 0.2 --dup 0.1 --corrupt 0.05),
# inside a private network namespace. After the full read, 20 fader words are
# changed on the simulator at once; the program's received bytes (its "-pr 1"
# trace) are replayed through a frame parser (bench/mirror_replay.py) to follow
# its mirror of those words, and the time until every one of them equals the
# simulator's word is printed (the change reports, their re-sends and the
# background re-read all count). Usage: bench/drift.sh [BUILD_DIR] [SEED]
# Goal: every drift healed within 10 s.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "${2:-7}"
fi
kl57=$build/kl57
sim=$build/sim/kl57-sim
work=$(mktemp -d)
pids=
trap 'kill $pids 2>/dev/null; rm -rf "$work"' EXIT
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids="$pids $!"
while [ ! -s "$work/display" ]; do sleep 0.05; done
export DISPLAY=":$(head -1 "$work/display")"
"$sim" --control-socket "$work/sim.sock" --no-meters --loss 0.2 --dup 0.1 --corrupt 0.05 \
    --seed "${2:-7}" >"$work/sim.log" 2>&1 &
pids="$pids $!"
ctl() { "$sim" --send "$work/sim.sock" "$@"; }
for i in $(seq 1 50); do ctl clients >/dev/null 2>&1 && break; sleep 0.1; done
(cd "$work" && TMPDIR="$work" exec "$kl57" -link udp -connect 127.0.0.1 -pr 1) >"$work/kl57.log" 2>&1 &
pids="$pids $!"
n=0
while ! grep -q '^read finished!' "$work/kl57.log"; do
    n=$((n + 1)); [ "$n" -lt 300 ] || { echo "no full read"; exit 1; }
    sleep 0.1
done
sleep 1
# Input faders (code 12) of inputs 1..20, each a new level in a report of its own.
ids=
for i in $(seq 0 19); do
    id=$((63 + 72 * i + 12))
    ids="$ids $id"
    ctl "set $id $((0xC000 + 300 + 37 * i))" >/dev/null
done
sleep 12
want=
for id in $ids; do want="$want $id=$(ctl "get $id")"; done
python3 "$root/bench/mirror_replay.py" "$work/kl57.log" "$want"
