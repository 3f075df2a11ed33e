#!/usr/bin/env python3
"""Writes the launcher's palette as CSS custom properties.

Usage: generate_palette.py <launcher-colours.tsv> <out palette.css>

Each colour NAME of the table becomes --name (lower case, "_" as "-"); the
launcher's #AARRGGBB values become rgba(). Standard library only.
"""

import os
import sys


def css_colour(value):
    digits = value.lstrip("#")
    if len(digits) == 8:
        alpha, red, green, blue = (int(digits[i:i + 2], 16) for i in range(0, 8, 2))
        return "rgba(%d, %d, %d, %.3f)" % (red, green, blue, alpha / 255.0)
    if len(digits) == 6:
        return "#" + digits.upper()
    raise ValueError("colour %r" % value)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    header = lines[0]
    name_at, value_at = header.index("name"), header.index("value")
    out = ["/* The launcher's palette (generated). */", ":root {"]
    for cells in lines[1:]:
        out.append("  --%s: %s;" % (cells[name_at].lower().replace("_", "-"), css_colour(cells[value_at])))
    out.append("}")
    text = "\n".join(out) + "\n"
    os.makedirs(os.path.dirname(os.path.abspath(argv[2])), exist_ok=True)
    tmp = argv[2] + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, argv[2])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
