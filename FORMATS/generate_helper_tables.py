#!/usr/bin/env python3
"""Writes the lookup tables of the format helpers (format info, templates,
defaults, DP-box composites, record-field conversions, layouts and CEA-861
plug types), read from catalogue/data/formats-*.tsv, as C++ data.

usage: generate_helper_tables.py <data folder> <output .cpp>
"""
import os
import sys

sys.dont_write_bytecode = True

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "catalogue"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "MODULES", "QT_FORMAT_UTILS"))
from generate_format_tables import FIELDS, c_string, check_name, row_text  # noqa: E402
from gen_text_blob import TextBlob  # noqa: E402
from tables import DataError, number, read_tsv, write_if_changed  # noqa: E402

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


def read(folder, name, columns, count):
    """The rows of a table of folder, with their lines."""
    return read_tsv(os.path.join(folder, name), columns, count, where=True)


def reference(row, kind_column, row_column, kinds=KIND_TABLE):
    kind = number(row, kind_column, 0, 9)
    if kind not in kinds:
        raise DataError("%s: kind %d not allowed here" % (row["_where"], kind))
    position = number(row, row_column, 0, KIND_TABLE[kind] - 1)
    return kind, position


def in_order(row, value, expected):
    if value != expected:
        raise DataError("%s: entry %d out of order (expected %d)" % (row["_where"], value, expected))


def field_rates(folder):
    rows = read(folder, "formats-fieldrate.tsv", ["rate", "rate_name", "format_fieldrate", "hertz", "mhz"], RATE_COUNT)
    result = []
    for index, row in enumerate(rows):
        in_order(row, number(row, "rate", 0, 99), index)
        result.append(number(row, "format_fieldrate", 0, 18))
    return result


def format_info(folder):
    name = "formats-info.tsv"
    rows = read(folder, name, ["format", "format_name", "rate", "rate_name", "kind", "row", "cea_kind", "cea_row"], 349)
    table = {}
    for row in rows:
        fmt = number(row, "format", FORMAT_FIRST, FORMAT_LAST)
        rate = number(row, "rate", 0, RATE_COUNT - 1)
        if (fmt, rate) in table:
            raise DataError("%s: pair %d, %d repeated" % (row["_where"], fmt, rate))
        plain = (KIND_NONE, 0)
        if row["kind"] != "" or row["row"] != "":
            plain = reference(row, "kind", "row")
        table[(fmt, rate)] = (plain, reference(row, "cea_kind", "cea_row"))
    return table


def templates(folder):
    name = "formats-template.tsv"
    rows = read(folder, name, ["template", "label", "kind", "row"], 265)
    result = []
    for index, row in enumerate(rows):
        in_order(row, number(row, "template", 0, 264), index)
        result.append(reference(row, "kind", "row"))
    return result


def defaults(folder):
    name = "formats-default.tsv"
    rows = read(folder, name, ["rate", "rate_name", "kind", "row", "kind_720p", "row_720p"], RATE_COUNT)
    plain_kinds = {0: SMPTE, 1: DMT, 4: COMMON, 7: CEA}
    result = []
    for index, row in enumerate(rows):
        in_order(row, number(row, "rate", 0, RATE_COUNT - 1), index)
        result.append((reference(row, "kind", "row", plain_kinds),
                       reference(row, "kind_720p", "row_720p", plain_kinds)))
    return result


def dpbox(folder):
    name = "formats-dpbox.tsv"
    extra = ["SOURCE_STANDARD", "SOURCE_ROW", "MODES23_STANDARD", "MODES23_ROW"]
    rows = read(folder, name, ["ROW"] + [f[0] for f in FIELDS] + extra, 14)
    records, sources = [], []
    for index, row in enumerate(rows):
        in_order(row, number(row, "ROW", 0, 13), index)
        values = []
        for field, low, high in FIELDS:
            if low is None:
                try:
                    values.append(check_name(row[field]))
                except ValueError as error:
                    raise DataError("%s: %s" % (row["_where"], error))
            elif field == "RESERVED" and row[field] == "":
                values.append(0)
            else:
                values.append(number(row, field, low, 255 if field == "FORMAT_INDEX" else high))
        records.append(values)
        standard = row["SOURCE_STANDARD"]
        if standard not in STANDARDS:
            raise DataError("%s: unknown source standard %r" % (row["_where"], standard))
        source = (STANDARDS[standard][0], number(row, "SOURCE_ROW", 0, STANDARDS[standard][1] - 1))
        replacement = (-1, 0)
        if row["MODES23_STANDARD"] != "" or row["MODES23_ROW"] != "":
            standard = row["MODES23_STANDARD"]
            if standard not in ("SMPTE", "COMMON"):
                raise DataError("%s: unknown replacement standard %r" % (row["_where"], standard))
            replacement = (STANDARDS[standard][0],
                           number(row, "MODES23_ROW", 0, STANDARDS[standard][1] - 1))
        if source in [s[0] for s in sources]:
            raise DataError("%s: source row repeated" % row["_where"])
        sources.append((source, replacement))
    return records, sources


def conversions(folder):
    name = "formats-conversions.tsv"
    rows = read(folder, name, ["conversion", "enumeration", "input", "result", "literal"], 33)
    results = {c: [] for c in CONVERSIONS}
    for row in rows:
        if row["conversion"] not in results:
            raise DataError("%s: unknown conversion %r" % (row["_where"], row["conversion"]))
        target = results[row["conversion"]]
        in_order(row, number(row, "input", 0, 99), len(target))
        target.append(number(row, "result", 0, 99))
    fallback_name = "formats-conversion-fallbacks.tsv"
    fallbacks = {}
    for row in read(folder, fallback_name, ["conversion", "enumeration", "result", "literal"], len(CONVERSIONS)):
        if row["conversion"] not in results or row["conversion"] in fallbacks:
            raise DataError("%s: unexpected conversion %r" % (row["_where"], row["conversion"]))
        fallbacks[row["conversion"]] = number(row, "result", -1, 99)
    return [(results[c], fallbacks[c]) for c in CONVERSIONS]


def layouts(folder, name, count):
    rows = read(folder, name, ["mode", "literal", "count", "columns", "rows"], count)
    result = []
    for index, row in enumerate(rows):
        in_order(row, number(row, "mode", 0, count - 1), index)
        result.append(tuple(number(row, c, 1, 8) for c in ("count", "columns", "rows")))
    return result


def aux_layouts(folder):
    name = "formats-aux-layouts.tsv"
    result = []
    for index, row in enumerate(read(folder, name, ["capability", "outputs"], 8)):
        in_order(row, number(row, "capability", 1, 8), index + 1)
        result.append(number(row, "outputs", 1, 8))
    return result


def plug_cea(folder):
    name = "formats-plug-cea.tsv"
    plugs = {"ENUM_OUTPUT_PLUG_TYPE": [], "ENUM_IN_PLUG_TYPE": []}
    for row in read(folder, name, ["enumeration", "value", "literal", "uses_cea"], 13):
        if row["enumeration"] not in plugs:
            raise DataError("%s: unknown enumeration %r" % (row["_where"], row["enumeration"]))
        target = plugs[row["enumeration"]]
        in_order(row, number(row, "value", 0, 99), len(target))
        target.append(number(row, "uses_cea", 0, 1))
    if len(plugs["ENUM_OUTPUT_PLUG_TYPE"]) != 6 or len(plugs["ENUM_IN_PLUG_TYPE"]) != 7:
        raise DataError("%s: expected 6 output and 7 input plug types" % name)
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
    except DataError as error:
        sys.stderr.write("%s\n" % error)
        return 1
    write_if_changed(output, text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
