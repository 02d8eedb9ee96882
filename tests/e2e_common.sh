# Shared by the end-to-end scripts that drive kl57 in a window against kl57-sim.
# Sourced after the script has set $here, $sim and $out; the script sets
# xvfb_pid, kl57_pid and sim_pid (or the list sim_pids) as it starts them.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/../app/lsan.supp"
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
ctl() { "$sim" --send "$out/sim.sock" "$@"; }
# The programs start in the language the tests expect, whatever the locale of
# the shell that runs them.
unset LC_ALL
export LC_MESSAGES=C.UTF-8
