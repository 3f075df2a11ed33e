"""Exec to SYrdy1 of two builds of draxim, started in turn on sessions of
their own (the built web application, banks stored by a first start).

    python3 bench/startup/ready_ab.py BUILD_A BUILD_B [pairs]

(30 pairs.) A BUILD is a folder holding draxim with node and the
MERIDANE_<version> resources beside it, as the build folder does. Prints
each build's min, median and max, and the median of the pairs' B/A ratios
with its spread (the middle half of the ratios)."""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))

import showready  # noqa: E402
from drxports import free_port  # noqa: E402
from drxsession import PORT_KEYS, private_env, temp_root, write_settings  # noqa: E402
import drxsession  # noqa: E402

TIMEOUT = 120


class Session:
    def __init__(self, build):
        self.build = build
        self.path = tempfile.mkdtemp(prefix="ab-", dir=temp_root())
        self.folder = os.path.join(self.path, "session")
        self.home = os.path.join(self.path, "home")
        os.makedirs(os.path.join(self.home, "tmp"))
        os.makedirs(self.folder)
        self.ports = {key: free_port() for key in PORT_KEYS}
        write_settings(self.folder, self.ports)
        drxsession.BUILD_DIR = build
        drxsession.copy_resources(self.folder)

    def ready_time(self):
        """Seconds from exec to SYrdy1; the device is stopped after."""
        start = time.monotonic()
        process = subprocess.Popen([os.path.join(self.build, "draxim"), self.folder + "/"],
                                   env=private_env(self.home), cwd=self.home, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        device = showready.Device(self.ports["QVP_INT_PORT"], self.ports["QVJ_INT_PORT"])
        try:
            device.connect(TIMEOUT, alive=lambda: process.poll() is None)
            while device.qvp_read("SYrdy") != "1":
                time.sleep(0.005)
            took = time.monotonic() - start
        finally:
            device.close()
            process.send_signal(signal.SIGTERM)
            process.wait(TIMEOUT)
        if process.returncode != 0:
            raise RuntimeError("draxim of %s ended with %d" % (self.build, process.returncode))
        return took


def main():
    builds = [os.path.abspath(path) for path in sys.argv[1:3]]
    pairs = int(sys.argv[3]) if len(sys.argv) > 3 else 30
    sessions = [Session(build) for build in builds]
    times = ([], [])
    try:
        # A first start stores the banks each later start loads.
        for session in sessions:
            session.ready_time()
        for _ in range(pairs):
            for index, session in enumerate(sessions):
                times[index].append(session.ready_time())
    finally:
        for session in sessions:
            shutil.rmtree(session.path, ignore_errors=True)
    for name, build, values in zip("AB", builds, times):
        print("%s %s: min %.3f s, median %.3f s, max %.3f s" % (name, build, min(values), statistics.median(values),
                                                                  max(values)))
    ratios = sorted(b / a for a, b in zip(*times))
    quarter = len(ratios) // 4
    print("B/A: median %.3f, middle half %.3f to %.3f, %d pairs, load %s" % (
        statistics.median(ratios), ratios[quarter], ratios[-quarter - 1], pairs,
        open("/proc/loadavg").read().split()[0]))


if __name__ == "__main__":
    main()
