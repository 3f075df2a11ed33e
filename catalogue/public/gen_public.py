#!/usr/bin/env python3
"""Generates the public variable catalogue of the device.

Usage: gen_public.py <public.tsv> <out-dir>

Writes into <out-dir>:
  CATALOGUE_Public.h      VarPub_Init() and VAR_PUBLIC_Desc_List
  CATALOGUE_PublicDesc.h  the u<NAME>_Desc globals, one per row
  CATALOGUE_Public.cpp    the globals, a constant row table and the loop that
                          builds one variable per row in catalogue order
The data are checked first; any fault stops the generation with a message.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from gen_text_blob import TextBlob  # noqa: E402
from tables import DataError, read_tsv  # noqa: E402

COLUMNS = [
    "position", "group", "name", "id", "code", "class_var_type", "index", "enum", "size_from", "min", "max",
    "limit_type", "default", "str_len", "flags", "mem_level", "get_fn", "set_fn", "init_fn", "check_fn", "def_fn",
    "export_category", "revision", "version", "has_cache", "array_flag", "item_size", "meta_type", "qvj_leaf",
    "class", "size", "default_list",
]

# Value class -> (C++ class of the global, type names it accepts).
CLASSES = {
    "SIGNED": ("CLASS_VARS_SIGNED<int>", {"BYTE", "WORD", "SWORD"}),
    "UNSIGNED": ("CLASS_VARS_UNSIGNED<unsigned int>", {"DWORD"}),
    "BOOL": ("CLASS_VARS_BOOL", {"BOOL"}),
    "STRING": ("CLASS_VARS_STRING", {"STRING"}),
    "FLOAT": ("CLASS_VARS_FLOAT", {"FLOAT"}),
    "BOOL_ARRAY": ("CLASS_VARS_BOOL_ARRAY", {"TAB_BOOL", "MAP_ENUM"}),
    "BYTE_ARRAY": ("CLASS_VARS_BYTE_ARRAY", {"TAB_BYTE"}),
    "VARIANT_ARRAY": ("CLASS_VARS_VARIANT_ARRAY", {"TAB_WORD"}),
}

TYPE_NAMES = ["BYTE", "WORD", "SWORD", "DWORD", "BOOL", "STRING", "FLOAT", "TAB_BOOL", "MAP_ENUM", "TAB_BYTE",
              "TAB_WORD"]

TYPE_LIMITS = {"BYTE": (0, 255), "WORD": (0, 65535), "SWORD": (-32768, 32767), "DWORD": (0, 0xFFFFFFFF),
               "TAB_BYTE": (0, 255), "TAB_WORD": (-0x80000000, 0xFFFFFFFF)}

NAME_RE = re.compile(r"^u[A-Z0-9_]+$")
CODE_RE = re.compile(r"^u[A-Za-z]{4}$")
GROUP_RE = re.compile(r"^[A-Z0-9_]+$")
OBJ_RE = re.compile(r"^(IDX|ENUM|DIM)_[A-Z0-9_]+$")
FLOAT_RE = re.compile(r"^-?[0-9]+(\.[0-9]+)?$")
INT_RE = re.compile(r"^-?[0-9]+$")


def fail(row, text):
    raise DataError("%s (%s): %s" % (row["_where"], row.get("name", "?"), text))


def as_int(row, column, low, high):
    text = row[column]
    if not INT_RE.match(text):
        fail(row, "%s %r is not an integer" % (column, text))
    value = int(text)
    if not low <= value <= high:
        fail(row, "%s %d outside %d..%d" % (column, value, low, high))
    return value


def as_float(row, column):
    text = row[column]
    if not FLOAT_RE.match(text):
        fail(row, "%s %r is not a number" % (column, text))
    return float(text)


def check_object(row, column, prefixes, required):
    text = row[column]
    if not text:
        if required:
            fail(row, "%s missing" % column)
        return None
    if not OBJ_RE.match(text) or text.split("_")[0] not in prefixes:
        fail(row, "%s %r is not a %s object" % (column, text, "/".join(prefixes)))
    return text


def check_rows(rows):
    names, ids, codes = set(), set(), set()
    groups = []
    for expected, row in enumerate(rows, start=1):
        if row["position"] != str(expected):
            fail(row, "position %s, expected %d" % (row["position"], expected))
        if not NAME_RE.match(row["name"]) or row["name"] in names:
            fail(row, "bad or repeated name")
        names.add(row["name"])
        vid = as_int(row, "id", 1, 0xFFFFFFFF)
        if vid in ids:
            fail(row, "id %d repeated" % vid)
        ids.add(vid)
        if not CODE_RE.match(row["code"]) or row["code"] in codes:
            fail(row, "bad or repeated command code %r" % row["code"])
        codes.add(row["code"])
        if not GROUP_RE.match(row["group"]):
            fail(row, "bad group %r" % row["group"])
        if not groups or groups[-1] != row["group"]:
            if row["group"] in groups:
                fail(row, "group %s is not contiguous" % row["group"])
            groups.append(row["group"])
        for column in ("mem_level", "get_fn", "set_fn", "init_fn", "check_fn", "def_fn"):
            if row[column]:
                fail(row, "%s must be empty" % column)
        if row["export_category"] != "NONE":
            fail(row, "export category must be NONE")
        as_int(row, "revision", 0, 255)
        as_int(row, "version", 0, 255)
        if row["has_cache"] not in ("0", "1") or row["array_flag"] not in ("0", "1"):
            fail(row, "has_cache and array_flag are 0 or 1")
        if not re.fullmatch(r"0x[0-9A-Fa-f]{1,8}", row["flags"]):
            fail(row, "bad flags %r" % row["flags"])
        check_object(row, "index", ("IDX",), False)
        check_value(row)
    return groups


def check_value(row):
    cls = row["class"]
    if cls not in CLASSES:
        fail(row, "unknown class %r" % cls)
    tname = row["class_var_type"]
    if tname not in CLASSES[cls][1]:
        fail(row, "type name %s does not fit class %s" % (tname, cls))
    default = row["default"]
    enum = check_object(row, "enum", ("ENUM",), False)
    if cls in ("SIGNED", "UNSIGNED", "BYTE_ARRAY", "VARIANT_ARRAY"):
        if cls == "VARIANT_ARRAY":
            if row["limit_type"] not in ("int", "uint") or row["item_size"] != "1" or row["meta_type"] != "3":
                fail(row, "variant array needs limit type int/uint, item size 1, meta type 3")
            low, high = (-0x80000000, 0x7FFFFFFF) if row["limit_type"] == "int" else (0, 0xFFFFFFFF)
        else:
            low, high = TYPE_LIMITS[tname]
        lo = as_int(row, "min", low, high)
        hi = as_int(row, "max", low, high)
        if lo > hi:
            fail(row, "min above max")
        if default == "list":
            if cls != "SIGNED":
                fail(row, "only signed rows carry a default list")
            values = row["default_list"].split(",")
            for value in values:
                if not INT_RE.match(value) or not lo <= int(value) <= hi:
                    fail(row, "default list value %r outside the limits" % value)
        elif default == "none":
            if cls != "UNSIGNED":
                fail(row, "a list form without list is unsigned or string only")
        else:
            as_int(row, "default", lo, hi)
        if cls == "UNSIGNED" and enum:
            fail(row, "unsigned rows have no enumeration")
    elif cls == "FLOAT":
        lo, hi, value = as_float(row, "min"), as_float(row, "max"), as_float(row, "default")
        if not lo <= value <= hi or enum:
            fail(row, "float default outside its limits or enumeration given")
    elif cls in ("BOOL", "BOOL_ARRAY"):
        if default not in ("true", "false") or row["min"] or row["max"]:
            fail(row, "bool rows have a default true/false and no limits")
        if cls == "BOOL" and enum:
            fail(row, "bool rows have no enumeration")
    elif cls == "STRING":
        if default not in ("", "none"):
            fail(row, "string defaults are empty or none")
        as_int(row, "str_len", 1, 65535)
    if cls == "BOOL_ARRAY":
        size = check_object(row, "size_from", ("ENUM",), True)
        if tname == "MAP_ENUM" and (enum != size or row["array_flag"] != "1"):
            fail(row, "a bit map takes its size and bit names from its enumeration and is sent as a bit field")
        if tname == "TAB_BOOL" and (enum or row["array_flag"] != "0"):
            fail(row, "a bool table has no enumeration and is not sent as a bit field")
    elif cls in ("BYTE_ARRAY", "VARIANT_ARRAY"):
        check_object(row, "size_from", ("ENUM", "DIM"), True)
    elif row["size_from"] or row["array_flag"] != "0":
        fail(row, "only arrays have a size source")


def c_number(text):
    if "." in text:
        return text
    return text + ".0"


def positions(names):
    """Each distinct name's position in a pointer table, in first-use order."""
    table = {}
    for name in names:
        if name and name not in table:
            table[name] = len(table)
    return table


def pointer_table(c_type, name, table):
    lines = ["%s const *const *const %s[] = {" % (c_type, name)]
    lines += ["    &%s_Desc," % n for n in table] or ["    nullptr,"]
    return lines + ["};", ""]


def generate(rows, groups, out_dir):
    group_index = {g: i for i, g in enumerate(groups)}
    lists = []
    header = [
        "// Generated by catalogue/public/gen_public.py from catalogue/data/public.tsv: do not edit.",
        "#ifndef CATALOGUE_PUBLIC_H",
        "#define CATALOGUE_PUBLIC_H",
        "",
        "#include <QList>",
        "",
        "class CLASS_VARS;",
        "",
        "// Creates the %d public variables in catalogue order, sets their globals and" % len(rows),
        "// then fills VAR_PUBLIC_Desc_List. Needs the enumerations, dimensions and",
        "// indexes; runs once (a second call does nothing).",
        "void VarPub_Init();",
        "",
        "// The public variables in catalogue order; the list does not own them.",
        "extern QList<CLASS_VARS *> VAR_PUBLIC_Desc_List;",
        "",
        "#endif",
        "",
    ]
    desc = [
        "// Generated by catalogue/public/gen_public.py from catalogue/data/public.tsv: do not edit.",
        "#ifndef CATALOGUE_PUBLICDESC_H",
        "#define CATALOGUE_PUBLICDESC_H",
        "",
        "// One global per public variable, null until VarPub_Init() has run.",
        "",
        "template <typename T> class CLASS_VARS_SIGNED;",
        "template <typename T> class CLASS_VARS_UNSIGNED;",
        "class CLASS_VARS_BOOL;",
        "class CLASS_VARS_STRING;",
        "class CLASS_VARS_FLOAT;",
        "class CLASS_VARS_BOOL_ARRAY;",
        "class CLASS_VARS_BYTE_ARRAY;",
        "class CLASS_VARS_VARIANT_ARRAY;",
        "",
    ]
    for row in rows:
        desc.append("extern %s *%s_Desc;" % (CLASSES[row["class"]][0], row["name"]))
    desc += ["", "#endif", ""]

    cpp = [
        "// Generated by catalogue/public/gen_public.py from catalogue/data/public.tsv: do not edit.",
        '#include "catalogue/CATALOGUE_Public.h"',
        '#include "catalogue/CATALOGUE_PublicDesc.h"',
        "",
        '#include "catalogue/CATALOGUE_Dims.h"',
        '#include "catalogue/CATALOGUE_Enums.h"',
        '#include "catalogue/CATALOGUE_TextTable.h"',
        '#include "catalogue/CATALOGUE_Indexes.h"',
        '#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBool.h"',
        '#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsBoolArray.h"',
        '#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsByteArray.h"',
        '#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsFloat.h"',
        '#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsSigned.h"',
        '#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsString.h"',
        '#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsUnsigned.h"',
        '#include "QT_VARSMANAGER/VARS/VARSMANAGER_ClassVarsVariantArray.h"',
        '#include "QT_VARSMANAGER/VARS_ENUM/VARSMANAGER_ClassVarsEnum.h"',
        '#include "QT_VARSMANAGER/VARS_INDEX/VARSMANAGER_ClassVarsDim.h"',
        '#include "VARSMANAGER/VARSMANAGER_CallBack_Public.h"',
        "",
        "#include <QVector>",
        "",
        "QList<CLASS_VARS *> VAR_PUBLIC_Desc_List;",
        "",
    ]
    for row in rows:
        cpp.append("%s *%s_Desc = nullptr;" % (CLASSES[row["class"]][0], row["name"]))
    cpp += [
        "",
        "namespace",
        "{",
        "enum RowForm : unsigned char",
        "{",
        "    F_SIGNED,",
        "    F_SIGNED_LIST,",
        "    F_UNSIGNED,",
        "    F_UNSIGNED_NO_DEFAULT,",
        "    F_BOOL,",
        "    F_STRING,",
        "    F_STRING_NO_DEFAULT,",
        "    F_FLOAT,",
        "    F_BOOL_ARRAY,",
        "    F_BYTE_ARRAY,",
        "    F_VARIANT_ARRAY,",
        "};",
        "",
        "// One constructor call. Min, Max and Def hold every integer and float of the",
        "// rows exactly; Name and Code are offsets in kTexts, Index, Enum, SizeEnum and",
        "// SizeDim positions in kIndexes, kEnums and kDims (-1 for none). The row's",
        "// global of the row's class is kDescs' entry at the row's position.",
        "struct Row",
        "{",
        "    unsigned int Name;",
        "    unsigned int Code;",
        "    unsigned int Id;",
        "    unsigned int Flags;",
        "    double Min;",
        "    double Max;",
        "    double Def;",
        "    short Index;",
        "    short Enum;",
        "    short SizeEnum;",
        "    short SizeDim;",
        "    unsigned short Group;",
        "    unsigned short StrLen;",
        "    unsigned char Form;",
        "    unsigned char TypeName;",
        "    unsigned char Revision;",
        "    unsigned char Version;",
        "    bool HasCache;",
        "    bool BitField;",
        "    bool UnsignedLimits;",
        "    unsigned char List;",
        "};",
        "",
        "char const *const kGroups[] = {",
    ]
    cpp += ['    "%s",' % g for g in groups]
    cpp += ["};", "", "char const *const kTypeNames[] = {"]
    cpp += ['    "%s",' % t for t in TYPE_NAMES]
    cpp += ["};", ""]

    body = []
    texts = TextBlob(lambda text: '"%s"' % text)
    sizes = [row["size_from"] for row in rows]
    index_of = positions(row["index"] for row in rows)
    enum_of = positions([row["enum"] for row in rows] + [s for s in sizes if s.startswith("ENUM_")])
    dim_of = positions(s for s in sizes if s.startswith("DIM_"))
    for row in rows:
        cls = row["class"]
        default = row["default"]
        list_id = 0
        if cls == "SIGNED":
            if default == "list":
                lists.append((row["name"], row["default_list"].split(",")))
                list_id = len(lists)
                form = "F_SIGNED_LIST"
            else:
                form = "F_SIGNED"
        elif cls == "UNSIGNED":
            form = "F_UNSIGNED_NO_DEFAULT" if default == "none" else "F_UNSIGNED"
        elif cls == "STRING":
            form = "F_STRING_NO_DEFAULT" if default == "none" else "F_STRING"
        else:
            form = "F_" + cls
        if cls == "FLOAT":
            lo, hi, df = c_number(row["min"]), c_number(row["max"]), c_number(row["default"])
        elif cls in ("BOOL", "BOOL_ARRAY"):
            lo, hi, df = "0", "0", "1" if default == "true" else "0"
        elif cls == "STRING" or default in ("list", "none"):
            lo, hi, df = row["min"] or "0", row["max"] or "0", "0"
        else:
            lo, hi, df = row["min"], row["max"], default
        size = row["size_from"]
        size_enum = size if size.startswith("ENUM_") else ""
        size_dim = size if size.startswith("DIM_") else ""
        body.append(
            '    {%d, %d, %s, %s, %s, %s, %s, %d, %d, %d, %d, %d, %s, %s, %d, %s, %s, %s, %s, %s, %d},'
            % (texts.add(row["name"]), texts.add(row["code"]), row["id"], row["flags"], lo, hi, df,
               index_of.get(row["index"], -1), enum_of.get(row["enum"], -1), enum_of.get(size_enum, -1),
               dim_of.get(size_dim, -1), group_index[row["group"]], row["str_len"] or "0",
               form, TYPE_NAMES.index(row["class_var_type"]), row["revision"], row["version"],
               "true" if row["has_cache"] == "1" else "false", "true" if row["array_flag"] == "1" else "false",
               "true" if row["limit_type"] == "uint" else "false", list_id))

    for number, (name, values) in enumerate(lists, start=1):
        cpp.append("// Per-index defaults of %s." % name)
        cpp.append("int const kList%d[] = {" % number)
        for start in range(0, len(values), 16):
            cpp.append("    " + ", ".join(values[start:start + 16]) + ",")
        cpp.append("};")
        cpp.append("")
    cpp += [
        "template <int N> QList<int> MakeList(int const (&Values)[N])",
        "{",
        "    QList<int> List;",
        "    List.reserve(N);",
        "    for (int Value : Values)",
        "        List.append(Value);",
        "    return List;",
        "}",
        "",
        "// Each list is built on first use and lives until the program exits.",
        "QList<int> const *DefaultList(unsigned char Which)",
        "{",
        "    switch (Which)",
        "    {",
    ]
    for number in range(1, len(lists) + 1):
        cpp += [
            "    case %d:" % number,
            "    {",
            "        static QList<int> const List = MakeList(kList%d);" % number,
            "        return &List;",
            "    }",
        ]
    cpp += [
        "    default:",
        "        return nullptr;",
        "    }",
        "}",
        "",
    ]
    cpp += texts.define("kTexts").rstrip("\n").split("\n")
    cpp += [""]
    cpp += pointer_table("CLASS_VARS_INDEX", "kIndexes", index_of)
    cpp += pointer_table("CLASS_VARS_ENUM", "kEnums", enum_of)
    cpp += pointer_table("CLASS_VARS_DIM", "kDims", dim_of)
    cpp += ["void *const kDescs[] = {"]
    cpp += ["    &%s_Desc," % row["name"] for row in rows]
    cpp += ["};", "", "Row const kRows[] = {"]
    cpp += body
    cpp += [
        "};",
        "",
        "int const kCount = int(sizeof(kRows) / sizeof(kRows[0]));",
        'static_assert(sizeof(kDescs) / sizeof(kDescs[0]) == sizeof(kRows) / sizeof(kRows[0]), "descs");',
        "",
        "unsigned int ArraySize(Row const &R)",
        "{",
        "    if (R.SizeEnum >= 0)",
        "        return static_cast<unsigned int>((*kEnums[R.SizeEnum])->GetCount());",
        "    return static_cast<unsigned int>((*kDims[R.SizeDim])->GetNumberOfValues());",
        "}",
        "",
        "CLASS_VARS *Build(int Position)",
        "{",
        "    Row const &R = kRows[Position];",
        "    void *const Desc = kDescs[Position];",
        '    static QString const Kind = QStringLiteral("VAR_TYPE_PUBLIC");',
        "    static CATALOGUE_TEXT_TABLE Groups(kGroups), TypeNames(kTypeNames);",
        "    QString const &Group = Groups.At(R.Group);",
        "    QString const SubGroup;",
        "    QString const Name = QString::fromLatin1(kTexts + R.Name);",
        "    QString const Code = QString::fromLatin1(kTexts + R.Code);",
        '    QString const Export = QStringLiteral("NONE");',
        "    QString const &Info = TypeNames.At(R.TypeName);",
        "    CLASS_VARS_INDEX const *Index = R.Index >= 0 ? *kIndexes[R.Index] : nullptr;",
        "    CLASS_VARS_ENUM const *Enum = R.Enum >= 0 ? *kEnums[R.Enum] : nullptr;",
        "    CLASS_VARS::_VARS_INIT_DESC const *Hooks = &VAR_PUBLIC_VarsFctDesc;",
        "    switch (R.Form)",
        "    {",
        "    case F_SIGNED:",
        "    {",
        "        auto *Var = new CLASS_VARS_SIGNED<int>(R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, int(R.Min),",
        "                                               int(R.Max), int(R.Def), R.HasCache, Index, nullptr, Code, Code,",
        "                                               R.Revision, R.Version, Export, nullptr, nullptr, nullptr, nullptr,",
        "                                               nullptr, Hooks, Enum, Info);",
        "        *static_cast<CLASS_VARS_SIGNED<int> **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    case F_SIGNED_LIST:",
        "    {",
        "        auto *Var = new CLASS_VARS_SIGNED<int>(R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, int(R.Min),",
        "                                               int(R.Max), DefaultList(R.List), R.HasCache, Index, nullptr, Code,",
        "                                               Code, R.Revision, R.Version, Export, nullptr, nullptr, nullptr,",
        "                                               nullptr, nullptr, Hooks, Enum, Info);",
        "        *static_cast<CLASS_VARS_SIGNED<int> **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    case F_UNSIGNED:",
        "    case F_UNSIGNED_NO_DEFAULT:",
        "    {",
        "        CLASS_VARS_UNSIGNED<unsigned int> *Var;",
        "        if (R.Form == F_UNSIGNED)",
        "            Var = new CLASS_VARS_UNSIGNED<unsigned int>(",
        "                R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, static_cast<unsigned int>(R.Min),",
        "                static_cast<unsigned int>(R.Max), static_cast<unsigned int>(R.Def), R.HasCache, Index, nullptr,",
        "                Code, Code, R.Revision, R.Version, Export, nullptr, nullptr, nullptr, nullptr, nullptr, Hooks,",
        "                Enum, Info);",
        "        else",
        "            Var = new CLASS_VARS_UNSIGNED<unsigned int>(",
        "                R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, static_cast<unsigned int>(R.Min),",
        "                static_cast<unsigned int>(R.Max), static_cast<QList<unsigned int> const *>(nullptr), R.HasCache,",
        "                Index, nullptr, Code, Code, R.Revision, R.Version, Export, nullptr, nullptr, nullptr, nullptr,",
        "                nullptr, Hooks, Enum, Info);",
        "        *static_cast<CLASS_VARS_UNSIGNED<unsigned int> **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    case F_BOOL:",
        "    {",
        "        auto *Var = new CLASS_VARS_BOOL(R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, R.Def != 0.0,",
        "                                        R.HasCache, Index, nullptr, Code, Code, R.Revision, R.Version, Export,",
        "                                        nullptr, nullptr, nullptr, nullptr, nullptr, Hooks, Info);",
        "        *static_cast<CLASS_VARS_BOOL **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    case F_STRING:",
        "    case F_STRING_NO_DEFAULT:",
        "    {",
        "        CLASS_VARS_STRING *Var;",
        "        if (R.Form == F_STRING)",
        '            Var = new CLASS_VARS_STRING(R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, QString::fromLatin1(""),',
        "                                        R.HasCache, Index, nullptr, Code, Code, R.Revision, R.Version, Export,",
        "                                        nullptr, nullptr, nullptr, nullptr, nullptr, Hooks, R.StrLen, Info);",
        "        else",
        "            Var = new CLASS_VARS_STRING(R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags,",
        "                                        static_cast<QList<QString> const *>(nullptr), R.HasCache, Index,",
        "                                        nullptr, Code, Code, R.Revision, R.Version, Export, nullptr, nullptr,",
        "                                        nullptr, nullptr, nullptr, Hooks, R.StrLen, Info);",
        "        *static_cast<CLASS_VARS_STRING **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    case F_FLOAT:",
        "    {",
        "        auto *Var = new CLASS_VARS_FLOAT(R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, float(R.Min),",
        "                                         float(R.Max), float(R.Def), R.HasCache, Index, nullptr, Code, Code,",
        "                                         R.Revision, R.Version, Export, nullptr, nullptr, nullptr, nullptr,",
        "                                         nullptr, Hooks, Enum, Info);",
        "        *static_cast<CLASS_VARS_FLOAT **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    case F_BOOL_ARRAY:",
        "    {",
        "        auto *Var = new CLASS_VARS_BOOL_ARRAY(R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, R.Def != 0.0,",
        "                                              R.HasCache, Index, nullptr, Code, Code, R.Revision, R.Version,",
        "                                              Export, nullptr, nullptr, nullptr, nullptr, nullptr, Hooks, Enum,",
        "                                              ArraySize(R), R.BitField, Info);",
        "        *static_cast<CLASS_VARS_BOOL_ARRAY **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    case F_BYTE_ARRAY:",
        "    {",
        "        auto *Var = new CLASS_VARS_BYTE_ARRAY(",
        "            R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, static_cast<unsigned char>(R.Min),",
        "            static_cast<unsigned char>(R.Max), static_cast<unsigned char>(R.Def), R.HasCache, Index, nullptr, Code,",
        "            Code, R.Revision, R.Version, Export, nullptr, nullptr, nullptr, nullptr, nullptr, Hooks, Enum,",
        "            ArraySize(R), Info);",
        "        *static_cast<CLASS_VARS_BYTE_ARRAY **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    case F_VARIANT_ARRAY:",
        "    default:",
        "    {",
        "        QVariant const Min = R.UnsignedLimits ? QVariant(static_cast<unsigned int>(R.Min)) : QVariant(int(R.Min));",
        "        QVariant const Max = R.UnsignedLimits ? QVariant(static_cast<unsigned int>(R.Max)) : QVariant(int(R.Max));",
        "        QVariant const Def(int(R.Def));",
        "        auto *Var = new CLASS_VARS_VARIANT_ARRAY(R.Id, R.Id, Kind, Group, SubGroup, Name, R.Flags, Min, Max, Def,",
        "                                                 R.HasCache, Index, nullptr, Code, Code, R.Revision, R.Version,",
        "                                                 Export, nullptr, nullptr, nullptr, nullptr, nullptr, Hooks, Enum,",
        "                                                 ArraySize(R), 1, QMetaType::UInt, Info);",
        "        *static_cast<CLASS_VARS_VARIANT_ARRAY **>(Desc) = Var;",
        "        return Var;",
        "    }",
        "    }",
        "}",
        "} // namespace",
        "",
        "void VarPub_Init()",
        "{",
        "    static bool Done = false;",
        "    if (Done)",
        "        return;",
        "    QVector<CLASS_VARS *> Made;",
        "    Made.reserve(kCount);",
        "    for (int Index = 0; Index < kCount; ++Index)",
        "        Made.append(Build(Index));",
        "    Done = true;",
        "    for (CLASS_VARS *Var : Made)",
        "        VAR_PUBLIC_Desc_List.append(Var);",
        "}",
        "",
    ]
    os.makedirs(out_dir, exist_ok=True)
    for name, lines in (("CATALOGUE_Public.h", header), ("CATALOGUE_PublicDesc.h", desc),
                        ("CATALOGUE_Public.cpp", cpp)):
        write_text(os.path.join(out_dir, name), "\n".join(lines))


def write_text(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: gen_public.py <public.tsv> <out-dir>\n")
        return 2
    try:
        rows = read_tsv(argv[1], COLUMNS, where=True)
        groups = check_rows(rows)
        generate(rows, groups, argv[2])
    except (DataError, OSError) as error:
        sys.stderr.write("gen_public.py: %s\n" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
