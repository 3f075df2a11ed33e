"""Every state a store can be cut in, against the real draxim.

A run of the device records every change its banks make on disk
(DRX_STORE_RECORD: a folder made, a file made with its content, a sync, a
name given, a file or folder removed), and the test notes in the same
record each value the device acknowledged. The record is then replayed on
a copy of the session as it was before the run, up to each change: each
such prefix is a point where the process or the power could have failed.
Each prefix is tried twice, with the unsynced writes kept and with them
dropped (every file whose content was made after the last completed sync
of the file system left empty, as a power cut can leave it). draxim is
started on every distinct state and asked for the values:

- it starts and answers, saying nothing on its standard error;
- every value whose store had completed (its file given its name, then a
  sync) is recalled, or a later one written after it;
- nothing else is lost: what the run did not write keeps its value, and
  what it wrote reads as one of the values written;
- after a factory reset's erase has its name, nothing of the bank is
  recalled, and before it everything is: never a bank half erased.

The runs: a fresh session's first start with its descriptions, a
setting's store (labels written one after the other, on a session whose
descriptions were never written: the run writes them), a factory reset,
and a session folder moved while the device runs."""

import concurrent.futures
import hashlib
import os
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

import showready  # noqa: E402
from drxports import free_port  # noqa: E402
from drxrunning import TIMEOUT, Draxim  # noqa: E402
from drxsession import DRAXIM, PORT_KEYS, private_env, put_idle_web_server, temp_root, write_settings  # noqa: E402

FACTORY_LABEL = "CASTREL"
# The values a check reads: each a QVP read and its factory value.
QUERIES = {"0,INlab": "", "1,INlab": "", "0,SClab": "", "DVlab": FACTORY_LABEL}
# Left out of a state's digest: what the device writes that no start reads
# back as a setting (its traces, its lock, its usage counters).
NOT_STATE = ("QV_TRACES", "draxim.lock", "QV_INTERNAL", "QV_APPS", "ErrorCrash.log")
# Each check mostly waits for draxim's start.
JOBS = max(4, min(8, os.cpu_count() or 4))


def parse(record):
    """The record's changes and notes, in order: (kind, fields)."""
    entries = []
    with open(record, "rb") as f:
        for line in f.read().split(b"\n"):
            if line:
                fields = line.decode("utf-8", "surrogateescape").split("\t")
                entries.append((fields[0], fields[1:]))
    return entries


class Replay:
    """The session as it was before the run, with the record's changes made
    on it one at a time; tracks which change made the content of each file
    (to leave it empty where that change came after the last sync)."""

    def __init__(self, initial, work):
        self.work = work
        shutil.copytree(initial, work, symlinks=True)
        self.made_by = {}
        self.last_sync = -1

    def path(self, relative):
        return os.path.join(self.work, relative)

    def moved(self, old, new):
        for key in [k for k in self.made_by if k == old or k.startswith(old + "/")]:
            self.made_by[new + key[len(old):]] = self.made_by.pop(key)

    def forget(self, gone):
        for key in [k for k in self.made_by if k == gone or k.startswith(gone + "/")]:
            del self.made_by[key]

    def apply(self, index, kind, fields):
        if kind == "mkdir":
            os.makedirs(self.path(fields[0]), exist_ok=True)
        elif kind == "write":
            with open(self.path(fields[0]), "wb") as f:
                f.write(bytes.fromhex(fields[1]) if len(fields) > 1 else b"")
            self.made_by[os.path.normpath(fields[0])] = index
        elif kind == "rename":
            old, new = os.path.normpath(fields[0]), os.path.normpath(fields[1])
            if os.path.isdir(self.path(new)) and not os.path.islink(self.path(new)):
                os.rmdir(self.path(new))
            os.rename(self.path(old), self.path(new))
            self.forget(new)
            self.moved(old, new)
        elif kind == "unlink":
            os.unlink(self.path(fields[0]))
            self.forget(os.path.normpath(fields[0]))
        elif kind == "rmtree":
            shutil.rmtree(self.path(fields[0]))
            self.forget(os.path.normpath(fields[0]))
        elif kind == "syncfs":
            self.last_sync = index

    def copy(self, to, dropped):
        shutil.copytree(self.work, to, symlinks=True)
        if dropped:
            for relative, index in self.made_by.items():
                if index > self.last_sync and os.path.isfile(os.path.join(to, relative)):
                    open(os.path.join(to, relative), "wb").close()

    def unsynced(self):
        """Whether some file's content was made after the last sync."""
        return any(index > self.last_sync for index in self.made_by.values())


def unread(top, name):
    """Whether a start never reads the folder `name` of `top`: what was put
    away to be removed, and a set staged beside one in place (a start
    takes the staged set only when the one in place is missing)."""
    if ".erased-" in name:
        return True
    for suffix in (".new", ".old"):
        if name.endswith(suffix) and os.path.isdir(os.path.join(top, name[:-len(suffix)])):
            return True
    return False


def digest(folder):
    """What a start reads of the state: states that differ in nothing else
    are started on once."""
    h = hashlib.sha256()
    for top, folders, files in os.walk(folder):
        folders[:] = sorted(name for name in folders if not unread(top, name))
        relative = os.path.relpath(top, folder)
        if relative.split(os.sep)[0] in NOT_STATE:
            folders[:] = []
            continue
        h.update(b"D" + relative.encode("utf-8", "surrogateescape") + b"\0")
        for name in sorted(files):
            if relative == "." and name in NOT_STATE:
                continue
            path = os.path.join(top, name)
            if os.path.islink(path):
                h.update(b"L" + name.encode("utf-8", "surrogateescape") + b"\0" + os.readlink(path).encode() + b"\0")
                continue
            with open(path, "rb") as f:
                h.update(b"F" + name.encode("utf-8", "surrogateescape") + b"\0" + f.read() + b"\0")
    return h.hexdigest()


def recalled(folder, home):
    """draxim on the state: its values and what it said on its standard
    error; its values as None when it did not answer. It is killed once it
    answered: what it does afterwards is the state's next one."""
    ports = {key: free_port() for key in PORT_KEYS}
    write_settings(folder, ports)
    process = subprocess.Popen([DRAXIM, folder + "/"], env=private_env(home), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=home)
    device = showready.Device(ports["QVP_INT_PORT"], ports["QVJ_INT_PORT"])
    values = None
    try:
        device.connect(TIMEOUT, alive=lambda: process.poll() is None)
        values = {query: device.qvp_read(query, timeout=TIMEOUT).strip('"') for query in QUERIES}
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


class Expectations:
    """What each prefix of the record promises: for each value read, the
    values written in order, the newest one whose store had completed, and
    whether a factory reset's erase had its name."""

    def __init__(self, entries, initial):
        self.entries = entries
        self.initial = initial
        # Per query, the values acknowledged in order.
        self.written = {query: [] for query in QUERIES}
        for kind, fields in entries:
            if kind == "note" and fields[0].startswith("ack "):
                _, query, value = fields[0].split(" ", 2)
                self.written[query].append(value)

    def check(self, index, values):
        """What is wrong with the values of the state after change `index`
        (empty when nothing)."""
        floor = {query: None for query in QUERIES}
        renamed = {query: None for query in QUERIES}
        erased = None
        content = {}
        for position, (kind, fields) in enumerate(self.entries[:index + 1]):
            if kind == "write" and len(fields) > 1:
                content[fields[0]] = bytes.fromhex(fields[1])
            elif kind == "rename":
                data = content.pop(fields[0], b"")
                if fields[0].endswith("/SaveVarFileBank") and ".erased-" in fields[1]:
                    erased = position
                for query, values_written in self.written.items():
                    newest = None
                    for value in values_written:
                        if value.encode("latin-1") in data:
                            newest = value
                    if newest is not None and self.order(query, newest) > self.order(query, renamed[query]):
                        renamed[query] = newest
            elif kind == "syncfs":
                floor = dict(renamed)
        problems = []
        for query in QUERIES:
            got = values[query]
            if erased is not None:
                if got != QUERIES[query]:
                    problems.append("%s: %r after the bank's erase" % (query, got))
                continue
            allowed = [self.initial[query]] + self.written[query]
            if got not in allowed:
                problems.append("%s: %r was never written" % (query, got))
            elif self.order(query, got) < self.order(query, floor[query]):
                problems.append("%s: %r older than %r, which was stored" % (query, got, floor[query]))
        return problems

    def order(self, query, value):
        if value is None or value not in self.written[query]:
            return -1
        return len(self.written[query]) - self.written[query][::-1].index(value) - 1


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

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base, True)

    def record_run(self, script, expect_code=0):
        """A recorded run of the device on the session: `script(device,
        ack)` drives it, ack(query, value) writing the value and noting it,
        and may return what to do once the device has ended. The session
        before the run, and the record."""
        CrashStates.runs += 1
        name = "run%d" % self.runs
        initial = os.path.join(self.base, name + "-before")
        shutil.copytree(self.folder, initial, symlinks=True)
        record = os.path.join(self.base, name + ".record")
        device = Draxim(self.folder, self.home, self.ports, env={"DRX_STORE_RECORD": record})
        self.addCleanup(device.kill)

        def ack(query, value):
            parts = query.split(",")
            line = (parts[0] + "," if len(parts) == 2 else "") + '"%s"' % value + parts[-1]
            device.device.qvp_ask(line, parts[-1] + (parts[0] + "," if len(parts) == 2 else ""), timeout=TIMEOUT)
            with open(record, "ab") as f:
                f.write(("note\tack %s %s\n" % (query, value)).encode("latin-1"))
        after = script(device, ack)
        if device.process.poll() is None:
            device.signal(signal.SIGTERM)
        code, lines = device.end()
        if after is not None:
            after()
        self.assertEqual((code, lines), (expect_code, []))
        return initial, record

    def values_before(self, initial):
        values, code, err = recalled(self.scratch(initial), self.home)
        self.assertEqual((code, err), (None, ""))
        return values

    def scratch(self, source):
        target = tempfile.mkdtemp(prefix="s-", dir=self.base)
        os.rmdir(target)
        shutil.copytree(source, target, symlinks=True)
        return target

    def every_state(self, initial, record, before):
        """Starts draxim on every distinct state of every prefix of the
        record; fails naming each state that breaks a promise."""
        entries = parse(record)
        expect = Expectations(entries, before)
        replay = Replay(initial, os.path.join(self.base, "replay-%d" % self.runs))
        states = {}
        changes = [i for i, (kind, _) in enumerate(entries) if kind != "note"]
        self.assertGreater(len(changes), 0)
        for index in [-1] + changes:
            if index >= 0:
                replay.apply(index, *entries[index])
            for dropped in (False, True):
                if dropped and not replay.unsynced():
                    continue
                state = tempfile.mkdtemp(prefix="st-", dir=self.base)
                os.rmdir(state)
                replay.copy(state, dropped)
                key = digest(state)
                if key in states:
                    shutil.rmtree(state)
                    continue
                states[key] = (index, dropped, state)
        home = self.home

        def check(item):
            index, dropped, state = item
            values, code, err = recalled(state, home)
            where = "after change %d (%s)%s" % (index, entries[index] if index >= 0 else "none",
                                                 " with unsynced writes dropped" if dropped else "")
            shutil.rmtree(state, True)
            if values is None:
                return "%s: draxim did not answer (%s, %r)" % (where, code, err)
            problems = expect.check(index, values)
            if code is not None or err:
                problems.append("ended with %s saying %r" % (code, err))
            return "%s: %s" % (where, "; ".join(problems)) if problems else None

        with concurrent.futures.ThreadPoolExecutor(JOBS) as pool:
            failures = [f for f in pool.map(check, states.values()) if f]
        shutil.rmtree(replay.work, True)
        print("%s: %d changes, %d prefixes with their unsynced writes kept and dropped, %d distinct states" %
              (os.path.basename(record), len(changes), 2 * (len(changes) + 1), len(states)), file=sys.stderr)
        self.assertEqual(failures, [], "%d of %d states:\n%s" % (len(failures), len(states), "\n".join(failures)))
        return len(states)

    def test_stores(self):
        # A fresh session's first start, its descriptions with it.
        def first(device, ack):
            ack("0,INlab", "first-A")
            ack("0,SClab", "first-B")
            ack("DVlab", "first-C")
        before = dict(QUERIES)
        initial, record = self.record_run(first)
        self.every_state(initial, record, before)

        # A setting's store, labels one after the other, on a session whose
        # descriptions were never written (as short runs on a disk that
        # syncs each file on its own leave it): the run writes them too.
        shutil.rmtree(os.path.join(self.folder, "QV_USER_INTERNAL", "SaveDimensionsFileBank"))

        def labels(device, ack):
            for n in range(6):
                ack("0,INlab", "lab-%02d" % n)
                ack("1,INlab", "other-%02d" % n)
        before = self.values_before(self.folder)
        initial, record = self.record_run(labels)
        self.every_state(initial, record, before)

        # The session folder moved while the device runs: its stores follow it.
        def move(device, ack):
            ack("0,INlab", "before-move")
            moved = self.folder + "-moved"
            os.rename(self.folder, moved)
            ack("0,INlab", "after-move")
            ack("DVlab", "moved-C")
            return lambda: os.rename(moved, self.folder)
        before = self.values_before(self.folder)
        initial, record = self.record_run(move)
        self.every_state(initial, record, before)

        # A factory reset: the device reboots (1) once it is done.
        def reset(device, ack):
            ack("0,INlab", "reset-A")
            device.device.qvp_ask("3CTfmd", "CTfmd", timeout=TIMEOUT)
            device.device.qvp_ask("1CTfar", "CTfar", timeout=TIMEOUT)
            device.process.wait(TIMEOUT)
        before = self.values_before(self.folder)
        initial, record = self.record_run(reset, expect_code=1)
        self.every_state(initial, record, before)


if __name__ == "__main__":
    unittest.main()
