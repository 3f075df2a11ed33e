"""Reading the catalogue's tables and writing generated files, shared by the
web application's build steps."""

import os


class DataError(Exception):
    pass


def read_tsv(path):
    """The rows of a tab-separated table as dicts keyed by its header."""
    with open(path, encoding="utf-8", newline="") as f:
        lines = [line for line in f.read().split("\n") if line != ""]
    if not lines:
        raise DataError("%s: empty table" % path)
    header = lines[0].split("\t")
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(header):
            raise DataError("%s:%d: %d cells, expected %d" % (path, number, len(cells), len(header)))
        rows.append(dict(zip(header, cells)))
    return rows


def write_text(path, text):
    """Replaces `path` with `text` in one step (a reader never sees half)."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(tmp, path)
