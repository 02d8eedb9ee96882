#!/bin/sh
# kl57 in a real window under Xvfb, inside a private network namespace: the
# window title, a screenshot, a click that changes the page, a wheel step, and
# closing the window, which must end the program with status 0.
# Usage: window_test.sh KL57 WM_CLOSE OUTDIR      (exit 77: skipped)
set -u
kl57=$1
wm_close=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
netns="$here/../../../shared/tools/netns-run"

for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
[ -x "$netns" ] || { echo "skipped: no netns-run"; exit 77; }

if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
    exec "$netns" sh "$0" "$@"
fi

rm -rf "$out"
mkdir -p "$out/run"
# In sanitizer builds: leaks of the system libraries SDL loads are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
fail() { echo "FAIL: $*"; cleanup; exit 1; }
xvfb_pid=
kl57_pid=
cleanup() {
    [ -n "$kl57_pid" ] && kill "$kl57_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}

# A free display number, chosen by the server itself.
exec 3>"$out/display"
# -noreset: the probe below and the program's own short X connection (the Shift key)
# must not make the server reset just as the window connects.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for i in $(seq 1 100); do
    [ -s "$out/display" ] && break
    sleep 0.1
done
[ -s "$out/display" ] || fail "Xvfb did not start"
DISPLAY=":$(head -1 "$out/display")"
export DISPLAY
# The server may name its display a moment before it takes clients.
for i in $(seq 1 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done

cd "$out/run"
KL57_REPORT_FIRST_FRAME=1 TMPDIR="$out/run" "$kl57" -link demo >"$out/kl57.log" 2>&1 &
kl57_pid=$!

win=
for i in $(seq 1 200); do
    win=$(xdotool search --name '^KL57$' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended early: $(tail -5 "$out/kl57.log")"
    sleep 0.1
done
[ -n "$win" ] || fail "no window titled KL57"
[ "$(xdotool getwindowname "$win")" = KL57 ] || fail "title"

# Every wait below is for a condition, polled every 0.1 s up to 20 s.
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
for i in $(seq 1 200); do
    grep -q '^first frame:' "$out/kl57.log" && break
    sleep 0.1
done
grep -q '^first frame:' "$out/kl57.log" || fail "no first frame"
# The first frame is on the screen when the top bar is no longer black.
before=
for i in $(seq 1 200); do
    import -window root "$out/start.png" || fail "screenshot"
    before=$(pixel "$out/start.png" 640 12)
    [ "$before" != "srgb(0,0,0)" ] && break
    sleep 0.1
done
[ "$before" != "srgb(0,0,0)" ] || fail "the window stayed black"

# The SYSTEM button of the top bar shows the settings page and is drawn checked.
xdotool mousemove --window "$win" 665 30 click 1
after=$before
for i in $(seq 1 200); do
    import -window root "$out/after.png" || fail "second screenshot"
    after=$(pixel "$out/after.png" 640 12)
    [ "$before" != "$after" ] && break
    sleep 0.1
done
[ "$before" != "$after" ] || fail "the click changed nothing ($before)"
# A wheel step goes to the encoder; the program must carry on. The close below
# comes after it in the same event queue, so a clean exit shows it was handled.
xdotool mousemove --window "$win" 640 400 click 4
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended after the input"

"$wm_close" "$win"
status=
for i in $(seq 1 200); do
    if ! kill -0 "$kl57_pid" 2>/dev/null; then
        wait "$kl57_pid"
        status=$?
        break
    fi
    sleep 0.1
done
kl57_pid_done=$kl57_pid
kl57_pid=
[ -n "$status" ] || { kl57_pid=$kl57_pid_done; fail "kl57 did not end after the window closed"; }
[ "$status" = 0 ] || fail "exit status $status"
cleanup
echo "ok"
