"""Bounds of the real draxim's web server under a long day's misuse: answers
nobody reads (a large subtree asked on connections that read nothing),
crowds of them that take every place, readers that stop part-way, and
uploads that trickle after a burst.

The device and its web server are shared by the tests of the class; each
test leaves them as it found them. The server's counts are read from the
file it writes (DRX_WEB_STATS).
"""

import glob
import http.client
import json
import os
import re
import resource
import select
import shutil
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


def table_limits():
    """The web server's limits table (server/lib/limits.js of the assembled pages), as node reads it."""
    table = os.path.join(webui.WEBAPP_DIST, "server", "lib", "limits.js")
    node = shutil.which("node") or shutil.which("nodejs")
    if not node:
        webui.missing_tool("node")
    script = "import(process.argv[1]).then((m) => console.log(JSON.stringify(m.LIMITS)))"
    return json.loads(subprocess.run([node, "--input-type=module", "-e", script, "file://" + table], check=True,
                                     capture_output=True, text=True).stdout)


LIMITS = table_limits()
# The bytes of the answers a worker holds waiting to be sent, at most.
ANSWERS_LIMIT = LIMITS["answerRoom"]
# A body's rules: its idle time and its rate's window.
BODY_IDLE_S = LIMITS["bodyIdleMs"] / 1000
BODY_WINDOW_S = LIMITS["bodyWindowMs"] / 1000
UPLOAD_BYTES_LIMIT = LIMITS["uploadRoom"]
# An item of the Stills page's size: larger than a small answer, far smaller than the subtree.
MEDIUM = "DeviceObject/$still/@items"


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


def more_files(count):
    """Room for `count` sockets in this process."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, count + 256)), hard))


def crowd(port, paths, count, mode=""):
    """`count` connections, in this process, that ask `paths` in turn and never read (with `mode` "heads",
    they take the head of their answer and nothing more; with "partial", each sends its head without the
    blank line that ends it); each asks again on a new connection as soon as it is cut (seen without
    reading: POLLRDHUP). Ends once its standard input does, printing how many times the crowd asked again."""
    more_files(2 * count)
    requests = [head(port, "/api/get?path=" + path) for path in paths]
    if mode == "partial":
        requests = [request[:-2] for request in requests]
    heads = mode == "heads"
    poll, socks = select.poll(), {}
    ended = select.POLLRDHUP | select.POLLHUP | select.POLLERR
    opened = 0

    def open_one():
        nonlocal opened
        sock = silent_reader(port, requests[opened % len(requests)])
        opened += 1
        socks[sock.fileno()] = sock
        poll.register(sock, ended | (select.POLLIN if heads else 0))

    for _ in range(count):
        open_one()
    poll.register(sys.stdin, select.POLLIN | select.POLLHUP)
    print("up", flush=True)
    while True:
        for fd, events in poll.poll():
            if fd == sys.stdin.fileno():
                print(opened - count, flush=True)
                return
            if events & ended:
                poll.unregister(fd)
                socks.pop(fd).close()
                open_one()
            else:
                # Its head, and nothing more from then on.
                try:
                    socks[fd].recv(1024)
                except OSError:
                    pass
                poll.modify(fd, ended)


def rounds(port, route, count, every_s):
    """Rounds of `count` connections, in this process, that ask `route` and never read, a fresh round every
    `every_s` seconds (those of the rounds before kept until the server ends them). Prints "up" once the
    first round is open; ends once its standard input does, printing how many rounds it opened."""
    # Room for every connection a round holds.
    more_files(8 * count)
    request = head(port, route)
    opened, held = 0, []
    poll = select.poll()
    poll.register(sys.stdin, select.POLLIN | select.POLLHUP)
    while True:
        for _ in range(count):
            try:
                held.append(silent_reader(port, request))
            except OSError:
                pass
        opened += 1
        if opened == 1:
            print("up", flush=True)
        # Those the server ended are let go.
        for sock in [sock for sock in held if peer_closed(sock)]:
            held.remove(sock)
            sock.close()
        if poll.poll(every_s * 1000):
            for sock in held:
                sock.close()
            print(opened, flush=True)
            return


def stoppers(port, path, count, read_bytes, every_s, rate=600 << 10):
    """Rounds of `count` connections that ask `path`, read `read_bytes` of the answer at `rate` bytes a
    second (all at once: over some seconds, so that each is seen reading) and then nothing, a
    fresh round every `every_s` seconds. Prints "up" once the first round has read its part; ends once its
    standard input does, printing how many of its connections the server cut."""
    request = head(port, "/api/get?path=" + path)
    held, cut, first = [], 0, True
    stdin = select.poll()
    stdin.register(sys.stdin, select.POLLIN | select.POLLHUP)
    while True:
        fresh = {}
        for _ in range(count):
            sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT)
            sock.sendall(request)
            fresh[sock] = 0
        began = time.monotonic()
        reading = dict(fresh)
        while reading:
            ready, _, _ = select.select(list(reading), [], [], 0.05)
            allowed = int((time.monotonic() - began) * rate)
            for sock in ready:
                want = min(65536, read_bytes - reading[sock], allowed - reading[sock])
                if want <= 0:
                    continue
                try:
                    chunk = sock.recv(want)
                except OSError:
                    # Cut while it read (its answer under way longest, a read waiting for room).
                    chunk = b""
                reading[sock] += len(chunk)
                if not chunk or reading[sock] >= read_bytes:
                    del reading[sock]
            if not ready:
                time.sleep(0.01)
        held += fresh
        if first:
            print("up", flush=True)
            first = False
        still = []
        for sock in held:
            if peer_closed(sock):
                cut += 1
                sock.close()
            else:
                still.append(sock)
        held = still
        if stdin.poll(every_s * 1000):
            for sock in held:
                sock.close()
            print(cut, flush=True)
            return


def peer_closed(sock):
    """Whether the server has ended a connection that reads nothing (seen without reading: POLLRDHUP)."""
    poll = select.poll()
    poll.register(sock, select.POLLRDHUP | select.POLLHUP | select.POLLERR)
    return bool(poll.poll(0))


class Operator:
    """The operator's reads beside a load, each on a connection of its own (or the one kept alive), asked
    again after its Retry-After when refused 503, `tries` times at most: every attempt as [seconds since
    the start, what, status (0: no answer: reset or closed), seconds it took]."""

    def __init__(self, port, tries=4):
        self.port, self.tries, self.started = port, tries, time.monotonic()
        self.attempts = []
        self.kept = None

    def _once(self, path, kept):
        started = time.monotonic()
        reused = kept and self.kept is not None
        try:
            if kept:
                if self.kept is None:
                    self.kept = http.client.HTTPConnection("127.0.0.1", self.port, timeout=WAIT)
                conn = self.kept
            else:
                conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=WAIT)
            conn.request("GET", "/api/get?path=" + path)
            res = conn.getresponse()
            body = res.read()
            status, retry = res.status, float(res.getheader("Retry-After") or 1)
            if not kept or res.getheader("Connection", "").lower() == "close":
                conn.close()
                if kept:
                    self.kept = None
            if status == 200 and json.loads(body)["path"] != path:
                status = -1
            return status, retry, len(body), time.monotonic() - started
        except (OSError, http.client.HTTPException, ValueError):
            if kept and self.kept is not None:
                self.kept.close()
                self.kept = None
            # A kept-alive connection the server closed while it waited for its next request, which a
            # browser asks again on a new one: -2; anything else is an answer that never came: 0.
            return -2 if reused else 0, 0.0, 0, time.monotonic() - started

    def read(self, path, kept=False, what=None):
        """A read, asked again after a 503 (or, on the kept-alive connection, after its close): its
        final status and its bytes."""
        for _ in range(self.tries):
            status, retry, size, took = self._once(path, kept)
            self.attempts.append([round(time.monotonic() - self.started, 2), what or path, status, round(took, 3)])
            if status == 200:
                return status, size
            if status == 503:
                time.sleep(retry)
            elif status != -2:
                return status, size
        return status, size

    def summary(self):
        """Attempts by what and status: {what: {status: count}}."""
        found = {}
        for _, what, status, _ in self.attempts:
            found.setdefault(what, {}).setdefault(str(status), 0)
            found[what][str(status)] += 1
        return found

    def close(self):
        if self.kept is not None:
            self.kept.close()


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

    def operate(self, seconds, every_s=0.1):
        """The operator's reads for `seconds`: a small read on a new connection and one on a kept-alive
        connection every `every_s`, a medium one every 10th time, the subtree every 20th; the final status
        of each, and the operator."""
        operator = Operator(self.http)
        finals = []
        end = time.monotonic() + seconds
        n = 0
        try:
            while time.monotonic() < end:
                finals.append(("small",) + operator.read(LABEL, what="small"))
                finals.append(("kept-alive",) + operator.read(LABEL, kept=True, what="kept-alive"))
                if n % 10 == 0:
                    finals.append(("medium",) + operator.read(MEDIUM, what="medium"))
                if n % 20 == 0:
                    finals.append(("subtree",) + operator.read(LARGE, what="subtree"))
                n += 1
                time.sleep(every_s)
        finally:
            operator.close()
        return finals, operator

    def assert_served(self, finals, operator):
        """Every read of the operator answered in the end, whole; every attempt answered (200, or 503 with
        its Retry-After), or on a kept-alive connection closed while idle."""
        summary = json.dumps(operator.summary())
        self.assertEqual([f for f in finals if f[1] != 200], [], summary)
        self.assertEqual([a for a in operator.attempts if a[2] not in (200, 503, -2)], [], summary)
        sizes = {what: size for what, _, size in finals}
        self.assertGreater(sizes["medium"], LIMITS["answerSmall"])
        self.assertGreater(sizes["subtree"], 10 << 20)

    def test_3_crowds_that_read_nothing_take_no_place_from_the_operator(self):
        """Rounds of 600 connections (more than a worker's places) that ask the schema and read nothing, a
        fresh round every 6 s: the operator's small reads (on new connections and on one kept alive), a
        medium read and the subtree of about 11 MB are all answered. A connection whose answer has stood
        still gives its place to a newcomer; one refused while every place moved is told why (503,
        Retry-After) and answered once it asks again; refusals are logged."""
        crowded, refused = self.crowded(), self.stats()["workers"][0]["ended"]["refused"]
        child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--rounds", str(self.http), "/api/schema",
                                  "600", "6"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(child.stdout.readline().strip(), "up")
            finals, operator = self.operate(20)
        finally:
            child.stdin.close()
            opened = child.stdout.readline().strip()
            child.wait(WAIT)
        stats = self.counts_back()
        ended = stats["workers"][0]["ended"]
        sys.stderr.write("%s rounds of 600; the operator's attempts %s; crowded out %d, refused %d\n" % (
            opened, json.dumps(operator.summary()), self.crowded(stats) - crowded, ended["refused"] - refused))
        self.assert_served(finals, operator)
        self.assertGreater(self.crowded(stats) - crowded, 0)
        if ended["refused"] > refused:
            webui.wait_until(lambda: re.search(r"web server: \d+ new connections? refused \(503\)[^\n]*: all \d+ places",
                                               self.information()), WAIT, "the refusals in the device's information trace")

    def information(self):
        """The device's information traces, where its web server's output goes."""
        text = ""
        for name in sorted(glob.glob(os.path.join(self.session.path, "QV_TRACES", "draxim", "*_INFO_*.log"))):
            with open(name, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def test_4_readers_that_stop_part_way_give_the_room_back(self):
        """Rounds of 6 readers that each read 3 MiB of the subtree of about 11 MB over some seconds and then
        nothing (the room they hold is most of a worker's), a fresh round every 10 s: once their answers have
        stood still for the stall they give way, and the operator's reads, the subtree's among them, are
        answered (told to ask again, at most, while the stall runs)."""
        crowded = self.crowded()
        child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--stoppers", str(self.http), LARGE, "6",
                                  str(3 << 20), "10"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        try:
            self.assertEqual(child.stdout.readline().strip(), "up")
            webui.wait_until(lambda: self.stats()["workers"][0]["answersBytes"] + (11 << 20) > ANSWERS_LIMIT, WAIT,
                             "the readers holding the answers' room")
            finals, operator = self.operate(25, every_s=0.2)
        finally:
            child.stdin.close()
            cut = child.stdout.readline().strip()
            child.wait(WAIT)
        stats = self.counts_back()
        sys.stderr.write("readers cut %s; the operator's attempts %s; crowded out %d\n" % (
            cut, json.dumps(operator.summary()), self.crowded(stats) - crowded))
        self.assert_served(finals, operator)
        self.assertGreater(self.crowded(stats) - crowded, 0)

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
        crowd(int(sys.argv[2]), sys.argv[3].split(","), int(sys.argv[4]), (sys.argv[5:6] or [""])[0])
    elif sys.argv[1:2] == ["--rounds"]:
        rounds(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), float(sys.argv[5]))
    elif sys.argv[1:2] == ["--stoppers"]:
        stoppers(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]))
    else:
        unittest.main(verbosity=2)
