"""The places of the real draxim's control ports: the device keeps one on its
internal QVJ port for each of its web server's workers (their connections
open with a pass the device writes on the web server's standard input, and
come from one of its workers, never from the process that forwards the
external QVJ port), and on the QVP, internal QVJ and
external QVJ ports a connection that has sent nothing takes only a free
place (it waits for one otherwise), and gives its place to a newcomer that
speaks: one younger than a browser keeps an unused connection first.

The device and its web server are shared by the tests of the class; each
test leaves them as it found them. The session's server.app.js is a shim
that keeps the pass for the test (in a file of the test's own folder), then
runs the real server.
"""

import os
import select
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
# How long a silent connection yields its place (a browser drops an unused one after about 10 s).
YIELD_S = 10
# What every pass's first message starts with.
PASS_START = b'{"op":"token","value":"'

SHIM = r"""// Test shim: keeps the first line of the standard input (the pass) in the
// test's file, puts it back, then runs the real server.
import fs from 'node:fs';

let text = '';
const first = (chunk) => {
  text += chunk.toString('latin1');
  const cut = text.indexOf('\n');
  if (cut < 0) return;
  process.stdin.off('data', first);
  process.stdin.pause();
  process.stdin.unshift(Buffer.from(text, 'latin1'));
  fs.writeFileSync(process.env.DRX_TEST_PASS_FILE, text.slice(0, cut), { mode: 0o600 });
  import('./server.app.real.js');
};
process.stdin.on('data', first);
"""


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


def still_open(sock):
    """True while the other end has not closed the connection (nothing waits to be read)."""
    sock.setblocking(False)
    try:
        return sock.recv(1, socket.MSG_PEEK) != b""
    except BlockingIOError:
        return True
    except OSError:
        return False
    finally:
        sock.setblocking(True)


class Racer(threading.Thread):
    """Connects to a port again and again and speaks on each connection
    (opening with `opening`), keeping every one the device serves."""

    def __init__(self, port, opening=b""):
        super().__init__(daemon=True)
        self.port = port
        self.opening = opening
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
                sock.sendall(self.opening + frame({"op": "get", "path": LABEL}))
                # Served: its own get answered (a change the device pushes to
                # every client may come first).
                if answered(sock, b"\x04", b'{"path":"%s"' % LABEL.encode()):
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
    sockets = hostile.TestHostile.sockets
    device_clients = hostile.TestHostile.device_clients
    trace = hostile.TestHostile.trace

    @classmethod
    def environment(cls, session):
        server = os.path.join(session.bundle, "dist", "server")
        os.rename(os.path.join(server, "server.app.js"), os.path.join(server, "server.app.real.js"))
        with open(os.path.join(server, "server.app.js"), "w", encoding="utf-8") as f:
            f.write(SHIM)
        cls.pass_file = os.path.join(session.home, "pass")
        return {"DRX_TEST_PASS_FILE": cls.pass_file}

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
        """The pass the web server read on its standard input (kept by the shim)."""
        with open(self.pass_file, "rb") as f:
            return f.read()

    def fill_shared_places(self, free=0):
        """QVJ clients that spoke in the places the device leaves every client, but `free`."""
        webui.wait_until(lambda: self.device_clients() == len(self.worker_pids()) or time.sleep(0.1), WAIT,
                         "the lanes closed")
        held = []
        for _ in range(10 - len(self.worker_pids()) - free):
            client = qvj_reads(self.session.qvj_port)
            self.assertIsNotNone(client, "a client in a place the web server leaves")
            held.append(client)
        return held

    def test_1_the_pass(self):
        """The pass: 64 hexadecimal digits, in no environment, command line or trace of any process; a
        client that opens with it and is not a process the device started is let go, nothing it sent run;
        a worker killed while such a client races for its place: the new worker's connection gets in and
        writes are answered again."""
        workers = self.worker_pids()
        self.assertEqual(len(workers), 1, "one worker by default")
        token = self.token()
        self.assertRegex(token, rb"^[0-9a-f]{64}$")
        for pid in [self.supervisor] + list(workers.values()) + [self.device.process.pid]:
            for name in ("cmdline", "environ"):
                with open("/proc/%d/%s" % (pid, name), "rb") as f:
                    self.assertNotIn(token, f.read(), "the pass in /proc/%d/%s" % (pid, name))
        with open(os.path.join(self.session.home, "draxim.log"), "rb") as f:
            self.assertNotIn(token, f.read())
        opening = PASS_START + token + b'"}\x04'
        held = self.fill_shared_places(free=1)
        racer = None
        try:
            # The pass alone is not enough: let go, nothing it sent run.
            stranger = socket.create_connection(("127.0.0.1", self.session.qvj_port), timeout=WAIT)
            stranger.sendall(opening + frame({"op": "replace", "path": BRIGHT, "value": 7}))
            self.assertTrue(closed_by_peer(stranger))
            stranger.close()
            self.assertNotEqual(self.device.qvp_read("CTbri"), "7")
            racer = Racer(self.session.qvj_port, opening)
            racer.start()
            first = workers[0]
            os.kill(first, signal.SIGKILL)
            webui.wait_until(lambda: self.worker_pids().get(0, first) != first or time.sleep(0.05), WAIT,
                             "a new worker")
            webui.wait_until(
                lambda: self.api("POST", "/api/replace", body={"path": BRIGHT, "value": 42})[0] == 200
                or time.sleep(0.05), WAIT, "a write answered while a client with the pass races for the freed place")
            self.assertEqual(self.api("GET", "/api/get?path=" + BRIGHT), (200, {"path": BRIGHT, "value": 42}))
            racer.stop()
            self.assertGreater(racer.tries, 0)
            # What the racer kept took the free shared place at most, never the worker's.
            self.assertLessEqual(len(racer.kept), 1)
            for client in held:
                client.sendall(frame({"op": "get", "path": LABEL}))
                self.assertTrue(answered(client, b"\x04", b'{"path":"%s"' % LABEL.encode()))
        finally:
            if racer is not None and racer.is_alive():
                racer.stop()
            for client in held:
                client.close()
        self.assertIn("it opened with the pass, but it is not the process the places are kept for", self.trace("ERROR"))
        for kind in ("ERROR", "INFO"):
            self.assertNotIn(token.decode(), self.trace(kind))
        self.device.qvp_write("100CTbri", "CTbri")

    def test_1b_the_pass_through_the_external_port(self):
        """The web server forwards the external QVJ port's clients from its own sockets: one that opens
        with the pass there is let go, nothing it sent run, even while its worker is gone; clients of the
        external port race with the pass for the freed place while the worker is killed: the new worker's
        connection gets in, and none of them was served."""
        ext = self.session.ports["QVJ_EXT_PORT"]
        opening = PASS_START + self.token() + b'"}\x04'
        stranger = socket.create_connection(("127.0.0.1", ext), timeout=WAIT)
        stranger.sendall(opening + frame({"op": "replace", "path": BRIGHT, "value": 9}))
        self.assertTrue(closed_by_peer(stranger))
        stranger.close()
        self.assertNotEqual(self.device.qvp_read("CTbri"), "9")
        racer = Racer(ext, opening)
        racer.start()
        try:
            first = self.worker_pids()[0]
            os.kill(first, signal.SIGKILL)
            webui.wait_until(lambda: self.worker_pids().get(0, first) != first or time.sleep(0.05), WAIT,
                             "a new worker")
            webui.wait_until(
                lambda: self.api("POST", "/api/replace", body={"path": BRIGHT, "value": 43})[0] == 200
                or time.sleep(0.05), WAIT, "a write answered while external clients with the pass race")
            self.assertEqual(self.api("GET", "/api/get?path=" + BRIGHT), (200, {"path": BRIGHT, "value": 43}))
        finally:
            racer.stop()
        self.assertGreater(racer.tries, 0)
        self.assertEqual(len(racer.kept), 0, "external clients with the pass that were served")
        self.assertNotEqual(self.device.qvp_read("CTbri"), "9")
        self.device.qvp_write("100CTbri", "CTbri")

    def test_2_a_start_of_the_pass_tells_nothing(self):
        """Every place taken by clients that spoke, one that sent the start of the pass and its first
        digit, one that sent a wrong digit and one that sent another opening: a newcomer takes none of
        their places (none counts as silent), and none of what they sent was run."""
        token = self.token()
        held = self.fill_shared_places(free=3)
        wrong = b"0123456789abcdef".replace(token[:1], b"")[:1]
        probes = []
        try:
            for start in (PASS_START + token[:1], PASS_START + wrong, b'{"op":"get","pa'):
                probe = socket.create_connection(("127.0.0.1", self.session.qvj_port), timeout=WAIT)
                probe.sendall(start)
                probes.append(probe)
            webui.wait_until(lambda: self.device_clients() == 10 or time.sleep(0.05), WAIT, "every place taken")
            for _ in range(3):
                newcomer = socket.create_connection(("127.0.0.1", self.session.qvj_port), timeout=WAIT)
                newcomer.sendall(frame({"op": "get", "path": LABEL}))
                self.assertTrue(closed_by_peer(newcomer))
                newcomer.close()
            self.assertEqual([still_open(probe) for probe in probes], [True, True, True])
        finally:
            for sock in probes + held:
                sock.close()
        self.assertEqual(self.api("GET", "/api/get?path=" + LABEL)[0], 200)

    def bursts_then_newcomers(self, idle):
        """On the QVP, internal QVJ and external QVJ ports in turn, IDLE connections that send nothing
        (kept in `idle`), then a newcomer that reads: the newcomers served, asserted. A port's burst
        comes once the newcomer before it has been answered (the web server opens a device connection
        for each external client: the internal port's places are taken meanwhile)."""
        served = []
        for port in (self.session.qvp_port, self.session.qvj_port, self.session.ports["QVJ_EXT_PORT"]):
            idle += [socket.create_connection(("127.0.0.1", port), timeout=WAIT) for _ in range(IDLE)]
            client = qvp_reads(port) if port == self.session.qvp_port else qvj_reads(port)
            self.assertIsNotNone(client, "a new client of port %d" % port)
            served.append(client)
        return served

    def test_3_silent_connections_give_their_places(self):
        """Connections that send nothing, more than any port has places (a page's preconnections): a new
        client of the QVP, internal QVJ and external QVJ ports is served all the same, and the web API
        answers; five QVP clients that speak keep theirs, a sixth is let go."""
        qvp = self.session.qvp_port
        idle = []
        served = []
        try:
            # A newcomer after each burst, on each port.
            served += self.bursts_then_newcomers(idle)
            self.assertEqual(self.api("GET", "/api/get?path=" + LABEL)[0], 200)
            # The device's own QVP client of this test spoke: it kept its place.
            self.assertEqual(self.device.ask("SYrdy", "SYrdy"), "SYrdy1")
            # Five QVP clients that speak (this test's own and the newcomer among them): a sixth is let go.
            for _ in range(3):
                client = qvp_reads(qvp)
                self.assertIsNotNone(client)
                served.append(client)
            sixth = socket.create_connection(("127.0.0.1", qvp), timeout=WAIT)
            sixth.sendall(b"SYrdy\n")
            self.assertTrue(closed_by_peer(sixth))
            sixth.close()
        finally:
            for sock in idle + served:
                sock.close()
        self.assertIn("it had sent nothing, and its place went to a new client that spoke", self.trace("ERROR"))
        self.assertEqual(self.device.ask("SYrdy", "SYrdy"), "SYrdy1")

    def test_4_listeners_keep_their_places(self):
        """Clients that only listen (a tally display, a logger) on the QVP, internal QVJ and external QVJ
        ports, there longer than a browser keeps an unused connection while places were free, then a page's
        preconnections and a newcomer on each port: the newcomers are served (in a preconnection's place),
        the listeners stay and hear the device's change."""
        qvp, qvj, ext = self.session.qvp_port, self.session.qvj_port, self.session.ports["QVJ_EXT_PORT"]
        listeners = [socket.create_connection(("127.0.0.1", port), timeout=WAIT) for port in (qvp, qvj, ext)]
        idle = []
        served = []
        try:
            # Older than the age up to which a silent connection yields.
            time.sleep(YIELD_S + 0.5)
            served += self.bursts_then_newcomers(idle)
            self.assertEqual([still_open(sock) for sock in listeners], [True, True, True])
            self.device.qvp_write("55CTbri", "CTbri")
            self.assertTrue(answered(listeners[0], b"\n", b"CTbri55"))
            for listener in listeners[1:]:
                self.assertTrue(answered(listener, b"\x04", b'{"path":"%s","value":55' % BRIGHT.encode()))
        finally:
            for sock in listeners + idle + served:
                sock.close()
        self.device.qvp_write("100CTbri", "CTbri")

    def test_5_a_silent_crowd_keeps_no_speaker_out(self):
        """On the QVP and internal QVJ ports at once, a client that spoke, then 20 connections that send
        nothing, each opened again as soon as the device closes it, there longer than a browser keeps an
        unused connection: a new client that reads is answered on each port (in a silent one's place),
        the client that spoke is still answered, the web API answers, and once the crowd has gone each
        port's connections are back to where they were."""
        cases = [
            # port, a new client that reads, whether a client's socket is answered
            (self.session.qvp_port, qvp_reads,
             lambda sock: sock.sendall(b"SYrdy\n") or answered(sock, b"\n", b"SYrdy1")),
            (self.session.qvj_port, qvj_reads,
             lambda sock: sock.sendall(frame({"op": "get", "path": LABEL}))
             or answered(sock, b"\x04", b'{"path":"%s"' % LABEL.encode())),
        ]
        webui.wait_until(lambda: self.device_clients() == len(self.worker_pids()) or time.sleep(0.1), WAIT,
                         "the lanes closed")
        before = {port: self.sockets(2, port, ("01",)) for port, _, _ in cases}
        spoke = {port: reads(port) for port, reads, _ in cases}
        crowds = {port: Crowd(port, 20) for port, _, _ in cases}
        served = []
        try:
            for port, reads, _ in cases:
                self.assertIsNotNone(spoke[port], "a client that spoke on port %d before the crowd" % port)
                crowds[port].start()
            for crowd in crowds.values():
                webui.wait_until(lambda: crowd.opened >= 20 or time.sleep(0.05), WAIT, "the crowd in")
            # Past the age up to which a silent connection yields first: they hold their places. Then
            # each one the device closes comes back.
            time.sleep(YIELD_S + 0.5)
            for crowd in crowds.values():
                crowd.renew.set()
            for crowd in crowds.values():
                webui.wait_until(lambda: crowd.opened > 20 or time.sleep(0.05), WAIT, "the crowd renewed")
            for port, reads, still_answered in cases:
                client = reads(port)
                self.assertIsNotNone(client, "a new client of port %d beside the silent crowd" % port)
                served.append(client)
                self.assertTrue(still_answered(spoke[port]), "the client that spoke first on port %d" % port)
                self.assertTrue(still_answered(client), "the new client of port %d asked again" % port)
            self.assertEqual(self.api("GET", "/api/get?path=" + LABEL)[0], 200)
        finally:
            for crowd in crowds.values():
                crowd.stop()
            for sock in served + [sock for sock in spoke.values() if sock is not None]:
                sock.close()
        self.assertGreater(sum(crowd.closed for crowd in crowds.values()), 0, "crowd connections the device closed")
        for port, _, _ in cases:
            webui.wait_until(lambda: self.sockets(2, port, ("01",)) == before[port] or time.sleep(0.05), WAIT,
                             "the connections of port %d back to %d" % (port, before[port]))
        self.assertEqual(self.api("GET", "/api/get?path=" + LABEL)[0], 200)


class Crowd(threading.Thread):
    """`size` connections to a port that never send a byte, each opened again
    as soon as the device closes it once `renew` is set."""

    def __init__(self, port, size):
        super().__init__(daemon=True)
        self.port = port
        self.size = size
        self.socks = []
        self.opened = 0
        self.closed = 0
        self.done = threading.Event()
        self.renew = threading.Event()

    def open_one(self):
        try:
            self.socks.append(socket.create_connection(("127.0.0.1", self.port), timeout=2))
            self.opened += 1
        except OSError:
            pass

    def run(self):
        while len(self.socks) < self.size:
            self.open_one()
        while not self.done.is_set():
            while self.renew.is_set() and len(self.socks) < self.size and not self.done.is_set():
                self.open_one()
            readable, _, _ = select.select(self.socks, [], [], 0.05)
            for sock in readable:
                # What the device pushes to every client is read and dropped.
                try:
                    if sock.recv(65536):
                        continue
                except OSError:
                    pass
                self.socks.remove(sock)
                sock.close()
                self.closed += 1

    def stop(self):
        self.done.set()
        self.join()
        for sock in self.socks:
            sock.close()


def device_connection_port(pid, qvj_port):
    """The source port of a connection from 127.0.0.1 to the device's internal QVJ port that process
    `pid` holds (None when it holds none)."""
    inodes = set()
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    with open("/proc/net/tcp") as f:
        for row in f.read().splitlines()[1:]:
            cells = row.split()
            local, remote = cells[1].split(":"), cells[2].split(":")
            if (cells[3] == "01" and cells[9] in inodes and local[0] == "0100007F" and remote[0] == "0100007F"
                    and int(remote[1], 16) == qvj_port):
                return int(local[1], 16)
    return None


class TestTwin(webui.DeviceTestCase):
    """Two workers, so that one's kept place can be free while the other's connection is there."""
    worker_pids = TestPlaces.worker_pids
    token = TestPlaces.token
    api = hostile.TestHostile.api
    sockets = hostile.TestHostile.sockets
    device_clients = hostile.TestHostile.device_clients

    @classmethod
    def environment(cls, session):
        env = TestPlaces.environment.__func__(cls, session)
        env["DRX_WEB_WORKERS"] = "2"
        return env

    def test_a_twin_of_a_workers_connection(self):
        """With the pass, a connection from 127.0.0.2 on the port of a worker's device connection, while
        the other worker's kept place is free: let go, nothing it sent run (the device compares both ends
        of a connection, address and port, with those a worker holds)."""
        workers = webui.wait_until(lambda: (lambda w: w if len(w) == 2 else None)(self.worker_pids()), WAIT,
                                   "two workers")
        webui.wait_until(lambda: self.api("GET", "/api/get?path=" + LABEL)[0] == 200 or time.sleep(0.05), WAIT,
                         "the web server serving")
        port = webui.wait_until(lambda: device_connection_port(workers[0], self.session.qvj_port), WAIT,
                                "the first worker's device connection")
        # The count below holds the second worker's connection too, whose end it then waits for.
        webui.wait_until(lambda: device_connection_port(workers[1], self.session.qvj_port), WAIT,
                         "the second worker's device connection")
        opening = PASS_START + self.token() + b'"}\x04'
        clients = self.device_clients()
        # The primary held, no worker is started meanwhile: the second one's place stays free.
        os.kill(self.supervisor, signal.SIGSTOP)
        try:
            os.kill(workers[1], signal.SIGKILL)
            webui.wait_until(lambda: self.device_clients() < clients or time.sleep(0.05), WAIT,
                             "the second worker's connections gone")
            twin = socket.socket()
            twin.bind(("127.0.0.2", port))
            twin.settimeout(WAIT)
            twin.connect(("127.0.0.1", self.session.qvj_port))
            twin.sendall(opening + frame({"op": "replace", "path": BRIGHT, "value": 11}))
            self.assertTrue(closed_by_peer(twin))
            twin.close()
        finally:
            os.kill(self.supervisor, signal.SIGCONT)
        self.assertNotEqual(self.device.qvp_read("CTbri"), "11")
        webui.wait_until(lambda: len(self.worker_pids()) == 2 or time.sleep(0.05), WAIT, "a new second worker")
        webui.wait_until(lambda: self.api("POST", "/api/replace", body={"path": BRIGHT, "value": 12})[0] == 200
                         or time.sleep(0.05), WAIT, "a write answered")
        self.device.qvp_write("100CTbri", "CTbri")

if __name__ == "__main__":
    unittest.main(verbosity=2)
