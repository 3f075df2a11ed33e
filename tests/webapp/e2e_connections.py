"""The web server of the real draxim under a day of use and under attack:
event streams re-opened past any count's limit, idle connections and half
heads that would take every place, requests pipelined behind an event
stream's in one packet, paths padded to a megabyte, and a burst of large
writes. The server's counts are read from the file it writes
(DRX_WEB_STATS).

The device and its web server are shared by the tests of the class; each
test leaves them as it found them.
"""

import concurrent.futures
import http.client
import json
import os
import resource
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
WAIT = webui.WAIT_TIMEOUT


def head(port, route, method="GET", extra=""):
    return ("%s %s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n%s\r\n" % (method, route, port, extra)).encode()


def replace_bytes(port, path, value):
    """A write that asks for its connection's end with its answer."""
    body = json.dumps({"path": path, "value": value}).encode()
    return head(port, "/api/replace", "POST", "Content-Type: application/json\r\nContent-Length: %d\r\n"
                "Connection: close\r\n" % len(body)) + body


def read_all(sock, timeout=WAIT):
    """What comes until the server closes the connection."""
    sock.settimeout(timeout)
    data = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                return data
            data += chunk
    except ConnectionResetError:
        return data


def statuses(data):
    """The statuses of the answers in `data`, in order (each answer's length from its head)."""
    found = []
    at = 0
    while True:
        end = data.find(b"\r\n\r\n", at)
        if end < 0 or not data.startswith(b"HTTP/1.1 ", at):
            return found
        lines = data[at:end].split(b"\r\n")
        found.append(int(lines[0].split()[1]))
        length = [int(line.split(b":")[1]) for line in lines[1:] if line.lower().startswith(b"content-length:")]
        at = end + 4 + (length[0] if length else 0)


class TestConnections(webui.DeviceTestCase):
    @classmethod
    def environment(cls, session):
        cls.stats_file = os.path.join(session.home, "web-stats.json")
        return {"DRX_WEB_STATS": cls.stats_file}

    @classmethod
    def setUpClass(cls):
        # Room for the connections the tests hold.
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(max(soft, 4096), hard), hard))
        super().setUpClass()

    def get(self, path, timeout=WAIT):
        conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=timeout)
        try:
            conn.request("GET", "/api/get?path=" + path)
            res = conn.getresponse()
            text = res.read()
        finally:
            conn.close()
        return res.status, json.loads(text)

    def stats(self, after=None):
        """The counts the server wrote after `after` (now by default), every worker's with them."""
        after = time.time() * 1000 if after is None else after

        def fresh():
            try:
                with open(self.stats_file, encoding="utf-8") as f:
                    stats = json.load(f)
            except (OSError, ValueError):
                return None
            return stats if stats["time"] >= after and all(stats["workers"]) else None
        return webui.wait_until(fresh, WAIT, "the web server's counts")

    def counts_back(self):
        """Every count of the server back to nothing held: connections, streams, writes, answers, uploads."""
        def back():
            stats = self.stats()
            held = [(w["connections"], w["streams"], w["writesBytes"], w["answersBytes"]) for w in stats["workers"]]
            if all(h == (0, 0, 0, 0) for h in held) and stats["uploads"]["receiving"] == 0:
                return stats
            return None
        return webui.wait_until(back, WAIT, "every count of the web server back")

    def assert_serving(self):
        self.assertEqual(self.get(LABEL)[0], 200)
        self.assertEqual(sorted(webui.children(self.supervisor)), self.workers)

    def test_1_streams_reopened(self):
        """1,100 event streams opened and closed one after the other, each replacing the last as a page
        does: every count back where it was, 20 small GETs all answered."""
        after = ""
        for _ in range(1100):
            sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
            sock.sendall(head(self.http, "/api/events?path=%s%s" % (LABEL, after)))
            data = b""
            while b"event: hello" not in data or not data.endswith(b"\n\n\r\n"):
                chunk = sock.recv(65536)
                self.assertTrue(chunk, data)
                data += chunk
            hello = data.split(b"event: hello\ndata: ", 1)[1].split(b"\n", 1)[0]
            after = "&after=" + json.loads(hello)["id"]
            sock.close()
        self.assertEqual([self.get(LABEL)[0] for _ in range(20)], [200] * 20)
        self.counts_back()
        self.assert_serving()

    def test_2_idle_connections(self):
        """1,100 connections that send nothing or half a head: small GETs answered while they are open
        (not refused, not left waiting for a place; how fast is the soak's figure); a half head answered 408
        at its time-out."""
        held = []
        try:
            for n in range(1100):
                sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
                if n % 2:
                    sock.sendall(b"GET /api/get?path=" + LABEL.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1")
                held.append(sock)
            answers = [self.get(LABEL, timeout=WAIT)[0] for _ in range(10)]
            self.assertEqual(answers, [200] * 10)
            # The last half head: still open (the places went to those waiting longest), then 408.
            self.assertEqual(statuses(read_all(held[-1])), [408])
        finally:
            for sock in held:
                sock.close()
        self.counts_back()
        self.assert_serving()

    def test_3_one_packet(self):
        """An event stream's request with a read, a write or a stream behind it in one packet, and one
        behind a read: answered in order or closed after the first answer; the write not done; no worker
        ends."""
        self.device.qvp_write("50CTbri", "CTbri")
        stream = head(self.http, "/api/events?path=" + LABEL)
        cases = [
            (stream + head(self.http, "/api/get?path=" + LABEL), [400]),
            (stream + replace_bytes(self.http, BRIGHT, 61), [400]),
            (head(self.http, "/api/get?path=" + LABEL) + stream + head(self.http, "/api/get?path=" + LABEL), [200, 400]),
        ]
        for _ in range(2):
            for data, expected in cases:
                sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
                sock.sendall(data)
                self.assertEqual(statuses(read_all(sock)), expected, data[:200])
                sock.close()
        self.assertEqual(self.device.qvp_read("CTbri"), "50")
        self.assert_serving()
        self.assertNotIn("worker ended", self.device.diagnostics())

    def test_4_long_paths(self):
        """245 writes of a leaf padded with 1 MB of "/": each refused 400, the worker's memory bounded."""
        padded = LABEL.replace("/label", "/" * 1000000 + "label")
        pool = concurrent.futures.ThreadPoolExecutor(4)

        def write(_):
            sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
            try:
                sock.sendall(replace_bytes(self.http, padded, "X"))
                return statuses(read_all(sock))[:1]
            finally:
                sock.close()
        try:
            answers = list(pool.map(write, range(245)))
        finally:
            pool.shutdown()
        self.assertEqual(answers, [[400]] * 245)
        rss = [self.device.memory_kb(pid) for pid in self.workers]
        sys.stderr.write("workers' RSS after the long paths: %s KiB\n" % rss)
        self.assertLess(max(rss), 150 * 1024)
        self.assert_serving()

    def test_5_burst_of_large_writes(self):
        """200 concurrent 700 KB array writes: every one answered (the device's refusal or 503), small
        GETs answered during the burst, the web server's memory bounded, nothing held afterwards."""
        value = list(range(100000, 100000 + 100000))
        data = replace_bytes(self.http, BRIGHT, value)
        self.assertGreater(len(data), 700000)
        answered = []
        peak = [0]

        def write():
            sock = socket.create_connection(("127.0.0.1", self.http), timeout=60)
            try:
                sock.sendall(data)
                answered.append(statuses(read_all(sock, 60))[:1])
            except OSError as e:
                answered.append(["%s" % e])
            finally:
                sock.close()
        threads = [threading.Thread(target=write) for _ in range(200)]
        for thread in threads:
            thread.start()
        small = []
        while any(thread.is_alive() for thread in threads):
            started = time.monotonic()
            small.append((self.get(LABEL)[0], time.monotonic() - started))
            peak[0] = max([peak[0]] + [self.device.memory_kb(pid) for pid in [self.supervisor] + self.workers])
        for thread in threads:
            thread.join()
        sys.stderr.write("small GETs during the burst: %d, slowest %.3f s; web server RSS peak %d KiB; answers %s\n"
                         % (len(small), max(t for _, t in small) if small else 0, peak[0],
                            sorted({str(a) for a in answered})))
        self.assertTrue(small)
        self.assertEqual({s for s, _ in small}, {200})
        self.assertEqual(len(answered), 200)
        self.assertTrue(all(a in ([400], [503]) for a in answered), sorted({str(a) for a in answered}))
        self.assertLess(peak[0], 200 * 1024)
        self.counts_back()
        self.assert_serving()



def one_answer(sock, timeout=WAIT):
    """The status of the next whole answer on a kept-alive connection; None when the connection ends
    before any byte of it, "cut" when it ends within it."""
    sock.settimeout(timeout)
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(65536)
        if not chunk:
            return None if not data else "cut"
        data += chunk
    head_text, _, body = data.partition(b"\r\n\r\n")
    length = int(next((line.split(b":")[1] for line in head_text.split(b"\r\n")
                       if line.lower().startswith(b"content-length:")), b"0"))
    while len(body) < length:
        chunk = sock.recv(65536)
        if not chunk:
            return "cut"
        body += chunk
    return int(head_text[9:12])


class TestStop(webui.DeviceTestCase):
    """A device of its own, stopped by its test."""

    def test_sigterm_refuses_new_connections_and_answers_the_kept_ones(self):
        """SIGTERM of draxim: new connections to the HTTP port are refused at once, while the device and
        its web server still stop (never taken to be reset later), a request sent on a kept-alive
        connection meanwhile is answered 503 "the web server is stopping", and draxim ends with 0."""
        kept = []
        for _ in range(8):
            sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
            sock.sendall(head(self.http, "/api/get?path=" + LABEL))
            self.assertEqual(one_answer(sock), 200)
            kept.append(sock)
        self.device.process.send_signal(signal.SIGTERM)

        def refused():
            try:
                socket.create_connection(("127.0.0.1", self.http), timeout=WAIT).close()
            except ConnectionRefusedError:
                return True
            return False
        webui.wait_until(refused, WAIT, "new connections refused")
        self.assertIsNone(self.device.process.poll(), "draxim ended before its port refused connections")
        for sock in kept:
            sock.sendall(head(self.http, "/api/get?path=" + LABEL))
        answers = [one_answer(sock) for sock in kept]
        for sock in kept:
            sock.close()
        self.assertEqual(self.device.process.wait(WAIT), 0)
        self.assertEqual(answers, [503] * len(kept))

if __name__ == "__main__":
    unittest.main(verbosity=2)
