"""scripts/run keeps the device as the launcher does, on a session of its own
on free ports: the first start prepares the demo show (read back on QVP), a
reboot written on QVP starts the device again on the same ports with the show
kept, Ctrl-C (SIGINT to the script's process group, as a terminal sends it)
ends the device, its web server and the script; a second start does not
prepare the show again, and a shutdown written on QVP ends the script with 0.
A port of the session taken by another program is named and nothing starts.
Every wait is for a line of the script's output, an answer or a process's
end."""

import json
import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("DRX_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))

import showready  # noqa: E402
from drxports import can_listen, free_port  # noqa: E402
from drxsession import PORT_KEYS, gone, private_env, temp_root, write_settings  # noqa: E402

RUN = os.path.join(SOURCE_DIR, "scripts", "run")
# Bounds for a loaded machine; each wait ends when its line or answer comes.
TIMEOUT = 120
FADED = showready.layer_path("S1", "A", 2, "opacity/@props/opacity")


def children(pid):
    out = subprocess.run(["ps", "-o", "pid=,args=", "--ppid", str(pid)], capture_output=True, text=True).stdout
    return {int(line.split()[0]): line.split(None, 1)[1] for line in out.splitlines() if line.strip()}


class Run:
    """scripts/run on a session, its output read line by line."""

    def __init__(self, session, env):
        self.lines = []
        self.queue = queue.Queue()
        # A process group of its own, as an interactive shell starts a command.
        self.process = subprocess.Popen([RUN, "--prebuilt", BUILD_DIR, "--session", session],
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                        env=env, text=True, start_new_session=True)
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            self.queue.put(line.rstrip("\n"))
        self.queue.put(None)

    def expect(self, pattern, timeout=TIMEOUT):
        """Waits for a line matching `pattern` (a regular expression); its match."""
        end = time.monotonic() + timeout
        while True:
            try:
                line = self.queue.get(timeout=max(0.01, end - time.monotonic()))
            except queue.Empty:
                raise AssertionError("no line matching %r within %d s; output:\n%s"
                                     % (pattern, timeout, "\n".join(self.lines)))
            if line is None:
                self.queue.put(None)
                raise AssertionError("scripts/run ended (%s) before a line matching %r; output:\n%s"
                                     % (self.process.wait(), pattern, "\n".join(self.lines)))
            self.lines.append(line)
            match = re.search(pattern, line)
            if match:
                return match

    def interrupt(self):
        """Ctrl-C at a terminal: SIGINT to every process of the foreground group."""
        os.killpg(self.process.pid, signal.SIGINT)

    def end(self, timeout=TIMEOUT):
        code = self.process.wait(timeout=timeout)
        while self.queue.get(timeout=timeout) is not None:
            pass
        self.process.stdout.close()
        return code

    def kill(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


class TestRun(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="run-", dir=temp_root())
        self.session = os.path.join(self.tmp, "session")
        home = os.path.join(self.tmp, "home")
        for folder in (self.session, os.path.join(home, "tmp")):
            os.makedirs(folder, mode=0o700)
        self.ports = {key: free_port() for key in PORT_KEYS}
        write_settings(self.session, self.ports)
        # A session this script did not make gets the show when asked so.
        with open(os.path.join(self.session, ".demo-show"), "w") as f:
            f.write("pending\n")
        self.env = private_env(home)
        self.runs = []
        self.pids = []

    def tearDown(self):
        for run in self.runs:
            run.kill()
        for pid in self.pids:
            if not gone(pid):
                os.kill(pid, signal.SIGKILL)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def start(self):
        run = Run(self.session, self.env)
        self.runs.append(run)
        ports = run.expect(r"^draxim: session .*, QVP port (\d+), QVJ port (\d+)$")
        self.assertEqual((int(ports.group(1)), int(ports.group(2))),
                         (self.ports["QVP_INT_PORT"], self.ports["QVJ_INT_PORT"]))
        return run

    def started(self, run):
        """The device process scripts/run reports, once it answers SYrdy1,
        with its web server; a connected client."""
        pid = int(run.expect(r"^draxim: device started \(process (\d+)\)$").group(1))
        self.pids.append(pid)
        device = showready.Device(self.ports["QVP_INT_PORT"], self.ports["QVJ_INT_PORT"])
        device.wait_ready(TIMEOUT, alive=lambda: not gone(pid))
        return pid, device

    def web_server(self, pid):
        """draxim's web server child, once it listens on the session's port."""
        end = time.monotonic() + TIMEOUT
        while True:
            servers = [child for child, args in children(pid).items() if "server.app.js" in args]
            if servers and not can_listen(self.ports["PORT"]):
                self.pids.extend(servers)
                return servers[0]
            self.assertLess(time.monotonic(), end, "draxim %d has no web server listening" % pid)
            self.assertFalse(gone(pid), "draxim %d ended" % pid)
            time.sleep(0.05)

    def test_reboot_interrupt_shutdown(self):
        run = self.start()
        first, device = self.started(run)
        run.expect(r"^draxim: the demo show is ready$")
        self.assertEqual(showready.check(device), [])
        # The session reports its web application's version.
        with open(os.path.join(BUILD_DIR, "webapp", "bundle.json"), encoding="utf-8") as f:
            version = json.load(f)["version"]
        self.assertRegex(version, r"^[0-9][0-9.]*$")
        self.assertEqual(device.qvp_ask("VEwap", "VEwap"), 'VEwap"%s"' % version)
        server = self.web_server(first)

        # A reboot written on QVP: the same session and ports again, the show kept.
        device.qvp.sendall(b"1SHsre\n")
        device.close()
        run.expect(r"^draxim: the device reboots \(exit code 1\): starting it again on the same session and ports$")
        second, device = self.started(run)
        self.assertNotEqual(second, first)
        self.assertTrue(gone(first) and gone(server))
        self.assertEqual(showready.check(device), [])
        server = self.web_server(second)
        # A layer faded just before Ctrl-C: the device stores its layers once
        # they have stayed unchanged for 2 s, so only its own exit path saves it.
        device.put(FADED, 128)
        device.close()

        # Ctrl-C: the device, its web server and the script end; the ports are free.
        run.interrupt()
        run.expect(r"^draxim: interrupt: stopping the device \(process %d\) and its web server$" % second)
        run.expect(r"^draxim: stopped$")
        self.assertEqual(run.end(), 130)
        self.assertTrue(gone(second), "draxim is still running")
        self.assertTrue(gone(server), "its web server is still running")
        for key in ("QVP_INT_PORT", "QVJ_INT_PORT", "PORT"):
            self.assertTrue(can_listen(self.ports[key]), "port %s %d still taken" % (key, self.ports[key]))

        # Started again: no second preparation; what the device held is kept.
        run = self.start()
        third, device = self.started(run)
        self.assertEqual(showready.check(device), [])
        self.assertEqual(device.get(FADED), 128)
        # A shutdown written on QVP ends the script with 0.
        device.qvp.sendall(b"2SHsre\n")
        device.close()
        run.expect(r"^draxim: the device shut down \(exit code 0\)$")
        self.assertEqual(run.end(), 0)
        self.assertTrue(gone(third))
        self.assertFalse([line for line in run.lines if "demo show" in line], run.lines)

    def test_port_taken(self):
        # Another program listens on the session's QVP port: said at once, nothing started.
        with socket.socket() as holder:
            holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            holder.bind(("127.0.0.1", self.ports["QVP_INT_PORT"]))
            holder.listen(1)
            run = Run(self.session, self.env)
            self.runs.append(run)
            run.expect(r"^draxim: port %d \(QVP_INT_PORT in .*settings.ini\) is in use by another program"
                       % self.ports["QVP_INT_PORT"])
            self.assertEqual(run.end(), 1)
        self.assertFalse([line for line in run.lines if "device started" in line], run.lines)


if __name__ == "__main__":
    for tool in ("setsid", "pkill", "ps"):
        if shutil.which(tool) is None:
            print("missing tool %s" % tool)
            sys.exit(1 if os.environ.get("CI", "").lower() in ("true", "1", "yes") else 77)
    unittest.main(verbosity=2)
