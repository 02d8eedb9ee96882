#!/bin/sh
# Writes the manual page of one program from its own --help and --version, so
# that the two never disagree, compressed as Debian installs manual pages.
#   man_page.sh PROGRAM NAME SUMMARY OUT.1.gz [INCLUDE]
# PROGRAM is the built executable; it is run as NAME (so that texts that name
# argv[0] show NAME, not the build path). help_layout.awk lays the --help text
# out for help2man; of --version the first line, "NAME VERSION", is the page's.
set -eu
program=$1 name=$2 summary=$3 out=$4 include=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
real=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
layout=$(cd "$(dirname "$0")" && pwd)/help_layout.awk
cat >"$work/$name" <<WRAP
#!/bin/sh
case "\$1" in
--version) "$real" --version | sed -n 1p ;;
*) "$real" "\$@" | awk -f "$layout" ;;
esac
WRAP
chmod +x "$work/$name"
set -- --no-info --section=1 --name="$summary"
[ -n "$include" ] && set -- "$@" --include="$include"
PATH="$work:$PATH" help2man "$@" --output="$work/$name.1" "$name"
gzip -9n <"$work/$name.1" >"$out.tmp"
mv "$out.tmp" "$out"
