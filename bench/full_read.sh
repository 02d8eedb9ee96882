#!/bin/sh
# The full read as the user gets it: the real program (its main loop with its
# waits, its real window under Xvfb) against kl57-sim, inside a private network
# namespace, timed from its own "-ps 1" trace: from the first read request of the
# full read (the first of 60 identifiers; the heartbeat reads one)
# to the first frame sent after "read finished!" (the read-finished step sends
# its text requests in the same pass). Cases: TCP and UDP clean, and UDP under
# the simulator's faults (both directions).
# Usage: bench/full_read.sh [BUILD_DIR] [RUNS]
# Goals: clean <= 100 ms (TCP and UDP); --loss 0.2 <= 1.5 s;
#        --loss 0.2 --dup 0.1 --corrupt 0.05 <= 2.5 s.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "$runs"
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
for i in $(seq 1 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# one_run LINK SIM_OPTIONS...: prints the read time in ms (or "none").
one_run() {
    link=$1
    shift
    "$sim" --no-meters --seed "$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')" "$@" \
        >"$work/sim.log" 2>&1 &
    sim_pid=$!
    for i in $(seq 1 50); do
        [ -n "$(ss -Htln 'sport = :8087' 2>/dev/null)" ] && break
        sleep 0.05
    done
    if [ "$link" = tcp ]; then
        set -- -link tcp
    else
        set -- -link udp -connect 127.0.0.1
    fi
    (cd "$work" && TMPDIR="$work" exec "$kl57" "$@" -ps 1) >"$work/kl57.log" 2>&1 &
    kl57_pid=$!
    n=0
    while ! grep -q '^read finished!' "$work/kl57.log"; do
        n=$((n + 1))
        [ "$n" -lt 600 ] || break
        sleep 0.05
    done
    sleep 0.2
    kill "$kl57_pid" "$sim_pid" 2>/dev/null || true
    wait "$kl57_pid" "$sim_pid" 2>/dev/null || true
    awk '/^S: 807B06/ && !t0 { t0 = $NF }
         /^read finished!/ { done = 1; next }
         done && /^S: / { print $NF - t0; found = 1; exit }
         END { if (!found) print "none" }' "$work/kl57.log"
}

report() {
    name=$1
    shift
    times=
    i=0
    while [ "$i" -lt "$runs" ]; do
        times="$times $(one_run "$@")"
        i=$((i + 1))
    done
    sorted=$(echo $times | tr ' ' '\n' | sort -n | tr '\n' ' ')
    med=$(echo $times | tr ' ' '\n' | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
    echo "$name: median $med ms (runs: $sorted)"
}

report "TCP clean" tcp
report "UDP clean" udp
report "UDP --loss 0.2" udp --loss 0.2
report "UDP --corrupt 0.05" udp --corrupt 0.05
report "UDP --loss 0.2 --dup 0.1 --corrupt 0.05" udp --loss 0.2 --dup 0.1 --corrupt 0.05
