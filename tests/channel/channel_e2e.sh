#!/bin/sh
# The channel pages end to end: kl57 in a real window under Xvfb against the
# simulated mixer, inside a private network namespace, driven with xdotool.
#   1. A tap on input 3 of the brief page opens its channel page (while the
#      brief page is still a stand-in, the window starts on input 3 instead).
#   2. Dragging the handle of EQ band 2 writes the band's frequency and gain.
#   3. GAIN selected, a wheel step changes the gain by one step.
#   4. The name bar takes a new name through the in-window text entry; the
#      simulator receives and keeps it.
#   5. The back button returns to the brief page (to the layer page when the
#      window started on input 3).
#   6. Output 1 opens (from the brief page's third row, or as the window's
#      first page), then its compressor dialog, whose switch writes its state.
# Screenshots stay in OUTDIR.
# Usage: channel_e2e.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert compare
enter_netns "$@"

rm -rf "$out"
mkdir -p "$out/run"

# Identifiers (the mixer's numbering): input 3 (index 2) starts at 63 + 72 * 2.
IN3=207
GAIN_IN3=$((IN3 + 8))
BAND2_FREQ_IN3=$((IN3 + 57))
BAND2_GAIN_IN3=$((IN3 + 58))
OUT1_COMP_ON=$((2818 + 78))

start_xvfb
start_sim --log-frames --no-meters
ctl "set $GAIN_IN3 30" >/dev/null

# start_kl57 [OPTION...]: the program on the UDP link to the simulator, until
# its window shows and the full read is done.
start_kl57() {
    [ -n "$kl57_pid" ] && kill "$kl57_pid" 2>/dev/null && wait "$kl57_pid" 2>/dev/null
    full_reads=$(ctl "reads 5940")
    finished=$(grep -c 'read finished' "$out/kl57.log" 2>/dev/null || true)
    run_kl57 -link udp -connect 127.0.0.1 "$@"
    wait_for 30 above 5940 reads "$full_reads" || fail "no full read"
    # The program's side: the last answer taken in and the pages live.
    wait_for 30 sh -c "[ \$(grep -c 'read finished' '$out/kl57.log') -gt ${finished:-0} ]" ||
        fail "the full read did not finish"
}

start_kl57
steady_shot brief
# The brief page is built when input 3's strip (third in the first row) is more
# than one flat colour.
if flat brief 200 80 90 200; then
    brief=0
    echo "the brief page is a stand-in: the window starts on input 3"
else
    brief=1
fi

# ---- 1. input 3's name bar on the brief page.
reads_before=$(ctl "reads $GAIN_IN3")
if [ "$brief" = 1 ]; then
    click 239 289
else
    start_kl57 --page input --select 1,2
fi
wait_for 5 above $GAIN_IN3 reads "$reads_before" || fail "opening input 3 read nothing of it"
steady_shot input3

# ---- 2. drag the handle of band 2 up and to the right.
hx=590
hy=207
freq_before=$(ctl "writes $BAND2_FREQ_IN3")
gain_before=$(ctl "writes $BAND2_GAIN_IN3")
# A finger's pace: each move is its own pointer event.
xdotool mousemove --window "$win" $hx $hy mousedown 1
for i in 1 2 3 4 5 6; do
    sleep 0.05
    xdotool mousemove --window "$win" $((hx + 12 * i)) $((hy - 8 * i))
done
xdotool mouseup 1
wait_for 5 above $BAND2_GAIN_IN3 writes "$gain_before" || fail "no write of band 2's gain"
above $BAND2_FREQ_IN3 writes "$freq_before" || fail "no write of band 2's frequency"
gain=$(ctl "get $BAND2_GAIN_IN3")
[ $((gain)) -gt 500 ] || fail "band 2's gain did not go up: $gain"
steady_shot eq_dragged

# ---- 3. GAIN, then one wheel step: 30 becomes 29 or 31.
click 58 750
steady_shot gain_selected
xdotool mousemove --window "$win" 640 500 click 4
wait_for 5 sh -c "[ \$($sim --send $out/sim.sock 'get $GAIN_IN3') != 0x001e ]" ||
    fail "the wheel did not change the gain"
gain=$(ctl "get $GAIN_IN3")
[ "$gain" = 0x001f ] || [ "$gain" = 0x001d ] || fail "the wheel moved the gain by more than a step: $gain"
steady_shot gain_wheel

# ---- 4. rename through the text entry over the name bar.
click 1206 775
steady_shot name_entry
xdotool type --delay 50 "Kick"
xdotool key Return
wait_for 5 sh -c "[ \"\$($sim --send $out/sim.sock 'getname 2')\" = '\"Kick\"' ]" ||
    fail "the simulator did not keep the name: $(ctl 'getname 2')"
steady_shot renamed

# ---- 5. back.
click 56 137
steady_shot back
[ "$(region back 0 300 1280 200)" != "$(region input3 0 300 1280 200)" ] ||
    fail "back did not leave the input page"
if [ "$brief" = 1 ]; then
    # Rows 2 and 3 as they were (row 1 now shows input 3's new name).
    [ "$(region back 0 320 1280 470)" = "$(region brief 0 320 1280 470)" ] ||
        fail "back did not return to the brief page"
fi

# ---- 6. output 1 (from the brief page's third row), then COMPRESSOR, then its switch.
reads_before=$(ctl "reads $OUT1_COMP_ON")
if [ "$brief" = 1 ]; then
    click "${OUT1_X:-443}" "${OUT1_Y:-770}"
else
    start_kl57 --page output --select 3,0
fi
wait_for 5 above $OUT1_COMP_ON reads "$reads_before" || fail "output 1 did not open"
steady_shot output1
click 584 638
steady_shot outcomp
[ "$(region outcomp 140 150 80 40)" != "$(region output1 140 150 80 40)" ] ||
    fail "the compressor dialog did not open"
before=$(ctl "writes $OUT1_COMP_ON")
click 746 189
wait_for 5 above $OUT1_COMP_ON writes "$before" || fail "the compressor switch wrote nothing"
steady_shot outcomp_switched
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo "ok"
