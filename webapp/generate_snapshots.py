#!/usr/bin/env python3
"""Writes the stream pictures the web application ships for the snapshots.

Usage: generate_snapshots.py <snapshots folder>

Makes inputs/IN_1.png to IN_32.png, outputs/OUT_1.png to OUT_24.png and
outputs/OUT_MTVW_1.png, OUT_MTVW_2.png: 1920x1080 RGB pictures of one plain
colour per kind of stream; and timers/TIMER_1.png to TIMER_4.png, 256x128,
the pictures the device's timer links show until it paints its own (it keeps
them when it does). Standard library only.
"""

import os
import struct
import sys
import zlib

WIDTH = 1920
HEIGHT = 1080

# (folder, file name prefix, count, colour, width, height)
KINDS = (
    ("inputs", "IN_", 32, (38, 92, 160), WIDTH, HEIGHT),
    ("outputs", "OUT_", 24, (46, 138, 74), WIDTH, HEIGHT),
    ("outputs", "OUT_MTVW_", 2, (168, 92, 36), WIDTH, HEIGHT),
    ("timers", "TIMER_", 4, (38, 49, 58), 256, 128),
)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def plain_png(width, height, colour):
    row = b"\x00" + bytes(colour) * width
    pixels = zlib.compress(row * height, 9)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")


def write_if_changed(path, data):
    try:
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    except OSError:
        pass
    tmp = path + ".tmp"
    with open(tmp, "wb") as out:
        out.write(data)
    os.replace(tmp, path)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    root = argv[1]
    for folder, prefix, count, colour, width, height in KINDS:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        data = plain_png(width, height, colour)
        for number in range(1, count + 1):
            write_if_changed(os.path.join(root, folder, "%s%d.png" % (prefix, number)), data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
