#!/usr/bin/env python3
"""Writes the device schema the web application reads (dist/schema.json).

Usage: generate_schema.py <catalogue data folder> <preference variables tsv> <out schema.json>

Every item of the device-object tree (catalogue/data/tree.tsv), keyed by its
path with the dimension values left out ("DeviceObject/a/$b/@items/c"), with
its kind and children; dimension items with their range and labels; leaves
with their variable's type, the dimensions of their path, minimum and maximum,
enumeration literals, whether a client may write them and their default.
Every leaf must resolve to a catalogued variable: the build stops otherwise.
Standard library only.
"""

import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "catalogue"))
from tables import DataError, read_tsv, write_text  # noqa: E402

ROOT = "DeviceObject"
# Flag bit of a variable a protocol client may write.
CLIENT_WRITE_FLAG = 0x10
INTEGER_TYPES = {"BYTE", "WORD", "DWORD", "SWORD", "SDWORD"}
ARRAY_TYPES = {"TAB_BOOL": "BOOL", "TAB_BYTE": "BYTE", "TAB_WORD": "WORD"}


def number(text):
    if text == "":
        return None
    try:
        return int(text, 0)
    except ValueError:
        return float(text)


def scalar(text):
    if text in ("true", "false"):
        return text == "true"
    try:
        return number(text)
    except ValueError:
        return text


def typed_default(var, literals, default_lists):
    text = var["default"]
    kind = var["class_var_type"]
    if text == "list":
        values = default_lists.get(var["name"])
        return [scalar(v) for v in values] if values is not None else None
    if text in ("", "none"):
        return None
    if "," in text:
        return [scalar(v) for v in text.split(",")]
    if kind == "STRING":
        return text
    value = scalar(text)
    if literals and isinstance(value, int) and 0 <= value < len(literals) and kind in INTEGER_TYPES:
        return literals[value]
    return value


def leaf_entry(var, enums, default_lists):
    kind = var["class_var_type"]
    literals = enums.get(var["enum"]) if var["enum"] else None
    entry = {"kind": "leaf", "variable": var["name"], "type": kind}
    if kind in INTEGER_TYPES and literals:
        entry["type"] = "ENUM"
        entry["enum"] = var["enum"]
        entry["literals"] = literals
    elif kind in ("MAP_ENUM",):
        entry["keys"] = enums.get(var["size_from"]) or literals
    elif kind in ARRAY_TYPES:
        entry["itemType"] = ARRAY_TYPES[kind]
        if var["size_from"]:
            entry["sizeFrom"] = var["size_from"]
    if kind in INTEGER_TYPES or kind == "FLOAT" or kind in ARRAY_TYPES:
        if not literals or kind in ARRAY_TYPES:
            for key in ("min", "max"):
                value = number(var[key])
                if value is not None:
                    entry[key] = value
    if kind == "STRING" and var.get("str_len"):
        entry["maxLength"] = number(var["str_len"])
    entry["writable"] = bool(int(var["flags"], 0) & CLIENT_WRITE_FLAG)
    entry["default"] = typed_default(var, literals, default_lists)
    return entry


def build(data, preferences):
    enums = {row["name"]: row["literals"].split(",") if row["literals"] else []
             for row in read_tsv(os.path.join(data, "enumerations.tsv"))}
    dims = {}
    for row in read_tsv(os.path.join(data, "dimensions.tsv")):
        dim = {"min": number(row["min"]), "max": number(row["max"])}
        if row["enumeration"]:
            dim["enum"] = row["enumeration"]
            dim["labels"] = enums[row["enumeration"]][dim["min"]:dim["max"] + 1]
        dims[row["name"]] = dim
    default_lists = {row["name"]: row["values"].split(",")
                     for row in read_tsv(os.path.join(data, "external-default-lists.tsv"))}
    variables = {}
    catalogue = [os.path.join(data, name) for name in ("external.tsv", "public.tsv", "internal.tsv")]
    for table in catalogue + [preferences]:
        for row in read_tsv(table):
            variables.setdefault(row["name"], row)

    items = {}
    by_position = {}
    for row in read_tsv(os.path.join(data, "tree.tsv")):
        kind = row["kind"]
        key = ROOT if kind == "root" else ROOT + "/" + row["path"]
        if kind == "root":
            entry = {"kind": "root"}
        elif kind == "node":
            entry = {"kind": "node"}
        elif kind == "dim":
            if row["dimension"] not in dims:
                raise DataError("tree item %s: unknown dimension %s" % (key, row["dimension"]))
            entry = {"kind": "dim", "dimension": row["dimension"]}
        elif kind == "leaf":
            var = variables.get(row["variable"])
            if var is None:
                raise DataError("tree leaf %s: variable %r is not catalogued" % (key, row["variable"]))
            entry = leaf_entry(var, enums, default_lists)
        else:
            raise DataError("tree item %s: unknown kind %r" % (key, kind))
        parent = by_position.get(row["parent"])
        if kind != "root":
            if parent is None:
                raise DataError("tree item %s: unknown parent %r" % (key, row["parent"]))
            items[parent].setdefault("children", []).append(row["name"])
            path_dims = list(items[parent].get("_dims", []))
            if items[parent]["kind"] == "dim":
                path_dims.append(items[parent]["dimension"])
            if path_dims:
                entry["_dims"] = path_dims
        if key in items:
            raise DataError("tree item %s: path given twice" % key)
        items[key] = entry
        by_position[row["position"]] = key

    leaves = 0
    for key, entry in items.items():
        path_dims = entry.pop("_dims", None)
        if entry["kind"] == "leaf":
            leaves += 1
            entry["dimensions"] = path_dims or []
    if leaves == 0:
        raise DataError("the tree has no leaf")
    return {"root": ROOT, "dimensions": dims, "items": items}, leaves


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        schema, leaves = build(argv[1], argv[2])
    except (DataError, KeyError, ValueError, OSError) as error:
        sys.stderr.write("generate_schema: %s\n" % error)
        return 1
    write_text(argv[3], json.dumps(schema, separators=(",", ":"), sort_keys=True) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
