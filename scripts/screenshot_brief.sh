#!/bin/sh
# docs/brief.png: the brief page as kl57 --screenshot renders it against the
# simulated mixer with a small show set up (names, icons, levels, DCA groups,
# linked pairs) and its meters moving. Runs inside a private network namespace.
# Usage: scripts/screenshot_brief.sh [BUILD_DIR] [OUT.png]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
png=${2:-$root/docs/brief.png}
case $png in /*) ;; *) png=$(pwd)/$png ;; esac
if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$root/../shared/tools/netns-run" sh "$0" "$build" "$png"
fi
work=$(mktemp -d)
sim=$build/sim/kl57-sim
sock=$work/sim.sock
"$sim" --control-socket "$sock" >"$work/sim.log" 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null; rm -rf "$work"' EXIT
i=0
while ! "$sim" --send "$sock" clients >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -lt 100 ] || { echo "the simulator does not start"; exit 1; }
    sleep 0.05
done
ctl() { "$sim" --send "$sock" "$@" >/dev/null; }

# Inputs 1..20: name, icon (number in res/ch_icons), icon colour, fader word.
i=0
for spec in Kick:13:3:1160 Snare:14:3:1130 Hi-Hat:18:3:1080 "Tom 1":15:3:1110 "Tom 2":16:3:1100 \
    Bass:24:2:1170 OH-L:19:3:1090 OH-R:19:3:1090 "Gtr L":22:5:1120 "Gtr R":22:5:1120 \
    Keys:26:4:1140 Vox:2:6:1210 "Vox 2":3:6:1180 Choir:6:6:1120 Sax:29:4:1150 \
    Trumpet:30:4:1150 Piano:25:5:1130 Perc:38:3:1060 Talk:8:8:1190 Host:7:8:1200; do
    name=${spec%%:*}; rest=${spec#*:}
    icon=${rest%%:*}; rest=${rest#*:}
    colour=${rest%%:*}; level=${rest#*:}
    ctl "name $i $name" "set $((5206 + i)) $icon $((5141 + i)) $colour $((63 + 72 * i + 12)) $level"
    i=$((i + 1))
done
ctl "name 26 Playback" "name 28 Laptop" \
    "set $((63 + 72 * 26 + 12)) 1150 $((63 + 72 * 28 + 12)) 1120 $((63 + 72 * 32 + 12)) 1000"
# Linked pairs: OH 7/8, guitars 9/10, and the stereo inputs 27/28 and 29/30.
ctl "set 5118 $(( (1 << 3) | (1 << 4) | (1 << 13) | (1 << 14) ))"
# DCA 1 (drums, inputs 1..8) at -5 dB; DCA 2 (vocals 12..13) at 0 dB.
dca() { echo $((4756 + 9 * $1 + $2)); }
ctl "set $(dca 0 236) 1150 $(dca 0 239) $((0xFF)) $(dca 1 236) 1200 $(dca 1 239) $(( (1 << 11) | (1 << 12) ))"
ctl "set $(dca 2 236) 1100 $(dca 3 236) 1000"
# Aux sends, effect returns and the main pair.
for a in 0 1 2 3 4 5; do ctl "set $((2818 + 109 * a + 72)) $((1100 + 20 * a))"; done
ctl "set $((4692 + 181)) 1120 $((4692 + 22 + 181)) 1080"
ctl "set $((2818 + 109 * 16 + 72)) 1200 $((2818 + 109 * 17 + 72)) 1200"

mkdir -p "$(dirname "$png")"
(cd "$work" && TMPDIR="$work" "$build/kl57" -link udp -connect 127.0.0.1 \
    --screenshot "$png" --page brief --lang en) >"$work/kl57.log" 2>&1 ||
    { tail -5 "$work/kl57.log"; exit 1; }
echo "written $png"
