#!/bin/sh
# Builds the Debian package from a finished build and checks it as a user meets
# it: lintian reports no error, the desktop entry and the AppStream metadata
# validate, and the programs unpacked from the package (not installed) answer
# --help and --version, with the package's version, and their manual pages render.
#   scripts/package_check.sh [BUILD_DIR]      (default: build)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
fail() { echo "package check: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
deb=$build/kl57_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log"; fail "cpack failed"; }
[ -f "$deb" ] || fail "cpack did not write $deb"
echo "package check: built $deb"

# Lintian: errors fail; warnings and notes are shown (the closing notes of the
# packaging say why those that stay are there).
lintian --fail-on error --tag-display-limit 0 --display-info "$deb" || fail "lintian reports errors"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/root
dpkg-deb -x "$deb" "$tree"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"

desktop=$(ls "$tree"/usr/share/applications/*.desktop)
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx 'Exec=kl57' "$desktop" || fail "the desktop entry does not start kl57"
grep -qx 'Categories=AudioVideo;Audio;Mixer;' "$desktop" || fail "desktop entry categories"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for f in 256x256/apps/$icon.png scalable/apps/$icon.svg; do
    [ -s "$tree/usr/share/icons/hicolor/$f" ] || fail "no icon $f"
done
for m in "$tree"/usr/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$m" || fail "appstreamcli rejects $m"
done

for prog in kl57 kl57-sim kl57-scene; do
    bin=$tree/usr/bin/$prog
    [ -x "$bin" ] || fail "the package has no $prog"
    "$bin" --help >"$work/help" 2>&1 || fail "$prog --help failed"
    grep -q -- '--version' "$work/help" || fail "$prog --help does not list --version"
    "$bin" --version >"$work/version" 2>&1 || fail "$prog --version failed"
    [ "$(sed -n 1p "$work/version")" = "$prog $version" ] ||
        fail "$prog --version says '$(sed -n 1p "$work/version")', not '$prog $version'"
    grep -Eqx 'UI version v1\.0\.[0-9]{2}\.[0-9]{4}' "$work/version" ||
        fail "$prog --version has no UI version line"
    page=$tree/usr/share/man/man1/$prog.1.gz
    [ -s "$page" ] || fail "no manual page for $prog"
    MANWIDTH=80 man --warnings -l "$page" >"$work/man" 2>"$work/man.err" ||
        fail "man -l $prog.1.gz failed: $(cat "$work/man.err")"
    [ ! -s "$work/man.err" ] || fail "man -l $prog.1.gz warns: $(cat "$work/man.err")"
    grep -q "^SYNOPSIS" "$work/man" && grep -q -- '--version' "$work/man" ||
        fail "the manual page of $prog lacks its synopsis or options"
    echo "package check: $prog --help, --version ($version) and its manual page are fine"
done
echo "package check: passed"
