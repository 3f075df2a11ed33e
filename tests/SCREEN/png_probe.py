#!/usr/bin/env python3
"""Prints width, height, bit depth, colour type and the first pixel of a PNG.

Reads the chunks with struct and inflates the image data with zlib; the
first pixel of the first row does not depend on the row's filter type.
"""
import struct
import sys
import zlib


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print("not a png")
        return 1
    pos = 8
    header = None
    idat = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            print("bad crc in", kind.decode())
            return 1
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour = header[:4]
    raw = zlib.decompress(idat)
    channels = {6: 4, 2: 3}.get(colour, 1)
    if len(raw) != height * (1 + width * channels * depth // 8):
        print("bad size")
        return 1
    pixel = list(raw[1:1 + channels])
    print(width, height, depth, colour, *pixel)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
