#!/bin/sh
# The device list end to end: kl57 in a real window under Xvfb, inside a private
# network namespace, against three simulated mixers on loopback addresses of
# their own, driven with xdotool.
#   1. Started with a FIFO where the preset file goes and no mixer on the
#      network: the window comes up and the list says that no mixer was found.
#   2. The mixers start; REFRESH lists all three, none checked.
#   3. The arrow keys check one, Enter connects: that mixer gets the full read.
#   4. The link icon of the top bar opens the list again while the link stays
#      up: the mixer connected to last is listed first and checked. Esc closes
#      the list and the link stays; opened again, DEMO leaves the mixer.
#   5. Opened again after DEMO, an address typed into the field connects to
#      that mixer directly.
#   6. Closing the window ends the program with status 0.
# Usage: devlist_e2e.sh KL57 KL57_SIM WM_CLOSE OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
wm_close=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert ip
enter_netns "$@"

rm -rf "$out"
mkdir -p "$out/run" "$out/config"

# The discovery request goes to the /24 broadcast address of loopback. Only a
# broadcast reaches every simulator on the shared port, so in this namespace of
# our own (nothing but loopback) that address is made a broadcast one.
[ "$(ip -o link show | wc -l)" = 1 ] || { echo "FAIL: not in a private network namespace"; exit 1; }
ip route add broadcast 127.0.0.255 dev lo table local proto kernel scope link src 127.0.0.1 ||
    fail "cannot make 127.0.0.255 a broadcast address"

start_xvfb

# The colour of one pixel of a fresh screenshot.
pixel_now() {
    import -window root "$out/probe.png" 2>/dev/null &&
        convert "$out/probe.png" -format "%[pixel:p{$1,$2}]" info:
}
# Where the list's parts are (the panel in the middle of the 1280 x 800 window).
ROW_X=450
ROW1_Y=265
ROW2_Y=310
ROW3_Y=355
REFRESH="784 211"
FIELD="683 515"
LINK_ICON="1255 30"
DEMO="727 584"
ROW_BG="srgb(49,48,49)"
# A list row in the orange of the checked entry.
row_checked() { pixel_now $ROW_X "$1" | grep -q '^srgb(2[0-9][0-9],1[0-9][0-9],[0-9]*)$'; }
row_plain() { [ "$(pixel_now $ROW_X "$1")" = "$ROW_BG" ]; }
reads_5940() { "$sim" --send "$out/sim$1.sock" "reads 5940" 2>/dev/null || echo 0; }
got_full_read() { [ "$(reads_5940 "$1")" -gt "${2:-0}" ]; }
# The link icon of the top bar is green (online), not red.
icon_online() {
    import -window root "$out/probe.png" 2>/dev/null &&
        [ "$(convert "$out/probe.png" -crop 40x40+1236+12 -format '%[fx:maxima.r<0.5 && maxima.g>0.9]' info:)" = 1 ]
}
# log_has COUNT TEXT: the program printed TEXT at least COUNT times.
log_has() { [ "$(grep -c -- "$2" "$out/kl57.log")" -ge "$1" ]; }

# ---- 1. no mixer yet, and a FIFO where the preset file goes.
mkfifo "$out/run/preset.bin"
(cd "$out/run" && XDG_CONFIG_HOME="$out/config" KL57_DISCOVER_IFACES=lo TMPDIR="$out/run" \
    exec "$kl57") >"$out/kl57.log" 2>&1 &
kl57_pid=$!
find_window
[ -p "$out/run/preset.bin" ] || fail "the FIFO was replaced"
keys() { xdotool key --window "$win" "$@"; }

wait_for 20 log_has 1 "device list: 0 mixer(s) answered" || fail "no end of the first round"
# The status row under the list holds a text.
status_text() {
    import -window root "$out/probe.png" 2>/dev/null &&
        [ "$(convert "$out/probe.png" -crop 440x20+420+460 -format '%[fx:maxima.r>0.5]' info:)" = 1 ]
}
wait_for 5 status_text || fail "the list says nothing about the round"
shot devlist_none

# ---- 2. three mixers; REFRESH finds them, none checked.
for i in 2 3 4; do
    "$sim" --address 127.0.0.$i --name "Desk $i" --no-tcp --no-meters --verbose \
        --control-socket "$out/sim$i.sock" >"$out/sim$i.log" 2>&1 &
    sim_pids="$sim_pids $!"
done
for i in 2 3 4; do
    wait_for 5 "$sim" --send "$out/sim$i.sock" clients || fail "simulator $i does not answer"
done
click $REFRESH
wait_for 20 log_has 1 "device list: 3 mixer(s) answered" || fail "REFRESH did not find three mixers"
wait_for 5 row_plain $ROW3_Y || fail "the third entry is not shown"
row_plain $ROW1_Y && row_plain $ROW2_Y || fail "an entry is checked among several"
shot devlist_three

# ---- 3. Down, Down, Enter: the second entry is checked and gets the full read.
keys Down Down
wait_for 5 row_checked $ROW2_Y || fail "the arrows did not check the second entry"
keys Return
wait_for 5 log_has 1 "device list: connecting to" || fail "Enter did not connect"
chosen=$(sed -n 's/^device list: connecting to 127\.0\.0\.\([0-9]*\) .*/\1/p' "$out/kl57.log" | head -1)
wait_for 30 got_full_read "$chosen" || fail "mixer $chosen got no full read"
wait_for 10 icon_online || fail "the link icon does not show online"
# Remembered once its link is up.
remembered() { grep -q "^LastMixer=127.0.0.$1\$" "$out/config/corvamix/registry.ini"; }
wait_for 5 remembered "$chosen" ||
    fail "the mixer connected to is not remembered: $(cat "$out/config/corvamix/registry.ini")"
shot devlist_connected

# ---- 4. the link icon opens the list again: the last mixer first and checked.
click $LINK_ICON
wait_for 5 row_checked $ROW1_Y || fail "the last mixer is not offered first"
wait_for 20 log_has 2 "device list: 3 mixer(s) answered" || fail "the round after re-opening"
row_checked $ROW1_Y || fail "the last mixer lost its check"
shot devlist_reopened
reads_open=$(reads_5940 "$chosen")
keys Escape
wait_for 5 log_has 1 "device list: closed; the link stays" || fail "Esc did not close the list"
wait_for 5 icon_online || fail "the link did not stay up after Esc"
grep -q "device list: closed without a mixer" "$out/kl57.log" && fail "Esc left the mixer"
shot devlist_kept
click $LINK_ICON
wait_for 5 row_checked $ROW1_Y || fail "the list did not open again"
click $DEMO
wait_for 5 log_has 1 "device list: closed without a mixer" || fail "DEMO did not close the list"
shot devlist_demo

# ---- 5. after DEMO: a typed address connects directly.
other=4
[ "$chosen" = 4 ] && other=3
before=$(reads_5940 $other)
click $LINK_ICON
wait_for 5 row_checked $ROW1_Y || fail "the list did not open after DEMO"
click $FIELD
xdotool type --window "$win" "127.0.0.$other"
shot devlist_typing
keys Return
wait_for 5 log_has 1 "device list: connecting to 127.0.0.$other " || fail "the typed address did not connect"
wait_for 30 got_full_read $other "$before" || fail "the typed address got no full read"
wait_for 10 icon_online || fail "the link icon does not show online after the typed address"
shot devlist_typed

# ---- 6. close.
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
