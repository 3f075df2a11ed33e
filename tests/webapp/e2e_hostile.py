"""The web interface and the control ports of the real draxim under hostile
requests: a deep body, web pages' requests sent to the QVP and QVJ ports,
event streams that never read, a queue of large reads, another QVJ client
writing read-only leaves, and external QVJ clients taking every place.

The device and its web server are shared by the tests of the class; each
test leaves them as it found them.
"""

import http.client
import json
import os
import signal
import socket
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webui  # noqa: E402

LABEL = "DeviceObject/system/@props/label"
BRIGHT = "DeviceObject/system/frontPanel/@props/lcdBrightness"
# Read-only leaves (the old bridge's marker among them).
READ_ONLY = ["DeviceObject/system/@props/platformId", "DeviceObject/system/@props/ready",
             "DeviceObject/system/@props/isSimulated", "DeviceObject/system/@props/dev"]
TIMER_LABEL = "DeviceObject/$timer/@items/TIMER_1/control/@props/label"
# A subtree whose answer (~11 MB) goes over the web server's lane.
LARGE = "DeviceObject/presetBank"
WAIT = webui.WAIT_TIMEOUT


def frame(message):
    return json.dumps(message).encode() + b"\x04"


class Qvj:
    """A client of a QVJ port: frames sent, frames read by path."""

    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        self.buffer = b""

    def send(self, message):
        self.sock.sendall(frame(message))

    def frames(self):
        while True:
            while b"\x04" in self.buffer:
                text, self.buffer = self.buffer.split(b"\x04", 1)
                yield json.loads(text)
            chunk = self.sock.recv(65536)
            if not chunk:
                return
            self.buffer += chunk

    def read(self, path):
        self.send({"op": "get", "path": path})
        for answer in self.frames():
            if answer.get("path") == path or "error" in answer:
                return answer
        return None

    def close(self):
        self.sock.close()


def closed_by_peer(sock, timeout=WAIT):
    """True once the other end has closed the connection (what it sent read and dropped)."""
    sock.settimeout(timeout)
    try:
        while True:
            if not sock.recv(65536):
                return True
    except ConnectionResetError:
        return True
    except socket.timeout:
        return False


class TestHostile(webui.DeviceTestCase):
    def api(self, method, route, body=None, headers=None, raw=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=WAIT)
        data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
        conn.request(method, route, body=data, headers=headers or {})
        res = conn.getresponse()
        text = res.read()
        conn.close()
        try:
            return res.status, json.loads(text)
        except ValueError:
            return res.status, text

    def get(self, path):
        return self.api("GET", "/api/get?path=" + path)

    def assert_serving(self):
        """The web API answers, the external QVJ port too, and the workers are the first ones."""
        self.assertEqual(self.get(LABEL), (200, {"path": LABEL, "value": self.device.qvp_read("DVlab").strip('"')}))
        ext = Qvj(self.session.ports["QVJ_EXT_PORT"])
        try:
            self.assertEqual(ext.read(LABEL)["path"], LABEL)
        finally:
            ext.close()
        self.assertEqual(sorted(webui.children(self.supervisor)), self.workers)

    def start_large_read(self):
        """A read of a large subtree, sent and not yet answered: its socket."""
        conn = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
        conn.sendall(("GET /api/get?path=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (LARGE, self.http)).encode())
        return conn

    def test_1_deep_body(self):
        """A body nested 100,000 deep: 400 at once, alone and behind a large read; the server goes on."""
        deep = ('{"path":"%s","value":%s%s}' % (BRIGHT, "[" * 100000, "]" * 100000)).encode()
        status, answer = self.api("POST", "/api/replace", raw=deep)
        self.assertEqual(status, 400)
        self.assertIn("deeper than 64", answer["error"][0]["message"])
        large = self.start_large_read()
        try:
            self.assertEqual(self.api("POST", "/api/replace", raw=deep)[0], 400)
            self.assertEqual(self.api("POST", "/api/replace", raw=deep)[0], 400)
        finally:
            large.close()
        self.assert_serving()

    def cross_protocol(self, port, write, check, name):
        body = b"\n" + write
        request = (b"POST / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n\r\n"
                   % (port, len(body))) + body
        sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        try:
            sock.sendall(request)
            self.assertTrue(closed_by_peer(sock), name)
        finally:
            sock.close()
        self.assertEqual(check(), "100", name)

    def test_2_cross_protocol(self):
        """A web page's POST to QVP, internal and external QVJ: closed, nothing run; plain writes still work."""
        self.assertEqual(self.device.qvp_write("100CTbri", "CTbri"), "100")
        self.addCleanup(self.device.qvp_write, "100CTbri", "CTbri")
        qvp = self.session.qvp_port
        qvj = self.session.qvj_port
        ext = self.session.ports["QVJ_EXT_PORT"]
        brightness = lambda: str(self.qvj_value(BRIGHT))  # noqa: E731
        self.cross_protocol(qvp, b"55CTbri\n", brightness, "QVP")
        replace = frame({"op": "replace", "path": BRIGHT, "value": 55})
        self.cross_protocol(qvj, replace, brightness, "internal QVJ")
        self.cross_protocol(ext, replace, brightness, "external QVJ")
        # A Host: line later in a connection closes it too.
        sock = socket.create_connection(("127.0.0.1", qvp), timeout=WAIT)
        sock.sendall(b"SYrdy\nHost: x\r\n55CTbri\n")
        self.assertTrue(closed_by_peer(sock))
        sock.close()
        self.assertEqual(brightness(), "100")
        # A trace line naming the port (written by the trace thread: waited
        # for); at most one a refused connection, one every 10 s (the rate's
        # own clock is tested in the port's unit test).
        def lines(port):
            return [line for line in self.trace("ERROR").splitlines()
                    if "sent an HTTP request" in line and "port %d " % port in line]
        for port, refused in ((qvp, 2), (qvj, 1)):
            webui.wait_until(lambda: lines(port), webui.WAIT_TIMEOUT, "the trace line of port %d" % port)
            self.assertLessEqual(len(lines(port)), refused, self.trace("ERROR")[-2000:])
        # Control clients without the preamble.
        self.assertEqual(self.device.qvp_write("60CTbri", "CTbri"), "60")
        self.assertEqual(brightness(), "60")
        for port in (qvj, ext):
            client = Qvj(port)
            client.send({"op": "replace", "path": BRIGHT, "value": 70 if port == qvj else 80})
            for echo in client.frames():
                if echo.get("path") == BRIGHT:
                    break
            client.close()
            self.assertEqual(brightness(), "70" if port == qvj else "80")

    def qvj_value(self, path):
        """The device's value of `path`, read on a QVJ connection of its own."""
        client = Qvj(self.session.qvj_port)
        try:
            return client.read(path)["value"]
        finally:
            client.close()

    def trace(self, kind):
        folder = os.path.join(self.session.path, "QV_TRACES", "draxim")
        text = ""
        for name in sorted(os.listdir(folder)):
            if "_%s_" % kind in name:
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    text += f.read()
        return text

    def test_4_streams_that_never_read(self):
        """200 streams that never read while 50,000 changes are made: 503 past the limit, the rest ended
        once behind, the server's memory bounded, other clients answered."""
        stalled = []
        refused = 0
        for _ in range(200):
            # A small receive window: what is sent piles up in the server, not in this process.
            sock = socket.socket()
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            sock.settimeout(WAIT)
            sock.connect(("127.0.0.1", self.http))
            sock.sendall(("GET /api/events?path=DeviceObject HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n"
                          % self.http).encode())
            head = b""
            while len(head) < 12:
                head += sock.recv(12 - len(head))
            if head == b"HTTP/1.1 503":
                refused += 1
                sock.close()
            else:
                self.assertEqual(head, b"HTTP/1.1 200")
                stalled.append(sock)
        self.assertEqual(len(stalled), 64)
        self.assertEqual(refused, 136)
        answered = []
        flood = Qvj(self.session.qvj_port)
        changes = flood.frames()
        try:
            sent = got = 0
            total = 50000
            while got < total:
                if sent < total and sent - got < 250:
                    count = min(total - sent, 500 - (sent - got))
                    flood.sock.sendall(b"".join(
                        frame({"op": "replace", "path": TIMER_LABEL, "value": ("L%d" % (sent + i)).ljust(250, "x")})
                        for i in range(count)))
                    sent += count
                if next(changes).get("path") == TIMER_LABEL:
                    got += 1
                    if got % 5000 == 0:
                        answered.append(self.get(LABEL)[0])
        finally:
            flood.close()
        self.assertEqual(set(answered), {200})
        pids = [self.supervisor] + self.workers
        memory = webui.pss_kb(pids)
        sys.stderr.write("web server PSS after the flood: %d KiB (RSS of each: %s KiB)\n"
                         % (memory, ", ".join(str(self.device.memory_kb(pid)) for pid in pids)))
        self.assertLess(memory, 200 * 1024, "%d KiB" % memory)
        # The server ended every stream that fell behind.
        for sock in stalled:
            self.assertTrue(closed_by_peer(sock))
            sock.close()
        self.device.qvp_write('""DVlab', "DVlab")
        self.assert_serving()

    def test_5_queue_of_large_reads(self):
        """30 large reads of one item at once while the device answers nothing: those the answers' room
        has no place for refused with Retry-After, the others answered once it does, small reads meanwhile."""
        answers = []

        def read():
            conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=WAIT)
            try:
                conn.request("GET", "/api/get?path=" + LARGE)
                res = conn.getresponse()
                answers.append((res.status, res.getheader("Retry-After"), res.read()))
            finally:
                conn.close()
        # With the device stopped no answer is sent, so no room frees: how many
        # of the reads find none does not depend on how fast they are served.
        threads = [threading.Thread(target=read) for _ in range(30)]
        os.kill(self.device.process.pid, signal.SIGSTOP)
        try:
            for thread in threads:
                thread.start()
            webui.wait_until(lambda: answers, WAIT, "a large read refused while the device answers nothing")
        finally:
            os.kill(self.device.process.pid, signal.SIGCONT)
        small = [self.get(LABEL)[0] for _ in range(20)]
        for thread in threads:
            thread.join()
        self.assertEqual(set(small), {200})
        statuses = [status for status, _, _ in answers]
        self.assertEqual(len(statuses), 30)
        self.assertEqual(set(statuses), {200, 503})
        for status, retry, body in answers:
            if status == 503:
                message = json.loads(body)["error"][0]["message"]
                self.assertTrue(message.startswith(("too many answers waiting to be sent", "too many large reads waiting for the device")),
                                message)
                if message.startswith("too many answers waiting to be sent"):
                    self.assertIsNotNone(retry)
            else:
                self.assertEqual(json.loads(body)["path"], LARGE)
        self.assert_serving()

    def test_6_foreign_writes(self):
        """Another QVJ client floods writes of read-only leaves while the API reads two leaves in turn:
        every answer is its own path's, at most 2 % errors."""
        self.device.qvp_write('"HOSTILE"DVlab', "DVlab")
        expected = {LABEL: "HOSTILE", BRIGHT: self.qvj_value(BRIGHT)}
        stop = threading.Event()

        def flood():
            other = Qvj(self.session.qvj_port)
            writes = b"".join(frame({"op": "replace", "path": p, "value": "x"}) for p in READ_ONLY + [LABEL + "x"])
            try:
                while not stop.is_set():
                    other.sock.sendall(writes * 20)
                    other.sock.settimeout(0.01)
                    try:
                        other.sock.recv(1 << 20)
                    except socket.timeout:
                        pass
            finally:
                other.close()
        thread = threading.Thread(target=flood)
        thread.start()
        wrong = []
        errors = 0
        try:
            for n in range(1000):
                path = (LABEL, BRIGHT)[n % 2]
                status, answer = self.get(path)
                if status != 200:
                    errors += 1
                elif answer != {"path": path, "value": expected[path]}:
                    wrong.append(answer)
        finally:
            stop.set()
            thread.join()
        self.assertEqual(wrong, [])
        self.assertLessEqual(errors, 20)
        self.device.qvp_write('""DVlab', "DVlab")
        self.assert_serving()

    def sockets(self, end, port, states):
        """Sockets whose local (end 1) or remote (end 2) port is `port`, in one of `states`."""
        count = 0
        for table in ("/proc/net/tcp", "/proc/net/tcp6"):
            try:
                with open(table) as f:
                    rows = f.read().splitlines()[1:]
            except OSError:
                continue
            for row in rows:
                cells = row.split()
                if cells[3] in states and int(cells[end].split(":")[1], 16) == port:
                    count += 1
        return count

    def device_clients(self):
        """Connections established to the device's internal QVJ port."""
        return self.sockets(2, self.session.qvj_port, ("01",))

    def test_7_external_clients_take_every_place(self):
        """External QVJ clients in every place the web server leaves (the device admits ten, each of the
        server's workers holds one): the next is closed at once, the web API keeps its connections and
        answers, a request the device refuses costs nothing, a large read still goes through."""
        ext = self.session.ports["QVJ_EXT_PORT"]
        # The workers' lanes for large reads close when idle: one connection each left, the bridge's.
        webui.wait_until(lambda: self.device_clients() == len(self.workers) or time.sleep(0.1), WAIT, "the lanes closed")
        held = [Qvj(ext) for _ in range(10 - len(self.workers))]
        try:
            for client in held:
                self.assertEqual(client.read(LABEL)["path"], LABEL)
            # One that speaks (one that sends nothing waits for a place).
            one_more = socket.create_connection(("127.0.0.1", ext), timeout=WAIT)
            one_more.sendall(frame({"op": "get", "path": LABEL}))
            self.assertTrue(closed_by_peer(one_more))
            one_more.close()
            # A wrong value for the old marker leaf: the device's refusal, at once.
            status, answer = self.api("POST", "/api/replace", body={"path": READ_ONLY[0], "value": "x"})
            self.assertEqual((status, answer["error"][0]["code"]), (400, "E13"))
            self.assertEqual(self.get(LABEL)[0], 200)
            status, answer = self.get(LARGE)
            self.assertEqual((status, answer["path"]), (200, LARGE))
        finally:
            for client in held:
                client.close()
        # Their places are free once the device has closed its ends.
        webui.wait_until(lambda: self.sockets(1, ext, ("01", "08")) == 0 or time.sleep(0.05), WAIT,
                         "the external clients' places given back")
        self.assert_serving()


if __name__ == "__main__":
    unittest.main(verbosity=2)
