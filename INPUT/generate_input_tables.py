#!/usr/bin/env python3
"""Writes the input format tables (table row to ENUM_IFORMAT_NAME for the
SMPTE, DMT, COMMON and CEA-861 tables, the searched CEA-861 rows, the GTF
aspect ratios and ENUM_IFORMAT_NAME to ENUM_OFORMAT_NAME), read from
catalogue/data/input-format-*.tsv, as C++ data.

usage: generate_input_tables.py <data folder> <output .cpp>
"""
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "catalogue"))
from tables import DataError, number, read_tsv, write_if_changed  # noqa: E402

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


def read(folder, name, columns=None, count=None):
    """The rows of a table of folder, with their lines."""
    return read_tsv(os.path.join(folder, name), columns, count, where=True)


def literals(folder, enum, count):
    for row in read(folder, "enumerations.tsv"):
        if row["name"] == enum:
            values = row["literals"].split(",")
            if len(values) != count:
                raise DataError("enumerations.tsv: %s has %d literals, expected %d" % (enum, len(values), count))
            return values
    raise DataError("enumerations.tsv: %s missing" % enum)


def named(row, value, text, names):
    if names[value] != text:
        raise DataError("%s: value %d is %s, not %s" % (row["_where"], value, names[value], text))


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
        for position, row in enumerate(read(folder, name, columns, count)):
            if number(row, "row", 0, count - 1) != position:
                raise DataError("%s: row out of order" % row["_where"])
            value = number(row, "iformat", 0, IFORMAT_COUNT - 1)
            named(row, value, row["iformat_name"], inames)
            values.append(value)
            if "searched" in row:
                flags.append(number(row, "searched", 0, 1))
        parts.append(array("unsigned char", cname, values))
        if flags:
            searched = flags
    if sum(searched) != CEA_SEARCHED:
        raise DataError("input-format-cea.tsv: %d searched rows, expected %d" % (sum(searched), CEA_SEARCHED))
    parts.append(array("bool", "FormatSearchListForCEA", ["true" if f else "false" for f in searched], 8))

    gtf = [IFORMAT_UNKNOWN] * ASPECT_COUNT
    name = "input-format-gtf.tsv"
    for row in read(folder, name, ["aspect", "aspect_ratio", "iformat", "iformat_name"], GTF_ROWS):
        aspect = number(row, "aspect", 0, ASPECT_COUNT - 1)
        value = number(row, "iformat", 0, IFORMAT_COUNT - 1)
        named(row, value, row["iformat_name"], inames)
        gtf[aspect] = value
    parts.append(array("unsigned char", "T_GTF_ASPECT_RATIO_TO_ENUM_IFORMAT_NAME", gtf))

    name = "input-format-to-output.tsv"
    mapped = []
    for position, row in enumerate(
            read(folder, name, ["iformat", "iformat_name", "oformat", "oformat_name"], IFORMAT_COUNT)):
        if number(row, "iformat", 0, IFORMAT_COUNT - 1) != position:
            raise DataError("%s: entry out of order" % row["_where"])
        named(row, position, row["iformat_name"], inames)
        value = number(row, "oformat", 0, NO_OFORMAT)
        if value == NO_OFORMAT:
            if row["oformat_name"]:
                raise DataError("%s: a name for no output format" % row["_where"])
        elif value >= OFORMAT_COUNT:
            raise DataError("%s: oformat out of range: %d" % (row["_where"], value))
        else:
            named(row, value, row["oformat_name"], onames)
        mapped.append(value)
    parts.append(array("unsigned char", "T_IFORMAT_NAME_TO_OFORMAT_NAME", mapped))
    return parts


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        parts = generate(sys.argv[1])
    except (DataError, OSError) as error:
        sys.stderr.write("generate_input_tables.py: %s\n" % error)
        return 1
    text = ("// Generated by INPUT/generate_input_tables.py from catalogue/data/input-format-*.tsv: do not edit.\n"
            "#include \"INPUT/INPUT_FormatTables.h\"\n\n" + "\n".join(parts))
    write_if_changed(sys.argv[2], text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
