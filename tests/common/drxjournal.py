"""A bank's journal as the device writes it, read for tests: its frames
(mark "DRXJ", the content's length, 8 bytes of checksum, the content), the
files each record holds, and their contents put together.

A record holds each file whole, or what changed from the file it follows:
that file's bytes up to Prefix, the record's bytes, then its last Suffix
bytes; its body as it is, packed as Qt's qCompress packs (the size, most
significant byte first, then a zlib stream), or each byte less the one 4
before it, then packed. An older record (whole files
only) is a count then each file's folder, name and content."""

import os
import zlib

MARK = b"DRXJ"
HEAD = 16
CHANGE_HEAD = 0xFFFFFFFF
CHANGE_MARK = b"DRXC"
WHOLE, CHANGE = range(2)
PACKED_NOT, PACKED_ZLIB, PACKED_SPREAD = range(3)
SPREAD = 4


def frames(data):
    """The contents of the whole frames at the start of `data`."""
    at = 0
    while at + HEAD <= len(data) and data[at:at + 4] == MARK:
        size = int.from_bytes(data[at + 4:at + 8], "little")
        if at + HEAD + size > len(data):
            break
        yield data[at + HEAD:at + HEAD + size]
        at += HEAD + size


class _Reader:
    def __init__(self, data, at=0):
        self.data, self.at = data, at

    def count(self):
        value = int.from_bytes(self.data[self.at:self.at + 4], "little")
        self.at += 4
        return value

    def field(self):
        size = self.count()
        value = self.data[self.at:self.at + size]
        self.at += size
        return value


def _unspread(data):
    out = bytearray(data)
    for i in range(SPREAD, len(out)):
        out[i] = (out[i] + out[i - SPREAD]) & 0xFF
    return bytes(out)


def record_files(content):
    """The files of a record, in order: dicts of folder, name, data (the
    whole content, or the changed bytes), change, base, prefix, suffix."""
    reader = _Reader(content)
    files = []
    if reader.count() == CHANGE_HEAD:
        reader.count()
        if content[8:12] != CHANGE_MARK:
            return files
        reader.at = 12
        packing = reader.count()
        body = reader.field()
        if packing in (PACKED_ZLIB, PACKED_SPREAD):
            body = zlib.decompress(body[4:])
        if packing == PACKED_SPREAD:
            body = _unspread(body)
        reader = _Reader(body)
        for _ in range(reader.count()):
            file = {"folder": reader.field(), "name": reader.field(), "change": False}
            reader.field()
            if reader.count() == CHANGE:
                file.update(change=True, base=reader.field())
                reader.field()
                file.update(prefix=reader.count(), suffix=reader.count())
            file["data"] = reader.field()
            files.append(file)
        return files
    reader.at = 0
    for _ in range(reader.count()):
        files.append({"folder": reader.field(), "name": reader.field(), "data": reader.field(), "change": False})
    return files


def record_folders(content):
    """The variables (their folders' names before "__") a record holds."""
    return {file["folder"].decode("latin-1").split("__")[0] for file in record_files(content)}


def contents(bank):
    """The content of every file the journal of the bank folder `bank`
    holds, in order, each put together over the one before it (or over the
    file its folder holds); a change whose base is gone is given as its
    changed bytes alone."""
    try:
        with open(os.path.join(bank, ".journal"), "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    last = {}
    found = []
    for content in frames(data):
        for file in record_files(content):
            if not file["change"]:
                whole = file["data"]
            else:
                base = last.get(file["folder"])
                if base is None:
                    try:
                        with open(os.path.join(bank, file["folder"].decode("latin-1"),
                                               file["base"].decode("latin-1")), "rb") as f:
                            base = f.read()
                    except OSError:
                        base = None
                if base is None or file["prefix"] + file["suffix"] > len(base):
                    whole = file["data"]
                else:
                    whole = base[:file["prefix"]] + file["data"] + base[len(base) - file["suffix"]:]
            last[file["folder"]] = whole
            found.append(whole)
    return found
