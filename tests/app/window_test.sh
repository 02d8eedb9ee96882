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
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert
enter_netns "$@"

rm -rf "$out"
mkdir -p "$out/run"
start_xvfb

cd "$out/run"
KL57_REPORT_FIRST_FRAME=1 TMPDIR="$out/run" "$kl57" -link demo >"$out/kl57.log" 2>&1 &
kl57_pid=$!
find_window
[ "$(xdotool getwindowname "$win")" = KL57 ] || fail "title"

# Every wait below is for a condition, polled every 0.1 s up to 20 s.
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
click 665 30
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
