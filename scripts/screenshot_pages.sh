#!/bin/sh
# Renders the README's pictures of issue-level behaviour: the input channel page
# and its GATE/COMP dialog against the simulated mixer (--screenshot), in
# English and Chinese, and the offline console (a real window under Xvfb whose
# mixer does not answer), in both languages. Runs inside the private network
# namespace.   Usage: scripts/screenshot_pages.sh [BUILD] [DOCS]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
docs=${2:-$root/docs}
case "$docs" in /*) ;; *) docs=$(pwd)/$docs ;; esac
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "$docs"
fi
sim=$build/sim/kl57-sim
work=$(mktemp -d)
sock=$work/sim.sock
"$sim" --control-socket "$sock" >"$work/sim.log" 2>&1 &
sim_pid=$!
xvfb_pid=
kl57_pid=
trap 'kill $sim_pid $xvfb_pid $kl57_pid 2>/dev/null; rm -rf "$work"' EXIT
n=0
until "$sim" --send "$sock" clients >/dev/null 2>&1; do
    n=$((n + 1))
    [ $n -lt 100 ] || { echo "the simulator does not answer"; exit 1; }
    sleep 0.1
done
# Input 3 (index 2): gain, a low cut, a band lifted, gate and compressor on.
base=$((63 + 72 * 2))
"$sim" --send "$sock" "set $((base + 12)) 1150 $((base + 1)) 1" >/dev/null
cd "$work"
for lang in en zh; do
    for page in input in_charts; do
        name=input_page
        [ "$page" = in_charts ] && name=gate_comp
        TMPDIR=$work "$build/kl57" --screenshot "$docs/${name}_$lang.png" --page $page \
            --select 1,2 --lang $lang -link udp -connect 127.0.0.1 >"$work/kl57.log" 2>&1 ||
            { tail -5 "$work/kl57.log"; exit 1; }
    done
done
kill $sim_pid
sim_pid=

# The offline console: nothing answers at 127.0.0.9.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
n=0
until [ -s "$work/display" ]; do
    n=$((n + 1)); [ $n -lt 100 ] || { echo "Xvfb did not start"; exit 1; }; sleep 0.1
done
DISPLAY=":$(head -1 "$work/display")"
export DISPLAY
for lang in en zh-cn; do
    mkdir -p "$work/$lang"
    printf '[app]\nLANG=%s\n' "$lang" >"$work/$lang/nativecfg.ini"
    (cd "$work/$lang" && TMPDIR=$work exec "$build/kl57" -link udp -connect 127.0.0.9) \
        >"$work/kl57_$lang.log" 2>&1 &
    kl57_pid=$!
    # The watchdog gives up on the silent mixer after about five seconds.
    sleep 8
    import -window root "$docs/offline_console_${lang%-cn}.png"
    kill $kl57_pid
    wait $kl57_pid 2>/dev/null || true
    kl57_pid=
done
echo "pictures written to $docs"
