#!/bin/sh
# kl57-scene on the committed fixtures: decode, check, diff, encode, and clear
# failures (status 1, no crash) on damaged files.
set -u
tool=$1
fix=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
ok() { echo "ok: $1"; }
bad() { echo "FAIL: $1"; fail=1; }

# decode gives the committed readable JSON.
if "$tool" decode "$fix/scene3_a.scn" > "$work/a.json" && cmp -s "$work/a.json" "$fix/scene3_a.json"; then
    ok decode
else
    bad "decode differs from scene3_a.json"
fi

# encode of that JSON writes the committed file byte for byte.
if "$tool" encode "$fix/scene3_a.json" "$work/a.scn" && cmp -s "$work/a.scn" "$fix/scene3_a.scn"; then
    ok encode
else
    bad "encode differs from scene3_a.scn"
fi

"$tool" check "$fix/scene3_b.scn" > "$work/check.txt" 2>&1 && grep -q 'ok (scene 3, "Evening")' "$work/check.txt" \
    && ok check || bad "check of a good file: $(cat "$work/check.txt")"

# diff lists exactly the changed parameters and names.
cat > "$work/want.txt" <<'WANT'
input 1 pan  L = R -> R 20%
input 3 fader  -10.0dB -> 0.0dB
scene name  "Matinee" -> "Evening"
aux 1 name  "Wedge 1" -> "Monitor 1"
WANT
"$tool" diff "$fix/scene3_a.scn" "$fix/scene3_b.scn" > "$work/diff.txt"
if [ $? -eq 0 ] && cmp -s "$work/diff.txt" "$work/want.txt"; then ok diff; else bad "diff: $(cat "$work/diff.txt")"; fi
"$tool" diff "$fix/scene3_a.scn" "$fix/scene3_a.scn" > "$work/same.txt" && [ ! -s "$work/same.txt" ] \
    && ok "diff of a file with itself is empty" || bad "diff with itself"

# Damaged files: status 1 and a message naming the check; never a crash (>1).
expect_fail() {   # name file command...
    name=$1; shift
    "$@" > "$work/out.txt" 2> "$work/err.txt"
    rc=$?
    if [ $rc -eq 1 ] && [ -s "$work/err.txt" ]; then ok "$name: $(cat "$work/err.txt")"; else bad "$name: status $rc"; fi
}
head -c 1000 "$fix/scene3_a.scn" > "$work/cut.scn"
expect_fail "truncated file" "$tool" check "$work/cut.scn"
expect_fail "truncated file (diff)" "$tool" diff "$fix/scene3_a.scn" "$work/cut.scn"
expect_fail "truncated file (decode)" "$tool" decode "$work/cut.scn"
expect_fail "missing file" "$tool" check "$work/none.scn"
sed 's/"0x3A"/"0x3B"/' "$fix/scene3_a.json" > "$work/other.json"
expect_fail "another device (encode)" "$tool" encode "$work/other.json" "$work/other.scn"
expect_fail "another device" "$tool" check "$work/other.scn"
grep -q 'another device' "$work/err.txt" && ok "names the device check" || bad "device check not named"
# One digit of "data" changed: encode works the check value out anew, and the
# file imports; decode shows the new digit.
sed 's/"0000000000010000/"0000000100010000/' "$fix/scene3_a.json" > "$work/edit.json"
if "$tool" encode "$work/edit.json" "$work/edit.scn" && "$tool" check "$work/edit.scn" > /dev/null \
    && "$tool" decode "$work/edit.scn" | grep -q '"0000000100010000'; then
    ok "encode after an edit of data writes a file that imports"
else
    bad "encode after an edit of data"
fi
# With --keep-magic the stale check value is written as given: status 1, and
# decode still shows the JSON but fails on the CRC.
expect_fail "data changed (encode --keep-magic)" \
    "$tool" encode --keep-magic "$work/edit.json" "$work/digit.scn"
expect_fail "data changed (decode)" "$tool" decode "$work/digit.scn"
grep -q '"0000000100010000' "$work/out.txt" && grep -q 'does not match its "magic"' "$work/err.txt" \
    && ok "decode shows the damaged text and the failing check" || bad "decode of a damaged file"
: > "$work/empty.scn"
expect_fail "empty file" "$tool" check "$work/empty.scn"

"$tool" --help | grep -q 'diff A B' && ok help || bad help
"$tool" --version | sed -n 1p | grep -Eqx 'kl57-scene [0-9]+\.[0-9]+\.[0-9]+' && ok version || bad version
"$tool" frobnicate > /dev/null 2>&1
[ $? -eq 2 ] && ok "bad usage" || bad "bad usage status"
exit $fail
