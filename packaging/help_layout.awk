# Lays a program's --help text out the way help2man reads it, without changing
# a word: "usage:" becomes "Usage:" (the synopsis), a table row that starts in
# the first column ("get ID      the word of a parameter") is indented as an
# option (with its continuation lines), and an entry without a gap before its
# text ("  $TMPDIR/preset.bin (else ...): the defaults, for other") is joined
# with its indented continuation lines so that it stays one paragraph of its own.
function flush() {
    if (held != "")
        print held
    if (joined)
        print ""
    held = ""
    joined = 0
}
# (mawk has no interval expressions: 19 spaces are written out.)
/^                   +[^ ]/ && held != "" {
    sub(/^ +/, " ")
    held = held $0
    joined = 1
    next
}
{ flush() }
/^  +[^ ]/ && shifted { print "  " $0; next }
{ shifted = 0 }
/^usage:/ { sub(/^usage:/, "Usage:"); print; next }
/^[^ ].*[^ ]  +[^ ]/ { print "  " $0; shifted = 1; next }
/^  [^ -]/ && !/^  [^ ].*[^ ]  +[^ ]/ { held = $0; next }
{ print }
END { flush() }
