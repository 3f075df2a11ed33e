#!/usr/bin/env python3
"""Writes the launcher's palette as CSS custom properties, ahead of the
pages' style sheet when one is named (one file: on a slow link each sheet
asked is a round trip).

Usage: generate_palette.py <launcher-colours.tsv> <out.css> [<style.css>]

Each colour NAME of the table becomes --name (lower case, "_" as "-"); the
launcher's #AARRGGBB values become rgba(). Standard library only.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "catalogue"))
from tables import read_tsv, write_text  # noqa: E402


def css_colour(value):
    digits = value.lstrip("#")
    if len(digits) == 8:
        alpha, red, green, blue = (int(digits[i:i + 2], 16) for i in range(0, 8, 2))
        return "rgba(%d, %d, %d, %.3f)" % (red, green, blue, alpha / 255.0)
    if len(digits) == 6:
        return "#" + digits.upper()
    raise ValueError("colour %r" % value)


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    out = ["/* The launcher's palette (generated). */", ":root {"]
    for row in read_tsv(argv[1]):
        out.append("  --%s: %s;" % (row["name"].lower().replace("_", "-"), css_colour(row["value"])))
    out.append("}")
    text = "\n".join(out) + "\n"
    if len(argv) == 4:
        with open(argv[3], encoding="utf-8") as sheet:
            text += "\n" + sheet.read()
    write_text(argv[2], text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
