"""What the device acknowledged reaches a slow disk soon, and a stop on it
ends, against the real draxim on a fresh session on the project's FUSE
pass-through (tests/common/slowdisk.cpp: 50 ms a sync, 5 ms a write and a
change of a name) in a private mount namespace (`unshare -m` as root,
`unshare -Urm` as an ordinary user). The first start has some 240 files of
its own to store (the banks' descriptions); the syncs the disk serves are
counted, not timed.

- A label written right after SYrdy1 is on disk under its name after a few
  syncs in the banks' folder (its own, and one file already on its way),
  not after the start's whole backlog.
- A stop right after a label's echo ends with 0 after a few syncs, and the
  label is there at the next start.
- A stop that waits for the disk (its syncs held) says so on the standard
  error, with how many settings and where; a second signal ends it at once
  with 4 and their count; what was stored before stays. A setting whose
  record is written whole, only its sync waiting, is said as one that may
  not be stored, not counted as lost (the process's end does not take it:
  the next start reads it).
- Of a stop the device began itself (a shutdown request) that waits for
  the disk, the first signal is told the stop waits and ends nothing: every
  setting is stored once the disk answers.
- Short runs one after the other, each leaving the descriptions written
  in part or not at all: the labels (indexed arrays) and the start-up
  screen mode written at each run are read back at every start.
- A device killed while an input label is written every 30 ms: the next
  start reads the label the disk holds, one that was written, and loses no
  write older than the stated bound.
- The same after `2SMsmd` and a layer input on a fresh session, on a disk
  whose writes cost 20 ms for each 4 KiB (the preset layers' 69 files are
  folded while the labels go on): every write acknowledged before the
  record ahead of the last one whose sync the disk answered is read at the
  next start.
- A session killed while a setting is only in its bank's journal, copied
  whole (hidden files too) keeping the files' times, with `cp -r` (new
  times), or with its bank files touched after: the copy's first start
  reads the setting and leaves it in its bank file.
- A killed session's journal damaged in its middle: the start says what it
  leaves out and where the journal is put aside, on its standard error; a
  clean stop removes what was put aside.
- A fold whose syncs fail (EIO) after its batch's record was synced: the
  stop says how many settings the store's log keeps and why, ends with 0,
  and the next start copies them into their files. With the session folder
  removed after, the log is gone: the stop says them not stored, ends with 4.
- A rig's first script on a fresh session (36 settings, over QVP and QVJ,
  right after SYrdy1): stopped 2 s after its last acknowledgement, the stop
  ends after a few of the disk's waits with 0, not after one for each
  setting; killed 2 s after, nothing is lost. Every setting is read at the
  next start. The same on a disk whose writes cost 20 ms for each 4 KiB.

- A whole-device factory reset cut by a second signal says what the next
  start finds, and ends with 4: "not done" when the disk held the batch
  before the reset's erase (the next start reads the settings as they
  were), its settings reset when the disk held only the sync after the
  erase's renames (the next start reads the factory values); cut 0.3 s
  after the first SIGTERM on the slow disk, whatever it says holds at the
  next start.

Syncs under way together cost the disk one wait: they are counted as the
waves they make (a sync begun while another waits belongs to its wave).
"""

import os
import random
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

import drxburst  # noqa: E402
import drxjournal  # noqa: E402
import drxslowdisk  # noqa: E402
from drxports import free_port  # noqa: E402
from drxrunning import Draxim, holds, label_stored, missing_tool, wait_stored  # noqa: E402
from drxsession import PORT_KEYS, put_idle_web_server, temp_root, write_settings  # noqa: E402

MARKER = "DRX_SLOW_DISK_NS"
BANKS = "/session/QV_USER_INTERNAL/"
LABEL_FILE = r"/session/QV_USER_INTERNAL/SaveVarFileBank/xDEV_LABEL__\d+/\d+\.json$"
SYNC_MS = 50
# The waves of syncs a setting may wait for: its batch's, and a piece of
# the descriptions already on its way (its files', its folders').
FEW_SYNCS = 6
# The bound on the oldest write a kill loses, as the README states it.
KILL_BOUND = 0.45
# The most 4 KiB writes the burst's records take on a disk that cuts them
# (one record a setting would take 40).
PIECES_OF_THE_BURST = 48
STOPPING = re.compile(r"^draxim: stopping: waiting for the disk to store (\d+) settings? in (.+)/SaveVarFileBank "
                      r"\(a second signal ends now without them\)$")
FILING = re.compile(r"^draxim: stopping: waiting for the disk to copy (\d+) settings? in (.+)/SaveVarFileBank from the "
                    r"journal into the bank files \(a second signal ends now: the next start does it\)$")
CUT_SHORT = re.compile(r"^draxim: (\d+) settings? could not be stored in (.+): the stop was ended by a second signal$")
RESET_NOT_DONE = "draxim: the factory reset was not done: the stop was ended by a second signal"
RESET_SETTINGS_DONE = ("draxim: the factory reset was cut short: its settings are reset, some of the files it removes "
                       "may be left (the stop was ended by a second signal)")
# The reset's intent written, its sync not answered: a start finishes it
# unless a power cut takes it.
RESET_UNCONFIRMED = ("draxim: the factory reset was cut short: the next start finishes it, unless the disk loses "
                     "what it had not confirmed (the stop was ended by a second signal)")
RESET_LINE = re.compile(r"^draxim: the factory reset ")
FACTORY_LABEL = '"CASTREL"'
KEPT = re.compile(r"^draxim: (\d+) settings? (?:is|are) kept in the store's log; the next start copies (?:it|them) "
                  r"into the bank files: (.+)$")
UNSTORED = re.compile(r"^draxim: \d+ settings? could not be stored in ")
FAILED = "draxim: cannot store settings in "
DAMAGED = "draxim: the store's log "
IN_PLACE = re.compile(r"^draxim: (\d+) settings? may not be stored in (.+): the disk had not confirmed (?:it|them) "
                      r"\(the stop was ended by a second signal\)$")


def waves(syncs):
    """How many of the disk's waits the syncs cost: a sync begun while
    another of its wave still waits goes with it."""
    count, until = 0, None
    for stamp, _, _ in sorted(syncs):
        if until is None or stamp >= until:
            count += 1
            until = stamp + SYNC_MS / 1000.0
    return count


def input_label_stored(session, text):
    """Whether the input labels' file under its name (its CRC), or a record
    of the bank's journal, holds `text`."""
    bank = os.path.join(session, "QV_USER_INTERNAL", "SaveVarFileBank")
    if any(holds(content, text) for content in drxjournal.contents(bank)):
        return True
    for name in os.listdir(bank):
        if name.startswith("xIN_LABEL__"):
            for file in os.listdir(os.path.join(bank, name)):
                if re.fullmatch(r"\d+\.json", file):
                    with open(os.path.join(bank, name, file), "rb") as f:
                        if holds(f.read(), text):
                            return True
    return False


class SlowDisk(unittest.TestCase):

    def setUp(self):
        why = drxslowdisk.missing()
        if why:
            missing_tool(self, "slowdisk", why)
        self.root = tempfile.mkdtemp(prefix="slow-", dir=temp_root())
        self.addCleanup(shutil.rmtree, self.root, True)
        self.home = os.path.join(self.root, "home")
        os.makedirs(os.path.join(self.home, "tmp"), mode=0o700)
        self.hold = os.path.join(self.root, "hold")

    def mount(self, write_ms=5, name_ms=5, **held):
        self.disk = drxslowdisk.SlowDisk(self.root, 50, write_ms, name_ms, **held)
        self.addCleanup(self.disk.close)
        self.folder = os.path.join(self.disk.mount, "session")
        self.backing = os.path.join(self.disk.backing, "session")
        os.mkdir(self.folder, 0o700)
        put_idle_web_server(self.folder)

    def start(self):
        ports = {key: free_port() for key in PORT_KEYS}
        write_settings(self.folder, ports)
        device = Draxim(self.folder, self.home, ports)
        self.addCleanup(device.kill)
        # Before the kill: a process whose sync is held cannot end.
        self.addCleanup(self.release)
        return device

    def release(self):
        if os.path.exists(self.hold):
            os.unlink(self.hold)

    def wait_on_disk(self, text):
        """Until the label's file under its name holds `text` (read beside
        the slow disk)."""
        wait_stored(self.backing, text)

    def assert_label_at_next_start(self, text):
        device = self.start()
        self.assertEqual(device.device.qvp_read("DVlab"), '"%s"' % text)
        device.signal(signal.SIGTERM)
        code, lines = device.end()
        self.assertEqual(code, 0, lines)

    def test_acknowledged_label_goes_ahead_of_the_start(self):
        self.mount()
        device = self.start()
        echoed = device.label("ahead of the backlog")
        self.wait_on_disk("ahead of the backlog")
        named = self.disk.first_name(LABEL_FILE, echoed)
        self.assertIsNotNone(named)
        syncs = self.disk.syncs(echoed, named, BANKS)
        self.assertLessEqual(waves(syncs), FEW_SYNCS, syncs)
        device.signal(signal.SIGTERM)
        code, lines = device.end()
        self.assertEqual(code, 0, lines)
        self.assert_label_at_next_start("ahead of the backlog")

    def test_first_stop_takes_a_few_syncs(self):
        self.mount()
        device = self.start()
        device.label("stopped at once")
        stopped = time.monotonic()
        device.signal(signal.SIGTERM)
        code, lines = device.end()
        self.assertEqual(code, 0, lines)
        syncs = self.disk.syncs(stopped, under=BANKS)
        self.assertLessEqual(waves(syncs), FEW_SYNCS, syncs)
        self.assertTrue(label_stored(self.backing, "stopped at once"))
        self.assert_label_at_next_start("stopped at once")

    def journal(self):
        """What the main bank's journal holds (read beside the slow disk)."""
        try:
            with open(os.path.join(self.backing, "QV_USER_INTERNAL", "SaveVarFileBank", ".journal"), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def journal_holds(self, text):
        """Until the main bank's journal holds `text`: its record is written,
        whether or not its sync answered."""
        end = time.monotonic() + 60
        bank = os.path.join(self.backing, "QV_USER_INTERNAL", "SaveVarFileBank")
        while not any(holds(content, text) for content in drxjournal.contents(bank)):
            self.assertLess(time.monotonic(), end, "no record of %r" % text)
            time.sleep(0.02)

    def wait_folded(self):
        """Until the main bank's journal is empty: what it held is in the
        settings' files, their folders synced."""
        end = time.monotonic() + 60
        while self.journal():
            self.assertLess(time.monotonic(), end, "the journal is never folded")
            time.sleep(0.02)

    def holding_disk(self, label):
        """A device whose label "stored before" is on disk, then `label`
        written while the disk answers none of the settings' syncs (its
        record written, its sync waiting), then input label 1 (its batch
        not begun)."""
        self.mount(hold=self.hold, hold_under=BANKS + "SaveVarFileBank/")
        device = self.start()
        device.label("stored before")
        self.wait_on_disk("stored before")
        self.wait_folded()
        with open(self.hold, "w"):
            pass
        device.label(label)
        self.journal_holds(label)
        device.device.qvp_ask('0,"written after"INlab', "INlab0,")
        return device

    def test_short_runs_keep_arrays(self):
        self.mount()
        expected = None
        for run in range(4):
            device = self.start()
            qvp = device.device
            if expected is not None:
                self.assertEqual(tuple(qvp.qvp_read(q) for q in ("0,INlab", "1,SClab", "SMsmd")), expected,
                                 "start %d" % (run + 1))
            expected = ('"input %d"' % run, '"screen %d"' % run, str(run % 2 + 1))
            qvp.qvp_ask('0,"input %d"INlab' % run, "INlab0,")
            qvp.qvp_ask('1,"screen %d"SClab' % run, "SClab1,")
            qvp.qvp_ask("%dSMsmd" % (run % 2 + 1), "SMsmd")
            device.signal(signal.SIGTERM)
            code, lines = device.end()
            self.assertEqual(code, 0, lines)
        device = self.start()
        self.assertEqual(tuple(device.device.qvp_read(q) for q in ("0,INlab", "1,SClab", "SMsmd")), expected)
        device.signal(signal.SIGTERM)
        self.assertEqual(device.end()[0], 0)

    def test_killed_while_labels_are_written(self):
        self.mount()
        device = self.start()
        device.device.qvp_ask('0,"before the kills"INlab', "INlab0,")
        device.signal(signal.SIGTERM)
        self.assertEqual(device.end()[0], 0)
        rng = random.Random(3)
        written = [("before the kills", 0.0)]
        for round_ in range(3):
            device = self.start()
            for n in range(rng.randrange(10, 60)):
                text = "round %d write %d" % (round_, n)
                device.device.qvp_ask('0,"%s"INlab' % text, "INlab0,")
                written.append((text, time.monotonic()))
                time.sleep(0.03)
            killed = time.monotonic()
            device.process.kill()
            device.process.wait()
            device.kill()
            texts = [text for text, _ in written]
            on_disk = [text for text in texts if input_label_stored(self.backing, text)]
            device = self.start()
            recalled = device.device.qvp_read("0,INlab").strip('"')
            self.assertIn(recalled, on_disk, texts)
            # No write older than the bound is lost: the one after the label
            # recalled came later than that before the kill.
            index = texts.index(recalled)
            if index + 1 < len(written):
                self.assertLess(killed - written[index + 1][1], KILL_BOUND, (recalled, texts[index + 1:]))
            device.signal(signal.SIGTERM)
            self.assertEqual(device.end()[0], 0)

    def test_killed_while_labels_follow_a_start_up_mode(self):
        rng = random.Random(5)
        self.mount(write_ms=20, name_ms=20, cut_bytes=4096)
        journal = "/SaveVarFileBank/.journal"
        for round_ in range(2):
            self.folder = os.path.join(self.disk.mount, "mode%d" % round_)
            self.backing = os.path.join(self.disk.backing, "mode%d" % round_)
            os.mkdir(self.folder, 0o700)
            put_idle_web_server(self.folder)
            device = self.start()
            device.device.qvp_ask("2SMsmd", "SMsmd")
            device.device.qvp_ask("0,0,1,3PRinp", "PRinp0,0,1,")
            began = time.monotonic()
            # Past the fold of the layers' files, begun 2 s after the first
            # record.
            kill_at = began + rng.uniform(2.0, 3.5)
            written = []
            n = 0
            while time.monotonic() < kill_at:
                text = "mode %d write %d" % (round_, n)
                device.device.qvp_ask('0,"%s"INlab' % text, "INlab0,")
                written.append((text, time.monotonic()))
                n += 1
                time.sleep(0.03)
            killed = time.monotonic()
            device.process.kill()
            device.process.wait()
            device.kill()
            # The records: the journal's writes after each of its syncs, up
            # to the next one. The last whose sync the disk answered before
            # the kill holds every write acknowledged before the one ahead
            # of it began.
            entries = [e for e in self.disk.entries() if e[0] >= began and e[2] == "/mode%d/QV_USER_INTERNAL%s" %
                       (round_, journal)]
            synced = [e[0] for e in entries if e[1] == "sync" and e[0] + SYNC_MS / 1000.0 <= killed]
            self.assertTrue(synced, entries)
            firsts, after_sync = [], True
            for stamp, kind, _ in entries:
                if stamp > synced[-1]:
                    break
                if kind == "write" and after_sync:
                    firsts.append(stamp)
                after_sync = kind == "sync"
            held = [text for text, at in written if len(firsts) >= 2 and at < firsts[-2]]
            device = self.start()
            recalled = device.device.qvp_read("0,INlab").strip('"')
            device.signal(signal.SIGTERM)
            self.assertEqual(device.end()[0], 0)
            texts = [text for text, _ in written]
            self.assertIn(recalled, texts)
            if held:
                self.assertGreaterEqual(texts.index(recalled), texts.index(held[-1]),
                                        (recalled, held[-1], killed - written[texts.index(recalled)][1]))

    def burst(self, **disk):
        """A fresh session's device that acknowledged the rig's 36 settings
        right after SYrdy1; when the last acknowledgement came."""
        self.mount(**disk)
        device = self.start()
        drxburst.write(device.device)
        return device, time.monotonic()

    def assert_burst_at_next_start(self):
        device = self.start()
        self.assertEqual(drxburst.missing(device.device), [])
        device.signal(signal.SIGTERM)
        self.assertEqual(device.end()[0], 0)

    def test_burst_then_a_stop(self):
        device, acknowledged = self.burst()
        time.sleep(max(0.0, acknowledged + 2 - time.monotonic()))
        stopped = time.monotonic()
        device.signal(signal.SIGTERM)
        code, lines = device.end()
        self.assertEqual(code, 0, lines)
        # A few of the disk's waits (the last batch, then the journal into
        # the settings' files, some 70 here, their files then their folders,
        # 32 at once), not a few for each setting.
        syncs = self.disk.syncs(stopped, under=BANKS)
        self.assertLessEqual(waves(syncs), 20, syncs)
        self.assert_burst_at_next_start()

    def test_burst_then_a_kill(self):
        device, acknowledged = self.burst()
        time.sleep(max(0.0, acknowledged + 2 - time.monotonic()))
        device.process.kill()
        device.process.wait()
        device.kill()
        self.assert_burst_at_next_start()

    def burst_on_a_disk_that_cuts_writes(self, kill):
        """The burst on a disk whose cost grows with the bytes: 20 ms for
        each write of at most 4 KiB and for each change of a name. Its
        records hold what changed, a few writes each: killed 2 s after the
        last acknowledgement nothing is lost, and a stop then ends with 0
        after a few of the disk's waits, its records having taken a few
        dozen 4 KiB writes at most."""
        device, acknowledged = self.burst(write_ms=20, name_ms=20, cut_bytes=4096)
        time.sleep(max(0.0, acknowledged + 2 - time.monotonic()))
        stopped = time.monotonic()
        if kill:
            device.process.kill()
            device.process.wait()
            device.kill()
        else:
            device.signal(signal.SIGTERM)
            code, lines = device.end()
            self.assertEqual(code, 0, lines)
            syncs = self.disk.syncs(stopped, under=BANKS)
            self.assertLessEqual(waves(syncs), 20, syncs)
            # Its records, some 10, take a piece or a few each: one holding
            # the preset layers' 69 files whole took some 90.
            pieces = [entry for entry in self.disk.entries()
                      if entry[1] == "write" and entry[2].endswith("/SaveVarFileBank/.journal")]
            self.assertLessEqual(len(pieces), PIECES_OF_THE_BURST)
        self.assert_burst_at_next_start()

    def test_burst_then_a_kill_on_a_disk_that_cuts_writes(self):
        self.burst_on_a_disk_that_cuts_writes(kill=True)

    def test_burst_then_a_stop_on_a_disk_that_cuts_writes(self):
        self.burst_on_a_disk_that_cuts_writes(kill=False)

    def descriptions_in_place(self):
        """Until the descriptions' staged set is in place and what it
        replaced removed (each renames in the banks' folder)."""
        banks = os.path.join(self.backing, "QV_USER_INTERNAL")
        end = time.monotonic() + 60
        while (not os.path.isdir(os.path.join(banks, "SaveDimensionsFileBank")) or
               any(re.search(r"\.(new|old|erased-\d+)$", name) for name in os.listdir(banks))):
            self.assertLess(time.monotonic(), end, "the descriptions are never in place: %s" % os.listdir(banks))
            time.sleep(0.02)

    def reset_cut(self, device, before_second=None):
        """A whole-device factory reset asked for, SIGTERM, and a second
        signal (once the stop says it waits, or `before_second` s after
        the first): the exit status and the reset's lines."""
        device.device.qvp_ask("3CTfmd", "CTfmd")
        device.device.qvp_ask("1CTfar", "CTfar")
        return self.second_signal(device, before_second)

    def second_signal(self, device, before_second=None):
        device.signal(signal.SIGTERM)
        if before_second is None:
            device.wait_line("draxim: stopping: waiting for the disk")
        else:
            time.sleep(before_second)
        device.signal(signal.SIGTERM)
        if before_second is None:
            # Its last words, then the disk answers: a process whose sync
            # is held cannot end.
            device.wait_line("draxim: the factory reset ")
            self.release()
        code, lines = device.end()
        return code, [line for line in lines if RESET_LINE.match(line)], lines

    def settled_then_held(self, **hold):
        """A device whose label "before the reset" is in its bank file, the
        journal folded and the descriptions in place, then the disk's
        operations named by `hold` (mount()'s) held."""
        self.mount(hold=self.hold, **hold)
        device = self.start()
        device.label("before the reset")
        self.wait_on_disk("before the reset")
        self.wait_folded()
        self.descriptions_in_place()
        with open(self.hold, "w"):
            pass
        return device

    def assert_reset_found(self, done, label):
        device = self.start()
        self.assertEqual(device.read_label(), FACTORY_LABEL if done else '"%s"' % label)
        device.signal(signal.SIGTERM)
        self.assertEqual(device.end()[0], 0)

    def test_reset_cut_before_its_erase(self):
        # The batch before the reset's is held: the bank never reaches the
        # erase.
        self.mount(hold=self.hold, hold_under=BANKS + "SaveVarFileBank/.journal", hold_what="files")
        device = self.start()
        device.label("stored before")
        self.wait_on_disk("stored before")
        with open(self.hold, "w"):
            pass
        device.label("record written")
        self.journal_holds("record written")
        code, said, lines = self.reset_cut(device)
        self.assertEqual((code, said), (4, [RESET_NOT_DONE]), lines)
        self.assert_reset_found(False, "record written")

    def test_reset_cut_before_its_intent_is_confirmed(self):
        # Only the syncs of the banks' folder held: the reset's intent (the
        # erase of both banks, as one) is written, its sync waits, nothing
        # of it is made. The process's end keeps what it wrote: the next
        # start finishes the reset.
        device = self.settled_then_held(hold_under=BANKS.rstrip("/") + "$", hold_what="folders")
        device.device.qvp_ask("3CTfmd", "CTfmd")
        device.device.qvp_ask("1CTfar", "CTfar")
        self.wait_in_banks(lambda names: ".reset" in names, "the reset's intent is never written")
        code, said, lines = self.second_signal(device)
        self.assertEqual((code, said), (4, [RESET_UNCONFIRMED]), lines)
        self.assert_reset_found(True, "before the reset")

    def test_reset_cut_after_its_erase(self):
        # A reset that keeps the commanded preferences: its intent synced,
        # the main bank put away, the preference's file in the other bank
        # waits for its sync. The next start finds the reset done.
        device = self.settled_then_held(hold_under=BANKS + "SavePrefVarFileBank/", hold_what="files")
        device.device.qvp_ask("1PCtfc", "PCtfc")
        device.device.qvp_ask("2CTfmd", "CTfmd")
        device.device.qvp_ask("1CTfar", "CTfar")
        self.wait_in_banks(lambda names: any(name.startswith("SaveVarFileBank.erased-") for name in names),
                           "the bank is never put away")
        code, said, lines = self.second_signal(device)
        self.assertEqual((code, said), (4, [RESET_SETTINGS_DONE]), lines)
        device = self.start()
        self.assertEqual((device.read_label(), device.device.qvp_read("PUtfc")), (FACTORY_LABEL, "1"))
        device.signal(signal.SIGTERM)
        self.assertEqual(device.end()[0], 0)

    def wait_in_banks(self, found, why):
        """Until found(the names in the banks' folder, beside the disk)."""
        banks = os.path.join(self.backing, "QV_USER_INTERNAL")
        end = time.monotonic() + 60
        while not found(os.listdir(banks)):
            self.assertLess(time.monotonic(), end, "%s: %s" % (why, os.listdir(banks)))
            time.sleep(0.02)

    def test_reset_cut_soon_after_the_stop(self):
        # A second SIGTERM 0.3 s after the first, the disk slow: the stop
        # ends there, and what it says of the reset holds at the next start.
        self.mount()
        device = self.start()
        device.label("before the reset")
        self.wait_on_disk("before the reset")
        code, said, lines = self.reset_cut(device, 0.3)
        self.assertIn((code, said), [(0, []), (4, [RESET_NOT_DONE]), (4, [RESET_UNCONFIRMED]),
                                     (4, [RESET_SETTINGS_DONE])], lines)
        self.assert_reset_found(said != [RESET_NOT_DONE], "before the reset")

    def label_with_its_file_held(self, text):
        """A device whose label, written once and filed, is written again as
        `text` while the syncs of the label's own file are held."""
        self.mount(hold=self.hold, hold_under=BANKS + "SaveVarFileBank/xDEV_LABEL__", hold_what="files")
        device = self.start()
        device.label("stored before")
        self.wait_on_disk("stored before")
        self.wait_folded()
        with open(self.hold, "w"):
            pass
        device.label(text)
        return device

    def killed_session_copied(self, copy_folder):
        """The label's batch is in the journal, its own file not made yet
        (the disk holds the fold's file syncs), and the device is killed:
        the session's folder copied whole by `copy_folder(source, copy)`
        starts with the label and leaves it in its bank file, whatever
        times the copy gave the files."""
        device = self.label_with_its_file_held("only in the journal")
        self.journal_holds("only in the journal")
        device.process.kill()
        copy = os.path.join(self.root, "copy")
        copy_folder(self.backing, copy)
        self.release()
        device.process.wait()
        device.kill()
        self.assertFalse(label_stored(copy, "only in the journal"))
        self.assertTrue(label_stored(copy, "stored before"))
        self.folder = copy
        self.assert_label_at_next_start("only in the journal")
        self.assertTrue(label_stored(copy, "only in the journal"))
        self.assertFalse(os.path.exists(os.path.join(copy, "QV_USER_INTERNAL", "SaveVarFileBank", ".journal")))

    def test_killed_session_copied_keeps_its_journal(self):
        # Hidden files too, with their times (as the launcher's duplicate
        # and export take it, or `cp -a`).
        self.killed_session_copied(lambda source, copy: shutil.copytree(source, copy, symlinks=True))

    def test_killed_session_copied_with_new_times_keeps_its_journal(self):
        # `cp -r`: each file the time it was copied, in the folder's order.
        self.killed_session_copied(lambda source, copy: subprocess.run(["cp", "-r", source, copy], check=True))

    def test_killed_session_copied_then_touched_keeps_its_journal(self):
        # Every bank file newer than the journal, as a restore or `touch`
        # leaves them.
        def copy_then_touch(source, copy):
            subprocess.run(["cp", "-a", source, copy], check=True)
            later = time.time() + 60
            for top, _, files in os.walk(os.path.join(copy, "QV_USER_INTERNAL")):
                for name in files:
                    if not name.startswith("."):
                        os.utime(os.path.join(top, name), (later, later))
        self.killed_session_copied(copy_then_touch)

    def test_journal_damaged_in_its_middle_is_said(self):
        # A killed session's journal whose first record is damaged, a whole
        # one after it: the start says so on its standard error (what is
        # left out, where the journal is put aside), reads what the files
        # hold, and a clean stop removes what it put aside.
        device = self.label_with_its_file_held("only in the journal")
        self.journal_holds("only in the journal")
        device.process.kill()
        self.release()
        device.process.wait()
        device.kill()
        bank = os.path.join(self.backing, "QV_USER_INTERNAL", "SaveVarFileBank")
        whole = self.journal()
        damaged = bytearray(whole)
        damaged[len(whole) // 2] ^= 0x40
        with open(os.path.join(bank, ".journal"), "wb") as f:
            f.write(bytes(damaged) + whole)
        device = self.start()
        journal = os.path.join(self.folder, "QV_USER_INTERNAL", "SaveVarFileBank", ".journal")
        self.assertEqual(device.wait_line(DAMAGED), "draxim: the store's log %s is damaged at byte 0: 1 later record is "
                         "left out (they hold xDEV_LABEL); kept as %s.damaged until a stop that stores every "
                         "setting" % (journal, journal))
        self.assertEqual(device.read_label(), '"stored before"')
        self.assertTrue(os.path.exists(os.path.join(bank, ".journal.damaged")))
        device.signal(signal.SIGTERM)
        code, lines = device.end()
        self.assertEqual(code, 0, lines)
        self.assertFalse(os.path.exists(os.path.join(bank, ".journal.damaged")))
        device = self.start()
        device.signal(signal.SIGTERM)
        code, lines = device.end()
        self.assertEqual((code, [line for line in lines if line.startswith(DAMAGED)]), (0, []), lines)

    def fold_that_fails(self):
        """A device whose label's own file syncs fail (EIO) once its record
        is in the journal: the fold cannot write its file, the record is
        synced. Returns the device and the file whose presence fails them."""
        failing = os.path.join(self.root, "fail")
        self.addCleanup(lambda: os.path.exists(failing) and os.unlink(failing))
        self.mount(fail=failing, hold_under=BANKS + "SaveVarFileBank/xDEV_LABEL__", hold_what="files")
        device = self.start()
        device.label("stored before")
        self.wait_on_disk("stored before")
        self.wait_folded()
        with open(failing, "w"):
            pass
        device.label("kept in the log")
        self.assertTrue(device.wait_line(FAILED).endswith(": Input/output error"), device.lines)
        return device, failing

    def test_fold_that_fails_keeps_its_settings_in_the_log(self):
        # The stop says the label is kept in the store's log, with the
        # reason, and ends with 0; the next start copies it into its file.
        device, failing = self.fold_that_fails()
        device.signal(signal.SIGTERM)
        code, lines = device.end()
        os.unlink(failing)
        self.assertEqual(code, 0, lines)
        kept = [KEPT.match(line) for line in lines if KEPT.match(line)]
        self.assertEqual([(match.group(1), match.group(2)) for match in kept], [("1", "Input/output error")], lines)
        self.assertEqual([line for line in lines if UNSTORED.match(line)], [], lines)
        self.assertFalse(label_stored(self.backing, "kept in the log"))
        self.assert_label_at_next_start("kept in the log")
        self.assertTrue(label_stored(self.backing, "kept in the log"))

    def test_log_of_a_removed_session_keeps_nothing(self):
        # The same, then the session folder removed while the device runs:
        # the log went with it, so the label is not "kept in the store's
        # log"; the stop says it could not be stored and ends with 4.
        device, _ = self.fold_that_fails()
        # Again while the device's retried fold makes a file in a folder
        # the removal emptied (rm -rf then says "Directory not empty").
        end = time.monotonic() + 30
        while os.path.exists(self.folder):
            self.assertLess(time.monotonic(), end, os.listdir(self.folder))
            shutil.rmtree(self.folder, ignore_errors=True)
        device.signal(signal.SIGTERM)
        code, lines = device.end()
        self.assertEqual(([line for line in lines if KEPT.match(line)], code), ([], 4), lines)
        self.assertEqual(len([line for line in lines if UNSTORED.match(line)]), 1, lines)

    def test_second_signal_ends_a_stop_that_waits(self):
        device = self.holding_disk("record written")
        device.signal(signal.SIGTERM)
        waiting = device.wait_line(STOPPING)
        self.assertGreaterEqual(int(waiting.group(1)), 1)
        self.assertEqual(waiting.group(2), os.path.join(self.folder, "QV_USER_INTERNAL"))
        device.signal(signal.SIGINT)
        cut = device.wait_line(CUT_SHORT)
        self.assertGreaterEqual(int(cut.group(1)), 1)
        self.assertEqual(cut.group(2), os.path.join(self.folder, "QV_USER_INTERNAL", "SaveVarFileBank"))
        # The process goes once the kernel gives its sync back (a write in
        # flight on a disk that does not answer holds any process).
        self.release()
        code, lines = device.end()
        self.assertEqual(code, 4, lines)
        self.assertEqual(len([line for line in lines if CUT_SHORT.match(line)]), 1, lines)
        # The label's record was whole: the process's end does not take it.
        self.assertEqual(len([line for line in lines if IN_PLACE.match(line)]), 1, lines)
        self.assert_label_at_next_start("record written")

    def test_second_signal_ends_a_stop_that_files_the_journal(self):
        # Only the syncs of the label's own file held: its record is in the
        # journal, synced; the stop waits to copy it into its file, says so
        # with its count, and a second signal loses nothing.
        device = self.label_with_its_file_held("in the journal")
        # The fold under way (its file written, its sync held): the record's
        # own sync had answered before it began.
        banks = os.path.join(self.backing, "QV_USER_INTERNAL", "SaveVarFileBank")
        end = time.monotonic() + 60
        while not any(re.search(r"\.json\.tmp-", name) for folder in os.listdir(banks)
                      if folder.startswith("xDEV_LABEL__") for name in os.listdir(os.path.join(banks, folder))):
            self.assertLess(time.monotonic(), end, "the journal is never filed")
            time.sleep(0.02)
        device.signal(signal.SIGTERM)
        filing = device.wait_line(FILING)
        self.assertEqual((filing.group(1), filing.group(2)), ("1", os.path.join(self.folder, "QV_USER_INTERNAL")))
        device.signal(signal.SIGINT)
        self.release()
        code, lines = device.end()
        self.assertEqual(code, 0, lines)
        self.assertEqual([line for line in lines if CUT_SHORT.match(line) or IN_PLACE.match(line)], [], lines)
        self.assert_label_at_next_start("in the journal")

    def test_second_signal_says_a_setting_in_place_may_not_be_stored(self):
        # Only the bank journal's syncs held: the batch's record is written
        # whole, its sync waits.
        self.mount(hold=self.hold, hold_under=BANKS + "SaveVarFileBank/.journal", hold_what="files")
        device = self.start()
        with open(self.hold, "w"):
            pass
        device.label("in place")
        self.journal_holds("in place")
        device.signal(signal.SIGTERM)
        device.wait_line(STOPPING)
        device.signal(signal.SIGINT)
        said = device.wait_line(IN_PLACE)
        self.assertEqual((said.group(1), said.group(2)),
                         ("1", os.path.join(self.folder, "QV_USER_INTERNAL", "SaveVarFileBank")))
        self.release()
        code, lines = device.end()
        # In place: not counted as lost, the stop's own status.
        self.assertEqual(code, 0, lines)
        self.assertEqual([line for line in lines if CUT_SHORT.match(line)], [], lines)
        self.assert_label_at_next_start("in place")

    def test_first_signal_of_a_requested_stop_ends_nothing(self):
        device = self.holding_disk("stored at the stop")
        device.device.qvp.sendall(b"2SHsre\n")
        device.wait_line(STOPPING)
        device.signal(signal.SIGTERM)
        # The next word on the stop is that it waits, never that it was cut.
        said = device.wait_line(re.compile("|".join((STOPPING.pattern, CUT_SHORT.pattern))))
        self.assertRegex(said.group(0), STOPPING, device.lines)
        self.release()
        code, lines = device.end()
        self.assertEqual(code, 0, lines)
        self.assertEqual([line for line in lines if CUT_SHORT.match(line)], [], lines)
        self.assert_label_at_next_start("stored at the stop")


def main():
    code = drxslowdisk.in_mount_namespace(__file__, sys.argv[1:], MARKER)
    if code is not None:
        return code
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
