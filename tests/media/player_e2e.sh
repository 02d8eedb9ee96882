#!/bin/sh
# The player page end to end: kl57 in a real window under Xvfb against the
# simulated mixer serving a small folder as its USB disk, inside a private
# network namespace, driven with xdotool.
#   1. MEDIA opens the player; the disk is walked and playlist.json written.
#   2. A tap on the "Live Set" folder row lists its files; a tap on a file plays
#      it: the module plays, and its clock advances.
#   3. Play/pause pauses the module; next plays the following song.
#   4. RECORDER, START, SAVE: a new file appears on the disk, the disk is walked
#      again and the new file is in playlist.json.
#   5. BLUETOOTH, then PLAYER again: the module follows both switches.
# Usage: player_e2e.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import
enter_netns "$@"
own_netns PLAYER_WINDOW_OWN_NETNS "$@"

rm -rf "$out"
mkdir -p "$out/run" "$out/disk"

# The disk: files at the root, three folders (one nested, one with an emoji in
# its name) and an empty one.
for f in "Welcome.mp3" "Ambient 🎧/Drift.ape" "Live Set/Intro.mp3" "Live Set/Opening.mp3" \
    "Live Set/Encore.flac" "Studio/Take 1.wav" "Studio/Demos/Sketch.mp3"; do
    mkdir -p "$out/disk/$(dirname "$f")"
    head -c 20000 /dev/zero >"$out/disk/$f"
done
mkdir -p "$out/disk/Empty"

# Screen positions: the MEDIA button of the top bar; the player's list rows (56
# px from y 204), the transport, the source list and its options.
MEDIA_X=549
BAR_Y=32
ROW_X=700
row_y() { echo $((204 + 56 * $1 + 28)); }
PLAY_X=847
NEXT_X=941
TRANSPORT_Y=718
SOURCE_X=284
SOURCE_Y=96
option_y() { echo $((SOURCE_Y + ${OPTION_FIRST:-46} + ${OPTION_STEP:-40} * $1)); }
RECORD_X=640
RECORD_Y=553

start_xvfb
start_sim --media "$out/disk" --log-frames --no-meters

run_kl57 -link udp -connect 127.0.0.1
wait_for 30 reads_done || fail "the full reads did not finish"

state() { ctl "media state"; }
# module WORD VALUE: the module's state line has "WORD VALUE".
module() { state | grep -q "$1 $2 "; }
elapsed() { state | sed -n 's/.* elapsed \([0-9]*\) .*/\1/p'; }
song() { state | sed -n 's/.* song \([0-9]*\) of.*/\1/p'; }

# ---- 1. MEDIA: the walk lists the disk and caches it.
click "$MEDIA_X" "$BAR_Y"
wait_for 30 test -s "$out/run/playlist.json" || { shot walk_failed; fail "no playlist.json after the walk"; }
grep -q '"Encore.flac"' "$out/run/playlist.json" || fail "the play list lacks Encore.flac"
grep -q 'Drift.ape' "$out/run/playlist.json" || fail "the play list lacks the emoji folder's file"
shot walked

# ---- 2. Browse into "Live Set" (rows: ROOT, Ambient, Live Set, Studio, Demos)
# and play its second file.
click "$ROW_X" "$(row_y 2)"
sleep 0.3
shot live_set
click "$ROW_X" "$(row_y 1)"
wait_for 5 module state 2 || { shot play_failed; fail "the module does not play: $(state)"; }
first=$(song)
t0=$(elapsed)
wait_for 5 sh -c "[ \"\$($sim --send $out/sim.sock 'media state' | sed -n 's/.* elapsed \([0-9]*\) .*/\1/p')\" -gt $t0 ]" ||
    fail "the module's clock does not advance: $(state)"
wait_for 5 grep -q "song change: $first" "$out/kl57.log" || fail "the page did not show song $first"
shot playing

# ---- 3. Pause, then next.
click "$PLAY_X" "$TRANSPORT_Y"
wait_for 5 module state 3 || fail "play/pause did not pause: $(state)"
shot paused
click "$NEXT_X" "$TRANSPORT_Y"
wait_for 5 sh -c "[ \"\$($sim --send $out/sim.sock 'media state' | sed -n 's/.* song \([0-9]*\) of.*/\1/p')\" -eq $((first + 1)) ]" ||
    fail "next did not move to song $((first + 1)): $(state)"
wait_for 5 module state 2 || fail "next does not play: $(state)"

# ---- 4. The recorder: START, SAVE, and the new file is listed.
sleep 3.2 # the page's source hold and the command hold
click "$SOURCE_X" "$SOURCE_Y"
sleep 0.3
shot source_list
click "$SOURCE_X" "$(option_y 1)"
wait_for 5 module source 5 || { shot recorder_failed; fail "RECORDER did not switch the module: $(state)"; }
sleep 0.5
click "$RECORD_X" "$RECORD_Y"
wait_for 5 module state 5 || { shot record_failed; fail "START did not record: $(state)"; }
shot recording
sleep 2
click "$RECORD_X" "$RECORD_Y"
wait_for 5 grep -q "media recorded" "$out/sim.log" || fail "SAVE wrote no recording"
wait_for 5 module state 1 || fail "the recorder did not stop: $(state)"
ls "$out/disk" | grep -q '^REC0001.WAV$' || fail "no REC0001.WAV on the disk"
sleep 3.2
click "$SOURCE_X" "$SOURCE_Y"
sleep 0.3
click "$SOURCE_X" "$(option_y 0)"
wait_for 5 module source 2 || fail "PLAYER did not switch back: $(state)"
wait_for 30 grep -q 'REC0001.WAV' "$out/run/playlist.json" || { shot rewalk_failed; fail "the recording is not in the play list"; }
shot recorded

# ---- 5. Bluetooth and back.
sleep 3.2
click "$SOURCE_X" "$SOURCE_Y"
sleep 0.3
click "$SOURCE_X" "$(option_y 2)"
wait_for 5 module source 6 || fail "BLUETOOTH did not switch the module: $(state)"
shot bluetooth
sleep 3.2
click "$SOURCE_X" "$SOURCE_Y"
sleep 0.3
click "$SOURCE_X" "$(option_y 0)"
wait_for 5 module source 2 || fail "PLAYER did not switch back from Bluetooth: $(state)"

kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
