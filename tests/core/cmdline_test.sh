#!/bin/sh
# The command line of the program, end to end: -mkdef, --help, and bad command
# lines, which must be refused before any window exists (no display is given).
set -u
kl57=$1
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=offscreen
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1
export TMPDIR="$dir"

"$kl57" -mkdef >/dev/null 2>&1 || fail "-mkdef status $?"
[ "$(stat -c %s "$dir/preset.bin")" = 196608 ] || fail "preset.bin size"
cp "$dir/preset.bin" "$dir/first"
touch -d @1000000 "$dir/preset.bin"
"$kl57" -mkdef >/dev/null 2>&1 || fail "second -mkdef"
[ "$(stat -c %Y "$dir/preset.bin")" = 1000000 ] || fail "second run touched the file"
printf '\001' | dd of="$dir/preset.bin" bs=1 seek=180000 conv=notrunc 2>/dev/null
"$kl57" -mkdef >/dev/null 2>&1 || fail "third -mkdef"
cmp -s "$dir/preset.bin" "$dir/first" || fail "changed byte not repaired"

# Bad command lines: status 1, nothing on standard output, one line on standard
# error naming the option (and value) and ending with "see --help".
while IFS='|' read -r args expect; do
    # shellcheck disable=SC2086
    timeout 10 "$kl57" $args >"$dir/out" 2>"$dir/err"; status=$?
    [ "$status" = 1 ] || fail "[$args] status $status"
    [ -s "$dir/out" ] && fail "[$args] wrote on standard output: $(cat "$dir/out")"
    grep -q -- "$expect" "$dir/err" || fail "[$args] message: $(cat "$dir/err")"
    grep -q -- "see --help\$" "$dir/err" || fail "[$args] no hint: $(cat "$dir/err")"
done <<'CASES'
-bogus|unknown option '-bogus'
plain -ps 1 -pr 0 -x 3|unknown option '-x'
-ps -mkdef -bogus|unknown option '-bogus'
-mkdef -bogus|unknown option '-bogus'
-link pigeon|bad value 'pigeon' for option '-link'
-link|option '-link' needs a value
-connect 300.1.2.3|bad value '300.1.2.3' for option '-connect'
-connect 10.0.0.1:0|bad value '10.0.0.1:0'
-connect 0.0.0.0|bad value '0.0.0.0'
-connect|option '-connect' needs a value
--helpme|unknown option '--helpme'
CASES

# --help and -h answer without reading or writing anything, even with a FIFO
# where the preset file goes.
rm -f "$dir/preset.bin"
for h in --help -h; do
    out=$("$kl57" $h); status=$?
    [ "$status" = 0 ] || fail "$h status $status"
    for word in -connect -mkdef nativecfg.ini DISCOVER_IFACES LANG DEBUG '\[serial\]' \
                corvamix.ini registry.ini LastMixer preset.bin 8086 8087 KL57_DISCOVER_IFACES TMPDIR; do
        printf "%s\n" "$out" | grep -q -- "$word" || fail "$h does not mention $word"
    done
    [ -e "$dir/preset.bin" ] && fail "$h wrote preset.bin"
done

# A FIFO named preset.bin is unusable, not a reason to wait for a writer.
mkfifo "$dir/preset.bin"
timeout 5 "$kl57" -mkdef >/dev/null 2>"$dir/err"; status=$?
[ "$status" = 124 ] && fail "-mkdef hangs on a FIFO"
[ "$status" = 1 ] || fail "-mkdef on a FIFO: status $status"
[ -p "$dir/preset.bin" ] || fail "the FIFO was replaced"
timeout 5 "$kl57" --help >/dev/null; [ $? = 0 ] || fail "--help with a FIFO"
rm -f "$dir/preset.bin"

# --version: the release and the UI version, also before other options, and
# nothing read or written.
for args in "--version" "-link tcp --version"; do
    out=$("$kl57" $args); status=$?
    [ "$status" = 0 ] || fail "[$args] status $status"
    printf "%s\n" "$out" | sed -n 1p | grep -Eqx 'kl57 [0-9]+\.[0-9]+\.[0-9]+' ||
        fail "[$args] first line: $out"
    printf "%s\n" "$out" | grep -Eqx 'UI version v1\.0\.[0-9]{2}\.[0-9]{4}' || fail "[$args] no UI version: $out"
    [ -e "$dir/preset.bin" ] && fail "[$args] wrote preset.bin"
done
"$kl57" --help | grep -q -- '--version' || fail "--help does not list --version"

"$kl57" plain -ps 1 -pr 0 -log6951 3 -mkdef >/dev/null 2>&1 || fail "known options"

# A page name that does not exist: status 1, the names there are on standard
# error; and no page list among the start-up lines at the default level.
timeout 20 "$kl57" --screenshot "$dir/x.png" --page nosuch >"$dir/out" 2>"$dir/err"; status=$?
[ "$status" = 1 ] || fail "unknown page: status $status"
grep -q "no page named 'nosuch'" "$dir/err" || fail "unknown page: $(cat "$dir/err")"
grep -q "^pages: .*layer input .*in_charts .*outcomp" "$dir/err" || fail "no page list: $(cat "$dir/err")"
grep -q "register page" "$dir/out" && fail "start-up lists the pages at the default level"
echo "ok"
