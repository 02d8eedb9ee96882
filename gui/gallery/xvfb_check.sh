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

# Waits for a line matching the pattern in the log (polled, up to 20 s).
wait_log() {
  for _ in $(seq 400); do grep -q "$1" "$log" 2>/dev/null && return 0; sleep 0.05; done
  echo "timed out waiting for: $1"
  return 0   # the checks at the end report what is missing
}
# Asks for the drawing counters and prints the new line (up to 20 s).
stats() {
  local n
  n=$(grep -c '^refreshes' "$log" || true)
  kill -USR1 "$gpid"
  for _ in $(seq 400); do
    [ "$(grep -c '^refreshes' "$log" || true)" -gt "$n" ] && break
    sleep 0.05
  done
  grep '^refreshes' "$log" | tail -1
}
# Waits until the window stops drawing: two readings 0.2 s apart agree (up to 20 s).
settle() {
  local a b
  a=$(stats)
  for _ in $(seq 100); do
    sleep 0.2
    b=$(stats)
    [ "$a" = "$b" ] && return 0
    a=$b
  done
}

wait_log '^ready'
win=$(xdotool search --sync --onlyvisible --name "gui gallery" | head -1)
xdotool windowmove --sync "$win" 0 0
# Input goes in once the window is shown and has drawn its first frames.
settle
geo=$(xdotool getwindowgeometry "$win" | awk '/Position/ {print $2}')
ox=${geo%,*}; oy=${geo#*,}
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; }
# The default checkbox, the first switch, the toggle button: each click is handled
# before the next one is made.
click 345 84; wait_log '^clicked checkbox 1'
click 672 87; wait_log '^clicked switch 1'
click 79 174; wait_log '^clicked button 1'
# Typing into the text area through the window's text input.
click 1180 198
xdotool type --delay 40 "xy"
xdotool key Return
wait_log '^text .*xy'
# Wheel: three steps up, one down over the window.
xdotool mousemove $((ox + 900)) $((oy + 400))
for _ in 1 2 3; do xdotool click 4; done
wait_log '^wheel  3'
xdotool click 5
wait_log '^wheel  2'
# Drag the tile row to the left, then let it glide to rest.
xdotool mousemove $((ox + 500)) $((oy + 634)) mousedown 1
for dx in 20 60 120 200 280 340; do xdotool mousemove $((ox + 500 - dx)) $((oy + 634)); done
xdotool mouseup 1
settle
import -window root "$out/window.png" 2>/dev/null || true
# Idle: nothing may be drawn over the idle period (its CPU time is printed).
before=$(stats)
t0=$(awk '{print $14 + $15}' /proc/"$gpid"/stat)
sleep "$idle"
t1=$(awk '{print $14 + $15}' /proc/"$gpid"/stat)
after=$(stats)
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
