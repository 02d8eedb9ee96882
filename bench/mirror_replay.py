#!/usr/bin/env python3
"""Replays the "R: " lines of a kl57 -pr 1 trace through a frame parser (header 0x80,
length byte L, L bytes and a CRC-16/MODBUS, as the program cuts frames) and follows
the mirror of the given words from code 6 and code 37 frames. Prints, for the words
given as "ID=VALUE ...", when the last of them took its value for good, counted from
the first frame after the trace's first change report of one of them.
Usage: mirror_replay.py TRACE "ID=VALUE ..." """
import sys


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


want = {}
for item in sys.argv[2].split():
    k, v = item.split("=")
    want[int(k)] = int(v, 0)
stream = bytearray()
events = []  # (ts, id, value)
for line in open(sys.argv[1], errors="replace"):
    if not line.startswith("R: "):
        continue
    parts = line.split()
    try:
        data, ts = bytes.fromhex(parts[1]), int(parts[-1])
    except ValueError:
        stream.clear()  # a line the trace masked: start again at the next frame
        continue
    stream += data
    while len(stream) >= 2:
        if stream[0] != 0x80:
            del stream[0]
            continue
        total = stream[1] + 2
        if total < 5 or len(stream) < total:
            if total < 5:
                del stream[0]
            break
        f = bytes(stream[:total])
        if crc16(f[:-2]) != (f[-2] | f[-1] << 8) and crc16(f[:-2]) != (f[-2] << 8 | f[-1]):
            del stream[0]
            continue
        del stream[:total]
        if f[2] in (6, 37):
            for i in range(3, total - 5, 4):
                pid, val = f[i] << 8 | f[i + 1], f[i + 2] << 8 | f[i + 3]
                if pid in want:
                    events.append((ts, pid, val, f[2]))
mirror = {}
first = None
settled = {}
for ts, pid, val, code in events:
    if val == want[pid] and first is None:
        first = ts
    mirror[pid] = val
    if val == want[pid]:
        settled.setdefault(pid, ts)
    else:
        settled.pop(pid, None)
missing = [p for p in want if mirror.get(p) != want[p]]
if first is None:
    sys.exit("no change of the words seen")
if missing:
    print("not healed: %d of %d words differ at the end of the trace" % (len(missing), len(want)))
else:
    last = max(settled.values())
    late = sum(1 for p in want if settled[p] - first > 300)
    print("drift healed: all %d words equal the simulator's %d ms after the first report "
          "(%d of them later than 300 ms)" % (len(want), last - first, late))
