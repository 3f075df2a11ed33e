#!/usr/bin/env python3
"""Generates the item table of the device-object tree.

Usage: gen_deviceobject.py <tree.tsv> <dimensions.tsv> <out.cpp>

Each line of tree.tsv is one item in creation order (depth-first pre-order).
The output holds one constant row per item (kind, parent row, name, binding)
that DeviceObject_Init walks with one loop. Names and variable names are
shared string tables; dimension nodes refer to a table of the addresses of the
DIM_<NAME>_Desc globals. The data are checked first and any fault stops the
generation with a message.
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "catalogue"))
from gen_text_blob import TextBlob  # noqa: E402

COLUMNS = ["position", "kind", "type", "name", "parent", "dimension", "variable", "path"]
KINDS = {"root": 0, "node": 1, "dim": 2, "leaf": 3}
NAME_RE = re.compile(r"^(?:[a-z][A-Za-z0-9]*|\$[a-z][A-Za-z0-9]*|@props|@items|x[A-Z][A-Za-z0-9]*)$")
DIM_RE = re.compile(r"^DIM_[A-Z0-9_]+$")
VAR_RE = re.compile(r"^x[A-Z0-9_]+$")
ROOT_NAME = "DeviceObject"


class DataError(Exception):
    pass


def read_tsv(path, columns):
    with open(path, encoding="ascii", newline="") as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    if not lines:
        raise DataError("%s: empty file" % path)
    header = lines[0].split("\t")
    if header[:len(columns)] != columns:
        raise DataError("%s: header %r, expected %r" % (path, header, columns))
    rows = []
    for number, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(header):
            raise DataError("%s:%d: %d cells, expected %d" % (path, number, len(cells), len(header)))
        row = dict(zip(header, cells))
        row["_where"] = "%s:%d" % (path, number)
        rows.append(row)
    return rows


def load_tree(path, dim_names):
    rows = read_tsv(path, COLUMNS)
    items = []
    children = {}
    variables = set()
    for number, row in enumerate(rows):
        where = row["_where"]
        if row["position"] != str(number + 1):
            raise DataError("%s: position %r, expected %d" % (where, row["position"], number + 1))
        kind = row["kind"]
        if kind not in KINDS:
            raise DataError("%s: unknown kind %r" % (where, kind))
        if row["type"] != str(KINDS[kind]):
            raise DataError("%s: type %r does not match kind %s" % (where, row["type"], kind))
        name = row["name"]
        item = {"kind": kind, "name": name, "parent": -1, "ref": None, "where": where}
        if number == 0:
            if kind != "root" or name != ROOT_NAME or row["parent"]:
                raise DataError("%s: the first item must be the root %s without parent" % (where, ROOT_NAME))
        else:
            if kind == "root":
                raise DataError("%s: a second root" % where)
            if not NAME_RE.match(name):
                raise DataError("%s: bad name %r" % (where, name))
            if not re.fullmatch(r"[0-9]+", row["parent"]):
                raise DataError("%s: bad parent %r" % (where, row["parent"]))
            parent = int(row["parent"]) - 1
            if parent < 0 or parent >= number:
                raise DataError("%s: parent %d does not precede the item" % (where, parent + 1))
            if items[parent]["kind"] == "leaf":
                raise DataError("%s: parent %d is a leaf" % (where, parent + 1))
            siblings = children.setdefault(parent, set())
            if name in siblings:
                raise DataError("%s: a second child %r of item %d" % (where, name, parent + 1))
            siblings.add(name)
            item["parent"] = parent
        if kind == "dim":
            if name != "@items" or not DIM_RE.match(row["dimension"]) or row["dimension"] not in dim_names:
                raise DataError("%s: dimension node %r with dimension %r" % (where, name, row["dimension"]))
            item["ref"] = row["dimension"]
        elif row["dimension"]:
            raise DataError("%s: a %s with a dimension" % (where, kind))
        if kind == "leaf":
            var = row["variable"]
            if not VAR_RE.match(var):
                raise DataError("%s: leaf %r with variable %r" % (where, name, var))
            if var in variables:
                raise DataError("%s: variable %s bound twice" % (where, var))
            variables.add(var)
            item["ref"] = var
        elif row["variable"]:
            raise DataError("%s: a %s with a variable" % (where, kind))
        items.append(item)
    if len(items) > 0xFFFF:
        raise DataError("%s: %d items do not fit in 16 bits" % (path, len(items)))
    return items


def ordered_unique(values):
    seen, out = {}, []
    for v in values:
        if v not in seen:
            seen[v] = len(out)
            out.append(v)
    return out, seen


def generate(items):
    names, name_ids = ordered_unique(i["name"] for i in items)
    dims, dim_ids = ordered_unique(i["ref"] for i in items if i["kind"] == "dim")
    variables, var_ids = ordered_unique(i["ref"] for i in items if i["kind"] == "leaf")
    out = ["// Generated by deviceobject/gen_deviceobject.py from catalogue/data/tree.tsv: do not edit.\n",
           '#include "deviceobject/DEVICEOBJECT_TreeTable.h"\n',
           '#include "catalogue/CATALOGUE_Dims.h"\n\n']
    for table, texts in (("DeviceObject_ItemName", names), ("DeviceObject_VarName", variables)):
        blob = TextBlob(lambda text: '"%s"' % text)
        offsets = [blob.add(t) for t in texts]
        out.append(blob.define(table + "Texts"))
        out.append("unsigned int const %sAt[] = {\n" % table)
        out.extend("    %d,\n" % o for o in offsets)
        out.append("};\n\n")
    out.append("int const DeviceObject_ItemNameCount = %d;\n" % len(names))
    out.append("int const DeviceObject_VarCount = %d;\n\n" % len(variables))
    out.append("CLASS_VARS_DIM const *const *const DeviceObject_Dims[] = {\n")
    out.extend("    &%s_Desc,\n" % d for d in dims)
    out.append("};\nint const DeviceObject_DimCount = %d;\n\n" % len(dims))
    out.append("DEVICEOBJECT_ROW const DeviceObject_Rows[] = {\n")
    for i in items:
        if i["kind"] == "dim":
            ref = dim_ids[i["ref"]]
        elif i["kind"] == "leaf":
            ref = var_ids[i["ref"]]
        else:
            ref = 0
        parent = 0xFFFF if i["parent"] < 0 else i["parent"]
        out.append("    {%d, %d, %d, %d},\n" % (KINDS[i["kind"]], parent, name_ids[i["name"]], ref))
    out.append("};\nint const DeviceObject_RowCount = %d;\n" % len(items))
    return "".join(out)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        dim_names = {r["name"] for r in read_tsv(argv[2], ["position", "name"])}
        items = load_tree(argv[1], dim_names)
        text = generate(items)
    except (DataError, OSError, UnicodeDecodeError) as error:
        sys.stderr.write("gen_deviceobject.py: %s\n" % error)
        return 1
    os.makedirs(os.path.dirname(os.path.abspath(argv[3])), exist_ok=True)
    tmp = argv[3] + ".tmp"
    with open(tmp, "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    os.replace(tmp, argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
