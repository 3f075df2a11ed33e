#!/usr/bin/env python3
"""Writes the input format tables (table row to ENUM_IFORMAT_NAME for the
SMPTE, DMT, COMMON and CEA-861 tables, the searched CEA-861 rows, the GTF
aspect ratios and ENUM_IFORMAT_NAME to ENUM_OFORMAT_NAME), read from
catalogue/data/input-format-*.tsv, as C++ data.

usage: generate_input_tables.py <data folder> <output .cpp>
"""
import csv
import os
import sys

sys.dont_write_bytecode = True

ROW_TABLES = [
    # file, C name, rows
    ("input-format-smpte.tsv", "T_SMPTE_FORMAT_LIST_TO_ENUM_IFORMAT_NAME", 74),
    ("input-format-dmt.tsv", "T_DMT_FORMAT_LIST_TO_ENUM_IFORMAT_NAME", 88),
    ("input-format-common.tsv", "T_COM_FRMT_LIST_TO_ENUM_IFORMAT_NAME", 231),
    ("input-format-cea.tsv", "T_CEA861_FORMAT_LIST_TO_ENUM_IFORMAT_NAME", 244),
]
CEA_SEARCHED = 114
GTF_ROWS = 5
ASPECT_COUNT = 9  # _FORMAT_ASP_RATIO values 0 to 8
IFORMAT_COUNT = 86
OFORMAT_COUNT = 84
NO_OFORMAT = 86
IFORMAT_UNKNOWN = 2


class TableError(Exception):
    pass


def read(folder, name, columns, count):
    path = os.path.join(folder, name)
    with open(path, newline="", encoding="utf-8") as handle:
        reader = csv.reader(handle, delimiter="\t", quoting=csv.QUOTE_NONE)
        header = next(reader)
        if header != columns:
            raise TableError("%s:1: unexpected columns %s" % (name, header))
        rows = []
        for line, cells in enumerate(reader, start=2):
            if len(cells) != len(columns):
                raise TableError("%s:%d: expected %d cells, found %d" % (name, line, len(columns), len(cells)))
            rows.append((line, dict(zip(columns, cells))))
    if len(rows) != count:
        raise TableError("%s: expected %d rows, found %d" % (name, count, len(rows)))
    return rows


def number(name, line, row, column, low, high):
    try:
        value = int(row[column])
    except ValueError:
        raise TableError("%s:%d: %s is not a number: %r" % (name, line, column, row[column]))
    if not low <= value <= high:
        raise TableError("%s:%d: %s out of range: %d" % (name, line, column, value))
    return value


def literals(folder, enum, count):
    for _, row in read_any(folder, "enumerations.tsv"):
        if row["name"] == enum:
            values = row["literals"].split(",")
            if len(values) != count:
                raise TableError("enumerations.tsv: %s has %d literals, expected %d" % (enum, len(values), count))
            return values
    raise TableError("enumerations.tsv: %s missing" % enum)


def read_any(folder, name):
    with open(os.path.join(folder, name), newline="", encoding="utf-8") as handle:
        reader = csv.DictReader(handle, delimiter="\t", quoting=csv.QUOTE_NONE)
        return [(line, row) for line, row in enumerate(reader, start=2)]


def named(name, line, value, text, names):
    if names[value] != text:
        raise TableError("%s:%d: value %d is %s, not %s" % (name, line, value, names[value], text))


def array(ctype, cname, values, per_line=16):
    out = ["const %s %s[%d] = {" % (ctype, cname, len(values))]
    for start in range(0, len(values), per_line):
        out.append("    " + ", ".join(str(v) for v in values[start:start + per_line]) + ",")
    out.append("};")
    return "\n".join(out) + "\n"


def generate(folder):
    inames = literals(folder, "ENUM_IFORMAT_NAME", IFORMAT_COUNT)
    onames = literals(folder, "ENUM_OFORMAT_NAME", OFORMAT_COUNT)
    parts = []
    searched = None
    for name, cname, count in ROW_TABLES:
        columns = ["row", "iformat", "iformat_name"] + (["searched"] if "cea" in name else [])
        values = []
        flags = []
        for position, (line, row) in enumerate(read(folder, name, columns, count)):
            if number(name, line, row, "row", 0, count - 1) != position:
                raise TableError("%s:%d: row out of order" % (name, line))
            value = number(name, line, row, "iformat", 0, IFORMAT_COUNT - 1)
            named(name, line, value, row["iformat_name"], inames)
            values.append(value)
            if "searched" in row:
                flags.append(number(name, line, row, "searched", 0, 1))
        parts.append(array("unsigned char", cname, values))
        if flags:
            searched = flags
    if sum(searched) != CEA_SEARCHED:
        raise TableError("input-format-cea.tsv: %d searched rows, expected %d" % (sum(searched), CEA_SEARCHED))
    parts.append(array("bool", "FormatSearchListForCEA", ["true" if f else "false" for f in searched], 8))

    gtf = [IFORMAT_UNKNOWN] * ASPECT_COUNT
    name = "input-format-gtf.tsv"
    for line, row in read(folder, name, ["aspect", "aspect_ratio", "iformat", "iformat_name"], GTF_ROWS):
        aspect = number(name, line, row, "aspect", 0, ASPECT_COUNT - 1)
        value = number(name, line, row, "iformat", 0, IFORMAT_COUNT - 1)
        named(name, line, value, row["iformat_name"], inames)
        gtf[aspect] = value
    parts.append(array("unsigned char", "T_GTF_ASPECT_RATIO_TO_ENUM_IFORMAT_NAME", gtf))

    name = "input-format-to-output.tsv"
    mapped = []
    for position, (line, row) in enumerate(
            read(folder, name, ["iformat", "iformat_name", "oformat", "oformat_name"], IFORMAT_COUNT)):
        if number(name, line, row, "iformat", 0, IFORMAT_COUNT - 1) != position:
            raise TableError("%s:%d: entry out of order" % (name, line))
        named(name, line, position, row["iformat_name"], inames)
        value = number(name, line, row, "oformat", 0, NO_OFORMAT)
        if value == NO_OFORMAT:
            if row["oformat_name"]:
                raise TableError("%s:%d: a name for no output format" % (name, line))
        elif value >= OFORMAT_COUNT:
            raise TableError("%s:%d: oformat out of range: %d" % (name, line, value))
        else:
            named(name, line, value, row["oformat_name"], onames)
        mapped.append(value)
    parts.append(array("unsigned char", "T_IFORMAT_NAME_TO_OFORMAT_NAME", mapped))
    return parts


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        parts = generate(sys.argv[1])
    except (TableError, OSError) as error:
        sys.stderr.write("generate_input_tables.py: %s\n" % error)
        return 1
    text = ("// Generated by INPUT/generate_input_tables.py from catalogue/data/input-format-*.tsv: do not edit.\n"
            "#include \"INPUT/INPUT_FormatTables.h\"\n\n" + "\n".join(parts))
    output = sys.argv[2]
    if not os.path.exists(output) or open(output, encoding="utf-8").read() != text:
        with open(output, "w", encoding="utf-8") as handle:
            handle.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
