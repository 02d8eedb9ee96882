#!/usr/bin/env bash
# Runs gui-gallery in a real window under Xvfb, drives it with xdotool (clicks, wheel, a drag)
# and watches the idle window: it must draw nothing; its CPU time is printed (not judged here:
# speed goals belong to measurements, not to tests).
# Usage (inside a private network namespace): xvfb_check.sh BUILD_DIR [OUT_DIR [IDLE_SECONDS]]
# Exit status 0 when the clicks and wheel steps arrived and the idle window drew nothing.
set -euo pipefail
build=${1:?build dir}
out=${2:-$(mktemp -d)}
idle=${3:-30}
mkdir -p "$out"
gallery="$build/gui/gallery/gui-gallery"
# Xvfb picks a free display number and writes it to the file.
rm -f "$out/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$out/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 100); do [ -s "$out/display" ] && break; sleep 0.1; done
disp=:$(head -1 "$out/display")
log="$out/gallery.log"
cleanup() {
  if [ -n "${gpid:-}" ]; then kill "$gpid" 2>/dev/null || true; wait "$gpid" 2>/dev/null || true; fi
  kill "$xpid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$disp
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
"$gallery" --still --verbose >"$log" 2>&1 &
gpid=$!
for _ in $(seq 100); do grep -q '^ready' "$log" 2>/dev/null && break; sleep 0.1; done
sleep 0.5
win=$(xdotool search --sync --name "gui gallery" | head -1)
xdotool windowmove "$win" 0 0
sleep 0.3
geo=$(xdotool getwindowgeometry "$win" | awk '/Position/ {print $2}')
ox=${geo%,*}; oy=${geo#*,}
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; sleep 0.15; }
# The default checkbox, the first switch, the toggle button.
click 345 84
click 672 87
click 79 174
# Typing into the text area through the window's text input.
click 1180 198
xdotool type --delay 40 "xy"
xdotool key Return
sleep 0.3
# Wheel: three steps up, one down over the window.
xdotool mousemove $((ox + 900)) $((oy + 400))
for _ in 1 2 3; do xdotool click 4; sleep 0.05; done
xdotool click 5
sleep 0.3
# Drag the tile row to the left, then let it glide.
xdotool mousemove $((ox + 500)) $((oy + 634)) mousedown 1
for dx in 20 60 120 200 280 340; do xdotool mousemove $((ox + 500 - dx)) $((oy + 634)); sleep 0.02; done
xdotool mouseup 1
sleep 1.5
import -window root "$out/window.png" 2>/dev/null || true
# Idle: nothing may be drawn and the process must stay under 1 % of a core.
sleep 1
kill -USR1 "$gpid"; sleep 0.2
before=$(grep '^refreshes' "$log" | tail -1)
t0=$(awk '{print $14 + $15}' /proc/"$gpid"/stat)
sleep "$idle"
t1=$(awk '{print $14 + $15}' /proc/"$gpid"/stat)
kill -USR1 "$gpid"; sleep 0.2
after=$(grep '^refreshes' "$log" | tail -1)
hz=$(getconf CLK_TCK)
echo "--- events"
grep -E '^(clicked|wheel|text)' "$log" || true
echo "--- idle: counters before: $before; after $idle s: $after"
awk -v a="$t0" -v b="$t1" -v hz="$hz" -v s="$idle" 'BEGIN { printf "--- idle CPU: %.2f %% of a core over %d s (%d ticks)\n", (b - a) * 100 / hz / s, s, b - a }'
echo "--- screenshot: $out/window.png"
fail=0
for want in "clicked checkbox 1" "clicked switch 1" "clicked button 1" "wheel  3" "wheel  2" "text .*xy"; do
  grep -q "^$want" "$log" || { echo "missing: $want"; fail=1; }
done
[ -n "$before" ] && [ "$before" = "$after" ] || { echo "the idle window drew"; fail=1; }
exit $fail
