#!/usr/bin/env python3
"""Writes the types of the device-object tree's paths the pages may write
(a TypeScript declaration file, read by the type check only).

Usage: generate_paths.py <catalogue data folder> <out .d.ts>

`TreePath` is every path of the tree (catalogue/data/tree.tsv) after
"DeviceObject/", an item of a dimension written `${string}`
("$input/@items/${string}/status/@props/isAvailable"). A path that ends on
one item ("$input/@items/IN_1") is left out: its `${string}` would take any
longer path too, wrong ones included. `Under` gives, for every inner item
(its path with "#" for each item: "$input/@items/#"), the paths below it.
Standard library only.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "catalogue"))
from tables import DataError, read_tsv, write_if_changed  # noqa: E402

ITEMS = "@items"
HOLE = "${string}"


def patterns(rows):
    """The tree's paths as lists of steps, an item being None, and whether
    each is inner (has children), in the tree's order."""
    out = []
    for row in rows:
        if row["kind"] == "root":
            continue
        if row["kind"] not in ("node", "dim", "leaf"):
            raise DataError("tree item %s: unknown kind %r" % (row["path"], row["kind"]))
        steps = []
        for step in row["path"].split("/"):
            if not step:
                raise DataError("tree item %r: empty step" % row["path"])
            if steps and steps[-1] == ITEMS:
                steps.append(None)
            steps.append(step)
        out.append((steps, row["kind"]))
    return out


def text(steps, hole):
    return "/".join(hole if s is None else s for s in steps)


def literal(steps):
    body = text(steps, HOLE)
    if any(c in body for c in "`\\'\n"):
        raise DataError("tree item %r: a character a path cannot hold" % body)
    return ("`%s`" % body) if None in steps else ("'%s'" % body)


def union(members, indent):
    if not members:
        return "never"
    return ("\n" + indent + "| ").join(members)


def build(rows):
    paths = patterns(rows)
    inner = {}
    for steps, kind in paths:
        if kind == "leaf":
            continue
        # A dimension's children hang under each of its items.
        key = tuple(steps + [None]) if kind == "dim" else tuple(steps)
        inner.setdefault(key, [])
    for steps, _ in paths:
        for end in range(1, len(steps)):
            key = tuple(steps[:end])
            if key in inner:
                inner[key].append(literal(steps[end:]))
    lines = [
        "// Made by webapp/tools/generate_paths.py from catalogue/data/tree.tsv",
        "// (npm run typecheck makes it first): not committed, not edited.",
        "",
        "/** Every path of the device-object tree after \"DeviceObject/\", an item written `${string}`. */",
        "export type TreePath =",
        "  | " + union([literal(s) for s, _ in paths], "  ") + ";",
        "",
        "/** The paths under each inner item, named by its path with \"#\" for an item. */",
        "export interface Under {",
    ]
    for key, members in inner.items():
        lines.append("  '%s':\n    | %s;" % (text(list(key), "#"), union(members, "    ")))
    lines.append("}")
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        out = build(read_tsv(os.path.join(argv[1], "tree.tsv")))
    except (DataError, KeyError, OSError) as error:
        sys.stderr.write("generate_paths: %s\n" % error)
        return 1
    write_if_changed(argv[2], out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
