"""What a session folder keeps across the states a run can leave it in,
against the real draxim:

- Descriptions partly there: the dimension and index descriptions
  removed, the enumerations' kept. The labels (an indexed
  array each) are read back at the next start, and kept after the start
  after it.
- A moved session folder: the device stores into the folder it runs on,
  wherever it goes; a new session made at the old path, with a device of
  its own, keeps its own settings.
- A factory reset and a stop: a stop asked for right after the reset was
  acknowledged, or while it runs, ends once the reset is done (the next
  start finds the factory values), and never with a bank half erased.
- A screen preset saved twice to one slot (input 3 at x=100, then input 5
  at x=200, once the first save is in the journal): in the record of the
  banks' changes, every change that shows a start a new value of the slot
  shows its input number and position together (one record of the
  journal, never one file after the other), and the first one its
  validity too, so no cut in between shows a slot mixing two saves.
- A record holds what changed: the start-up mode that keeps the preset
  layers, a label and a layer's position each take a small record, and a
  start after a kill reads them, twice over the same journal.
"""

import os
import re
import shutil
import signal
import sys
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

import drxjournal  # noqa: E402
from drxports import free_port  # noqa: E402
from drxrunning import TIMEOUT, Draxim  # noqa: E402
from drxsession import PORT_KEYS, put_idle_web_server, temp_root, write_settings  # noqa: E402

BANKS = os.path.join("QV_USER_INTERNAL")
DESCRIPTIONS = os.path.join(BANKS, "SaveDimensionsFileBank")
# The device label of a new session.
FACTORY_LABEL = '"CASTREL"'


def stored_names(line):
    """The files that the recorded change `line` gives a start to read, as
    (variable folder, file name): a file renamed to its name in its
    variable's folder, or the files of a journal record appended."""
    fields = line.split("\t")
    if fields[0] == "rename" and re.fullmatch(r"\d+\.json", os.path.basename(fields[2])):
        return [(os.path.basename(os.path.dirname(fields[2])), os.path.basename(fields[2]))]
    names = []
    if fields[0] == "append":
        for content in drxjournal.frames(bytes.fromhex(fields[2])):
            for file in drxjournal.record_files(content):
                names.append((file["folder"].decode("latin-1"), file["name"].decode("latin-1")))
    return names


class Exposure:
    """What a start reads of each variable after each recorded change: the
    newest file a journal record or a rename names for it (a fold's rename
    of a file the journal holds shows nothing new; a file's name is its
    content's)."""

    def __init__(self):
        self.names = {}

    def exposes(self, line):
        """The variables whose value a start reads changes with `line`."""
        changed = set()
        for folder, name in stored_names(line):
            if self.names.get(folder) != name:
                self.names[folder] = name
                changed.add(folder.split("__")[0])
        return changed


class StoreStates(unittest.TestCase):

    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="states-", dir=temp_root())
        self.addCleanup(shutil.rmtree, self.base, True)
        self.home = os.path.join(self.base, "home")
        os.makedirs(os.path.join(self.home, "tmp"), mode=0o700)

    def session(self, name="session"):
        folder = os.path.join(self.base, name)
        os.mkdir(folder, 0o700)
        put_idle_web_server(folder)
        return folder

    def start(self, folder, env=None):
        ports = {key: free_port() for key in PORT_KEYS}
        write_settings(folder, ports)
        device = Draxim(folder, self.home, ports, env=env)
        self.addCleanup(device.kill)
        return device

    def stop(self, device):
        code, lines = device.stop()
        self.assertEqual((code, lines), (0, []))

    def labels(self, device):
        qvp = device.device
        return (qvp.qvp_read("0,INlab"), qvp.qvp_read("1,INlab"), qvp.qvp_read("0,SClab"), qvp.qvp_read("DVlab"))

    def test_records_hold_what_changed(self):
        """A record's bytes grow with the change, not with its variable's
        size: the start-up mode that keeps the preset layers stores them for
        the first time in a small record, a label and a layer's position
        changed later in records of a few hundred bytes. A start after a
        kill reads each value, and reads the same once more when the
        journal is replayed over the files it was already replayed into."""
        folder = self.session()
        record = os.path.join(self.base, "record")
        device = self.start(folder, env={"DRX_STORE_RECORD": record})

        def record_of(variable, mark):
            """Until a record written after the note `mark` holds a file of
            `variable`: that record's bytes in the journal."""
            end = time.monotonic() + TIMEOUT
            while True:
                with open(record, "rb") as f:
                    lines = f.read().decode("utf-8", "surrogateescape").split("\n")
                if "note\t" + mark in lines:
                    for line in lines[lines.index("note\t" + mark) + 1:]:
                        fields = line.split("\t")
                        if fields[0] == "append" and fields[1].endswith("/.journal") and variable in {folder.split("__")[0] for folder, _ in stored_names(line)}:
                            return len(bytes.fromhex(fields[2]))
                self.assertLess(time.monotonic(), end, "no record of %s after %s" % (variable, mark))
                time.sleep(0.02)

        # (what is written, its answer, the variable measured, its record's
        # largest size): the layers' transition flags alone take 298,060
        # bytes in their file; a layer's position, one value more among
        # those its file holds, moves the rest of that file's bytes.
        cases = [
            ('"first label"DVlab', "DVlab", "xDEV_LABEL", 1024),
            ("2SMsmd", "SMsmd", "xPE_TRANSITION_FLAGS", 16384),
            ('"second label"DVlab', "DVlab", "xDEV_LABEL", 256),
            ("0,0,1,100PRpoh", "PRpoh0,0,1,", "xPE_POSH", 1024),
        ]
        for line, answer, variable, largest in cases:
            with self.subTest(line):
                with open(record, "a") as f:
                    f.write("note\t%s\n" % line)
                device.device.qvp_ask(line, answer)
                self.assertLessEqual(record_of(variable, line), largest)
        device.process.kill()
        device.process.wait()
        bank = os.path.join(folder, BANKS, "SaveVarFileBank")
        kept = {}
        for name in (".journal", ".folded"):
            if os.path.exists(os.path.join(bank, name)):
                with open(os.path.join(bank, name), "rb") as f:
                    kept[name] = f.read()
        self.assertIn(".journal", kept)
        expected = ('"second label"', "2", "i42c80000")
        for run in ("after the kill", "replayed again"):
            # A run killed between the note's write and its rename.
            stray = os.path.join(bank, ".folded.tmp-%d-0" % device.process.pid)
            with open(stray, "wb") as f:
                f.write(b"DRXF")
            with self.subTest(run):
                device = self.start(folder)
                qvp = device.device
                self.assertEqual((qvp.qvp_read("DVlab"), qvp.qvp_read("SMsmd"), qvp.qvp_read("0,0,1,PRpoh")), expected)
                self.stop(device)
                self.assertEqual([name for name in os.listdir(bank) if ".tmp-" in name], [])
            # The journal and the fold's note as the kill left them, over
            # the files their records are in already.
            for name, content in kept.items():
                with open(os.path.join(bank, name), "wb") as f:
                    f.write(content)

    def test_preset_saved_twice_reaches_the_disk_as_a_whole(self):
        folder = self.session()
        record = os.path.join(self.base, "record")
        device = self.start(folder, env={"DRX_STORE_RECORD": record})
        qvp = device.device

        def save(source, pos_h):
            # Program layer 1 of screen 1, saved to slot 5.
            qvp.qvp_ask("0,0,1,%dPRinp" % source, "PRinp0,0,1,")
            qvp.qvp_ask("0,0,1,%dPRpoh" % pos_h, "PRpoh0,0,1,")
            qvp.qvp_ask("0,0,5,0PMssa", "PMssa0,0,5,")
            qvp.qvp_ask("0,0,5,1PMssa", "PMssa0,0,5,")
            end = time.monotonic() + TIMEOUT
            while qvp.qvp_read("5,1,PMinp") != str(source):
                self.assertLess(time.monotonic(), end, "slot 5 never took input %d" % source)
                time.sleep(0.05)
        slot = ("xPEMEM_BANK_INPUTNUM", "xPEMEM_BANK_POSH", "xPEMEM_BANK_WAS_SETTED")

        def lines():
            with open(record, "rb") as f:
                return f.read().decode("utf-8", "surrogateescape").split("\n")

        save(3, 100)
        # The second save in a record of its own: the first one is in the
        # journal before it begins.
        end = time.monotonic() + TIMEOUT
        while True:
            exposure = Exposure()
            if any(exposure.exposes(line) & set(slot) for line in lines()):
                break
            self.assertLess(time.monotonic(), end, "the first save never reached the disk")
            time.sleep(0.02)
        # And in its files: a fold of it (beside the batches) after the note
        # would show its files one by one, none of the second save's.
        journal = os.path.join(folder, BANKS, "SaveVarFileBank", ".journal")
        while os.path.exists(journal) and os.path.getsize(journal) > 0:
            self.assertLess(time.monotonic(), end, "the first save is never folded")
            time.sleep(0.02)
        with open(record, "a") as f:
            f.write("note\tsaved again\n")
        save(5, 200)
        self.stop(device)
        exposure = Exposure()
        saves = []
        second = None
        for line in lines():
            if line == "note\tsaved again":
                second = len(saves)
            exposed = exposure.exposes(line) & set(slot)
            if exposed:
                saves.append(sorted(exposed))
        self.assertIsNotNone(second)
        # The first save shows the slot valid with its input and position;
        # each change of the slot after it shows both of them, the
        # validity (true still) with them or not at all.
        self.assertEqual(saves[:second], [sorted(slot)])
        self.assertNotEqual(saves[second:], [], "the second save never reached the disk")
        for exposed in saves[second:]:
            self.assertEqual([name for name in slot[:2] if name not in exposed], [], exposed)

    def test_descriptions_partly_there(self):
        folder = self.session()
        device = self.start(folder)
        qvp = device.device
        qvp.qvp_ask('0,"Camera 1"INlab', "INlab0,")
        qvp.qvp_ask('0,"Main"SClab', "SClab0,")
        qvp.qvp_ask('"rig"DVlab', "DVlab")
        self.stop(device)
        # Their kinds' folders stay, as a start that stored the enumerations
        # and then ended leaves them.
        for kind in ("DIM", "INDEX"):
            for name in os.listdir(os.path.join(folder, DESCRIPTIONS, kind)):
                shutil.rmtree(os.path.join(folder, DESCRIPTIONS, kind, name))

        device = self.start(folder)
        self.assertEqual(self.labels(device), ('"Camera 1"', '""', '"Main"', '"rig"'))
        device.device.qvp_ask('1,"Lectern"INlab', "INlab1,")
        self.stop(device)
        device = self.start(folder)
        self.assertEqual(self.labels(device), ('"Camera 1"', '"Lectern"', '"Main"', '"rig"'))
        self.stop(device)

    def test_moved_session_folder(self):
        first = self.session("first")
        a = self.start(first)
        a.device.qvp_ask('0,"before the move"INlab', "INlab0,")
        moved = os.path.join(self.base, "moved")
        os.rename(first, moved)
        # A new session where the first one was, with its own device.
        self.session("first")
        c = self.start(first)
        c.device.qvp_ask('0,"the new one"INlab', "INlab0,")
        a.device.qvp_ask('0,"after the move"INlab', "INlab0,")
        a.device.qvp_ask('"moved"DVlab', "DVlab")
        self.stop(c)
        self.stop(a)

        again = self.start(first)
        self.assertEqual((again.device.qvp_read("0,INlab"), again.device.qvp_read("DVlab")),
                         ('"the new one"', FACTORY_LABEL))
        self.stop(again)
        again = self.start(moved)
        self.assertEqual((again.device.qvp_read("0,INlab"), again.device.qvp_read("DVlab")),
                         ('"after the move"', '"moved"'))
        self.stop(again)

    def reset_then_stop(self, wait_running):
        """A whole-device factory reset acknowledged, then SIGTERM (right
        away, or once the reset says it runs): the stop ends with 0 once
        the reset is done."""
        folder = self.session()
        device = self.start(folder)
        qvp = device.device
        qvp.qvp_ask('0,"before the reset"INlab', "INlab0,")
        qvp.qvp_ask('"before the reset"DVlab', "DVlab")
        qvp.qvp_ask("3CTfmd", "CTfmd")
        qvp.qvp_ask("1CTfar", "CTfar")
        if wait_running:
            end = time.monotonic() + TIMEOUT
            while qvp.qvp_read("CTfrs") == "0":
                self.assertLess(time.monotonic(), end, "the reset did not start")
                time.sleep(0.02)
        code, lines = device.stop()
        self.assertEqual((code, lines), (0, []))
        device = self.start(folder)
        self.assertEqual((device.device.qvp_read("0,INlab"), device.device.qvp_read("DVlab")), ('""', FACTORY_LABEL))
        self.stop(device)

    def test_reset_then_stop_at_once(self):
        self.reset_then_stop(False)

    def test_reset_then_stop_while_it_runs(self):
        self.reset_then_stop(True)


if __name__ == "__main__":
    unittest.main()
