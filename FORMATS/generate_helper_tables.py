#!/usr/bin/env python3
"""Writes the lookup tables of the format helpers (format info, templates,
defaults, DP-box composites, record-field conversions, layouts and CEA-861
plug types), read from catalogue/data/formats-*.tsv, as C++ data.

usage: generate_helper_tables.py <data folder> <output .cpp>
"""
import csv
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "MODULES", "QT_FORMAT_UTILS"))
from generate_format_tables import FIELDS, c_string, check_name, row_text  # noqa: E402
from gen_text_blob import TextBlob  # noqa: E402

# Source kinds (T_FORMAT_SRC_TYPE) 0-9 and the size of the table each one reads.
SMPTE, DMT, COMMON, CEA = 74, 88, 231, 244
KIND_TABLE = {0: SMPTE, 1: DMT, 2: DMT, 3: DMT, 4: COMMON, 5: COMMON, 6: COMMON, 7: CEA, 8: CEA, 9: CEA}
KIND_NONE = 11
# ENUM_FORMAT_STD values of the DP-box source rows.
STANDARDS = {"SMPTE": (0, SMPTE), "DMT": (1, DMT), "COMMON": (5, COMMON)}

FORMAT_FIRST, FORMAT_LAST = 10, 67
RATE_COUNT = 17
CONVERSIONS = [
    "FormatHlp_ConvertQtFormatUtilFormatTypeToEnumFormatKind",
    "FormatHlp_ConvertQtFormatUtilFormatStandardToEnumFormatStd",
    "FormatHlp_ConvertQtFormatUtilScanTypeToEnumScanType",
    "FormatHlp_ConvertQtFormatUtilAspRatioToEnumAspectRatio",
    "FormatHlp_ConvertFormatValidityStatusToEnumOutputFormatFramelockStatus",
]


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
    text = row[column]
    try:
        value = int(text)
    except ValueError:
        raise TableError("%s:%d: %s is not a number: %r" % (name, line, column, text))
    if not low <= value <= high:
        raise TableError("%s:%d: %s out of range: %d" % (name, line, column, value))
    return value


def reference(name, line, row, kind_column, row_column, kinds=KIND_TABLE):
    kind = number(name, line, row, kind_column, 0, 9)
    if kind not in kinds:
        raise TableError("%s:%d: kind %d not allowed here" % (name, line, kind))
    position = number(name, line, row, row_column, 0, KIND_TABLE[kind] - 1)
    return kind, position


def in_order(name, line, value, expected):
    if value != expected:
        raise TableError("%s:%d: entry %d out of order (expected %d)" % (name, line, value, expected))


def field_rates(folder):
    rows = read(folder, "formats-fieldrate.tsv", ["rate", "rate_name", "format_fieldrate", "hertz", "mhz"], RATE_COUNT)
    result = []
    for index, (line, row) in enumerate(rows):
        in_order("formats-fieldrate.tsv", line, number("formats-fieldrate.tsv", line, row, "rate", 0, 99), index)
        result.append(number("formats-fieldrate.tsv", line, row, "format_fieldrate", 0, 18))
    return result


def format_info(folder):
    name = "formats-info.tsv"
    rows = read(folder, name, ["format", "format_name", "rate", "rate_name", "kind", "row", "cea_kind", "cea_row"], 349)
    table = {}
    for line, row in rows:
        fmt = number(name, line, row, "format", FORMAT_FIRST, FORMAT_LAST)
        rate = number(name, line, row, "rate", 0, RATE_COUNT - 1)
        if (fmt, rate) in table:
            raise TableError("%s:%d: pair %d, %d repeated" % (name, line, fmt, rate))
        plain = (KIND_NONE, 0)
        if row["kind"] != "" or row["row"] != "":
            plain = reference(name, line, row, "kind", "row")
        table[(fmt, rate)] = (plain, reference(name, line, row, "cea_kind", "cea_row"))
    return table


def templates(folder):
    name = "formats-template.tsv"
    rows = read(folder, name, ["template", "label", "kind", "row"], 265)
    result = []
    for index, (line, row) in enumerate(rows):
        in_order(name, line, number(name, line, row, "template", 0, 264), index)
        result.append(reference(name, line, row, "kind", "row"))
    return result


def defaults(folder):
    name = "formats-default.tsv"
    rows = read(folder, name, ["rate", "rate_name", "kind", "row", "kind_720p", "row_720p"], RATE_COUNT)
    plain_kinds = {0: SMPTE, 1: DMT, 4: COMMON, 7: CEA}
    result = []
    for index, (line, row) in enumerate(rows):
        in_order(name, line, number(name, line, row, "rate", 0, RATE_COUNT - 1), index)
        result.append((reference(name, line, row, "kind", "row", plain_kinds),
                       reference(name, line, row, "kind_720p", "row_720p", plain_kinds)))
    return result


def dpbox(folder):
    name = "formats-dpbox.tsv"
    extra = ["SOURCE_STANDARD", "SOURCE_ROW", "MODES23_STANDARD", "MODES23_ROW"]
    rows = read(folder, name, ["ROW"] + [f[0] for f in FIELDS] + extra, 14)
    records, sources = [], []
    for index, (line, row) in enumerate(rows):
        in_order(name, line, number(name, line, row, "ROW", 0, 13), index)
        values = []
        for field, low, high in FIELDS:
            if low is None:
                try:
                    values.append(check_name(row[field]))
                except ValueError as error:
                    raise TableError("%s:%d: %s" % (name, line, error))
            elif field == "RESERVED" and row[field] == "":
                values.append(0)
            else:
                values.append(number(name, line, row, field, low, 255 if field == "FORMAT_INDEX" else high))
        records.append(values)
        standard = row["SOURCE_STANDARD"]
        if standard not in STANDARDS:
            raise TableError("%s:%d: unknown source standard %r" % (name, line, standard))
        source = (STANDARDS[standard][0], number(name, line, row, "SOURCE_ROW", 0, STANDARDS[standard][1] - 1))
        replacement = (-1, 0)
        if row["MODES23_STANDARD"] != "" or row["MODES23_ROW"] != "":
            standard = row["MODES23_STANDARD"]
            if standard not in ("SMPTE", "COMMON"):
                raise TableError("%s:%d: unknown replacement standard %r" % (name, line, standard))
            replacement = (STANDARDS[standard][0],
                           number(name, line, row, "MODES23_ROW", 0, STANDARDS[standard][1] - 1))
        if source in [s[0] for s in sources]:
            raise TableError("%s:%d: source row repeated" % (name, line))
        sources.append((source, replacement))
    return records, sources


def conversions(folder):
    name = "formats-conversions.tsv"
    rows = read(folder, name, ["conversion", "enumeration", "input", "result", "literal"], 33)
    results = {c: [] for c in CONVERSIONS}
    for line, row in rows:
        if row["conversion"] not in results:
            raise TableError("%s:%d: unknown conversion %r" % (name, line, row["conversion"]))
        target = results[row["conversion"]]
        in_order(name, line, number(name, line, row, "input", 0, 99), len(target))
        target.append(number(name, line, row, "result", 0, 99))
    fallback_name = "formats-conversion-fallbacks.tsv"
    fallbacks = {}
    for line, row in read(folder, fallback_name, ["conversion", "enumeration", "result", "literal"], len(CONVERSIONS)):
        if row["conversion"] not in results or row["conversion"] in fallbacks:
            raise TableError("%s:%d: unexpected conversion %r" % (fallback_name, line, row["conversion"]))
        fallbacks[row["conversion"]] = number(fallback_name, line, row, "result", -1, 99)
    return [(results[c], fallbacks[c]) for c in CONVERSIONS]


def layouts(folder, name, count):
    rows = read(folder, name, ["mode", "literal", "count", "columns", "rows"], count)
    result = []
    for index, (line, row) in enumerate(rows):
        in_order(name, line, number(name, line, row, "mode", 0, count - 1), index)
        result.append(tuple(number(name, line, row, c, 1, 8) for c in ("count", "columns", "rows")))
    return result


def aux_layouts(folder):
    name = "formats-aux-layouts.tsv"
    result = []
    for index, (line, row) in enumerate(read(folder, name, ["capability", "outputs"], 8)):
        in_order(name, line, number(name, line, row, "capability", 1, 8), index + 1)
        result.append(number(name, line, row, "outputs", 1, 8))
    return result


def plug_cea(folder):
    name = "formats-plug-cea.tsv"
    plugs = {"ENUM_OUTPUT_PLUG_TYPE": [], "ENUM_IN_PLUG_TYPE": []}
    for line, row in read(folder, name, ["enumeration", "value", "literal", "uses_cea"], 13):
        if row["enumeration"] not in plugs:
            raise TableError("%s:%d: unknown enumeration %r" % (name, line, row["enumeration"]))
        target = plugs[row["enumeration"]]
        in_order(name, line, number(name, line, row, "value", 0, 99), len(target))
        target.append(number(name, line, row, "uses_cea", 0, 1))
    if len(plugs["ENUM_OUTPUT_PLUG_TYPE"]) != 6 or len(plugs["ENUM_IN_PLUG_TYPE"]) != 7:
        raise TableError("%s: expected 6 output and 7 input plug types" % name)
    return plugs["ENUM_OUTPUT_PLUG_TYPE"], plugs["ENUM_IN_PLUG_TYPE"]


def ref_text(pair):
    return "{%d, %d}" % pair


def generate(folder):
    rates = field_rates(folder)
    info = format_info(folder)
    template_refs = templates(folder)
    default_refs = defaults(folder)
    dpbox_records, dpbox_sources = dpbox(folder)
    conversion_tables = conversions(folder)
    groups = layouts(folder, "formats-group-layouts.tsv", 8)
    boxes = layouts(folder, "formats-dpbox-layouts.tsv", 4)
    aux = aux_layouts(folder)
    output_cea, input_cea = plug_cea(folder)

    out = [
        "// Generated by FORMATS/generate_helper_tables.py from catalogue/data/formats-*.tsv. Do not edit.",
        "",
        '#include "FORMATS/FORMATS_HelperTables.h"',
        "",
        "qint8 const FormatsFieldRateTable[FORMATS_RATE_COUNT] = {%s};" % ", ".join(map(str, rates)),
        "",
        "FORMATS_INFO_ENTRY const FormatsInfoTable[FORMATS_INFO_FORMAT_COUNT][FORMATS_RATE_COUNT] = {",
    ]
    none = ((KIND_NONE, 0), (KIND_NONE, 0))
    for fmt in range(FORMAT_FIRST, FORMAT_LAST + 1):
        cells = []
        for rate in range(RATE_COUNT):
            plain, cea = info.get((fmt, rate), none)
            cells.append("{%s, %s}" % (ref_text(plain), ref_text(cea)))
        out.append("    {" + ", ".join(cells) + "},")
    out += ["};", "", "FORMATS_TABLE_REF const FormatsTemplateTable[FORMATS_TEMPLATE_COUNT] = {"]
    for start in range(0, len(template_refs), 10):
        out.append("    " + ", ".join(ref_text(r) for r in template_refs[start:start + 10]) + ",")
    out += ["};", "", "FORMATS_INFO_ENTRY const FormatsDefaultTable[FORMATS_RATE_COUNT] = {"]
    for plain, p720 in default_refs:
        out.append("    {%s, %s}," % (ref_text(plain), ref_text(p720)))
    names = TextBlob(c_string)
    rows = [row_text(values, names) for values in dpbox_records]
    out += ["};", ""]
    out += names.define("FormatsDpboxNames").rstrip("\n").split("\n")
    out += ["", "FORMAT_UTILS_ROW const FormatsDpboxRows[FORMATS_DPBOX_COUNT] = {"]
    out += rows
    out += ["};", "", "FORMATS_DPBOX_SOURCE const FormatsDpboxSources[FORMATS_DPBOX_COUNT] = {"]
    for (standard, row), (replacement, replacement_row) in dpbox_sources:
        out.append("    {%d, %d, %d, %d}," % (standard, row, replacement, replacement_row))
    out.append("};")
    out.append("")
    for index, (results, _fallback) in enumerate(conversion_tables):
        out.append("static qint8 const Conversion%d[] = {%s};" % (index, ", ".join(map(str, results))))
    out.append("FORMATS_CONVERSION const FormatsConversions[FORMATS_CONVERSION_COUNT] = {")
    for index, (results, fallback) in enumerate(conversion_tables):
        out.append("    {Conversion%d, %d, %d}, // %s" % (index, len(results), fallback, CONVERSIONS[index]))
    out += ["};", ""]
    for array, table in (("FormatsGroupLayouts", groups), ("FormatsDpboxLayouts", boxes)):
        out.append("FORMATS_LAYOUT const %s[%d] = {%s};" % (array, len(table), ", ".join(
            "{%d, %d, %d}" % t for t in table)))
    out.append("quint8 const FormatsAuxLayouts[8] = {%s};" % ", ".join(map(str, aux)))
    out.append("bool const FormatsOutputPlugUsesCea[6] = {%s};" % ", ".join("true" if v else "false" for v in output_cea))
    out.append("bool const FormatsInputPlugUsesCea[7] = {%s};" % ", ".join("true" if v else "false" for v in input_cea))
    out.append("")
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    folder, output = sys.argv[1], sys.argv[2]
    try:
        text = generate(folder)
    except TableError as error:
        sys.stderr.write("%s\n" % error)
        return 1
    if os.path.exists(output):
        with open(output, encoding="utf-8") as handle:
            if handle.read() == text:
                return 0
    with open(output, "w", encoding="utf-8") as handle:
        handle.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
