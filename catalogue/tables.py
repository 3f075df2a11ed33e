"""Reading the catalogue's tab-separated tables and writing generated files:
shared by every generator of the build (C++ tables, the launcher's tables,
the web application's schema and palette)."""

import os


class DataError(Exception):
    """A table, or a value in it, that a generator cannot use."""


def read_tsv(path, columns=None, count=None, encoding="utf-8", where=False, more_columns=False):
    """The rows of a tab-separated table, as dicts keyed by its header.

    Lines end with LF (CR LF is read as LF); the last line's LF is optional;
    every line holds as many cells as the header. columns, when given, is the
    header the table must have (with more_columns, the columns it must begin
    with); count, when given, the number of rows. With where, each row also
    holds its line number under "_line" and "<path>:<line>" under "_where".
    """
    with open(path, encoding=encoding, newline="") as handle:
        lines = handle.read().replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        raise DataError("%s: empty table" % path)
    header = lines[0].split("\t")
    if columns is not None and (header[:len(columns)] if more_columns else header) != list(columns):
        raise DataError("%s:1: header %r, expected %r" % (path, header, list(columns)))
    rows = []
    for line, text in enumerate(lines[1:], start=2):
        cells = text.split("\t")
        if len(cells) != len(header):
            raise DataError("%s:%d: %d cells, expected %d" % (path, line, len(cells), len(header)))
        row = dict(zip(header, cells))
        if where:
            row["_line"] = line
            row["_where"] = "%s:%d" % (path, line)
        rows.append(row)
    if count is not None and len(rows) != count:
        raise DataError("%s: %d rows, expected %d" % (path, len(rows), count))
    return rows


def number(row, column, low, high):
    """The decimal integer of a column of a row read with where, between low
    and high."""
    text = row[column]
    try:
        value = int(text)
    except ValueError:
        raise DataError("%s: %s is not a number: %r" % (row["_where"], column, text))
    if not low <= value <= high:
        raise DataError("%s: %s out of range: %d" % (row["_where"], column, value))
    return value


def write_text(path, text):
    """Replaces path with text in one step (a reader never sees half)."""
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(tmp, path)


def write_if_changed(path, text):
    """write_text, unless path holds text already (its time stays, and what
    is built from it is not built again)."""
    if os.path.exists(path):
        with open(path, encoding="utf-8", newline="") as handle:
            if handle.read() == text:
                return
    write_text(path, text)
