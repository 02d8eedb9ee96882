# Shared by the end-to-end scripts that drive kl57 in a window against kl57-sim.
# Sourced once the script has set $here (and $sim and $out where it uses them),
# before need_tools and enter_netns; the helpers below set xvfb_pid, sim_pid and
# kl57_pid as they start things, and the script adds to the list sim_pids.
netns="$here/../../../shared/tools/netns-run"
# In sanitizer builds: leaks of the system libraries SDL loads are not ours.
# (Added once: the script runs this again after it entered its namespace.)
case ":${LSAN_OPTIONS:-}:" in
*":suppressions=$here/../app/lsan.supp:"*) ;;
*) export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../app/lsan.supp" ;;
esac
xvfb_pid=
kl57_pid=
sim_pid=
sim_pids=
cleanup() {
    [ -n "$kl57_pid" ] && kill "$kl57_pid" 2>/dev/null
    for p in $sim_pid $sim_pids; do kill "$p" 2>/dev/null; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
fail() { echo "FAIL: $*"; cleanup; exit 1; }
# wait_for SECONDS COMMAND...: until the command succeeds, polling every 0.1 s.
wait_for() {
    limit=$(($1 * 10))
    shift
    n=0
    while ! "$@" >/dev/null 2>&1; do
        n=$((n + 1))
        [ "$n" -ge "$limit" ] && return 1
        sleep 0.1
    done
    return 0
}
# until_true CONDITION: until the shell text CONDITION holds, polling every
# 0.1 s up to $POLLS times (20 s).
until_true() {
    for i in $(seq 1 ${POLLS:-200}); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}
ctl() { "$sim" --send "$out/sim.sock" "$@"; }
# The programs start in the language the tests expect, whatever the locale of
# the shell that runs them.
unset LC_ALL
export LC_MESSAGES=C.UTF-8

# need_tools TOOL...: skips the test (status 77) unless every tool is installed.
need_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
    done
}
# enter_netns "$@": runs the script again inside netns-run (skipped without it).
enter_netns() {
    [ -x "$netns" ] || { echo "skipped: no netns-run"; exit 77; }
    if [ "${NETNS_RUN_INSIDE:-}" != 1 ]; then
        exec "$netns" sh "$0" "$@"
    fi
}
# own_netns VARIABLE "$@": runs the script again in a namespace of its own as
# well (tests/own_netns.sh), VARIABLE=1 marking that it is in there: other
# window tests of the same ctest run start their simulators on the same ports.
own_netns() {
    var=$1
    shift
    if [ "$(eval echo "\${$var:-}")" != 1 ]; then
        eval "$var=1; export $var"
        exec sh "$here/../own_netns.sh" sh "$0" "$@"
    fi
}

# start_xvfb: an X server on a free display number, chosen by the server
# itself; sets DISPLAY once the server takes clients. -noreset: short X
# connections (a probe, the program's own look at the Shift key) must not make
# the server reset just as the window connects.
start_xvfb() {
    exec 3>"$out/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset >"$out/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 10 test -s "$out/display" || fail "Xvfb did not start"
    DISPLAY=":$(head -1 "$out/display")"
    export DISPLAY
    # The server may name its display a moment before it takes clients.
    wait_for 5 xdotool getmouselocation || fail "the X server takes no clients"
}
# start_sim [OPTION...]: the simulator with its control socket $out/sim.sock and
# its log $out/sim.log, once it answers on the socket.
start_sim() {
    "$sim" --control-socket "$out/sim.sock" "$@" >"$out/sim.log" 2>&1 &
    sim_pid=$!
    wait_for 5 ctl clients ||
        fail "the simulator does not answer on its control socket: $(tail -3 "$out/sim.log")"
}
# run_kl57 [ARG...]: the program in $out/run (its log appended to $out/kl57.log),
# until its window shows.
run_kl57() {
    (cd "$out/run" && TMPDIR="$out/run" exec "$kl57" "$@") >>"$out/kl57.log" 2>&1 &
    kl57_pid=$!
    find_window
}
# find_window [LOG]: waits up to 20 s for the window titled KL57 of the program
# started last ($kl57_pid) and sets win; fails if the program ends first.
find_window() {
    win=
    n=0
    while [ -z "$win" ]; do
        win=$(xdotool search --pid "$kl57_pid" --name '^KL57$' 2>/dev/null | head -1)
        kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended early: $(tail -5 "${1:-$out/kl57.log}")"
        n=$((n + 1))
        [ "$n" -ge 200 ] && fail "no window titled KL57"
        [ -z "$win" ] && sleep 0.1
    done
}
# reads_done: the program has finished its second full read (input is blocked
# while one runs, and a second follows a second after the link is seen up).
reads_done() { [ "$(grep -c 'read finished' "$out/kl57.log")" -ge 2 ]; }
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
# above ID COMMAND BEFORE: the simulator's count (reads or writes) of ID went past BEFORE.
above() { [ "$(ctl "$2 $1")" -gt "$3" ]; }

# Screenshots (of the whole screen) go to OUTDIR.
shot() { import -window root "$out/$1.png" || fail "screenshot $1"; }
# steady_shot NAME: a screenshot once the window stopped changing (two equal
# pictures in a row).
steady_shot() {
    import -window root "$out/$1.png" || fail "screenshot $1"
    n=0
    while :; do
        import -window root "$out/$1.next.png" || fail "screenshot $1"
        [ "$(compare -metric AE "$out/$1.png" "$out/$1.next.png" null: 2>&1)" = 0 ] && break
        mv "$out/$1.next.png" "$out/$1.png"
        n=$((n + 1))
        [ "$n" -ge 50 ] && fail "the window never settles for $1"
    done
    rm -f "$out/$1.next.png"
}
# pixel FILE X Y: the colour of one pixel of an image.
pixel() { convert "$1" -format "%[pixel:p{$2,$3}]" info:; }
# region FILE X Y W H: the mean colour of an area of a screenshot.
region() { convert "$out/$1.png" -crop "$4x$5+$2+$3" -resize 1x1\! -format "%[pixel:p{0,0}]" info:; }
# flat FILE X Y W H: true when the area is one colour.
flat() {
    [ "$(convert "$out/$1.png" -crop "$4x$5+$2+$3" -format "%[fx:standard_deviation==0]" info:)" = 1 ]
}
# colour_at X Y W H: the mean colour of a screen rectangle as "R G B", 0..255.
colour_at() {
    import -window root -crop "$3x$4+$1+$2" +repage -resize 1x1\! -depth 8 txt:- 2>/dev/null |
        sed -n 's/^0,0: *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
# near X Y W H R G B: the rectangle's colour is within 24 of R G B.
near() {
    set -- $(colour_at "$1" "$2" "$3" "$4") "$5" "$6" "$7"
    [ $# -eq 6 ] || return 1
    for d in $(($1 - $4)) $(($2 - $5)) $(($3 - $6)); do
        [ "${d#-}" -le 24 ] || return 1
    done
}
