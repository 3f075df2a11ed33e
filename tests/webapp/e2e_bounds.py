"""Bounds of the real draxim's web server under a long day's misuse: answers
nobody reads (a large subtree asked on connections that read nothing), and
uploads that trickle after a burst.

The device and its web server are shared by the tests of the class; each
test leaves them as it found them. The server's counts are read from the
file it writes (DRX_WEB_STATS).
"""

import json
import os
import select
import socket
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_connections as connections  # noqa: E402 (its helpers; a module, so its tests do not run here)
import e2e_hostile as hostile  # noqa: E402
import webui  # noqa: E402

LABEL, LARGE, WAIT = hostile.LABEL, hostile.LARGE, hostile.WAIT
head, read_all, statuses = connections.head, connections.read_all, connections.statuses
# The bytes of the answers a worker holds waiting to be sent, at most (lib/app.js).
ANSWERS_LIMIT = 64 << 20
# A body's rules (lib/connections.js): its idle time and its rate's window.
BODY_IDLE_S = 10
BODY_WINDOW_S = 30
UPLOAD_BYTES_LIMIT = 3 << 30


def silent_reader(port, request):
    """A connection that sends `request` and reads nothing (a small receive window: what is sent
    waits in the server)."""
    sock = socket.socket()
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    sock.settimeout(WAIT)
    sock.connect(("127.0.0.1", port))
    sock.sendall(request)
    return sock


def refused_at_once(sock):
    """Whether a silent reader's read was answered 503."""
    sock.settimeout(0)
    try:
        return sock.recv(64).startswith(b"HTTP/1.1 503")
    except OSError:
        return False


def crowd(port, path, count):
    """`count` connections, in this process, that ask `path` and never read; each asks again on a new
    connection as soon as it is cut (seen without reading: POLLRDHUP). Ends once its standard input
    does, printing how many times the crowd asked again."""
    request = head(port, "/api/get?path=" + path)
    poll, socks = select.poll(), {}
    again = 0

    def open_one():
        sock = silent_reader(port, request)
        socks[sock.fileno()] = sock
        poll.register(sock, select.POLLRDHUP | select.POLLHUP | select.POLLERR)

    for _ in range(count):
        open_one()
    poll.register(sys.stdin, select.POLLIN | select.POLLHUP)
    print("up", flush=True)
    while True:
        for fd, _ in poll.poll():
            if fd == sys.stdin.fileno():
                print(again, flush=True)
                return
            poll.unregister(fd)
            socks.pop(fd).close()
            again += 1
            open_one()


class TestBounds(webui.DeviceTestCase):
    @classmethod
    def environment(cls, session):
        cls.stats_file = os.path.join(session.home, "web-stats.json")
        return {"DRX_WEB_STATS": cls.stats_file}

    get = connections.TestConnections.get
    stats = connections.TestConnections.stats
    counts_back = connections.TestConnections.counts_back

    def crowded(self, stats=None):
        """Answers the workers ended to make room for others', since the start."""
        return sum(w["ended"]["crowded"] for w in (stats or self.stats())["workers"])

    def test_1_answers_nobody_reads(self):
        """A subtree of about 11 MB asked 40 times on connections that read nothing: the answers held stay
        within the worker's bound (past it a read waits for room, answers nobody reads are ended to make it,
        reads of the item waiting together share one answer, the rest are refused 503), small GETs are
        answered throughout, and every count goes back once they close."""
        request = head(self.http, "/api/get?path=" + LARGE)
        crowded = self.crowded()
        readers = []
        most = {"bytes": 0, "answers": 0}
        try:
            for _ in range(40):
                readers.append(silent_reader(self.http, request))
                self.assertEqual(self.get(LABEL)[0], 200)
                room = self.stats()["workers"][0]["answers"]
                most = {key: max(most[key], room[key]) for key in most}
            # Every read has had its room, or its 503, or been cut.
            webui.wait_until(lambda: self.stats()["workers"][0]["answersWaiting"] == 0, WAIT, "no read waiting for room")
            stats = self.stats()
            room = stats["workers"][0]["answers"]
            most = {key: max(most[key], room[key]) for key in most}
            # A client that reads nothing cannot see its cut (its window is full): the server counts it.
            cut = self.crowded(stats) - crowded
            refused = sum(refused_at_once(sock) for sock in readers)
            sys.stderr.write("answers held: %s, at most %s; of 40: %d refused, %d cut\n" % (room, most, refused, cut))
            # At most six answers of 11 MB in the room, whatever the 40 ask.
            self.assertLessEqual(most["bytes"], ANSWERS_LIMIT + (16 << 20))
            self.assertLessEqual(most["answers"], ANSWERS_LIMIT // (10 << 20) + 1)
            self.assertGreater(cut, 0)
        finally:
            for sock in readers:
                sock.close()
        stats = self.counts_back()
        self.assertEqual(stats["workers"][0]["answers"]["bytes"], 0)
        self.assertEqual(stats["workers"][0]["answers"]["answers"], 0)
        self.assertEqual(self.get(LARGE)[0], 200)

    def test_1b_a_reader_beside_another_process_that_never_reads(self):
        """Another process holds 200 connections that ask the subtree of about 11 MB and never read, and
        asks again on a new connection as soon as one is cut: the operator, who reads, asks it 8 times on
        a new connection each time and has it every time, whole; what the other process holds goes once
        it ends."""
        child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--crowd", str(self.http), LARGE, "200"],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(child.stdout.readline().strip(), "up")
            webui.wait_until(lambda: self.stats()["workers"][0]["answersBytes"] + (11 << 20) > ANSWERS_LIMIT, WAIT,
                             "the crowd holding the answers' room")
            took = []
            for _ in range(8):
                started = time.monotonic()
                status, value = self.get(LARGE)
                took.append(time.monotonic() - started)
                if status != 200:
                    # What the room held when it refused, for the one who reads the failure.
                    self.fail("read %d: %s %s after %.2f s; the workers' counts: %s"
                              % (len(took), status, value, took[-1], json.dumps(self.stats()["workers"])))
                self.assertGreater(len(json.dumps(value)), 10 << 20)
        finally:
            child.stdin.close()
            again = child.stdout.readline().strip()
            child.wait(WAIT)
        stats = self.counts_back()
        sys.stderr.write("the operator's 8 reads took %s s; the crowd asked again %s times; crowded out %d\n"
                         % (" ".join("%.2f" % t for t in took), again, self.crowded(stats)))
        # Each of the operator's reads had answers of the crowd ended for it.
        self.assertGreaterEqual(int(again), 8)

    def upload(self, kind, length, first):
        """An upload of `length` bytes announced, of which `first` are sent: its socket."""
        sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
        sock.sendall(head(self.http, "/api/upload?kind=%s" % kind, "POST",
                          "Content-Length: %d\r\nX-File-Name: up.bin\r\n" % length) + b"u" * first)
        return sock

    def test_2_uploads_that_trickle(self):
        """Two archive uploads, each a burst of 8 MiB then a byte every 5 s: each is ended (408) once a
        window passes with too few bytes, within a minute, and meanwhile counts once toward the 3 GiB the
        uploads may take (its place, not its partial file too): an operator's 5 MB still is stored."""
        burst = 8 << 20
        # Two places that with the still's fill the bytes uploads may take, but their partial files.
        length = (UPLOAD_BYTES_LIMIT - (5 << 20) - (1 << 20)) // 2
        trickles = [self.upload("archive", length, burst) for _ in range(2)]
        started = time.monotonic()
        try:
            webui.wait_until(lambda: self.stats()["uploads"]["receiving"] == 2, WAIT, "both uploads received")
            still = self.upload("still", 5 << 20, 5 << 20)
            self.assertEqual(statuses(read_all(still)), [200])
            still.close()
            ended = []
            while len(ended) < 2 and time.monotonic() - started < BODY_WINDOW_S * 4:
                for sock in trickles:
                    if sock in ended:
                        continue
                    try:
                        sock.sendall(b"t")
                    except OSError:
                        ended.append(sock)
                time.sleep(5)
                for sock in trickles:
                    sock.settimeout(0)
                    try:
                        data = sock.recv(65536)
                        if sock not in ended and (data == b"" or data.startswith(b"HTTP/1.1 408")):
                            ended.append(sock)
                    except (BlockingIOError, ConnectionResetError):
                        pass
            took = time.monotonic() - started
            sys.stderr.write("trickling uploads ended after %.1f s\n" % took)
            self.assertEqual(len(ended), 2, "a trickle held its upload for %.0f s" % took)
            # Two windows and the loop's own pace (before, it held for 34 minutes).
            self.assertLess(took, 3 * BODY_WINDOW_S)
        finally:
            for sock in trickles:
                sock.close()
        self.counts_back()
        self.assertEqual(self.stats()["uploads"], {"receiving": 0, "reservedBytes": 0})


if __name__ == "__main__":
    if sys.argv[1:2] == ["--crowd"]:
        crowd(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]))
    else:
        unittest.main(verbosity=2)
