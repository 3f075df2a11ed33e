"""Stored settings while the session's folder cannot take them, against the
real draxim on a small file system of its own (a tmpfs in a private mount
namespace: the test runs itself under `unshare -m` as root, `unshare -Urm`
as an ordinary user).

- Full disk: the label stored before the disk filled is read back after
  it; the failure is said once, the stop ends with 4 naming how many
  settings are unstored; with room again the store is said to work again
  and the stop ends with 0, the newer label kept.
- Read-only: the same, the folder remounted read-only while it runs.
- Removed: the session folder removed while it runs is said, the stop ends
  with 4 and the folder is not made again, nor by the usage counters at
  the minutes that follow (the device's wall clock run 60 times faster
  with libfaketime: a minute a second, its waits and timers as they are).
"""

import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

from drxports import free_port  # noqa: E402
from drxrunning import TIMEOUT, Draxim, holds, label_files, missing_tool, wait_stored  # noqa: E402
from drxsession import PORT_KEYS, put_idle_web_server, temp_root, write_settings  # noqa: E402

IN_NAMESPACE = "DRX_STORE_FAILURES_NS"
FAILED = "draxim: cannot store settings in "
STORED_AGAIN = "draxim: settings stored again in "
UNSTORED = re.compile(r"^draxim: (\d+) settings? could not be stored in (.+): (.+)$")


def run(*command):
    subprocess.run(command, check=True, stdin=subprocess.DEVNULL)


def remount(path, mode):
    """The mount at path remounted read-only or read-write. A read-only
    remount is refused as busy while a write of the device is under way on
    it: tried again until that write is over (bounded)."""
    deadline = time.monotonic() + TIMEOUT
    while True:
        done = subprocess.run(["mount", "-o", "remount,bind," + mode, path], stdin=subprocess.DEVNULL,
                              capture_output=True, text=True)
        if done.returncode == 0:
            return
        if "busy" not in done.stderr or time.monotonic() > deadline:
            raise AssertionError("mount -o remount,bind,%s %s: %s" % (mode, path, done.stderr.strip()))
        time.sleep(0.01)


def error_trace(folder):
    """The text of the session's error trace files."""
    text = ""
    for top, folders, files in os.walk(folder):
        for name in files:
            if name.startswith("CURRENT_ERROR"):
                with open(os.path.join(top, name), encoding="utf-8", errors="replace") as f:
                    text += f.read()
    return text


class StoreFailures(unittest.TestCase):

    def setUp(self):
        base = tempfile.mkdtemp(prefix="store-", dir=temp_root())
        self.addCleanup(shutil.rmtree, base, True)
        self.home = os.path.join(base, "home")
        os.makedirs(os.path.join(self.home, "tmp"), mode=0o700)
        self.disk = os.path.join(base, "disk")
        os.mkdir(self.disk)
        self.folder = os.path.join(self.disk, "session")
        self.ports = {key: free_port() for key in PORT_KEYS}

    def banks_mount(self):
        """The session's banks folder on a bind mount of its own, made before
        the device starts: the device keeps its folders open from its start,
        so that what it does follows the folders it holds, and a read-only
        remount of that mount reaches them (the device's session lock, open
        for writing on the disk's own mount, would keep the whole disk from
        a read-only remount)."""
        banks = os.path.join(self.folder, "QV_USER_INTERNAL")
        os.makedirs(banks, exist_ok=True)
        run("mount", "--bind", banks, banks)
        self.addCleanup(subprocess.run, ["umount", "-l", banks])

    def banks_read_only(self, on):
        """The session's banks folder made read-only or writable again."""
        remount(os.path.join(self.folder, "QV_USER_INTERNAL"), "ro" if on else "rw")

    def mount(self, size):
        run("mount", "-t", "tmpfs", "-o", "size=%s,mode=0700" % size, "tmpfs", self.disk)
        self.addCleanup(subprocess.run, ["umount", "-l", self.disk])
        os.mkdir(self.folder, 0o700)
        write_settings(self.folder, self.ports)
        put_idle_web_server(self.folder)

    def start(self, env=None):
        return Draxim(self.folder, self.home, self.ports, env)

    def fill(self):
        """Fills the disk; the filler's path."""
        filler = os.path.join(self.disk, "filler")
        with open(filler, "wb", buffering=0) as f:
            for chunk in (1 << 20, 4096, 1):
                try:
                    while True:
                        f.write(b"\0" * chunk)
                except OSError as error:
                    self.assertEqual(error.errno, errno.ENOSPC)
        return filler

    def assert_unstored(self, code, lines, reason):
        self.assertEqual(code, 4, lines)
        failed = [line for line in lines if line.startswith(FAILED)]
        self.assertEqual(len(failed), 1, lines)
        self.assertTrue(failed[0].endswith(": " + reason), failed[0])
        counts = [UNSTORED.match(line) for line in lines if UNSTORED.match(line)]
        self.assertEqual(len(counts), 1, lines)
        self.assertGreaterEqual(int(counts[0].group(1)), 1)
        self.assertEqual(counts[0].group(3), reason)

    def assert_stored_again(self, device, text, traced=True):
        """Storing works again: said once, the stop ends with 0, the label
        kept; both said in the error trace too when `traced` (its files lie
        in the session folder: a read-only one cannot take them)."""
        device.wait_line(STORED_AGAIN)
        code, lines = device.stop()
        self.assertEqual(code, 0, lines)
        self.assertEqual(len([line for line in lines if line.startswith(FAILED)]), 1, lines)
        self.assertEqual(len([line for line in lines if line.startswith(STORED_AGAIN)]), 1, lines)
        if traced:
            trace = error_trace(self.folder)
            self.assertIn(FAILED[len("draxim: "):], trace)
            self.assertIn(STORED_AGAIN[len("draxim: "):], trace)
        device = self.start()
        self.assertEqual(device.read_label(), '"%s"' % text)
        self.assertEqual(device.stop()[0], 0)

    def test_full_disk(self):
        self.mount("32m")
        device = self.start()
        device.label("before the fill")
        code, lines = device.stop()
        self.assertEqual(code, 0, lines)

        device = self.start()
        filler = self.fill()
        for n in range(30):
            device.label("during the fill %d" % n)
        device.wait_line(FAILED)
        self.assert_unstored(*device.stop(), "No space left on device")
        files = label_files(self.folder)
        self.assertEqual(len(files), 1, files)
        self.assertTrue(holds(list(files.values())[0], "before the fill"), files)

        os.unlink(filler)
        device = self.start()
        self.assertEqual(device.read_label(), '"before the fill"')
        filler = self.fill()
        device.label("after the fill")
        device.wait_line(FAILED)
        os.unlink(filler)
        self.assert_stored_again(device, "after the fill")

    def test_read_only_folder(self):
        self.mount("32m")
        self.banks_mount()
        device = self.start()
        device.label("writable")
        wait_stored(self.folder, "writable")
        self.banks_read_only(True)
        device.label("read-only")
        device.wait_line(FAILED)
        self.assert_unstored(*device.stop(), "Read-only file system")

        self.banks_read_only(False)
        device = self.start()
        self.assertEqual(device.read_label(), '"writable"')
        self.banks_read_only(True)
        device.label("writable again")
        device.wait_line(FAILED)
        self.banks_read_only(False)
        self.assert_stored_again(device, "writable again", traced=False)

    def remove_folder(self):
        # Taken away at once, then removed where it went: a tree removed file
        # by file races the device's writes into its folders, and on a busy
        # machine the start's stream of files outlasts any number of tries.
        gone = self.folder + ".removed"
        os.rename(self.folder, gone)
        for _ in range(100):
            shutil.rmtree(gone, ignore_errors=True)
            if not os.path.exists(gone):
                break
        self.assertFalse(os.path.exists(self.folder))

    def test_removed_folder(self):
        self.mount("32m")
        device = self.start()
        device.label("kept")
        wait_stored(self.folder, "kept")
        self.remove_folder()
        device.label("nowhere")
        device.wait_line(FAILED)
        self.assert_unstored(*device.stop(), "No such file or directory")
        self.assertFalse(os.path.exists(self.folder), os.listdir(self.disk))

    def test_removed_folder_at_the_minutes(self):
        library = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
        if not os.path.exists(library):
            missing_tool(self, "libfaketime", "Debian's faketime runs the device's minutes faster")
        self.mount("32m")
        device = self.start({"LD_PRELOAD": library, "FAKETIME": "+0 x60", "FAKETIME_DONT_FAKE_MONOTONIC": "1",
                             "DONT_FAKE_MONOTONIC": "1", "FAKETIME_NO_CACHE": "1"})
        self.addCleanup(device.kill)
        counter = os.path.join(self.folder, "QV_INTERNAL", "DeviceCounter", "DeviceCounterCurrent.ini")
        self.assertTrue(os.path.exists(counter))

        def minutes():
            device.device.qvp_ask("1DCrfh", "DCrfh")
            return int(device.device.qvp_read("0,DCtus"))

        def after(count):
            """Until the device has counted `count` more minutes."""
            start = minutes()
            end = time.monotonic() + TIMEOUT
            while minutes() < start + count:
                if time.monotonic() > end:
                    raise AssertionError("the device counted no %d minutes within %d s" % (count, TIMEOUT))
                time.sleep(0.05)

        # The counters are written while the folder is there...
        after(2)
        self.remove_folder()
        # ...and nothing makes it again, minute after minute.
        after(3)
        self.assertFalse(os.path.exists(self.folder), os.listdir(self.disk))
        device.label("nowhere")
        device.wait_line(FAILED)
        self.assert_unstored(*device.stop(), "No such file or directory")
        self.assertFalse(os.path.exists(self.folder), os.listdir(self.disk))


def main():
    if os.environ.get(IN_NAMESPACE) != "1":
        # A mount namespace of its own: the tmpfs and its remounts are the
        # test's alone and go with it.
        unshare = shutil.which("unshare")
        if unshare is None:
            print("test_store_failures: unshare (util-linux) is missing", file=sys.stderr)
            return 1
        flags = ["-m"] if os.geteuid() == 0 else ["-Urm"]
        env = dict(os.environ, **{IN_NAMESPACE: "1"})
        code = subprocess.call([unshare] + flags + [sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                               env=env)
        if code != 0:
            print("test_store_failures: the run under `unshare %s` ended with %d" % (" ".join(flags), code),
                  file=sys.stderr)
        return code
    unittest.main(argv=[sys.argv[0]] + sys.argv[1:])
    return 0


if __name__ == "__main__":
    sys.exit(main())
