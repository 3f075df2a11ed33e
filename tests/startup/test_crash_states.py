"""Every state a power cut or a kill can leave a store in, against the real
draxim.

A run of the device records every change its banks make on disk
(DRX_STORE_RECORD: a folder made, a file made whole, bytes appended, a file
cut, a name given, a file or folder removed, a sync of a file, of a folder
or of the file system), and the test notes in the same record each action
it had acknowledged with the values it changed (one setting written, or
several that go together: a preset saved, a preset recalled, a factory
reset). The record is replayed on a model of the session's files.

The model of a power cut (as database crash tests and file-system crash
checkers model one): an operation is lost unless a sync that covers it
returned before the cut. A file's sync covers its content; a folder's sync
covers the names in it (a file or folder made, renamed, removed there); a
file system's sync covers everything. A lost name is the operation undone
(with what depends on it: a rename of a file whose making was lost); a
lost content leaves the file with its content as synced (empty when it was
never synced) or cut short. A kill loses nothing the record holds. (The
record names a folder removed a piece at a time once it is gone; the
folders above the banks, made before the record begins, count as synced.)

The states started on, for each prefix of the record (each point of a
cut): nothing lost (a kill); everything unsynced lost; every unsynced
content lost with the names kept; each unsynced operation lost alone; each
unsynced file back to its synced content, cut halfway to its whole one, or
empty where its content was replaced (appended bytes never take away the
synced ones); the unsynced names of one folder lost together, before each
sync; and the state a kill leaves, and the one a power cut leaves with
everything unsynced lost, copied with its bank files touched after (every
one newer than the journal), as `cp -a` and `touch` leave a copy. A single loss or a single file is tried at the end of its unsynced
span (the most operations kept after it) and at every operation of its
span that depends on it (a removal or a replacement in its folder, a
rename of the same file), where a later one could mend it.
This covers the real failure orders: a protocol's guard is a sync between
an operation and one that relies on it, so a missing guard shows as the
first lost and the second kept, which a single loss at the second, or at
the end of the span, gives; a loss of a suffix of the unsynced operations
(a journal's order) is an earlier prefix; a folder's names lost together
give the orders where folders reach the disk one by one.
DRX_CRASH_STATES_LONG=1 tries each loss and each file at every prefix of
its span besides, a folder's names at every prefix, and the names of every
folder lost but one's.

draxim is started on each distinct state and asked for its values. States
differ by what a start reads: a file under a temporary name counts not at
all, a folder put away to be removed and a set of descriptions staged or
put away beside the one in place by their names only. A start is killed
once it answered:

- it starts and answers, saying nothing on its standard error;
- every value is one the run wrote (or the one before it);
- every value that was durable is recalled, or a later one: one whose bank
  file had its name with every operation it needs synced, one a start read
  on the state of an earlier prefix with everything unsynced lost, and
  after a clean end (or the reboot of a factory reset) every value
  acknowledged;
- an action's values are all there or none of them: a preset slot shows
  one save or another, a recall's layer is recalled whole, a factory reset
  leaves no bank half erased;
- a set of descriptions a start replaces keeps what it carries (a
  description no bank uses) wherever a set is in place;
- once the device has ended, each value written is in its bank file.

The runs: a fresh session's first start with its descriptions; labels one
after the other on a session whose descriptions were never written; a
screen preset saved twice into one slot and recalled into the program; the
session folder moved while the device runs; a stored set of descriptions
replaced, and a start that finds that replacement cut between its renames;
a factory reset of both banks, and the start that removes the erased
banks; and on a disk that syncs each file and folder on its own (a FUSE
pass-through), values of each kind written on banks made by the run and a
preset saved twice. A recorded start
runs until it has removed what was put away, and is cut as any run is; its
states keep what it read. A run that fails is said, and the runs after it
go on."""

import bisect
import concurrent.futures
import hashlib
import json
import multiprocessing
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

import drxslowdisk  # noqa: E402
import showready  # noqa: E402
from drxports import free_port  # noqa: E402
from drxrunning import TIMEOUT, Draxim, missing_tool  # noqa: E402
from drxsession import DRAXIM, PORT_KEYS, private_env, put_idle_web_server, temp_root, write_settings  # noqa: E402

# The values a start is asked for, each a QVP read with its factory value:
# labels, an enumeration, an array of numbers, the start-up mode, a preset
# slot of the bank (its input, position and validity), the program's layer
# a recall fills, and a user preference (the preferences' bank).
QUERIES = {
    "0,INlab": "", "1,INlab": "", "0,SClab": "", "DVlab": "CASTREL",
    "0,OScro": "0", "TAset": "[0;0;0;0]", "SMsmd": "0",
    "5,0,PMinp": "0", "5,0,PMpoh": "i44700000", "5,PMval": "0",
    "0,0,0,PRinp": "0", "0,0,0,PRpoh": "i44700000", "PUtfc": "0",
}
# Values a bank file holds as their text: their store is seen in the files.
TEXTS = ("0,INlab", "1,INlab", "0,SClab", "DVlab")
# What the device writes that no start reads back as a setting (its traces,
# its lock, its usage counters, its web application).
NOT_STATE = ("QV_TRACES", "draxim.lock", "QV_INTERNAL", "QV_APPS", "ErrorCrash.log")
# Left out of a started state (the device makes them).
NOT_COPIED = ("QV_TRACES", "draxim.lock", "ErrorCrash.log")
DESCRIPTIONS = "QV_USER_INTERNAL/SaveDimensionsFileBank"
BANKS = ("SaveVarFileBank", "SavePrefVarFileBank")
# A description no bank of this program uses, which a replaced set carries.
CARRIED = ("ENUM_OUTPUT_ROTATION", "ENUM_OLDOUT_ROTATION")
# Starts at once (each mostly waits for draxim).
JOBS = max(4, min(8, len(os.sched_getaffinity(0))))
LONG = os.environ.get("DRX_CRASH_STATES_LONG", "") not in ("", "0")
# A file the banks write under a temporary name before it takes its own.
TEMPORARY = re.compile(r"\.tmp-[^/]*$")
NAME_OPS = ("mkdir", "rename", "unlink", "rmtree")
CONTENT_OPS = ("write", "append", "truncate")


def crc16(data, known={}):
    """The CRC a bank file is named after (ISO 3309)."""
    if data in known:
        return known[data]
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    known[data] = crc ^ 0xFFFF
    return known[data]


def parse(record):
    """The record's lines in order: (kind, fields)."""
    entries = []
    with open(record, "rb") as f:
        for line in f.read().split(b"\n"):
            if line:
                fields = line.decode("utf-8", "surrogateescape").split("\t")
                entries.append((fields[0], fields[1:]))
    return entries


def parent(path):
    return os.path.dirname(path) or "."


def under(path, top):
    return path == top or path.startswith(top + "/")


def load_tree(folder):
    """A folder as the model holds it: path -> (kind, content, mtime) with
    kind "d", "f" or "l" (a link, its target as content), paths relative
    to it."""
    tree = {}
    for top, folders, files in os.walk(folder):
        relative = os.path.relpath(top, folder)
        if relative == ".":
            folders[:] = [name for name in folders if name not in NOT_COPIED]
        for name in folders + files:
            path = os.path.normpath(os.path.join(relative, name))
            full = os.path.join(top, name)
            status = os.lstat(full)
            if os.path.islink(full):
                tree[path] = ("l", os.fsencode(os.readlink(full)), status.st_mtime_ns)
            elif os.path.isdir(full):
                tree[path] = ("d", None, status.st_mtime_ns)
            else:
                with open(full, "rb") as f:
                    tree[path] = ("f", f.read(), status.st_mtime_ns)
    return tree


ROOT = "."


class Op:
    """One change of the record: its kind, paths and data; the node (file
    or folder) it makes or changes; the folders whose sync makes its name
    last; the change whose sync covered its name and its content (None:
    none did)."""

    def __init__(self, index, kind, paths, data=b"", size=0):
        self.index = index
        self.kind = kind
        self.paths = paths
        self.data = data
        self.size = size
        self.above = parent(paths[-1]) if paths else None
        self.node = None
        self.creates = kind == "mkdir"
        self.folders = []
        self.named_at = None
        self.content_at = None

    @property
    def is_name(self):
        return self.kind in NAME_OPS or self.creates

    @property
    def is_content(self):
        return self.kind in CONTENT_OPS

    def text(self):
        return " ".join([self.kind] + self.paths)


class Record:
    """A run's record on the model of its session: the changes with what
    covers them, the actions the test acknowledged, and the state of any
    prefix with any of its unsynced changes lost."""

    def __init__(self, folder, entries, initial):
        self.folder = folder
        self.ops = []
        self.actions = []
        for kind, fields in entries:
            if kind == "note":
                if fields and fields[0].startswith("ack "):
                    self.actions.append(dict(json.loads(fields[0][4:])))
                continue
            count = 2 if kind == "rename" else 1 if kind in NAME_OPS + CONTENT_OPS + ("fsync",) else 0
            paths = [self.relative(path) for path in fields[:count]]
            if kind in ("write", "append"):
                self.ops.append(Op(len(self.ops), kind, paths, bytes.fromhex(fields[1]) if len(fields) > 1 else b""))
            elif kind == "truncate":
                self.ops.append(Op(len(self.ops), kind, paths, size=int(fields[1])))
            elif kind in NAME_OPS + ("fsync", "syncfs"):
                self.ops.append(Op(len(self.ops), kind, paths))
            else:
                raise AssertionError("unknown change in the record: %r" % ((kind,) + tuple(fields),))
        # The session as it was, every node of it synced.
        self.kinds = {0: "d"}
        self.initial = {ROOT: 0}
        self.contents = {}
        self.times = {}
        for path, (kind, content, mtime) in sorted(initial.items()):
            node = len(self.kinds)
            self.kinds[node] = kind
            self.initial[path] = node
            self.times[node] = mtime
            if kind != "d":
                self.contents[node] = [(-1, "write", content, -1)]
        self.base_time = max(self.times.values(), default=0) + 10 ** 9
        self.follow()
        self.cache = {}
        self.unsynced = {}

    def relative(self, path):
        if os.path.isabs(path):
            if not under(path, self.folder):
                raise AssertionError("the record names %s, outside the session %s" % (path, self.folder))
            path = os.path.relpath(path, self.folder)
        return os.path.normpath(path)

    def follow(self):
        """Runs the record on the model as the device ran it: the node each
        change made or changed, and the sync that covered each change."""
        paths = dict(self.initial)
        names = {}     # folder node -> changes whose name waits for its sync
        contents = {}  # file node -> content changes waiting for its sync
        for op in self.ops:
            path = op.paths[-1] if op.paths else None
            if path is not None:
                self.folders_above(paths, path)
            if op.kind == "mkdir" or (op.is_content and path not in paths):
                op.creates = True
                op.node = len(self.kinds)
                self.kinds[op.node] = "d" if op.kind == "mkdir" else "f"
                if op.kind != "mkdir":
                    self.contents[op.node] = []
                op.folders = [paths.get(parent(path))]
                paths[path] = op.node
            elif op.kind == "rename":
                op.node = paths.get(op.paths[0])
                op.folders = [paths.get(parent(op.paths[0])), paths.get(parent(op.paths[1]))]
                move(paths, op.paths[0], op.paths[1], self.kinds)
            elif op.kind in ("unlink", "rmtree"):
                op.node = paths.get(path)
                op.folders = [paths.get(parent(path))]
                remove(paths, path, self.kinds)
            elif path is not None:
                op.node = paths.get(path)
            op.folders = sorted(set(f for f in op.folders if f is not None))
            if op.is_name:
                op.waiting = set(op.folders)
                for folder in op.folders:
                    names.setdefault(folder, []).append(op)
                if not op.waiting:
                    op.named_at = op.index
            if op.is_content and op.node is not None and self.kinds[op.node] == "f":
                self.contents[op.node].append((op.index, op.kind, op.data if op.kind != "truncate" else op.size, None))
                contents.setdefault(op.node, []).append(op)
            if op.kind == "syncfs":
                for waiting in names.values():
                    for other in waiting:
                        other.named_at = op.index
                for waiting in contents.values():
                    for other in waiting:
                        other.content_at = op.index
                names.clear()
                contents.clear()
            elif op.kind == "fsync" and op.node is not None:
                for other in names.pop(op.node, []):
                    other.waiting.discard(op.node)
                    if not other.waiting:
                        other.named_at = op.index
                for other in contents.pop(op.node, []):
                    other.content_at = op.index
        self.content_index = {}
        for node, ops in self.contents.items():
            self.contents[node] = [(index, kind, data, self.ops[index].content_at if index >= 0 else -1)
                                   for index, kind, data, _ in ops]
            self.content_index[node] = [index for index, _, _, _ in self.contents[node]]

    def folders_above(self, paths, path):
        """The folders above a path that the record never made (the banks'
        own folders, made before their first change): there from the start,
        synced."""
        above = parent(path)
        if above in paths:
            return
        self.folders_above(paths, above)
        node = len(self.kinds)
        self.kinds[node] = "d"
        self.times[node] = 0
        paths[above] = self.initial[above] = node

    # ------------------------------------------------------------- states
    def unsynced_names(self, prefix):
        return [op.index for op in self.ops[:prefix + 1] if op.is_name and not synced(op.named_at, prefix)]

    def unsynced_files(self, prefix):
        if prefix not in self.unsynced:
            self.unsynced[prefix] = frozenset(op.node for op in self.ops[:prefix + 1] if op.is_content and
                                              op.node in self.contents and not synced(op.content_at, prefix))
        return self.unsynced[prefix]

    def content(self, node, prefix, mode):
        """A file node's content at a prefix, its digest and its time: whole;
        as synced; empty where an unsynced change replaced the content (the
        bytes appended to synced ones never take those away); cut halfway
        between synced and whole."""
        ops = self.contents[node]
        last = bisect.bisect_right(self.content_index[node], prefix)
        key = (node, last, mode)
        if key not in self.cache:
            whole = fold(ops[:last])
            data = fold([entry for entry in ops[:last] if synced(entry[3], prefix)])
            replaced = any(kind == "write" and not synced(at, prefix) for _, kind, _, at in ops[:last])
            if mode is None:
                data = whole
            elif mode == "empty" and replaced:
                # A content replaced: its file cut to nothing, the new bytes not there.
                data = b""
            elif mode == "half":
                # What was synced and part of what came after it.
                keep = len(data) if whole.startswith(data) and not replaced else 0
                data = whole[:keep + (len(whole) - keep) // 2]
            index = ops[last - 1][0] if last else -1
            time = self.times[node] if index < 0 else self.base_time + (index + 1) * 10 ** 6
            self.cache[key] = (data, hashlib.sha1(data).digest(), time)
        return self.cache[key]

    def state(self, prefix, lost=(), modes=None):
        """The session after the changes up to `prefix` with those of `lost`
        undone (and what needs them), each file's content by `modes`: None
        (whole), "synced" (every unsynced one as synced), or node -> mode.
        Path -> None for a folder, else (node, content, digest, time)."""
        lost = set(lost)
        kinds = self.kinds
        paths = dict(self.initial)
        for op in self.ops[:prefix + 1]:
            if not op.is_name or op.index in lost:
                continue
            target = op.paths[-1]
            if op.kind == "rename":
                if op.paths[0] not in paths or not self.fits(paths, op) or non_empty(paths, target, kinds):
                    continue
                move(paths, op.paths[0], target, kinds)
            elif op.kind in ("unlink", "rmtree"):
                remove(paths, target, kinds)
            elif self.fits(paths, op) and not (op.kind == "mkdir" and target in paths):
                remove(paths, target, kinds)
                paths[target] = op.node
        unsynced = self.unsynced_files(prefix) if modes == "synced" else ()
        files = {}
        for path, node in paths.items():
            if path == ROOT:
                continue
            if kinds[node] == "d":
                files[path] = None
            else:
                mode = "synced" if node in unsynced else modes.get(node) if isinstance(modes, dict) else None
                files[path] = (node,) + self.content(node, prefix, mode)
        return files

    def fits(self, paths, op):
        return op.above in paths and self.kinds[paths[op.above]] == "d"

    # ----------------------------------------------------------- families
    def candidates(self):
        """(prefix, lost, modes, what) for every state of the family."""
        last = len(self.ops) - 1
        yield -1, (), None, "before any change"
        for prefix in range(last + 1):
            yield prefix, (), None, "nothing lost"
            lost = self.unsynced_names(prefix)
            files = self.unsynced_files(prefix)
            if lost or files:
                yield prefix, lost, "synced", "everything unsynced lost"
            if files:
                yield prefix, (), "synced", "every unsynced content lost, the names kept"
            epoch_end = prefix == last or self.ops[prefix + 1].kind in ("fsync", "syncfs")
            if (epoch_end or LONG) and len(lost) > 1:
                folders = {}
                for index in lost:
                    for folder in self.ops[index].folders:
                        folders.setdefault(folder, set()).add(index)
                for folder, indexes in sorted(folders.items()) if len(folders) > 1 else ():
                    where = self.path_of(folder)
                    yield prefix, sorted(indexes), None, "the unsynced names in %s lost" % where
                    if LONG:
                        yield prefix, sorted(set(lost) - indexes), None, \
                            "the unsynced names but those in %s lost" % where
        for op in self.ops:
            if op.is_name:
                for prefix in self.points(op, op.named_at):
                    yield prefix, (op.index,), None, "change %d (%s) lost" % (op.index, op.text())
        for node in sorted(self.contents):
            prefixes = set()
            for op in self.ops:
                if op.is_content and op.node == node:
                    prefixes.update(self.points(op, op.content_at))
            for prefix in sorted(prefixes):
                if node in self.unsynced_files(prefix):
                    for mode in ("empty", "half", "synced"):
                        yield prefix, (), {node: mode}, "the file %s %s" % (self.path_of(node), mode)

    def points(self, op, covered):
        """The prefixes where a loss of `op` is tried: the end of its unsynced
        span, and each change of that span that relies on it."""
        end = len(self.ops) - 1 if covered is None else covered - 1
        if end < op.index:
            return []
        if LONG:
            return list(range(op.index, end + 1))
        points = {op.index, end}
        for other in self.ops[op.index + 1:end + 1]:
            if other.node is not None and other.node == op.node and other.kind != "fsync":
                points.add(other.index)
            elif other.kind in ("unlink", "rmtree", "rename") and set(op.folders) & set(other.folders):
                points.add(other.index)
        return sorted(points)

    def path_of(self, node):
        for path, known in self.initial.items():
            if known == node:
                return path
        for op in self.ops:
            if op.node == node and op.paths:
                return op.paths[-1]
        return "node %s" % node


def synced(at, prefix):
    return at is not None and at <= prefix


def fold(ops):
    data = b""
    for _, kind, value, _ in ops:
        if kind == "write":
            data = value
        elif kind == "append":
            data += value
        else:
            data = data[:value] + b"\0" * max(0, value - len(data))
    return data


def move(paths, old, new, kinds):
    if old not in paths:
        return
    remove(paths, new, kinds)
    node = paths.pop(old)
    paths[new] = node
    if kinds[node] == "d":
        for key in [k for k in paths if k.startswith(old + "/")]:
            paths[new + key[len(old):]] = paths.pop(key)


def remove(paths, gone, kinds):
    node = paths.pop(gone, None)
    if node is not None and kinds[node] == "d":
        for key in [k for k in paths if k.startswith(gone + "/")]:
            del paths[key]


def non_empty(paths, path, kinds):
    return path in paths and kinds[paths[path]] == "d" and any(k.startswith(path + "/") for k in paths)


def erased(path):
    """The folder put away to be removed that holds the path, if one does."""
    parts = path.split("/")
    for n, part in enumerate(parts):
        if ".erased-" in part:
            return "/".join(parts[:n + 1])
    return None


def aside(path, files, known={}):
    """The folder that holds the path and that a start does not read, if one
    does: one put away to be removed; a set staged or put away beside the
    one in place; a set staged with none put away beside it (a replacement
    not yet begun, which a start writes again). A start reads a staged set
    where the one in place was put away and not replaced yet."""
    if path not in known:
        parts = path.split("/")
        checks = []
        for n, part in enumerate(parts):
            for suffix in (".new", ".old"):
                if part.endswith(suffix):
                    place = "/".join(parts[:n] + [part[:-len(suffix)]])
                    checks.append(("/".join(parts[:n + 1]), place, place + ".old" if suffix == ".new" else None))
        known[path] = (erased(path), checks)
    top, checks = known[path]
    if top is not None:
        return top
    for top, place, old in checks:
        if place in files or (old is not None and old not in files):
            return top
    return None


def digest(files):
    """What a start reads of a state: states that differ in nothing else are
    started on once. A folder a start does not read (see aside) counts by
    its name."""
    h = hashlib.sha256()
    for path in sorted(files):
        if path.split("/")[0] in NOT_STATE:
            continue
        top = aside(path, files)
        if top is not None and top != path:
            continue
        entry = files[path]
        # A file under a temporary name is never read (the next store of its
        # setting removes it).
        if entry is not None and TEMPORARY.search(path):
            continue
        h.update(path.encode("utf-8", "surrogateescape") + (b"\0D\0" if entry is None else b"\0F" + entry[2]))
    return h.hexdigest()


def touched(files, kinds):
    """The files with every bank file (not hidden, not a link) newer than
    any other file, as a copy touched after leaves them: in the order that
    misleads a reader by times, the file made first the newest."""
    later = max([entry[3] for entry in files.values() if entry is not None] + [0]) + 3600 * 10**9
    banks = sorted((entry[3], path) for path, entry in files.items()
                   if entry is not None and kinds[entry[0]] != "l" and not os.path.basename(path).startswith("."))
    times = {path: later + (len(banks) - n) * 10**9 for n, (_, path) in enumerate(banks)}
    return {path: entry[:3] + (times[path],) if path in times else entry for path, entry in files.items()}


def materialize(files, kinds, target):
    """The state as a session folder, each file with the time it was made."""
    os.mkdir(target, 0o700)
    for path in sorted(files):
        if path.split("/")[0] in NOT_COPIED:
            continue
        full = os.path.join(target, path)
        entry = files[path]
        if entry is None:
            os.mkdir(full)
        elif kinds[entry[0]] == "l":
            os.symlink(entry[1], full)
        else:
            with open(full, "wb") as f:
                f.write(entry[1])
            os.utime(full, ns=(entry[3], entry[3]))


def recalled(folder, home, ports=None):
    """draxim on the state: its values and what it said on its standard
    error; its values as None when it did not answer. It is killed once it
    answered: what it does afterwards is the state's next one."""
    ports = ports or {key: free_port() for key in PORT_KEYS}
    write_settings(folder, ports)
    process = subprocess.Popen([DRAXIM, folder + "/"], env=private_env(home), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=home)
    device = showready.Device(ports["QVP_INT_PORT"], ports["QVJ_INT_PORT"])
    values = None
    try:
        # The banks are recalled before the device listens.
        device.connect(TIMEOUT, alive=lambda: process.poll() is None)
        values = read_values(device)
    except Exception as error:  # noqa: BLE001 - said in the failure
        values = None
        print("no answer on %s: %s" % (folder, error), file=sys.stderr)
    finally:
        device.close()
        code = process.poll()
        if code is None:
            process.kill()
        _, err = process.communicate()
    return values, code, err.decode("utf-8", "replace")


def read_values(device):
    return {query: device.qvp_read(query, timeout=TIMEOUT).strip('"') for query in QUERIES}


def wait_put_away(folder):
    """Until the banks' folder holds no folder put away (a set replaced, a
    bank erased): a start removes them once it runs."""
    banks = os.path.join(folder, "QV_USER_INTERNAL")
    end = time.monotonic() + TIMEOUT
    while any(".erased-" in name or name.endswith(".old") for name in os.listdir(banks)):
        if time.monotonic() > end:
            raise AssertionError("folders put away still in %s after %d s: %s" % (banks, TIMEOUT, os.listdir(banks)))
        time.sleep(0.05)


def carried_kept(folder):
    """Whether the set of descriptions in place, where one is, holds the
    description it carries."""
    top = os.path.join(folder, DESCRIPTIONS)
    if not os.path.isdir(top):
        return True
    kept = os.path.join(top, "ENUM", CARRIED[1])
    return os.path.isdir(kept) and any(re.fullmatch(r"\d+\.json", name) for name in os.listdir(kept))


def carry_description(folder):
    """One stored description changed as an older program could have written
    it (two of its literals' names exchanged), so that a start replaces the
    set, and a copy of it under a name no bank uses, which the set carries."""
    kind = os.path.join(folder, DESCRIPTIONS, "ENUM")
    names = [name for name in os.listdir(os.path.join(kind, CARRIED[0])) if re.fullmatch(r"\d+\.json", name)]
    assert len(names) == 1, names
    with open(os.path.join(kind, CARRIED[0], names[0]), "rb") as f:
        data = f.read()
    older = re.sub(b"180_DEGREE|270_DEGREE", lambda m: b"270_DEGREE" if m.group() == b"180_DEGREE" else b"180_DEGREE",
                   data)
    assert older != data
    os.unlink(os.path.join(kind, CARRIED[0], names[0]))
    for name, content in ((CARRIED[0], older), (CARRIED[1], data.replace(CARRIED[0].encode(), CARRIED[1].encode()))):
        os.makedirs(os.path.join(kind, name), exist_ok=True)
        with open(os.path.join(kind, name, "%d.json" % crc16(content)), "wb") as f:
            f.write(content)


class Expectations:
    """What a record promises of its states: for each value read, the values
    written in order; each action's values there all or none."""

    def __init__(self, record, before):
        self.history = {query: [before[query]] for query in QUERIES}
        # Per action of several values: query -> its place in the history.
        self.groups = []
        for action in record.actions:
            where = {}
            for query, value in action.items():
                self.history[query].append(value)
                where[query] = len(self.history[query]) - 1
            if len(where) > 1:
                self.groups.append(where)

    def places(self, query, value):
        return [n for n, written in enumerate(self.history[query]) if written == value]

    def stored(self, files):
        """Per text value, the place of the newest value a bank file holds
        under its name (its CRC) in the state."""
        floor = {}
        contents = [entry[1] for path, entry in files.items()
                    if entry is not None and re.fullmatch(r"\d+\.json", os.path.basename(path))
                    and erased(path) is None and not path.startswith(DESCRIPTIONS)
                    and crc16(entry[1]) == int(os.path.basename(path)[:-5]) & 0xFFFF]
        for query in TEXTS:
            for n, value in enumerate(self.history[query]):
                if value and any(value.encode("latin-1") in data or value.encode("utf-16-le") in data
                                 for data in contents):
                    floor[query] = max(floor.get(query, 0), n)
        return floor

    def problems(self, values, floor):
        problems = []
        for query in QUERIES:
            places = self.places(query, values[query])
            if not places:
                problems.append("%s: %r was never written" % (query, values[query]))
            elif max(places) < floor.get(query, 0):
                problems.append("%s: %r older than %r, which was stored" %
                                (query, values[query], self.history[query][floor[query]]))
        for where in self.groups:
            done = [any(n >= place for n in self.places(q, values[q])) for q, place in where.items()]
            undone = [any(n < place for n in self.places(q, values[q])) for q, place in where.items()]
            if not all(done) and not all(undone):
                problems.append("an action's values are there in part: %s" %
                                ", ".join("%s=%r" % (q, values[q]) for q in where))
        return list(dict.fromkeys(problems))


# The states of a record to start on, for the processes that start them.
STARTS = None
PORTS = None


def take_ports(pool):
    global PORTS
    PORTS = pool


def start(key):
    """draxim on a state of STARTS (in a process of the pool): its values,
    exit, standard error, and whether the descriptions in place kept what
    they carry."""
    states, kinds, carried, home, base = STARTS
    state = tempfile.mkdtemp(prefix="st-", dir=base)
    os.rmdir(state)
    materialize(states[key], kinds, state)
    # A set of ports not used by the last few starts (whose web server may
    # still be ending).
    ports = PORTS.get()
    try:
        values, code, err = recalled(state, home, ports)
    finally:
        PORTS.put(ports)
    kept = carried_kept(state) if carried else True
    shutil.rmtree(state, True)
    return key, (values, code, err, kept)


class Run:
    """A recorded run of draxim on a session: ack(query, value) writes a value
    and notes it, act(queries) notes the values an action changed as the
    device reads them."""

    def __init__(self, device, record):
        self.device = device
        self.qvp = device.device
        self.record = record

    def note(self, pairs):
        with open(self.record, "ab") as f:
            f.write(("note\tack %s\n" % json.dumps(pairs)).encode("utf-8"))

    def ack(self, query, value):
        parts = query.split(",")
        index = "".join(part + "," for part in parts[:-1])
        self.qvp.qvp_ask(index + ('"%s"' % value if query in TEXTS else value) + parts[-1], parts[-1] + index,
                         timeout=TIMEOUT)
        self.note([[query, value]])

    def act(self, queries):
        self.note([[query, self.qvp.qvp_read(query, timeout=TIMEOUT).strip('"')] for query in queries])


class CrashStates(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.base = tempfile.mkdtemp(prefix="crash-", dir=temp_root())
        cls.home = os.path.join(cls.base, "home")
        os.makedirs(os.path.join(cls.home, "tmp"), mode=0o700)
        cls.folder = os.path.join(cls.base, "session")
        os.mkdir(cls.folder, 0o700)
        put_idle_web_server(cls.folder)
        cls.ports = {key: free_port() for key in PORT_KEYS}
        write_settings(cls.folder, cls.ports)
        cls.runs = 0
        cls.what = ""
        # Ports for the parallel starts, sets taken in turn.
        cls.pool = multiprocessing.get_context("fork").Queue()
        for _ in range(3 * JOBS):
            cls.pool.put({key: free_port() for key in PORT_KEYS})
        cls.counts = []
        # A state's start, by the state's digest: a state met again is not
        # started again.
        cls.known = {}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, True)
        for line in cls.counts:
            print(line, file=sys.stderr)

    def record_run(self, script, what, expect_code=0, folder=None):
        """A recorded run of the device on a session (the test's own by
        default), driven by script(run), which may return what to do once
        the device has ended. The session before the run, the record, and
        the values the device had at the end."""
        folder = folder or self.folder
        CrashStates.runs += 1
        CrashStates.what = what
        initial = os.path.join(self.base, "run%d-before" % self.runs)
        shutil.copytree(folder, initial, symlinks=True)
        record = os.path.join(self.base, "run%d.record" % self.runs)
        device = Draxim(folder, self.home, self.ports, env={"DRX_STORE_RECORD": record})
        self.addCleanup(device.kill)
        run = Run(device, record)
        after = script(run)
        values = read_values(device.device) if device.process.poll() is None else None
        if device.process.poll() is None:
            device.signal(signal.SIGTERM)
        code, lines = device.end()
        if after is not None:
            after()
        self.assertEqual((code, lines), (expect_code, []))
        return initial, record, values

    def values_before(self, initial):
        target = tempfile.mkdtemp(prefix="s-", dir=self.base)
        os.rmdir(target)
        shutil.copytree(initial, target, symlinks=True)
        values, code, err = recalled(target, self.home)
        shutil.rmtree(target, True)
        self.assertEqual((code, err), (None, ""))
        return values

    def every_state(self, initial, path, before, folder=None, carried=False):
        """Starts draxim on every distinct state of the record's family; fails
        naming each state that breaks a promise. The record's model."""
        record = Record(folder or self.folder, parse(path), load_tree(initial))
        expect = Expectations(record, before)
        self.assertGreater(len(record.ops), 0)
        last = len(record.ops) - 1
        states = {}
        judged = []
        for prefix, lost, modes, what in record.candidates():
            files = record.state(prefix, lost, modes)
            key = digest(files)
            states.setdefault(key, files)
            judged.append((prefix, key, what))
        # Each prefix with nothing lost (a kill), then the session copied and
        # its bank files touched (as `cp -a` then `touch`, or a restore): a
        # start reads what the kill left, whatever the files' times.
        for prefix in range(-1, last + 1):
            files = touched(record.state(prefix), record.kinds)
            key = digest(files) + "-touched"
            states.setdefault(key, files)
            judged.append((prefix, key, "nothing lost, copied with the bank files touched"))
        # Each prefix with everything unsynced lost: what was durable then;
        # and that copied with its bank files touched: a folder a power cut
        # left holding two files of one setting is read by their times no
        # more.
        durable = {}
        for prefix in range(-1, last + 1):
            files = record.state(prefix, record.unsynced_names(prefix), "synced")
            durable[prefix] = (digest(files), expect.stored(files))
            states.setdefault(durable[prefix][0], files)
            files = touched(files, record.kinds)
            key = digest(files) + "-touched"
            states.setdefault(key, files)
            judged.append((prefix, key, "everything unsynced lost, copied with the bank files touched"))
        global STARTS
        STARTS = (states, record.kinds, carried, self.home, self.base)
        todo = [key for key in states if (key, carried) not in self.known]
        # Processes of their own: the states are made without one lock for all.
        with concurrent.futures.ProcessPoolExecutor(JOBS, mp_context=multiprocessing.get_context("fork"),
                                                    initializer=take_ports, initargs=(self.pool,)) as pool:
            for key, result in pool.map(start, todo, chunksize=4):
                self.known[key, carried] = result
        # The floors: a value a bank file held under its name with everything
        # unsynced lost, one a start read on such a state at an earlier
        # prefix, and after a clean end every value.
        floors = {}
        running = {}
        for prefix in range(-1, last + 1):
            key, stored = durable[prefix]
            for query, place in stored.items():
                running[query] = max(running.get(query, 0), place)
            values = self.known[key, carried][0]
            for query in QUERIES if values is not None else ():
                places = expect.places(query, values[query])
                if places:
                    running[query] = max(running.get(query, 0), min(places))
            floors[prefix] = dict(running)
        floors[last] = {query: len(expect.history[query]) - 1 for query in QUERIES}
        # Each problem with the states that show it, the earliest first.
        failures = {}
        # Once the device has ended, each value is in its bank file, where any
        # reader of a stopped session finds it.
        filed = expect.stored(record.state(last))
        for query in TEXTS:
            newest = len(expect.history[query]) - 1
            if expect.history[query][newest] != QUERIES[query] and filed.get(query, 0) < newest:
                failures.setdefault("%s: %r is in no bank file once the device ended" %
                                    (query, expect.history[query][newest]), []).append((last, "after the end"))
        for prefix, key, what in judged + [(prefix, durable[prefix][0], "everything unsynced lost")
                                           for prefix in range(-1, last + 1)]:
            values, code, err, kept = self.known[key, carried]
            if values is None:
                problems = ["draxim did not answer (%s, %r)" % (code, err)]
            else:
                problems = expect.problems(values, floors[prefix])
                if code is not None or err:
                    problems.append("ended with %s saying %r" % (code, err))
                if not kept:
                    problems.append("the descriptions in place lost %s" % CARRIED[1])
            if problems:
                change = record.ops[prefix].text() if prefix >= 0 else "none"
                where = "after change %d (%s), %s" % (prefix, change, what)
                failures.setdefault("; ".join(problems), []).append((prefix, where))
        self.counts.append("%s: %d changes, %d states tried, %d distinct" %
                           (os.path.basename(path), len(record.ops), len(judged), len(states)))
        if failures:
            lines = ["%s\n    in %d states, first %s" % (problem, len(wheres), min(wheres)[1])
                     for problem, wheres in sorted(failures.items(), key=lambda item: min(item[1]))]
            self.failed.append("%s (%s): %d problems:\n%s" % (os.path.basename(path), self.what, len(lines),
                                                               "\n".join(lines[:25])))
        return record

    def recorded_start(self, record, prefix, what, carried=False):
        """A start on the state of a prefix of `record` (nothing lost),
        recorded and cut as any run; its states keep what it read."""
        state = os.path.join(self.base, "start%d" % (self.runs + 1))
        materialize(record.state(prefix), record.kinds, state)
        write_settings(state, self.ports)
        initial, path, values = self.record_run(lambda run: wait_put_away(state), what, folder=state)
        self.every_state(initial, path, values, folder=state, carried=carried)

    def setUp(self):
        # What each run that failed found: the runs after it go on.
        self.failed = []

    def test_each_file(self):
        # Values of every kind written and a preset saved twice on a disk
        # that syncs each file and folder on its own (a FUSE pass-through:
        # a file system's sync does not reach its disk there). The session
        # has its descriptions, written on this disk: there a first start
        # writes them a step at a time, across thousands of states.
        why = drxslowdisk.missing()
        if why:
            missing_tool(self, "slowdisk", why)
        source = os.path.join(self.base, "each-file")
        os.mkdir(source, 0o700)
        put_idle_web_server(source)
        write_settings(source, self.ports)
        device = Draxim(source, self.home, self.ports)
        self.addCleanup(device.kill)
        self.assertEqual(device.stop(), (0, []))
        disk = drxslowdisk.SlowDisk(os.path.join(self.base, "fuse"), 0)
        self.addCleanup(disk.close)
        folder = os.path.join(disk.mount, "session")
        shutil.copytree(source, folder, symlinks=True)
        # The banks' folders made by the run, as on a fresh session (each
        # folder's name lasts once the folder holding it is synced). The
        # screens' start-up mode left as it is: the live presets are not
        # stored, and a recall is not tried.
        for bank in BANKS:
            shutil.rmtree(os.path.join(folder, "QV_USER_INTERNAL", bank))
        before = self.values_before(folder)
        initial, record, _ = self.record_run(lambda run: first_start(run, mode=False),
                                             "each file synced: values written, banks made", folder=folder)
        self.every_state(initial, record, before, folder=folder)
        before = self.values_before(folder)
        initial, record, _ = self.record_run(lambda run: presets(run, recall=False),
                                             "each file synced: a preset saved twice", folder=folder)
        self.every_state(initial, record, before, folder=folder)
        if self.failed:
            self.fail("\n\n".join(self.failed))

    def test_stores(self):
        # A fresh session's first start, its descriptions with it; the
        # start-up mode that keeps the screens set for the runs after.
        initial, record, _ = self.record_run(first_start, "a fresh session's first start")
        self.every_state(initial, record, QUERIES)

        # Labels one after the other, on a session whose descriptions were
        # never written (as short runs on a disk that syncs each file on its
        # own leave it): the run writes them too.
        shutil.rmtree(os.path.join(self.folder, DESCRIPTIONS))

        def labels(run):
            for n in range(6):
                run.ack("0,INlab", "lab-%02d" % n)
                run.ack("1,INlab", "other-%02d" % n)
            run.ack("0,OScro", "3")
            run.ack("TAset", "[10;1;2;4]")
        before = self.values_before(self.folder)
        initial, record, _ = self.record_run(labels, "labels, descriptions never written")
        self.every_state(initial, record, before)

        # A screen preset saved to slot 5, saved again over it, and recalled
        # into the program.
        before = self.values_before(self.folder)
        initial, record, _ = self.record_run(presets, "a preset saved twice, recalled")
        self.every_state(initial, record, before)

        # The session folder moved while the device runs: its stores follow it.
        def move(run):
            run.ack("0,INlab", "before-move")
            moved = self.folder + "-moved"
            os.rename(self.folder, moved)
            run.ack("0,INlab", "after-move")
            run.ack("DVlab", "moved-C")
            return lambda: os.rename(moved, self.folder)
        before = self.values_before(self.folder)
        initial, record, _ = self.record_run(move, "the session folder moved")
        self.every_state(initial, record, before)

        # A stored set of descriptions replaced; then a start that finds the
        # replacement cut between its two renames.
        carry_description(self.folder)
        before = self.values_before(self.folder)
        initial, path, _ = self.record_run(lambda run: run.ack("DVlab", "replaced-C"), "descriptions replaced")
        record = self.every_state(initial, path, before, carried=True)
        cut = [op.index for op in record.ops
               if op.kind == "rename" and op.paths == [DESCRIPTIONS, DESCRIPTIONS + ".old"]]
        self.assertTrue(cut, "the run did not replace the stored descriptions")
        self.recorded_start(record, cut[-1], "a start on a replacement cut", carried=True)

        # A factory reset that keeps the commanded preferences: the main
        # bank erased, a preference of the other bank set. The device
        # reboots (1) once it is done; then the start that removes the
        # erased bank. A start never finds one bank reset and not the other.
        def reset(run):
            run.ack("0,INlab", "reset-A")
            run.qvp.qvp_ask("1PCtfc", "PCtfc", timeout=TIMEOUT)
            run.qvp.qvp_ask("2CTfmd", "CTfmd", timeout=TIMEOUT)
            run.qvp.qvp_ask("1CTfar", "CTfar", timeout=TIMEOUT)
            run.device.process.wait(TIMEOUT)
            run.note(sorted(dict(QUERIES, PUtfc="1").items()))
        before = self.values_before(self.folder)
        initial, path, _ = self.record_run(reset, "a factory reset", expect_code=1)
        record = self.every_state(initial, path, before)
        self.assertTrue(any(erased(p) for p in record.state(len(record.ops) - 1)),
                        "the reset left no erased bank for the next start")
        self.recorded_start(record, len(record.ops) - 1, "the start after a reset")
        if self.failed:
            self.fail("\n\n".join(self.failed))


def first_start(run, mode=True):
    """Values of every kind read; with `mode`, the start-up mode that keeps
    the screens (the live presets then stored, a recall into them too)."""
    run.ack("0,INlab", "first-A")
    run.ack("0,SClab", "first-B")
    run.ack("DVlab", "first-C")
    run.ack("0,OScro", "2")
    run.ack("TAset", "[10;1;2;3]")
    if mode:
        run.ack("SMsmd", "2")


def presets(run, recall=True):
    """A screen preset saved to slot 5, saved again over it, and recalled
    into the program."""
    for source, x in (("3", "100.0"), ("5", "200.0")):
        run.qvp.qvp_ask("0,1,0,%sPRinp" % source, "PRinp0,1,0,", timeout=TIMEOUT)
        run.qvp.qvp_ask("0,1,0,%sPRpoh" % x, "PRpoh0,1,0,", timeout=TIMEOUT)
        run.qvp.qvp_ask("0,1,5,1PMssa", "PMval5,1", timeout=TIMEOUT)
        run.act(["5,0,PMinp", "5,0,PMpoh", "5,PMval"])
    if recall:
        run.qvp.qvp_ask("5,0,0,1PMsra", "SGupd1", timeout=TIMEOUT)
        run.act(["0,0,0,PRinp", "0,0,0,PRpoh"])


def main():
    # The slow disk's mount lives in a mount namespace of the test's own.
    code = drxslowdisk.in_mount_namespace(__file__, sys.argv[1:], "DRX_CRASH_STATES_NS")
    if code is not None:
        return code
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
