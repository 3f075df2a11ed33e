"""The operator's page beside crowds on the real draxim's web server: 600
connections that ask for the preset banks, take the head and nothing more
and are opened again as soon as one ends; 600 that read slowly and ask
again; six slow readers that fill the room of large answers; 64 event
streams that hold every place; and a page's writes whose beat is late or is
no beat the server sent. The operator's reads are each asked once (a
browser asks a failed read again only when its page does): every one is
answered, whole, and the server says what it refused.

The device and its web server are shared by the tests of the class; each
test leaves them as it found them. The server's counts are read from the
file it writes (DRX_WEB_STATS).
"""

import http.client
import json
import os
import resource
import select
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e_bounds as bounds  # noqa: E402 (its helpers; a module, so its tests do not run here)
import e2e_connections as connections  # noqa: E402
import e2e_hostile as hostile  # noqa: E402
import webui  # noqa: E402

LABEL, BRIGHT, WAIT = hostile.LABEL, hostile.BRIGHT, hostile.WAIT
head = connections.head
LIMITS = bounds.LIMITS
# The screen presets (some 11.4 MB), the master presets (some 3.0 MB) and the stills (some 50 kB).
SCREENS = "DeviceObject/presetBank"
MASTERS = "DeviceObject/masterPresetBank"
STILLS = "DeviceObject/$still/@items"
CROWD = 600
# More than the places and the lobby's seats together.
BIG_CROWD = 1100
# The slow crowd's rate, each.
CROWD_RATE = 64 << 10
# A small read's bound on the server (its Server-Timing): it needs no place, and is never held as long as a
# newcomer may wait for one. The server's own record, not the test's clock: on a loaded machine the test's
# threads and the crowd's process take their turns too.
SMALL_BOUND_MS = LIMITS["placeWaitMs"]


def server_wait(res):
    """The wait a small read's answer says it had on the server (Server-Timing: wait;dur=<ms>), else None."""
    for metric in (res.getheader("Server-Timing") or "").split(","):
        name, _, rest = metric.strip().partition(";")
        if name == "wait" and rest.startswith("dur="):
            return float(rest[4:])
    return None


class SlowReader:
    """A kept-alive connection that asks `route` and reads its answer at `rate` bytes a second, then asks
    again; on a new connection once the server ends it."""

    def __init__(self, port, route, rate):
        self.port, self.request, self.rate = port, head(port, route), rate
        self.sock, self.got, self.want, self.cut = None, b"", None, 0
        self.connect()

    def connect(self):
        self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=WAIT)
        self.sock.setblocking(False)
        self.sock.send(self.request)
        self.got, self.want = b"", None

    def read(self, budget):
        """Reads `budget` bytes at most; False once the server ended the connection (opened again)."""
        try:
            chunk = self.sock.recv(budget)
        except BlockingIOError:
            return True
        except OSError:
            chunk = b""
        if not chunk:
            self.sock.close()
            self.cut += 1
            self.connect()
            return False
        if self.want is None:
            self.got += chunk
            cut = self.got.find(b"\r\n\r\n")
            if cut < 0:
                return True
            heads = self.got[:cut].decode("latin1").lower()
            length = next((int(line.split(":", 1)[1]) for line in heads.split("\r\n") if line.startswith("content-length:")), 0)
            self.want = length - (len(self.got) - cut - 4)
        else:
            self.want -= len(chunk)
        if self.want <= 0:
            # Whole: asked again on the same connection.
            self.got, self.want = b"", None
            try:
                self.sock.send(self.request)
            except OSError:
                pass
        return True


def slow_crowd(port, count, route, rate):
    """`count` slow readers (SlowReader) in this process. Prints "up" once all have asked; ends once its
    standard input does, printing how many times the server ended one."""
    bounds.more_files(2 * count)
    readers = [SlowReader(port, route, rate) for _ in range(count)]
    print("up", flush=True)
    tick = 0.2
    while not select.select([sys.stdin], [], [], tick)[0]:
        by_fd = {reader.sock.fileno(): reader for reader in readers}
        ready, _, _ = select.select(list(by_fd), [], [], 0)
        for fd in ready:
            by_fd[fd].read(int(rate * tick))
    print(sum(reader.cut for reader in readers), flush=True)


def streams(port, count):
    """`count` event streams, in this process, that read what they are sent. Prints "up" once each has
    said hello; ends once its standard input does."""
    socks = []
    for _ in range(count):
        sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
        sock.sendall(head(port, "/api/events?path=" + LABEL))
        got = b""
        while b"event: hello" not in got:
            chunk = sock.recv(65536)
            if not chunk:
                raise SystemExit("a stream of the crowd refused: %r" % got[:200])
            got += chunk
        sock.setblocking(False)
        socks.append(sock)
    print("up", flush=True)
    while not select.select([sys.stdin], [], [], 0.5)[0]:
        for sock in select.select(socks, [], [], 0)[0]:
            try:
                sock.recv(65536)
            except OSError:
                pass


class Reads:
    """The operator's reads, each asked once on a connection of its own: [what, status (0: no answer),
    seconds, bytes, the wait on the server in ms (a small read's Server-Timing, else None), a refusal's first
    words] each."""

    def __init__(self, port):
        self.port, self.done, self.lock = port, [], threading.Lock()
        self.kept, self.kept_sock = None, None

    def read(self, path, what):
        started = time.monotonic()
        status, size, waited, words = 0, 0, None, ""
        try:
            conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=WAIT * 2)
            conn.request("GET", "/api/get?path=" + path)
            res = conn.getresponse()
            body = res.read()
            conn.close()
            status, size, waited = res.status, len(body), server_wait(res)
            if status != 200:
                words = body[:200].decode("utf-8", "replace")
            if status == 200 and json.loads(body)["path"] != path:
                status = -1
        except (OSError, http.client.HTTPException, ValueError):
            pass
        with self.lock:
            self.done.append([what, status, round(time.monotonic() - started, 2), size, waited, words])

    def every(self, seconds, every_s, paths):
        """Reads `paths` ({what: path}) one after the other, a round every `every_s`, for `seconds`."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            due = time.monotonic() + every_s
            for what, path in paths.items():
                self.read(path, what)
            time.sleep(max(0.0, due - time.monotonic()))

    def served(self, what):
        """(served, asked, the longest seconds, the longest wait the server said in ms) of one kind."""
        mine = [r for r in self.done if r[0] == what]
        return (sum(1 for r in mine if r[1] == 200), len(mine), max([r[2] for r in mine] or [0]),
                max([r[4] or 0 for r in mine] or [0]))

    def untimed(self, what):
        """The reads of one kind served without the server's record of their wait."""
        return [r for r in self.done if r[0] == what and r[1] == 200 and r[4] is None]

    def refused(self):
        return [r for r in self.done if r[1] != 200]

    def times(self, count, every_s, what, path, kept=None):
        """Reads `path` `count` times, one every `every_s` at most; with `kept` ("kept" reads), one more each
        time on the page's kept-alive connection."""
        for _ in range(count):
            due = time.monotonic() + every_s
            self.read(path, what)
            if kept:
                self.again(path, kept)
            time.sleep(max(0.0, due - time.monotonic()))

    def again(self, path, what):
        """Reads `path` on the page's kept-alive connection: served only when it is that connection's
        answer (one the server closed meanwhile counts as not served, and is opened again)."""
        status = 0
        try:
            if self.kept is None:
                self.kept = http.client.HTTPConnection("127.0.0.1", self.port, timeout=WAIT * 2)
                self.kept.connect()
                self.kept_sock = self.kept.sock
            self.kept.request("GET", "/api/get?path=" + path)
            res = self.kept.getresponse()
            res.read()
            status = res.status if self.kept.sock is self.kept_sock else -2
        except (OSError, http.client.HTTPException):
            if self.kept is not None:
                self.kept.close()
            self.kept = None
        with self.lock:
            self.done.append([what, status, 0, 0, None, ""])


class TestCrowds(webui.DeviceTestCase):
    environment = classmethod(bounds.TestBounds.environment.__func__)
    stats = connections.TestConnections.stats
    counts_back = connections.TestConnections.counts_back
    information = bounds.TestBounds.information

    def child(self, *args, script=__file__):
        """A crowd in a process of its own (`script`'s --<kind>), once it says it is up."""
        child = subprocess.Popen([sys.executable, os.path.abspath(script)] + [str(a) for a in args],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(child.wait, WAIT)
        self.addCleanup(lambda: child.stdin.closed or child.stdin.close())
        self.assertEqual(child.stdout.readline().strip(), "up")
        return child

    @staticmethod
    def end(child):
        """Ends a crowd: what it printed last."""
        child.stdin.close()
        said = child.stdout.readline().strip()
        child.wait(WAIT)
        return said

    def operate(self, seconds, large_every_s=3.0):
        """The operator beside a crowd for `seconds`: a small read every 0.2 s, each on a new connection, and
        the two banks and the stills every `large_every_s`, in a thread of their own."""
        reads = Reads(self.http)
        large = threading.Thread(target=reads.every, args=(seconds, large_every_s,
                                                           {"screens": SCREENS, "masters": MASTERS, "stills": STILLS}))
        large.start()
        reads.every(seconds, 0.2, {"small": LABEL})
        large.join()
        return reads

    def assert_served(self, reads, name):
        """Every read answered whole, each small one within its bound on the server; what was served said."""
        figures = {what: reads.served(what) for what in ("small", "screens", "masters", "stills")}
        sys.stderr.write("%s: the operator's reads served (served, asked, longest s, longest on the server ms): %s\n"
                         % (name, json.dumps(figures)))
        self.assertEqual(reads.refused(), [], json.dumps(figures))
        self.assertEqual(reads.untimed("small"), [])
        self.assertLessEqual(figures["small"][3], SMALL_BOUND_MS, json.dumps(figures))
        sizes = {r[0]: r[3] for r in reads.done}
        self.assertGreater(sizes["screens"], 10 << 20)
        self.assertGreater(sizes["masters"], 2 << 20)

    def test_1_a_renewed_crowd_that_reads_nothing(self):
        """600 connections with a small receive window ask the screen and master presets in turn, take the
        head and nothing more, and each one the server ends is opened again at once: the operator's small
        reads and the banks and the stills are all served, whole (before: 503, "each of which moved within
        2 s"). Every count goes back once the crowd has gone."""
        crowd = self.child("--crowd", self.http, SCREENS + "," + MASTERS, CROWD, "heads", script=bounds.__file__)
        reads = self.operate(15)
        again = self.end(crowd)
        sys.stderr.write("the crowd asked again %s times\n" % again)
        self.assert_served(reads, "600 renewed non-readers")
        self.assertGreater(int(again), 0)
        self.counts_back()

    def test_2_a_crowd_that_reads_slowly(self):
        """600 kept-alive connections each read the schema at 64 KiB/s and ask it again: the operator's reads
        are all served (before: refused, every place having moved within the stall)."""
        crowd = self.child("--slow", self.http, CROWD, "/api/schema", CROWD_RATE)
        webui.wait_until(lambda: self.stats()["workers"][0]["connections"] >= LIMITS["connections"], WAIT, "the crowd holding every place")
        reads = self.operate(12)
        cut = self.end(crowd)
        sys.stderr.write("the slow crowd was cut %s times\n" % cut)
        self.assert_served(reads, "600 slow readers")
        self.assertGreater(int(cut), 0)
        self.counts_back()

    def test_3_six_slow_readers_in_the_room(self):
        """Six connections read the screen presets at 64 KiB/s each (the room of large answers full) and ask
        again: the operator's read of them, 8 times, is served every time, once those under way longest
        give way (before: 503 "too many answers waiting to be sent" after 5 s)."""
        crowd = self.child("--slow", self.http, 6, "/api/get?path=" + SCREENS, CROWD_RATE)
        webui.wait_until(lambda: self.stats()["workers"][0]["answersBytes"] + (11 << 20) > LIMITS["answerRoom"], WAIT,
                         "the readers holding the room")
        reads = Reads(self.http)
        for _ in range(8):
            reads.read(SCREENS, "screens")
        cut = self.end(crowd)
        served = reads.served("screens")
        sys.stderr.write("six slow readers: the operator's reads of the screen presets (served, asked, longest s): %s; "
                         "the readers cut %s times\n" % (served, cut))
        self.assertEqual(reads.refused(), [])
        self.counts_back()

    def open_stream(self):
        """A page's stream asked: (status, its socket while open, the refusal's words and Retry-After)."""
        sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
        sock.sendall(head(self.http, "/api/events?path=" + LABEL))
        got = b""
        while b"\r\n\r\n" not in got or (got.startswith(b"HTTP/1.1 200") and b"event: hello" not in got):
            chunk = sock.recv(65536)
            if not chunk:
                break
            got += chunk
        status = int(got[9:12]) if got.startswith(b"HTTP/1.1 ") else 0
        if status == 200:
            return status, sock, got
        sock.close()
        return status, None, got

    def test_4_streams_that_hold_every_place(self):
        """64 event streams that read their beats hold every place: a page's stream, asked again as its page
        does (1, 2, 4, 8, 10 s after a refusal), is told when a place frees, and gets one once the streams
        that hold them have had theirs for their tenure (before: 503 "too many event streams", for good).
        Its refusals are logged with their count."""
        tenure_s = LIMITS.get("streamTenureMs", 20000) / 1000
        crowd = self.child("--streams", self.http, LIMITS["streams"])
        began = time.monotonic()
        tries, delay, page = [], 1, None
        try:
            while time.monotonic() - began < tenure_s + 12:
                status, page, got = self.open_stream()
                tries.append([round(time.monotonic() - began, 1), status])
                if status == 200:
                    break
                self.assertEqual(status, 503, got[:300])
                self.assertIn(b"too many event streams", got)
                time.sleep(delay)
                delay = min(delay * 2, 10)
            sys.stderr.write("64 streams held: the page's tries %s\n" % json.dumps(tries))
            self.assertIsNotNone(page, json.dumps(tries))
            self.assertGreaterEqual(tries[-1][0], tenure_s - 2)
            # The page hears its beats.
            page.settimeout(WAIT)
            got = b""
            while b"event: beat" not in got:
                got += page.recv(65536)
        finally:
            if page is not None:
                page.close()
            self.end(crowd)
        webui.wait_until(lambda: "event stream" in self.information() and "refused (503)" in self.information(), WAIT,
                         "the streams refused in the device's information trace")
        self.counts_back()

    def beside_a_crowd(self, mode, name):
        """The operator's ten small reads and ten reads of the screen presets, each on a new connection,
        beside 1,100 connections that ask (`mode`: the banks, reading nothing; "partial": a head without its
        end) and are opened again as soon as the server ends them: nine small and eight large served at
        least, and every count back once the crowd has gone."""
        # The worker's places, seats and door take four descriptors a place (Node raises its soft limit to the
        # hard one), the crowd two a connection in its own process.
        hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
        needed = max(64 + 4 * LIMITS["connections"], 2 * BIG_CROWD + 256)
        if hard != resource.RLIM_INFINITY and hard < needed:
            self.skipTest("the processes may open %d descriptors, the crowd and the places need %d" % (hard, needed))
        ended = self.stats()["workers"][0]["ended"]
        crowd = self.child("--crowd", self.http, SCREENS + "," + MASTERS, BIG_CROWD, mode, script=bounds.__file__)
        webui.wait_until(lambda: self.stats()["workers"][0]["connections"] >= LIMITS["connections"], WAIT, "the crowd holding every place")
        reads = Reads(self.http)
        large = threading.Thread(target=reads.times, args=(10, 1.0, "screens", SCREENS))
        large.start()
        reads.times(10, 1.0, "small", LABEL, kept="kept")
        large.join()
        again = self.end(crowd)
        if reads.kept is not None:
            reads.kept.close()
        now = self.stats()["workers"][0]["ended"]
        figures = {what: reads.served(what) for what in ("small", "screens", "kept")}
        sys.stderr.write("%s: the operator's reads served (served, asked, longest s, longest on the server ms): %s; not served %s; asked again %s times; "
                         "ended meanwhile %s\n" % (name, json.dumps(figures), json.dumps(reads.refused()), again,
                                                    json.dumps({k: now[k] - ended.get(k, 0) for k in now})))
        self.assertGreaterEqual(figures["small"][0], 9, json.dumps(reads.done))
        self.assertGreaterEqual(figures["screens"][0], 8, json.dumps(reads.done))
        self.assertGreaterEqual(figures["kept"][0], 9, json.dumps(reads.done))
        self.assertGreater(int(again), 0)
        self.counts_back()

    def test_7_more_requests_than_places_and_seats(self):
        """1,100 connections ask for the banks, never read and ask again when cut, more than the places and
        the lobby's seats: the operator's new connections are served (before: small reads 22 of 119, the
        banks 0 of 30, 503 "all 512 places and the lobby's 512 seats are taken")."""
        self.beside_a_crowd("", "1,100 renewed requests never read")

    def test_8_heads_that_never_end(self):
        """1,100 connections each send a head without its blank line and open again when closed: the
        operator's new connections are served (before: 21 of 121 small reads, closed without a byte as the
        ones that sent nothing)."""
        self.beside_a_crowd("partial", "1,100 renewed heads without their end")

    def beat(self):
        """A beat the server sent, heard on a stream of its own: (the beat, when it was heard)."""
        sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
        self.addCleanup(sock.close)
        sock.sendall(head(self.http, "/api/events?path=" + LABEL))
        got = b""
        while b"event: beat\ndata: " not in got or b"\n\n" not in got.split(b"event: beat\ndata: ", 1)[1]:
            got += sock.recv(65536)
        heard = time.monotonic()
        return json.loads(got.split(b"event: beat\ndata: ", 1)[1].split(b"\n\n", 1)[0])["t"], heard

    def brightness(self):
        return json.loads(self.get(BRIGHT))["value"]

    def get(self, path):
        conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=WAIT)
        conn.request("GET", "/api/get?path=" + path)
        body = conn.getresponse().read()
        conn.close()
        return body

    def write(self, value, beats, body_after_s=0.0, route="/api/replace", body=None):
        """A page's write stamped with `beats` (X-Beat once each), its body (the brightness set to `value`,
        else `body`) `body_after_s` after its head: (status, the error's words)."""
        kind = "application/octet-stream\r\nX-File-Name: late.bin" if body is not None else "application/json"
        if body is None:
            body = json.dumps({"path": BRIGHT, "value": value}).encode()
        stamps = "".join("X-Beat: %s\r\n" % b for b in beats)
        sock = socket.create_connection(("127.0.0.1", self.http), timeout=WAIT)
        try:
            sock.sendall(head(self.http, route, "POST", "Content-Type: %s\r\nContent-Length: %d\r\n"
                              "Connection: close\r\n%s" % (kind, len(body), stamps)))
            time.sleep(body_after_s)
            sock.sendall(body)
            answer = connections.read_all(sock)
        finally:
            sock.close()
        status = int(answer[9:12]) if answer.startswith(b"HTTP/1.1 ") else 0
        text = answer.split(b"\r\n\r\n", 1)[1] if b"\r\n\r\n" in answer else b""
        words = json.loads(text)["error"][0]["message"] if status != 200 and text else ""
        return status, words

    def test_5_a_write_whose_body_comes_late(self):
        """A page's write whose head comes with a fresh beat and whose body comes once that beat is older than
        lateMs: refused (409), the value unchanged (before: 200, the value changed); an upload so refused too,
        nothing stored."""
        late_s = LIMITS["lateMs"] / 1000
        before = self.brightness()
        value = 31 if before != 31 else 32
        beat, heard = self.beat()
        # Its head within the beat's time, its body past it.
        time.sleep(max(0.0, late_s - 2 - (time.monotonic() - heard)))
        status, words = self.write(value, [beat], body_after_s=3)
        self.assertEqual((status, self.brightness()), (409, before), words)
        self.assertIn("after the page last heard from the device", words)
        # An upload so: refused once its body is in, nothing stored (before: 200, stored).
        uploads = os.path.join(self.session.bundle, "uploads", "edid")
        stored = set(os.listdir(uploads)) if os.path.isdir(uploads) else set()
        beat, heard = self.beat()
        time.sleep(max(0.0, late_s - 2 - (time.monotonic() - heard)))
        status, words = self.write(0, [beat], body_after_s=3, route="/api/upload?kind=edid", body=b"e" * 256)
        self.assertEqual(status, 409, words)
        self.assertIn("after the page last heard from the device", words)
        self.assertEqual(set(os.listdir(uploads)) if os.path.isdir(uploads) else set(), stored)

    def test_6_beats_that_are_no_beats(self):
        """A write stamped with what is no beat of this server's (in the future, an hour or 1e15 ms; 17
        digits; -1; empty; a time it sent no beat at; two X-Beat): 400 with what is wrong, the value unchanged
        (before: taken as no beat and run). One stamped with a beat just heard runs."""
        before = self.brightness()
        beat, _ = self.beat()
        cases = [[beat + 3600 * 1000], [10 ** 15], ["1" * 17], [-1], [""], [beat - 1], [beat, beat]]
        answers = [self.write(77, stamps) for stamps in cases]
        sys.stderr.write("no beats: %s\n" % json.dumps(answers))
        self.assertEqual([status for status, _ in answers], [400] * len(cases), json.dumps(answers))
        self.assertEqual(self.brightness(), before)
        value = 33 if before != 33 else 34
        self.assertEqual(self.write(value, [self.beat()[0]])[0], 200)
        self.assertEqual(self.brightness(), value)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--slow"]:
        slow_crowd(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], int(sys.argv[5]))
    elif sys.argv[1:2] == ["--streams"]:
        streams(int(sys.argv[2]), int(sys.argv[3]))
    else:
        unittest.main(verbosity=2)
