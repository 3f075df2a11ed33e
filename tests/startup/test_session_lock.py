"""One device a session folder, whatever becomes of its lock file, against
the real draxim:

- While a device runs, its `draxim.lock` removed, or replaced by another
  file renamed over it, and a second device started on the folder. The
  second is refused (255, "<folder> is in use by process <pid>") and the
  first keeps every write; the lock file comes back locked by the first
  device (F_GETLK, as the launcher reads it) with its process id in it (a
  removed one is put back by the refused start).
- A running session's folder removed (rm -rf) or moved to another file
  system (mv): either ends on its first try, the device making nothing in
  the folder meanwhile.
"""

import fcntl
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

from drxports import free_port  # noqa: E402
import showready  # noqa: E402
from drxsession import DRAXIM, PORT_KEYS, private_env, put_idle_web_server, temp_root, write_settings  # noqa: E402

# Bounds for a loaded machine; every wait ends as soon as what it waits for comes.
TIMEOUT = 120


def lock_holder(path):
    """The process holding a write-excluding lock on the file, as the
    launcher asks (F_GETLK for a write lock over the whole file); 0 when
    none or no file."""
    try:
        fd = os.open(path, os.O_RDONLY)
    except FileNotFoundError:
        return 0
    try:
        asked = struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
        kind, _, _, _, pid = struct.unpack("hhqqi4x", fcntl.fcntl(fd, fcntl.F_GETLK, asked))
        return 0 if kind == fcntl.F_UNLCK else pid
    finally:
        os.close(fd)


def clear_of_the_minute():
    """Waits, when the clock is near a new minute, for it to be well past:
    the device stores its usage counters as each minute of the clock
    begins (a file made in the session folder), which a removal under way
    then meets ("Directory not empty"), as rm or mv run by hand would."""
    second = time.time() % 60
    if not 3 <= second <= 50:
        time.sleep((63 - second) % 60)


class SessionLock(unittest.TestCase):

    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="lock-", dir=temp_root())
        self.addCleanup(shutil.rmtree, self.base, True)
        self.home = os.path.join(self.base, "home")
        os.makedirs(os.path.join(self.home, "tmp"), mode=0o700)
        self.folder = os.path.join(self.base, "session")
        os.mkdir(self.folder, 0o700)
        put_idle_web_server(self.folder)
        self.lock = os.path.join(self.folder, "draxim.lock")

    def start(self):
        """A draxim on the folder, on ports of its own (as a second
        settings.ini would give them), and its QVP and QVJ ports."""
        ports = {key: free_port() for key in PORT_KEYS}
        write_settings(self.folder, ports)
        process = subprocess.Popen([DRAXIM, self.folder + "/"], env=private_env(self.home), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=self.home)
        self.addCleanup(self.reap, process)
        return process, ports

    def reap(self, process):
        if process.poll() is None:
            process.kill()
        process.communicate()

    def device(self, process, ports):
        device = showready.Device(ports["QVP_INT_PORT"], ports["QVJ_INT_PORT"])
        device.wait_ready(TIMEOUT, alive=lambda: process.poll() is None)
        return device

    def refused(self, pid):
        """A second draxim on the folder ends with 255 naming the first; one
        that starts serving instead fails the test at once."""
        second, ports = self.start()
        end = time.monotonic() + TIMEOUT
        while second.poll() is None:
            if time.monotonic() > end:
                self.fail("the second draxim neither ended nor served within %d s" % TIMEOUT)
            try:
                device = showready.Device(ports["QVP_INT_PORT"], ports["QVJ_INT_PORT"])
                device.connect(0.2, alive=lambda: second.poll() is None)
            except Exception:
                continue
            device.close()
            if second.poll() is None:
                self.fail("a second draxim runs on the folder of process %d" % pid)
        _, err = second.communicate(timeout=TIMEOUT)
        self.assertEqual((second.returncode, err.decode("utf-8", "replace")),
                         (255, "draxim: %s is in use by process %d\n" % (self.folder, pid)))

    def held_again(self, pid):
        """Until the lock file is there again, locked by pid and naming it."""
        end = time.monotonic() + TIMEOUT
        while lock_holder(self.lock) != pid:
            if time.monotonic() > end:
                self.fail("draxim.lock not locked by %d again within %d s" % (pid, TIMEOUT))
            time.sleep(0.02)
        with open(self.lock) as f:
            self.assertEqual(f.read(), "%d\n" % pid)

    def test_lock_file_removed_or_replaced(self):
        first, ports = self.start()
        device = self.device(first, ports)
        self.assertEqual(lock_holder(self.lock), first.pid)
        device.qvp_ask('"kept by the first"DVlab', "DVlab")

        os.unlink(self.lock)
        self.refused(first.pid)
        self.held_again(first.pid)
        device.qvp_ask('3,"removed"INlab', "INlab3,")

        other = os.path.join(self.folder, "draxim.lock.new")
        with open(other, "w") as f:
            f.write("not a device\n")
        os.rename(other, self.lock)
        self.refused(first.pid)
        self.held_again(first.pid)
        device.qvp_ask('4,"replaced"INlab', "INlab4,")

        device.close()
        first.send_signal(signal.SIGTERM)
        _, err = first.communicate(timeout=TIMEOUT)
        self.assertEqual((first.returncode, err), (0, b""))
        self.assertEqual(lock_holder(self.lock), 0)

        # Every write of the first is kept; the session is free again.
        again, ports = self.start()
        device = self.device(again, ports)
        self.assertEqual((device.qvp_ask("DVlab", "DVlab"), device.qvp_ask("3,INlab", "INlab3,"),
                          device.qvp_ask("4,INlab", "INlab4,")),
                         ('DVlab"kept by the first"', 'INlab3,"removed"', 'INlab4,"replaced"'))
        device.close()
        again.send_signal(signal.SIGTERM)
        _, err = again.communicate(timeout=TIMEOUT)
        self.assertEqual((again.returncode, err), (0, b""))

    def running_session(self):
        """A device on the folder whose banks hold a few settings, once it
        has nothing left to write (its journal folded, its descriptions in
        place): a removal meets only what it keeps making of itself."""
        process, ports = self.start()
        device = self.device(process, ports)
        for n in range(4):
            device.qvp_ask('%d,"to be removed"INlab' % n, "INlab%d," % n)
        device.close()
        banks = os.path.join(self.folder, "QV_USER_INTERNAL")
        journal = os.path.join(banks, "SaveVarFileBank", ".journal")
        end = time.monotonic() + TIMEOUT
        while ((os.path.exists(journal) and os.path.getsize(journal) > 0) or
               not os.path.isdir(os.path.join(banks, "SaveDimensionsFileBank")) or
               any(re.search(r"\.(new|old|erased-\d+)$", name) for name in os.listdir(banks))):
            self.assertLess(time.monotonic(), end, "the device never ends its writes: %s" % os.listdir(banks))
            time.sleep(0.02)
        return process

    def other_file_system(self):
        """A folder on another file system than the session's, or None."""
        for root in ("/dev/shm", os.path.expanduser("~")):
            if os.path.isdir(root) and os.access(root, os.W_OK) and os.stat(root).st_dev != os.stat(self.base).st_dev:
                folder = tempfile.mkdtemp(prefix="lock-moved-", dir=root)
                self.addCleanup(shutil.rmtree, folder, True)
                return folder
        return None

    def test_running_session_removed_or_moved(self):
        elsewhere = self.other_file_system()
        cases = [("rm", lambda: ["rm", "-rf", self.folder])]
        if elsewhere is not None:
            cases.append(("mv", lambda: ["mv", self.folder, os.path.join(elsewhere, "moved")]))
        for name, command in cases:
            with self.subTest(name):
                if not os.path.isdir(self.folder):
                    os.mkdir(self.folder, 0o700)
                    put_idle_web_server(self.folder)
                process = self.running_session()
                # First, its lock file alone: the device does not make it
                # again, so the whole folder's removal that follows ends.
                os.unlink(self.lock)
                clear_of_the_minute()
                done = subprocess.run(command(), capture_output=True, stdin=subprocess.DEVNULL, timeout=TIMEOUT)
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertFalse(os.path.exists(self.folder))
                self.assert_stop_after_removal(process)
                self.assertFalse(os.path.exists(self.folder))
                if name == "mv":
                    moved = os.path.join(elsewhere, "moved")
                    self.assertFalse(os.path.exists(os.path.join(moved, "draxim.lock")))
                    self.assertTrue(os.path.isdir(os.path.join(moved, "QV_USER_INTERNAL")))

    def test_running_session_removed_at_once(self):
        # rm -rf as a person types it, the lock file among the rest.
        process = self.running_session()
        clear_of_the_minute()
        done = subprocess.run(["rm", "-rf", self.folder], capture_output=True, stdin=subprocess.DEVNULL,
                              timeout=TIMEOUT)
        self.assertEqual((done.returncode, done.stderr), (0, b""))
        self.assertFalse(os.path.exists(self.folder))
        self.assert_stop_after_removal(process)

    def assert_stop_after_removal(self, process):
        """The stop of a device whose folder was removed: what it says is
        only of its stores (a setting stored while the folder went, one that
        could not be), 4 when one could not be stored, else 0."""
        process.send_signal(signal.SIGTERM)
        _, err = process.communicate(timeout=TIMEOUT)
        lines = err.decode("utf-8", "replace").splitlines()
        said = re.compile(r"^draxim: (cannot store settings in|settings stored again in|the store's log in|"
                          r"\d+ settings? could not be stored in) ")
        self.assertEqual([line for line in lines if not said.match(line)], [], lines)
        lost = [line for line in lines if re.match(r"^draxim: \d+ settings? could not be stored in ", line)]
        self.assertEqual(process.returncode, 4 if lost else 0, lines)

if __name__ == "__main__":
    unittest.main()
