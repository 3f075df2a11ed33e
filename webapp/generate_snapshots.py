#!/usr/bin/env python3
"""Writes the stream pictures the web application ships for the snapshots.

Usage: generate_snapshots.py <snapshots folder>

Makes inputs/IN_1.png to IN_32.png, 1920x1080 RGB pictures of what an input
shows everywhere in the web application (colour bars at 75 % over the top two
thirds, each input starting them at its own bar, over a dark band);
outputs/OUT_1.png to OUT_24.png and outputs/OUT_MTVW_1.png, OUT_MTVW_2.png,
1920x1080, of one plain colour per kind; and timers/TIMER_1.png to
TIMER_4.png, 256x128,
the pictures the device's timer links show until it paints its own (it keeps
them when it does). Standard library only.
"""

import os
import struct
import sys
import zlib

WIDTH = 1920
HEIGHT = 1080

# The bars of app/show.js's test card, and its band below them.
BARS = ((191, 191, 191), (191, 191, 0), (0, 191, 191), (0, 191, 0), (191, 0, 191), (191, 0, 0), (0, 0, 191))
BAND = (16, 20, 24)
BARS_SHARE = 0.68

# (folder, file name prefix, count, colour, width, height)
KINDS = (
    ("outputs", "OUT_", 24, (46, 138, 74), WIDTH, HEIGHT),
    ("outputs", "OUT_MTVW_", 2, (168, 92, 36), WIDTH, HEIGHT),
    ("timers", "TIMER_", 4, (38, 49, 58), 256, 128),
)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, rows):
    """An RGB picture of `rows`: (row bytes, count) from the top."""
    raw = b"".join((b"\x00" + row) * count for row, count in rows)
    header = struct.pack(">IIBBBBB", width, sum(count for _, count in rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def plain_png(width, height, colour):
    return png(width, [(bytes(colour) * width, height)])


def bars_png(number, width=WIDTH, height=HEIGHT):
    """Input `number`'s picture: the bars from its own, the band below."""
    row = b"".join(bytes(BARS[(i * len(BARS) // width + number - 1) % len(BARS)]) for i in range(width))
    bars = round(height * BARS_SHARE)
    return png(width, [(row, bars), (bytes(BAND) * width, height - bars)])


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
    os.makedirs(os.path.join(root, "inputs"), exist_ok=True)
    # Seven pictures: an input's is its number's place among the bars.
    pictures = [bars_png(first + 1) for first in range(len(BARS))]
    for number in range(1, 33):
        write_if_changed(os.path.join(root, "inputs", "IN_%d.png" % number), pictures[(number - 1) % len(BARS)])
    for folder, prefix, count, colour, width, height in KINDS:
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        data = plain_png(width, height, colour)
        for number in range(1, count + 1):
            write_if_changed(os.path.join(root, folder, "%s%d.png" % (prefix, number)), data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
