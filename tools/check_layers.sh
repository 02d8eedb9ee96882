#!/bin/sh
# Checks that no include runs upward. Every source folder has a row below: the
# folders its files may include from (besides itself and system headers). A
# folder's row is found by the longest matching prefix; a file in a folder
# without a row fails, so new folders get a row on purpose.
#
#   tools/check_layers.sh [SOURCE_DIR]    exit 0 when clean, 1 with the list of offenders
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2

table='
gui              gui
platform         gui
app/protocol     platform
app/link         app/protocol platform
app              app/link app/protocol platform gui
app/widgets      app app/link app/protocol platform gui
app/pages        app/scenes app/media app/widgets app app/link app/protocol platform gui
app/scenes       app/pages app/media app/widgets app app/link app/protocol platform gui
app/media        app/pages app/scenes app/widgets app app/link app/protocol platform gui
sim              app/protocol platform
'

# The row (folder) a path belongs to: the longest folder of the table that is a
# prefix of its directory; empty when none is.
layer_of() {
    dir=${1%/*}
    [ "$dir" = "$1" ] && dir=.
    best=
    for folder in $(printf '%s\n' "$table" | awk 'NF {print $1}'); do
        case "$dir/" in
        "$folder"/*) [ ${#folder} -gt ${#best} ] && best=$folder ;;
        esac
    done
    printf '%s' "$best"
}

allowed_of() {
    printf '%s\n' "$table" | awk -v f="$1" '$1 == f {$1 = ""; print}'
}

status=0
files=$(find gui platform app sim -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
for file in $files; do
    from=$(layer_of "$file")
    if [ -z "$from" ]; then
        echo "$file: its folder has no row in the layer table"
        status=1
        continue
    fi
    allowed=" $from $(allowed_of "$from") "
    # Quoted includes with a folder: "folder/.../name.h".
    for inc in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file"); do
        to=$(layer_of "$inc")
        [ -z "$to" ] && continue   # not one of our source folders (generated, tools)
        case "$allowed" in
        *" $to "*) ;;
        *)
            echo "$file: includes $inc ($from may not include from $to)"
            status=1
            ;;
        esac
    done
done
[ $status -eq 0 ] && echo "layers: no include runs upward"
exit $status
