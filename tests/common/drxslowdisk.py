"""A slow disk for the tests and benchmarks of what the device stores: the
project's FUSE pass-through (tests/common/slowdisk.cpp, built as
build/tests/slowdisk) over a folder of the caller's, mounted in a private
mount namespace that the calling script enters first (`unshare -m` as root,
`unshare -Urm` as an ordinary user)."""

import os
import re
import shutil
import subprocess
import sys
import time

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("DRX_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
SLOWDISK = os.path.join(BUILD_DIR, "tests", "slowdisk")


def in_mount_namespace(script, argv, marker):
    """None once the calling script runs in a mount namespace of its own;
    otherwise runs `script` again in one (its environment marked with
    `marker`) and returns its exit status."""
    if os.environ.get(marker) == "1":
        return None
    unshare = shutil.which("unshare")
    if unshare is None:
        print("%s: unshare (util-linux) is missing" % os.path.basename(script), file=sys.stderr)
        return 1
    flags = ["-m"] if os.geteuid() == 0 else ["-Urm"]
    env = dict(os.environ, **{marker: "1"})
    code = subprocess.call([unshare] + flags + [sys.executable, os.path.abspath(script)] + argv, env=env)
    if code != 0:
        print("%s: the run under `unshare %s` ended with %d" % (os.path.basename(script), " ".join(flags), code),
              file=sys.stderr)
    return code


class SlowDisk:
    """The pass-through mounted at `root`/disk over `root`/backing: each
    sync (fsync, fdatasync, a folder's fsync) waits sync_ms, each write
    write_ms (each piece of at most cut_bytes, when given), each change of
    a name name_ms; with `hold` (a file outside
    the mount) a sync under `hold_under` waits for as long as that file
    exists (with `hold_what` "files" or "folders", only theirs; a
    `hold_under` ending with "$" is that path alone); with `fail` (a file
    outside the mount) those syncs fail with EIO while that file exists. Every
    delayed operation is logged, timed on the monotonic clock
    (time.monotonic)."""

    def __init__(self, root, sync_ms, write_ms=0, name_ms=0, hold=None, hold_under=None, timeout=60,
                 hold_what="all", fail=None, cut_bytes=0):
        self.backing = os.path.join(root, "backing")
        self.mount = os.path.join(root, "disk")
        self.log = os.path.join(root, "slowdisk.log")
        for folder in (self.backing, self.mount):
            os.makedirs(folder, exist_ok=True)
        command = [SLOWDISK, self.backing, self.mount, "--sync-ms", str(sync_ms), "--write-ms", str(write_ms),
                   "--name-ms", str(name_ms), "--cut-bytes", str(cut_bytes), "--log", self.log]
        if hold is not None:
            command += ["--hold", hold]
        if fail is not None:
            command += ["--fail", fail]
        if hold_under is not None:
            command += ["--hold-under", hold_under]
        command += ["--hold-what", hold_what]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        end = time.monotonic() + timeout
        line = self.process.stdout.readline()
        if line.strip() != b"slowdisk: mounted" or time.monotonic() > end:
            self.close()
            raise RuntimeError("slowdisk did not mount: %r" % line)

    def entries(self):
        """The operations delayed so far: (time, kind, path in the mount)."""
        with open(self.log) as f:
            lines = f.read().splitlines()
        entries = []
        for line in lines:
            stamp, kind, path = line.split(" ", 2)
            entries.append((float(stamp), kind, path))
        return entries

    def syncs(self, start, end=float("inf"), under="/"):
        """The syncs begun from `start` to before `end` on paths under `under`."""
        return [e for e in self.entries() if e[1] == "sync" and start <= e[0] < end and e[2].startswith(under)]

    def first_name(self, pattern, start):
        """When the first name change matching `pattern` began from `start`."""
        for stamp, kind, path in self.entries():
            if kind == "name" and stamp >= start and re.search(pattern, path):
                return stamp
        return None

    def close(self):
        subprocess.run(["umount", "-l", self.mount], stdin=subprocess.DEVNULL, capture_output=True)
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        if self.process.stdout:
            self.process.stdout.close()


def missing():
    """Why the slow disk cannot be had here; None when it can."""
    if not os.path.exists(SLOWDISK):
        return "%s is not built (Debian's libfuse3-dev is missing)" % SLOWDISK
    if not os.path.exists("/dev/fuse"):
        return "/dev/fuse is missing"
    return None
