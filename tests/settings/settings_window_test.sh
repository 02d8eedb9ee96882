#!/bin/sh
# The settings end to end: kl57 in a real window under Xvfb on the TCP link to
# the simulated mixer, inside a private network namespace, driven by xdotool.
# Through the hub: the system page renames the device (the simulator's name
# changes), the network page sends a static wired address, the language page
# switches the hub to Chinese, and the panel is locked and unlocked with the
# simulator's password. Screenshots stay in OUTDIR.
# Usage: settings_window_test.sh KL57 KL57_SIM OUTDIR      (exit 77: skipped)
set -u
kl57=$1
sim=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e_common.sh"

need_tools Xvfb xdotool import convert compare
enter_netns "$@"
own_netns SETTINGS_WINDOW_OWN_NETNS "$@"

rm -rf "$out"
mkdir -p "$out/run"
# Pixels that differ between two screenshots inside WxH+X+Y.
differ() {
    compare -metric AE -crop "$3" "$out/$1.png" "$out/$2.png" null: 2>&1 | cut -d' ' -f1
}
# The pixel is white (as the window's 16-bit colours come out).
white() { pixel "$out/$1.png" "$2" "$3" | grep -q "^srgb(25[0-5],25[0-5],25[0-5])$"; }
simsay() { "$sim" --send "$out/sim.sock" "$@"; }

start_xvfb

cd "$out/run"
printf '[app]\nLANG=en\n' > nativecfg.ini
printf 'pw1\n' > "$out/password"
start_sim --verbose --no-meters --name Stage --password-file "$out/password"

KL57_REPORT_FIRST_FRAME=1 TMPDIR="$out/run" "$kl57" -link tcp >"$out/kl57.log" 2>&1 &
kl57_pid=$!
find_window
until_true 'grep -q "read finished" "$out/kl57.log"' || fail "no full read: $(tail -5 "$out/kl57.log")"

# SYSTEM opens the hub on the scene page; the System row shows the device name.
click 665 30
until_true 'shot hub; [ "$(pixel "$out/hub.png" 100 160)" != "$(pixel "$out/hub.png" 100 525)" ]' \
    || fail "the hub's first row is not checked"
click 100 525
until_true 'shot system; white system 700 153' \
    || fail "no system page"
until_true '[ "$(simsay devname)" = "\"Stage\"" ]' || fail "the simulator's name: $(simsay devname)"

# Rename: tap the name, type, Enter.
click 560 153
until_true 'shot entry; [ "$(differ system entry 320x30+400+138)" != 0 ]' || fail "no text entry"
xdotool key --window "$win" ctrl+a
xdotool type --window "$win" "Balcony"
xdotool key --window "$win" Return
until_true '[ "$(simsay devname)" = "\"Balcony\"" ]' || fail "not renamed: $(simsay devname)"

# Network: DHCP off, a static address, OK.
click 100 379
until_true 'shot network; [ "$(pixel "$out/network.png" 560 186)" != "$(pixel "$out/system.png" 560 186)" ]' \
    || fail "no network page"
until_true '[ "$(simsay "net ETH_IP")" != "" ]' || fail "simulator control"
click 232 153
until_true 'shot nodhcp; white nodhcp 700 186' \
    || fail "the address labels stay disabled"
click 560 186
until_true 'shot entry2; [ "$(differ nodhcp entry2 300x30+385+171)" != 0 ]' || fail "no text entry"
xdotool key --window "$win" ctrl+a
xdotool type --window "$win" "10.0.0.5"
xdotool key --window "$win" Return
until_true 'shot typed; [ "$(differ entry2 typed 300x30+385+171)" != 0 ]' || fail "the address was not taken"
click 280 340
until_true '[ "$(simsay "net ETH_IP")" = "\"10.0.0.5\"" ]' || fail "ETH_IP: $(simsay "net ETH_IP")"
[ "$(simsay "net ETH_DHCP")" = "\"off\"" ] || fail "ETH_DHCP: $(simsay "net ETH_DHCP")"

# Language: Chinese. The saved-settings toast swallows taps for two seconds, so
# the row is tapped until the language page shows.
# (The network page answers a static address with its warning.)
until_true 'click 100 452; shot lang; pixel "$out/lang.png" 744 490 | grep -q "^srgb(7[0-9],7[0-9],7[0-9])$"' \
    || fail "no language page"
shot before_zh
click 744 490
until_true 'grep -q "LANG=zh-cn" nativecfg.ini' || fail "language not stored: $(cat nativecfg.ini)"
until_true 'shot zh; [ "$(differ before_zh zh 190x50+10+72)" != 0 ]' || fail "the hub kept its language"

# Lock from the system page with the simulator's password; the mixer reports the
# lock and the window offers only Unlock; unlocking gives the window back.
click 100 525
until_true 'shot system_zh; white system_zh 700 153' \
    || fail "no system page"
click 590 226
until_true 'shot lock; [ "$(pixel "$out/lock.png" 100 525)" != "$(pixel "$out/system_zh.png" 100 525)" ]' \
    || fail "no lock dialog"
click 700 367
until_true 'shot entry3; [ "$(differ lock entry3 400x40+500+350)" != 0 ]' || fail "no text entry"
xdotool type --window "$win" "pw1"
xdotool key --window "$win" Return
click 548 434
until_true '[ "$(simsay "get 5291")" = 0x0001 ]' || fail "not locked: $(simsay "get 5291")"
until_true 'shot locked; [ "$(differ lock locked 900x100+190+280)" != 0 ]' || fail "no unlock dialog"
click 700 393
until_true 'shot entry4; [ "$(differ locked entry4 400x40+500+375)" != 0 ]' || fail "no text entry"
xdotool type --window "$win" "pw1"
xdotool key --window "$win" Return
click 640 461
until_true '[ "$(simsay "get 5291")" = 0x0000 ]' || fail "not unlocked: $(simsay "get 5291")"
until_true 'shot unlocked; [ "$(pixel "$out/unlocked.png" 100 525)" = "$(pixel "$out/system_zh.png" 100 525)" ]' \
    || fail "the lock dialog stayed"
kill -0 "$kl57_pid" 2>/dev/null || fail "kl57 ended"
cleanup
echo ok
