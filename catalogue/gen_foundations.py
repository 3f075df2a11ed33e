#!/usr/bin/env python3
"""Generates the enumeration, dimension and index catalogues of the device.

Usage: gen_foundations.py <data-dir> <out-dir>

Reads enumerations.tsv, dimensions.tsv and indexes.tsv from <data-dir> and
writes CATALOGUE_Enums, CATALOGUE_Dims and CATALOGUE_Indexes (.h/.cpp) into
<out-dir>. The rows become constant tables that one loop per initialiser
walks; only the named globals are emitted one per row. The data are checked
first and any fault stops the generation with a message.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tables import DataError, read_tsv  # noqa: E402

LITERAL_RE = re.compile(r"^[A-Z0-9_]{1,34}$")
ENUM_NAME_RE = re.compile(r"^ENUM_[A-Z0-9_]+$")
DIM_NAME_RE = re.compile(r"^DIM_[A-Z0-9_]+$")
IDX_NAME_RE = re.compile(r"^IDX_[A-Z0-9_]+$")

ENUM_CLASS_HEADER = "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"
DIM_CLASS_HEADER = "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"
IDX_CLASS_HEADER = "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsIndex.h"

UINT32_MAX = 0xFFFFFFFF
INT32_MIN = -0x80000000


def parse_uint(text, where, what):
    if not re.fullmatch(r"[0-9]+", text):
        raise DataError("%s: %s %r is not a decimal number" % (where, what, text))
    value = int(text)
    if value > UINT32_MAX:
        raise DataError("%s: %s %s does not fit in 32 bits" % (where, what, text))
    return value


def check_positions(rows):
    for expected, row in enumerate(rows, start=1):
        if row["position"] != str(expected):
            raise DataError("%s: position %s, expected %d" % (row["_where"], row["position"], expected))


def check_unique_names(rows, pattern):
    seen = set()
    for row in rows:
        name = row["name"]
        if not pattern.match(name):
            raise DataError("%s: bad name %r" % (row["_where"], name))
        if name in seen:
            raise DataError("%s: name %s repeated" % (row["_where"], name))
        seen.add(name)


def load_enums(path):
    rows = read_tsv(path, ["position", "name", "count", "revision", "literals"], encoding="ascii", where=True)
    check_positions(rows)
    check_unique_names(rows, ENUM_NAME_RE)
    enums = []
    for row in rows:
        where = row["_where"]
        count = parse_uint(row["count"], where, "count")
        revision = parse_uint(row["revision"], where, "revision")
        literals = row["literals"].split(",") if row["literals"] else []
        if count < 1 or len(literals) != count:
            raise DataError("%s: %d literals for count %d" % (where, len(literals), count))
        seen = set()
        for literal in literals:
            if not LITERAL_RE.match(literal):
                raise DataError("%s: bad literal %r" % (where, literal))
            if literal in seen:
                raise DataError("%s: literal %s repeated" % (where, literal))
            seen.add(literal)
        enums.append({"name": row["name"], "revision": revision, "literals": literals})
    return enums


def load_dims(path, enum_names):
    rows = read_tsv(path, ["position", "name", "min", "max", "enumeration", "revision"], encoding="ascii", where=True)
    check_positions(rows)
    check_unique_names(rows, DIM_NAME_RE)
    dims = []
    for row in rows:
        where = row["_where"]
        minimum = parse_uint(row["min"], where, "min")
        maximum = parse_uint(row["max"], where, "max")
        revision = parse_uint(row["revision"], where, "revision")
        enum = row["enumeration"] or None
        if enum is not None and enum not in enum_names:
            raise DataError("%s: unknown enumeration %s" % (where, enum))
        dims.append({"name": row["name"], "min": minimum, "max": maximum,
                     "enum": enum, "revision": revision})
    return dims


def load_indexes(path, dims_by_name):
    rows = read_tsv(path, ["position", "name", "dimensions", "revision"], encoding="ascii", where=True)
    check_positions(rows)
    check_unique_names(rows, IDX_NAME_RE)
    indexes = []
    for row in rows:
        where = row["_where"]
        revision = parse_uint(row["revision"], where, "revision")
        names = row["dimensions"].split(",") if row["dimensions"] else []
        if not 1 <= len(names) <= 4:
            raise DataError("%s: %d dimensions" % (where, len(names)))
        if len(set(names)) != len(names):
            raise DataError("%s: a dimension is listed twice" % where)
        items = 1
        for name in names:
            if name not in dims_by_name:
                raise DataError("%s: unknown dimension %s" % (where, name))
            dim = dims_by_name[name]
            items *= dim["max"] - dim["min"] + 1
        if items > 0x7FFFFFFF:
            raise DataError("%s: %d items do not fit in 32 bits" % (where, items))
        indexes.append({"name": row["name"], "dims": names, "revision": revision})
    return indexes


def c_string(text):
    # Names and literals are checked to be [A-Z0-9_], so no escaping is needed.
    return '"%s"' % text


def write_file(path, text):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    os.replace(tmp, path)


GENERATED = "// Generated by catalogue/gen_foundations.py from catalogue/data/%s: do not edit.\n"


def header(guard, source, klass, table_value, init, prefix, names):
    out = [GENERATED % source,
           "#ifndef %s\n#define %s\n\n" % (guard, guard),
           "#include <QHash>\n#include <QString>\n\n",
           "class %s;\n\n" % klass,
           "// Creates the catalogue objects, sets their globals and fills the table.\n",
           "void %s();\n" % init,
           "\n",
           "// Catalogue objects by name, filled by %s().\n" % init,
           "extern QHash<QString, %s const*> %s_HashTable;\n\n" % (table_value, prefix),
           "// One global per object, null until %s() has run.\n" % init]
    out.extend("extern %s const* %s_Desc;\n" % (klass, name) for name in names)
    out.append("\n#endif\n")
    return "".join(out)


def gen_enums(enums, out_dir):
    names = [e["name"] for e in enums]
    write_file(os.path.join(out_dir, "CATALOGUE_Enums.h"),
               header("CATALOGUE_ENUMS_H", "enumerations.tsv", "CLASS_VARS_ENUM", "CLASS_VARS_ENUM",
                      "VarEnum_Init", "ENUM", names))

    out = [GENERATED % "enumerations.tsv",
           '#include "catalogue/CATALOGUE_Enums.h"\n',
           '#include "%s"\n\n' % ENUM_CLASS_HEADER,
           "#include <QMap>\n\n",
           "namespace\n{\n\n",
           "// Every distinct literal once, in order of first use: static strings that\n"
           "// the maps share.\n",
           "QString const kTexts[] = {\n"]
    numbers = {}
    for e in enums:
        for literal in e["literals"]:
            if literal not in numbers:
                numbers[literal] = len(numbers)
                out.append("    QStringLiteral(%s),\n" % c_string(literal))
    out.append("};\n\n")
    if len(numbers) > 0xFFFF:
        raise DataError("more than 65535 distinct literals")
    out.append("// Every enumeration's literals in catalogue order, as numbers in kTexts.\n"
               "unsigned short const kLiterals[] = {\n")
    offsets = []
    offset = 0
    for e in enums:
        offsets.append(offset)
        out.append("    // %s\n" % e["name"])
        line = "   "
        for literal in e["literals"]:
            piece = " %d," % numbers[literal]
            if len(line) + len(piece) > 110:
                out.append(line + "\n")
                line = "   "
            line += piece
            offset += 1
        out.append(line + "\n")
    out.append("};\n\n")

    out.append("struct EnumRow\n{\n"
               "    char const *Name;\n"
               "    unsigned Offset;\n"
               "    unsigned short Count;\n"
               "    unsigned short Revision;\n"
               "};\n\n")
    if any(e["revision"] > 0xFFFF for e in enums) or any(len(e["literals"]) > 0xFFFF for e in enums):
        raise DataError("enumeration revision or count beyond 16 bits")
    out.append("EnumRow const kRows[] = {\n")
    for e, off in zip(enums, offsets):
        out.append("    {%s, %du, %d, %d},\n" % (c_string(e["name"]), off, len(e["literals"]), e["revision"]))
    out.append("};\n\n")

    out.append("int const kCount = int(sizeof(kRows) / sizeof(kRows[0]));\n\n")
    out.append("// Value v of a row's map is the v-th literal from the row's offset; the\n"
               "// values come in increasing order, each placed at the end.\n"
               "QMap<int, QString> BuildLiteralMap(int Row)\n{\n"
               "    QMap<int, QString> Map;\n"
               "    unsigned short const *Literal = kLiterals + kRows[Row].Offset;\n"
               "    for (int Value = 0; Value < kRows[Row].Count; ++Value)\n"
               "        Map.insert(Map.constEnd(), Value, kTexts[Literal[Value]]);\n"
               "    return Map;\n}\n\n")
    out.append("} // namespace\n\n")

    out.append("QHash<QString, CLASS_VARS_ENUM const*> ENUM_HashTable;\n\n")
    for name in names:
        out.append("CLASS_VARS_ENUM const* %s_Desc = nullptr;\n" % name)

    out.append("\nnamespace\n{\n\n")
    out.append("CLASS_VARS_ENUM const **const kDescs[] = {\n")
    out.extend("    &%s_Desc,\n" % name for name in names)
    out.append("};\n\n")
    out.append("static_assert(sizeof(kDescs) / sizeof(kDescs[0]) == sizeof(kRows) / sizeof(kRows[0]), \"rows\");\n\n"
               "} // namespace\n\n")

    out.append("void VarEnum_Init()\n{\n"
               "    if (*kDescs[0] != nullptr)\n        return;\n"
               "    // Never released: the enumerations share the maps for the process's life.\n"
               "    QMap<int, QString> *const Maps = new QMap<int, QString>[kCount];\n"
               "    for (int Row = 0; Row < kCount; ++Row)\n"
               "    {\n"
               "        Maps[Row] = BuildLiteralMap(Row);\n"
               "        *kDescs[Row] = new CLASS_VARS_ENUM(QString::fromLatin1(kRows[Row].Name), &Maps[Row], nullptr, nullptr,\n"
               "                                           kRows[Row].Revision);\n"
               "        ENUM_HashTable.insert(QString::fromLatin1(kRows[Row].Name), *kDescs[Row]);\n"
               "    }\n"
               "}\n")
    write_file(os.path.join(out_dir, "CATALOGUE_Enums.cpp"), "".join(out))


def gen_dims(dims, out_dir):
    names = [d["name"] for d in dims]
    write_file(os.path.join(out_dir, "CATALOGUE_Dims.h"),
                     header("CATALOGUE_DIMS_H", "dimensions.tsv", "CLASS_VARS_DIM",
                            "CLASS_VARS_DIM", "VarDim_Init", "DIM", names))
    out = [GENERATED % "dimensions.tsv",
           '#include "catalogue/CATALOGUE_Dims.h"\n',
           '#include "catalogue/CATALOGUE_Enums.h"\n',
           '#include "%s"\n\n' % DIM_CLASS_HEADER,
           "QHash<QString, CLASS_VARS_DIM const*> DIM_HashTable;\n\n"]
    out.extend("CLASS_VARS_DIM const* %s_Desc = nullptr;\n" % name for name in names)
    out.append("\nnamespace\n{\n\n"
               "struct DimRow\n{\n"
               "    char const *Name;\n"
               "    unsigned Min;\n"
               "    unsigned Max;\n"
               "    CLASS_VARS_ENUM const *const *Enum; // null: no enumeration\n"
               "    unsigned Revision;\n"
               "    CLASS_VARS_DIM const **Desc;\n"
               "};\n\n"
               "DimRow const kRows[] = {\n")
    for d in dims:
        enum = "&%s_Desc" % d["enum"] if d["enum"] else "nullptr"
        out.append("    {%s, %du, %du, %s, %du, &%s_Desc},\n"
                   % (c_string(d["name"]), d["min"], d["max"], enum, d["revision"], d["name"]))
    out.append("};\n\n"
               "int const kCount = int(sizeof(kRows) / sizeof(kRows[0]));\n\n"
               "} // namespace\n\n")
    out.append("void VarDim_Init()\n{\n"
               "    if (*kRows[0].Desc != nullptr)\n        return;\n"
               "    for (int Row = 0; Row < kCount; ++Row)\n    {\n"
               "        DimRow const &R = kRows[Row];\n"
               "        *R.Desc = new CLASS_VARS_DIM(QString::fromLatin1(R.Name), R.Min, R.Max,\n"
               "                                     R.Enum ? *R.Enum : nullptr, R.Revision);\n"
               "    }\n"
               "    for (int Row = 0; Row < kCount; ++Row)\n"
               "        DIM_HashTable.insert(QString::fromLatin1(kRows[Row].Name), *kRows[Row].Desc);\n"
               "}\n")
    write_file(os.path.join(out_dir, "CATALOGUE_Dims.cpp"), "".join(out))


def gen_indexes(indexes, out_dir):
    names = [i["name"] for i in indexes]
    write_file(os.path.join(out_dir, "CATALOGUE_Indexes.h"),
                     header("CATALOGUE_INDEXES_H", "indexes.tsv", "CLASS_VARS_INDEX",
                            "CLASS_VARS_INDEX", "VarIdx_Init", "IDX", names))
    out = [GENERATED % "indexes.tsv",
           '#include "catalogue/CATALOGUE_Indexes.h"\n',
           '#include "catalogue/CATALOGUE_Dims.h"\n',
           '#include "%s"\n\n' % IDX_CLASS_HEADER,
           "#include <QList>\n\n",
           "QHash<QString, CLASS_VARS_INDEX const*> IDX_HashTable;\n\n"]
    out.extend("CLASS_VARS_INDEX const* %s_Desc = nullptr;\n" % name for name in names)
    out.append("\nnamespace\n{\n\n"
               "struct IndexRow\n{\n"
               "    char const *Name;\n"
               "    int DimCount;\n"
               "    CLASS_VARS_DIM const *const *Dims[4]; // first (outermost) to last\n"
               "    unsigned Revision;\n"
               "    CLASS_VARS_INDEX const **Desc;\n"
               "};\n\n"
               "IndexRow const kRows[] = {\n")
    for i in indexes:
        dims = ", ".join("&%s_Desc" % d for d in i["dims"])
        out.append("    {%s, %d, {%s}, %du, &%s_Desc},\n"
                   % (c_string(i["name"]), len(i["dims"]), dims, i["revision"], i["name"]))
    out.append("};\n\n"
               "int const kCount = int(sizeof(kRows) / sizeof(kRows[0]));\n\n"
               "} // namespace\n\n")
    out.append("void VarIdx_Init()\n{\n"
               "    if (*kRows[0].Desc != nullptr)\n        return;\n"
               "    for (int Row = 0; Row < kCount; ++Row)\n    {\n"
               "        IndexRow const &R = kRows[Row];\n"
               "        QList<CLASS_VARS_DIM const*> Dims;\n"
               "        for (int Dim = 0; Dim < R.DimCount; ++Dim)\n"
               "            Dims.append(*R.Dims[Dim]);\n"
               "        *R.Desc = new CLASS_VARS_INDEX(QString::fromLatin1(R.Name), Dims, R.Revision);\n"
               "    }\n"
               "    for (int Row = 0; Row < kCount; ++Row)\n"
               "        IDX_HashTable.insert(QString::fromLatin1(kRows[Row].Name), *kRows[Row].Desc);\n"
               "}\n")
    write_file(os.path.join(out_dir, "CATALOGUE_Indexes.cpp"), "".join(out))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: gen_foundations.py <data-dir> <out-dir>\n")
        return 2
    data_dir, out_dir = argv[1], argv[2]
    try:
        enums = load_enums(os.path.join(data_dir, "enumerations.tsv"))
        dims = load_dims(os.path.join(data_dir, "dimensions.tsv"), {e["name"] for e in enums})
        indexes = load_indexes(os.path.join(data_dir, "indexes.tsv"), {d["name"]: d for d in dims})
        os.makedirs(out_dir, exist_ok=True)
        gen_enums(enums, out_dir)
        gen_dims(dims, out_dir)
        gen_indexes(indexes, out_dir)
    except (DataError, OSError, UnicodeDecodeError) as error:
        sys.stderr.write("gen_foundations.py: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
