#!/bin/sh
# The first command-line pass of the program: -mkdef, unknown options, --help.
set -u
kl57=$1
# The second pass runs once the window exists; an invisible one will do.
export SDL_VIDEODRIVER=offscreen
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$dir" || exit 1

TMPDIR="$dir" "$kl57" -mkdef >/dev/null 2>&1 || fail "-mkdef status $?"
[ "$(stat -c %s "$dir/preset.bin")" = 196608 ] || fail "preset.bin size"
cp "$dir/preset.bin" "$dir/first"
touch -d @1000000 "$dir/preset.bin"
TMPDIR="$dir" "$kl57" -mkdef >/dev/null 2>&1 || fail "second -mkdef"
[ "$(stat -c %Y "$dir/preset.bin")" = 1000000 ] || fail "second run touched the file"
printf '\001' | dd of="$dir/preset.bin" bs=1 seek=180000 conv=notrunc 2>/dev/null
TMPDIR="$dir" "$kl57" -mkdef >/dev/null 2>&1 || fail "third -mkdef"
cmp -s "$dir/preset.bin" "$dir/first" || fail "changed byte not repaired"

out=$(TMPDIR="$dir" "$kl57" -bogus 2>&1); status=$?
[ "$status" = 1 ] || fail "unknown option status $status"
echo "$out" | grep -qx "unknow parameter '-bogus'!" || fail "unknown option message: $out"

# A value option consumes the next argument, so this -mkdef is a value.
out=$(TMPDIR="$dir" "$kl57" -ps -mkdef -bogus 2>&1); status=$?
[ "$status" = 1 ] || fail "a value option consumes the next argument ($status)"
TMPDIR="$dir" "$kl57" --help | grep -q -- "-mkdef" || fail "--help"
TMPDIR="$dir" "$kl57" plain -ps 1 -pr 0 -log6951 3 -mkdef >/dev/null 2>&1 || fail "known options"
echo "ok"
