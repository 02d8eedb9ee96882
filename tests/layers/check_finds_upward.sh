#!/bin/sh
# The layer check on a small tree: two upward includes, each reported, and the
# allowed file not mentioned; the check fails.
#   check_finds_upward.sh CHECK_SCRIPT TREE
out=$(sh "$1" "$2")
status=$?
echo "$out"
fail() { echo "FAIL: $1"; exit 1; }
[ $status -eq 1 ] || fail "exit status $status, expected 1"
[ "$(echo "$out" | grep -c 'may not include')" -eq 2 ] || fail "expected two offenders"
echo "$out" | grep -q '^platform/transport.cpp: includes app/protocol/frame.h' || fail "platform -> app/protocol not found"
echo "$out" | grep -q '^app/widgets/knob.cpp: includes app/pages/home.h' || fail "widgets -> pages not found"
echo "$out" | grep -q 'model.cpp' && fail "an allowed include was reported"
exit 0
