#!/usr/bin/env python3
"""Switches factory mode on in a built program file: writes the activation text
(seven capital letters and a zero byte) over the first eight bytes of the
46-byte marker area ("####{GUID}####"). The text must be the one the program
was built with (CMake setting KL57_FACTORY_KEY, default KLFCTRY).

Usage: factory_patch.py PROGRAM [KEY]     (patches PROGRAM in place)
"""
import re
import sys


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    path = sys.argv[1]
    key = sys.argv[2] if len(sys.argv) == 3 else "KLFCTRY"
    if not re.fullmatch(r"[A-Z]{7}", key):
        print("the activation text is seven capital letters", file=sys.stderr)
        return 2
    data = bytearray(open(path, "rb").read())
    marker = re.compile(rb"####\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
                        rb"[0-9A-Fa-f]{12}\}####")
    found = [m.start() for m in marker.finditer(data)]
    if len(found) != 1:
        print(f"{path}: {len(found)} marker areas found, expected one", file=sys.stderr)
        return 1
    at = found[0]
    data[at:at + 8] = key.encode() + b"\0"
    open(path, "wb").write(data)
    print(f"{path}: factory mode switched on")
    return 0


if __name__ == "__main__":
    sys.exit(main())
