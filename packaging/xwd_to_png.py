#!/usr/bin/env python3
"""Writes a PNG of an X window dump of 24 or 32 bits a pixel in Z format,
such as the screen file Xvfb keeps with -fbdir; with a geometry, only that
part of it.

  xwd_to_png.py DUMP PNG [WIDTHxHEIGHT+X+Y]
"""
import re
import struct
import sys
import zlib

HEADER_WORDS = 25
Z_PIXMAP = 2


def fail(message):
    sys.exit("xwd_to_png: " + message)


def shift_of(mask):
    return (mask & -mask).bit_length() - 1


def convert(dump, png, geometry=None):
    data = open(dump, "rb").read()
    if len(data) < HEADER_WORDS * 4:
        fail(dump + ": too short")
    # The header is written in the dumping machine's order; its size comes first.
    order = ">" if struct.unpack(">I", data[:4])[0] < 0x10000 else "<"
    words = struct.unpack(order + "%dI" % HEADER_WORDS, data[: HEADER_WORDS * 4])
    header_size, version, pixmap_format, depth, width, height = words[:6]
    byte_order, bits_per_pixel, bytes_per_line = words[7], words[11], words[12]
    red_mask, green_mask, blue_mask = words[14:17]
    colormap_entries = words[19]
    if version != 7 or pixmap_format != Z_PIXMAP or bits_per_pixel != 32 or depth not in (24, 32):
        fail(f"{dump}: not a 24 or 32 bit Z pixmap dump (version {version}, depth {depth}, {bits_per_pixel} bpp)")
    if not (0 < width <= 16384 and 0 < height <= 16384):
        fail(f"{dump}: a size of {width}x{height}")
    start = header_size + colormap_entries * 12
    if len(data) < start + bytes_per_line * height:
        fail(dump + ": fewer pixels than its header says")
    left, top = 0, 0
    if geometry:
        match = re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", geometry)
        if not match:
            fail(f"{geometry}: not a geometry WIDTHxHEIGHT+X+Y")
        part = [int(v) for v in match.groups()]
        if part[0] == 0 or part[1] == 0 or part[2] + part[0] > width or part[3] + part[1] > height:
            fail(f"{geometry}: outside the {width}x{height} dump")
        width, height, left, top = part
    pixel = "<I" if byte_order == 0 else ">I"
    shifts = [shift_of(m) for m in (red_mask, green_mask, blue_mask)]
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        offset = start + (top + y) * bytes_per_line + left * 4
        line = data[offset : offset + width * 4]
        for (value,) in struct.iter_unpack(pixel, line):
            rows += bytes(((value >> s) & 0xFF) for s in shifts)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(png, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        fail("usage: xwd_to_png.py DUMP PNG [WIDTHxHEIGHT+X+Y]")
    convert(*sys.argv[1:])
