"""What a client writes once the device answers SYrdy1 stays as written: the
device's own start-up (the end of its synchronisation, which copies the
applied configuration into the pending one and recalls the start-up
multiviewer presets, and the end of the configuration bridge, which applies
the start-up screen memory) has run before it says ready.

Twenty starts of the real draxim with the launcher's default cards, several
at a time on private ports: ten of fresh sessions, and ten restarts of two
sessions holding a stored show (the demo show, a take on S1 kept across the
restart, one of them in copy mode, a multiviewer preset recalled at start). In each, at 0, 50, 200 and
500 ms after SYrdy1 the test writes one multiviewer widget source, one
pending screen mode and one layer source of S1's program, and reads them
back 5 s after the last write, with the screen group's state."""

import concurrent.futures
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
BUILD_DIR = os.environ.get("DRX_BUILD_DIR", os.path.join(SOURCE_DIR, "build"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "scripts"))
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "common"))

import showready  # noqa: E402
from drxports import free_port  # noqa: E402
from drxsession import DRAXIM, PORT_KEYS, private_env, put_idle_web_server, temp_root, write_settings  # noqa: E402

# Bounds for a loaded machine; every wait ends as soon as its answer comes.
TIMEOUT = 120
# The test's own observation window after the last write.
WINDOW = 5.0
OFFSETS = (0.0, 0.05, 0.2, 0.5)
FRESH_STARTS = 10
SHOW_SESSIONS = 2
SHOW_RESTARTS = 5
PARALLEL = 4
# The stored show's multiviewer preset shows TIMER_1 in widgets 0 to 3; the
# test's writes are inputs (IN_1 to IN_8).
PRESET_SOURCE = 105
UP_SIDE = {1, 3, 5}


class Qvp:
    """A QVP client of one draxim; answers are told from the changes the
    device pushes by their code and indexes."""

    def __init__(self, port, process):
        end = time.monotonic() + TIMEOUT
        while True:
            if process.poll() is not None:
                raise AssertionError("draxim ended with %s before it listened" % process.returncode)
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=1)
                break
            except OSError:
                if time.monotonic() > end:
                    raise AssertionError("nothing listens on QVP port %d" % port)
                time.sleep(0.05)
        self.buffer = b""

    def close(self):
        self.sock.close()

    def send(self, line):
        self.sock.sendall(line.encode() + b"\n")

    def line(self, end):
        while b"\n" not in self.buffer:
            left = end - time.monotonic()
            if left <= 0:
                return None
            self.sock.settimeout(min(left, 1.0))
            try:
                chunk = self.sock.recv(65536)
            except socket.timeout:
                continue
            if not chunk:
                raise AssertionError("the device closed its QVP port")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode("latin-1").strip()

    def read(self, query):
        """The value text of a read ("0,0,MVwsr" answers "MVwsr0,0,<value>")."""
        parts = query.split(",")
        prefix = parts[-1] + "".join(p + "," for p in parts[:-1])
        self.send(query)
        end = time.monotonic() + TIMEOUT
        while True:
            line = self.line(end)
            if line is None:
                raise AssertionError("%s: no answer" % query)
            if line.startswith(prefix):
                return line[len(prefix):]

    def write(self, query, value):
        """The write of a read's item ("0,3,MVwsr" and 75 send "0,3,75MVwsr")."""
        parts = query.split(",")
        self.send(",".join(parts[:-1] + [value]) + parts[-1])

    def drain(self):
        """Everything the device sent before now is passed over (the echoes of
        the writes, which a read would take for its answer)."""
        self.send("?")
        end = time.monotonic() + TIMEOUT
        while True:
            line = self.line(end)
            if line is None:
                raise AssertionError("no answer to ?")
            if line.startswith("?"):
                return

    def wait_ready(self):
        """Asks SYrdy until it answers 1; the time the answer came."""
        end = time.monotonic() + TIMEOUT
        while True:
            self.send("SYrdy")
            while True:
                line = self.line(end)
                if line is None:
                    raise AssertionError("SYrdy never answered 1")
                if line.startswith("SYrdy"):
                    break
            if line == "SYrdy1":
                return time.monotonic()
            time.sleep(0.01)


class Session:
    def __init__(self, root):
        self.path = tempfile.mkdtemp(prefix="ready-", dir=root)
        self.home = os.path.join(self.path, "home")
        self.folder = os.path.join(self.path, "session")
        for folder in (self.folder, os.path.join(self.home, "tmp")):
            os.makedirs(folder, mode=0o700)
        self.ports = {key: free_port() for key in PORT_KEYS}
        write_settings(self.folder, self.ports)
        put_idle_web_server(self.folder)
        self.qvp_port = self.ports["QVP_INT_PORT"]
        self.qvj_port = self.ports["QVJ_INT_PORT"]

    def start(self):
        log = open(os.path.join(self.home, "draxim.log"), "ab")
        process = subprocess.Popen([DRAXIM, self.folder + "/"], env=private_env(self.home), stdout=log,
                                   stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, cwd=self.home)
        log.close()
        return process

    def errors(self):
        folder = os.path.join(self.folder, "QV_TRACES", "draxim")
        text = ""
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            if "_ERROR_" in name:
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    text += f.read()
        return text


def shut_down(process, client):
    client.send("2SHsre")
    code = process.wait(timeout=TIMEOUT)
    client.close()
    if code != 0:
        raise AssertionError("draxim ended with %s after a shutdown request" % code)


def store_show(session, copy_mode):
    """The demo show, a multiviewer preset recalled at start, and a take on
    S1 (whose start-up cut, in copy mode, copies the preview's layers onto
    the program), stored by a shutdown."""
    process = session.start()
    try:
        device = showready.Device(session.qvp_port, session.qvj_port)
        device.wait_ready(TIMEOUT, alive=lambda: process.poll() is None)
        showready.prepare(device, session.folder, say=lambda text: None)
        device.close()
        client = Qvp(session.qvp_port, process)
        for widget in range(len(OFFSETS)):
            client.send("0,%d,%dMVwsr" % (widget, PRESET_SOURCE))
        client.send("0,1,1MPmsa")
        wait_value(client, "1,MPwse", "1")
        client.send("1SMmmd")
        if copy_mode:
            client.send("0,1SGpcm")
            wait_value(client, "0,SGpcm", "1")
        client.send("0,1SGtfr")
        wait_value(client, "0,SGsta", "1")
        shut_down(process, client)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def wait_value(client, query, wanted):
    end = time.monotonic() + TIMEOUT
    while client.read(query) != wanted:
        if time.monotonic() > end:
            raise AssertionError("%s never read %s" % (query, wanted))
        time.sleep(0.05)


def group_state(client):
    """S1's group: its status and the buffers that take turns on program."""
    return [int(client.read(query)) for query in ("0,SGsta", "0,SGpup", "0,SGpdn")]


def program_buffer(state):
    status, up, down = state
    return up if status in UP_SIDE else down


def start_and_write(session, kind, run, take_before_stop=False):
    """One start: the writes after SYrdy1 and what reads back after the
    window. take_before_stop leaves S1 taken (up side) for the next start."""
    started = time.monotonic()
    process = session.start()
    try:
        client = Qvp(session.qvp_port, process)
        ready = client.wait_ready()
        written = []
        state = None
        for k, offset in enumerate(OFFSETS):
            time.sleep(max(0.0, ready + offset - time.monotonic()))
            lines = [("0,%d,MVwsr" % k, str(73 + k + 4 * (run % 2))), ("%d,PSmod" % k, "2")]
            for query, value in lines:
                client.write(query, value)
            if state is None:
                state = group_state(client)
            layer = ("0,%d,%d,PRinp" % (program_buffer(state), k + 1), str(3 + k + 4 * (run % 2)))
            client.write(*layer)
            written += [(query, value, offset) for query, value in lines + [layer]]
        time.sleep(max(0.0, ready + OFFSETS[-1] + WINDOW - time.monotonic()))
        client.drain()
        wrong = []
        for query, value, offset in written:
            read = client.read(query)
            if read != value:
                wrong.append("%s %d: %s written %s at %d ms after SYrdy1 reads %s"
                             % (kind, run, query, value, offset * 1000, read))
        later = group_state(client)
        if later != state:
            wrong.append("%s %d: S1's group (status, up, down) went from %s to %s" % (kind, run, state, later))
        if take_before_stop and later[0] not in UP_SIDE:
            client.send("0,1SGtfr")
            wait_value(client, "0,SGsta", "1")
        shut_down(process, client)
        if "Start-up steps still running" in session.errors():
            wrong.append("%s %d: ready by the start-up bound, not the steps' end" % (kind, run))
        return ready - started, wrong
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def fresh_start(root, run):
    session = Session(root)
    return [start_and_write(session, "fresh session", run)]


def show_restarts(root, number):
    session = Session(root)
    store_show(session, copy_mode=number % 2 == 1)
    return [start_and_write(session, "show %d restart" % number, run, take_before_stop=True)
            for run in range(SHOW_RESTARTS)]


class TestReadyWrites(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="ready-", dir=temp_root())

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_writes_after_ready_stay(self):
        with concurrent.futures.ThreadPoolExecutor(PARALLEL) as pool:
            jobs = [pool.submit(show_restarts, self.root, n) for n in range(SHOW_SESSIONS)]
            jobs += [pool.submit(fresh_start, self.root, run) for run in range(FRESH_STARTS)]
            results = [result for job in jobs for result in job.result()]
        self.assertEqual(len(results), FRESH_STARTS + SHOW_SESSIONS * SHOW_RESTARTS)
        print("process start to SYrdy1: median %.0f ms, longest %.0f ms"
              % (statistics.median(r[0] for r in results) * 1000, max(r[0] for r in results) * 1000))
        wrong = [line for _, lines in results for line in lines]
        self.assertEqual(wrong, [], "\n".join(wrong))


if __name__ == "__main__":
    if not os.path.exists(os.path.join(BUILD_DIR, "node", "bin", "node")):
        print("missing tool node: the web server's runtime beside draxim")
        sys.exit(1 if os.environ.get("CI", "").strip().lower() in ("true", "1", "yes") else 77)
    unittest.main(verbosity=2)
