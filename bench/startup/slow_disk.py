"""The device on a slow disk: a fresh session on the project's FUSE
pass-through (tests/common/slowdisk.cpp) that waits per sync, per write and
per change of a name, in a private mount namespace.

    python3 bench/startup/slow_disk.py [--sync-ms 50] [--write-ms 20] [--name-ms 20]
                                       [--runs 3] [--draxim PATH] [--stand-in] [--held-wait 30]

Each run, on two new sessions of one slow disk. The first: exec to SYrdy1,
a label written right after SYrdy1 from its echo to its file under its name
made durable (the end of its folder's sync after the change of name; the
backing folder read directly) and the syncs begun in the banks' folder
meanwhile, then its stop. The second: a stop (SIGTERM to the end of the
process) right after a label's echo and its syncs; a second start, that
label read back, a label written once the banks exist and the second stop;
then a third start whose stop finds the disk holding the settings' syncs:
the time to the line that says what the stop waits for, a second signal
(SIGINT) and the time to the line with the count, and the exit status once
the disk answers again. Prints each run and the medians. --draxim runs
another build (an older tree's, to compare): where it says nothing, "none"
after --held-wait s."""

import argparse
import queue
import re
import signal
import os
import shutil
import statistics
import sys
import tempfile
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

import drxrunning  # noqa: E402
import drxslowdisk  # noqa: E402
from drxports import free_port  # noqa: E402
from drxrunning import Draxim, wait_stored  # noqa: E402
from drxsession import DRAXIM, PORT_KEYS, copy_resources, put_idle_web_server, temp_root, write_settings  # noqa: E402

MARKER = "DRX_SLOW_DISK_BENCH_NS"
# An older build on a slow disk takes minutes where the tests' bound is 120 s.
drxrunning.TIMEOUT = 1800
LABEL_FOLDER = r"/%s/QV_USER_INTERNAL/SaveVarFileBank/xDEV_LABEL__\d+"
STOPPING = re.compile(r"^draxim: stopping: waiting for the disk to store (\d+) settings? in ")
CUT_SHORT = re.compile(r"^draxim: (\d+) settings? could not be stored in .*: the stop was ended by a second signal$")


class Run:
    """A session folder `name` on the slow disk."""

    def __init__(self, draxim, disk, home, ports, name):
        self.draxim = draxim
        self.disk = disk
        self.home = home
        self.ports = ports
        self.name = name
        self.folder = os.path.join(disk.mount, name)
        self.banks = "/%s/QV_USER_INTERNAL/" % name
        self.label_folder = LABEL_FOLDER % name

    def start(self):
        began = time.monotonic()
        self.running = Draxim(self.folder, self.home, self.ports, draxim=self.draxim)
        return time.monotonic() - began

    def label(self, text):
        """The time from the label's echo to its file under its name made
        durable (the end of its folder's sync after the change of name), and
        the syncs begun in the banks' folder meanwhile."""
        echoed = self.running.label(text)
        wait_stored(os.path.join(self.disk.backing, self.name), text)
        named = self.disk.first_name(self.label_folder + r"/\d+\.json$", echoed)
        end = time.monotonic() + 60
        while True:
            synced = [e[0] for e in self.disk.syncs(named) if re.fullmatch(self.label_folder, e[2])]
            if synced or time.monotonic() > end:
                break
            time.sleep(0.01)
        durable = synced[0] + self.disk_sync_s if synced else float("nan")
        return durable - echoed, len(self.disk.syncs(echoed, durable, self.banks))

    def stop(self):
        began = time.monotonic()
        code, lines = self.running.stop()
        took = time.monotonic() - began
        return code, took, len(self.disk.syncs(began, under=self.banks)), lines

    def line_within(self, pattern, seconds):
        """The match of the first stderr line `pattern` matches within
        `seconds`, or None."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                line = self.running.queue.get(timeout=max(0.0, end - time.monotonic()))
            except queue.Empty:
                break
            if line is None:
                return None
            self.running.lines.append(line)
            found = pattern.match(line)
            if found:
                return found
        return None

    def held_stop(self, text, hold, wait):
        """A stop whose settings' syncs the disk holds: the time from
        SIGTERM to the line that says so and its count, from a second
        signal to the line with the count of the unstored, and the exit
        status once the disk answers again."""
        with open(hold, "w"):
            pass
        self.running.label(text)
        began = time.monotonic()
        self.running.signal(signal.SIGTERM)
        waiting = self.line_within(STOPPING, wait)
        said = time.monotonic() - began
        second = time.monotonic()
        self.running.signal(signal.SIGINT)
        cut = self.line_within(CUT_SHORT, wait)
        cut_took = time.monotonic() - second
        os.unlink(hold)
        code, lines = self.running.end()
        return {"held: says waiting": ("%.3f s, %s settings" % (said, waiting.group(1))) if waiting else "none",
                "held: second signal to its line": ("%.3f s, %s settings" % (cut_took, cut.group(1))) if cut
                else "none", "held: code": code}, lines


def one_run(args, number):
    root = tempfile.mkdtemp(prefix="slow-", dir=temp_root())
    hold = os.path.join(root, "hold")
    disk = drxslowdisk.SlowDisk(root, args.sync_ms, args.write_ms, args.name_ms, hold=hold,
                                hold_under="/b/QV_USER_INTERNAL/SaveVarFileBank/")
    try:
        home = os.path.join(root, "home")
        os.makedirs(os.path.join(home, "tmp"), mode=0o700)
        ports = {key: free_port() for key in PORT_KEYS}
        runs = []
        for name in ("a", "b"):
            run = Run(args.draxim, disk, home, ports, name)
            run.disk_sync_s = args.sync_ms / 1000.0
            os.mkdir(run.folder, 0o700)
            write_settings(run.folder, ports)
            if args.stand_in:
                put_idle_web_server(run.folder)
            else:
                copy_resources(run.folder)
            runs.append(run)
        a, b = runs
        # A fresh session: a label written right after SYrdy1, to disk.
        ready = a.start()
        first_label, first_syncs = a.label("slow disk %d" % number)
        code_a, stop_a, _, err_a = a.stop()
        # Another fresh session: a stop right after a label's echo.
        b.start()
        text = "stopped %d" % number
        b.running.label(text)
        code, stop, stop_syncs, err = b.stop()
        ready2 = b.start()
        kept = b.running.read_label() == '"%s"' % text
        second_label, second_syncs = b.label("again %d" % number)
        code2, stop2, stop2_syncs, err2 = b.stop()
        b.start()
        held, err3 = b.held_stop("held %d" % number, hold, args.held_wait)
        row = {"ready": ready, "label": first_label, "label syncs": first_syncs, "stop once stored": stop_a,
               "code once stored": code_a, "first stop": stop, "first stop syncs": stop_syncs, "code": code,
               "kept": kept, "ready 2": ready2, "label 2": second_label, "label 2 syncs": second_syncs,
               "stop 2": stop2, "stop 2 syncs": stop2_syncs, "code 2": code2}
        row.update(held)
        print("run %d: %s" % (number, ", ".join(
            "%s %s" % (k, ("%.3f s" % v) if isinstance(v, float) else v) for k, v in row.items())), flush=True)
        for line in err_a + err + err2 + err3:
            print("  stderr: %s" % line, flush=True)
        return row
    finally:
        disk.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sync-ms", type=int, default=50)
    parser.add_argument("--write-ms", type=int, default=20)
    parser.add_argument("--name-ms", type=int, default=20)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--draxim", default=DRAXIM)
    parser.add_argument("--stand-in", action="store_true")
    parser.add_argument("--held-wait", type=float, default=30.0,
                        help="how long the held stop waits for each line")
    args = parser.parse_args()
    why = drxslowdisk.missing()
    if why:
        print("slow_disk: %s" % why, file=sys.stderr)
        return 1
    print("slow disk: %d ms a sync, %d ms a write, %d ms a change of a name; %s" %
          (args.sync_ms, args.write_ms, args.name_ms, args.draxim), flush=True)
    rows = [one_run(args, n) for n in range(args.runs)]
    print("medians of %d runs:" % len(rows))
    for key in rows[0]:
        values = [row[key] for row in rows]
        if isinstance(values[0], (bool, str)) or "code" in key:
            print("  %s: %s" % (key, values))
        else:
            median = statistics.median(values)
            shown = (lambda v: "%.3f s" % v) if isinstance(median, float) else str
            print("  %s: %s (min %s, max %s)" % (key, shown(median), shown(min(values)), shown(max(values))))
    return 0


if __name__ == "__main__":
    code = drxslowdisk.in_mount_namespace(__file__, sys.argv[1:], MARKER)
    sys.exit(main() if code is None else code)
