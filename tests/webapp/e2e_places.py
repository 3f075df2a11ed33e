"""The places of the real draxim's control ports: the device keeps one on its
internal QVJ port for each of its web server's workers (their connections open
with a pass the device hands the web server in its environment), and on the
QVP, internal QVJ and external QVJ ports a connection that has sent nothing
gives its place to a newcomer.

The device and its web server are shared by the tests of the class; each
test leaves them as it found them.
"""

import os
import signal
import socket
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_hostile as hostile  # noqa: E402 (its helpers; a module, so its tests do not run here)
import webui  # noqa: E402

LABEL, BRIGHT, WAIT = hostile.LABEL, hostile.BRIGHT, hostile.WAIT
frame, closed_by_peer = hostile.frame, hostile.closed_by_peer
# A page's preconnections or a script's idle sockets: more than any port's places.
IDLE = 12


def answered(sock, terminator, wanted):
    """True once a message starting with `wanted` comes; False when the
    connection ends or nothing comes within WAIT."""
    sock.settimeout(WAIT)
    buffer = b""
    try:
        while True:
            while terminator in buffer:
                message, buffer = buffer.split(terminator, 1)
                if message.startswith(wanted):
                    return True
            chunk = sock.recv(65536)
            if not chunk:
                return False
            buffer += chunk
    except (ConnectionResetError, socket.timeout):
        return False


def qvj_reads(port):
    """A new QVJ client that reads the label: its socket when answered, None
    when let go."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
    try:
        sock.sendall(frame({"op": "get", "path": LABEL}))
        if answered(sock, b"\x04", b'{"path":"%s"' % LABEL.encode()):
            return sock
    except OSError:
        pass
    sock.close()
    return None


def qvp_reads(port):
    """A new QVP client that asks whether the device is ready: its socket
    when answered, None when let go."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
    try:
        sock.sendall(b"SYrdy\n")
        if answered(sock, b"\n", b"SYrdy1"):
            return sock
    except OSError:
        pass
    sock.close()
    return None


class Racer(threading.Thread):
    """Connects to a port again and again and speaks on each connection,
    keeping every one the device serves."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port = port
        self.kept = []
        self.tries = 0
        self.done = threading.Event()

    def run(self):
        while not self.done.is_set():
            self.tries += 1
            try:
                sock = socket.create_connection(("127.0.0.1", self.port), timeout=2)
            except OSError:
                continue
            try:
                sock.sendall(frame({"op": "get", "path": LABEL}))
                sock.settimeout(2)
                if sock.recv(65536):
                    self.kept.append(sock)
                    continue
            except OSError:
                pass
            sock.close()
            # Paced, so that the device's other clients are served between tries.
            self.done.wait(0.005)

    def stop(self):
        self.done.set()
        self.join()
        for sock in self.kept:
            sock.close()


class TestPlaces(webui.DeviceTestCase):
    # One device and web server for the class, with e2e_hostile's helpers.
    api = hostile.TestHostile.api
    device_clients = hostile.TestHostile.device_clients
    trace = hostile.TestHostile.trace

    def worker_pids(self):
        """The web server's workers by index."""
        found = {}
        for pid in webui.children(self.supervisor):
            try:
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    args = f.read().split(b"\0")
            except OSError:
                continue
            for arg in args:
                if arg.startswith(b"--WORKER="):
                    found[int(arg[9:])] = pid
        return found

    def token(self):
        """The pass the web server was given, from its environment."""
        with open("/proc/%d/environ" % self.supervisor, "rb") as f:
            for entry in f.read().split(b"\0"):
                if entry.startswith(b"DRX_BRIDGE_TOKEN="):
                    return entry.split(b"=", 1)[1]
        return None

    def test_1_the_workers_keep_their_places(self):
        """Other clients in every place the device leaves them (ten less one a worker), a worker killed
        and a client racing for the freed place: the racer is let go once it speaks, the new worker's
        connection gets in and writes are answered again; the pass is on no command line nor trace."""
        workers = self.worker_pids()
        self.assertGreaterEqual(len(workers), 1)
        token = self.token()
        self.assertRegex(token or b"", rb"^[0-9a-f]{64}$")
        for pid in [self.supervisor] + list(workers.values()):
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                self.assertNotIn(token, f.read())
        with open(os.path.join(self.session.home, "draxim.log"), "rb") as f:
            self.assertNotIn(token, f.read())
        # The workers' lanes for large reads close when idle: one connection each left.
        webui.wait_until(lambda: self.device_clients() == len(workers) or time.sleep(0.1), WAIT, "the lanes closed")
        held = []
        racer = None
        try:
            for _ in range(10 - len(workers)):
                client = qvj_reads(self.session.qvj_port)
                self.assertIsNotNone(client, "a client in a place the web server leaves")
                held.append(client)
            # Every place is taken by a client that spoke: the next goes at once.
            one_more = socket.create_connection(("127.0.0.1", self.session.qvj_port), timeout=WAIT)
            self.assertTrue(closed_by_peer(one_more))
            one_more.close()
            racer = Racer(self.session.qvj_port)
            racer.start()
            first = workers[0]
            os.kill(first, signal.SIGKILL)
            webui.wait_until(lambda: self.worker_pids().get(0, first) != first or time.sleep(0.05), WAIT,
                             "a new first worker")
            # Writes go out on the first worker's device connection: answered once it is back.
            webui.wait_until(
                lambda: self.api("POST", "/api/replace", body={"path": BRIGHT, "value": 42})[0] == 200
                or time.sleep(0.05), WAIT, "a write answered while a client races for the freed place")
            self.assertEqual(self.api("GET", "/api/get?path=" + BRIGHT), (200, {"path": BRIGHT, "value": 42}))
            racer.stop()
            self.assertGreater(racer.tries, 0)
            self.assertEqual(racer.kept, [], "the racer kept a place")
            for client in held:
                client.sendall(frame({"op": "get", "path": LABEL}))
                self.assertTrue(answered(client, b"\x04", b'{"path":"%s"' % LABEL.encode()))
        finally:
            if racer is not None and racer.is_alive():
                racer.stop()
            for client in held:
                client.close()
        self.assertIn("places open to every client are all taken", self.trace("ERROR"))
        for kind in ("ERROR", "INFO"):
            self.assertNotIn(token.decode(), self.trace(kind))
        self.device.qvp_write("100CTbri", "CTbri")

    def test_2_silent_connections_give_their_places(self):
        """Connections that send nothing, more than any port has places (a page's preconnections): a new
        client of the QVP, internal QVJ and external QVJ ports is served all the same, and the web API
        answers; five QVP clients that speak keep theirs, a sixth is let go."""
        qvp, qvj, ext = self.session.qvp_port, self.session.qvj_port, self.session.ports["QVJ_EXT_PORT"]
        idle = []
        served = []
        try:
            for port in (qvp, qvj, ext):
                idle += [socket.create_connection(("127.0.0.1", port), timeout=WAIT) for _ in range(IDLE)]
            # A newcomer after each burst, on each port.
            for port in (qvp, qvj, ext):
                client = qvp_reads(port) if port == qvp else qvj_reads(port)
                self.assertIsNotNone(client, "a new client of port %d" % port)
                served.append(client)
            self.assertEqual(self.api("GET", "/api/get?path=" + LABEL)[0], 200)
            # The device's own QVP client of this test spoke: it kept its place.
            self.assertEqual(self.device.ask("SYrdy", "SYrdy"), "SYrdy1")
            # Five QVP clients that speak (this test's own and the newcomer among them): a sixth is let go.
            for _ in range(3):
                client = qvp_reads(qvp)
                self.assertIsNotNone(client)
                served.append(client)
            sixth = socket.create_connection(("127.0.0.1", qvp), timeout=WAIT)
            self.assertTrue(closed_by_peer(sixth))
            sixth.close()
        finally:
            for sock in idle + served:
                sock.close()
        self.assertIn("it had sent nothing, and its place went to a new client", self.trace("ERROR"))
        self.assertEqual(self.device.ask("SYrdy", "SYrdy"), "SYrdy1")


if __name__ == "__main__":
    unittest.main(verbosity=2)
