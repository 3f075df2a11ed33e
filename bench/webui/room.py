#!/usr/bin/env python3
"""The web server's room of large answers under clients that do not read,
against the real draxim: what its worker's memory does, whether an operator
who reads gets the largest subtree it serves (DeviceObject/presetBank, about
10.9 MiB), and how a small GET fares meanwhile.

Usage: room.py [--build DIR[=NAME]]... [--rounds N] [--scenarios 1,2,3] [--places-seconds S] [--stopped-seconds S]
               [--reads N] [--steady-seconds S] [--crowd N] [--cpus 0,1] [--server-cpus 2,3]
               [--web-cpus 4,5] [--burn N] [--out FILE]

--build: a build folder (its draxim and webapp/dist; default this tree's
build/, or DRX_BENCH_BUILD); given more than once, the builds take turns,
`rounds` times (old, new, old, new: the same minutes for both). --cpus pins
this process and all it starts (draxim, its web server, the clients) to those
processors (--server-cpus then moves draxim and its web server to others,
--web-cpus the web server apart from draxim);
--burn starts that many busy loops on them for the whole run.

Each scenario runs on a draxim of its own, started on a temporary session
with DRX_WEB_STATS (the server's counts, written every second):
  0. a control: nothing but the small GET, for 20 s;
  1. 40 connections, in this process, ask the subtree and never read (a small
     receive window);
  2. 200 such connections in another process, each asking again on a new
     connection as soon as it is cut (--crowd: another count; 0, the
     operator's reads alone);
  3. 6 processes each read the subtree steadily at 27 KiB/s (asking it again
     when done or refused; a read cut ends its reader), for `steady-seconds`
     before the operator starts;
  4. the same, the operator starting after 10 s;
  5. rounds of 600 connections that ask the schema and never read, a fresh
     round every 29 s, for --places-seconds (87): the operator's small reads,
     large reads and a kept-alive connection's reads, each asked once (served,
     refused 503, or no answer);
  6. rounds of 6 readers that read 3 MiB of the subtree at 600 KiB/s and then
     nothing, a fresh round every 30 s, for --stopped-seconds (70): the
     operator's read of the subtree every 10 s and of the stills every 2 s.
In each: the worker's VmRSS (before, peak, 5 s and 20 s after every count is
back), the operator's `reads` reads of the subtree, each on a new connection,
then one on a kept-alive connection after a small read (status and seconds
each), a small GET (the device's label) every 20 ms on a kept-alive
connection of its own, in a process of its own, throughout (p50, p99, max and
failures beside the load), and the server's counts at the end.
"""

import argparse
import http.client
import json
import os
import select
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.abspath(os.path.join(HERE, "..", ".."))
TESTS = os.path.join(TOP, "tests", "webapp")
sys.path.insert(0, TESTS)

LABEL = "DeviceObject/system/@props/label"
LARGE = "DeviceObject/presetBank"
ROOM = 64 << 20
TICK_S = 0.02
STEADY_RATE = 27 << 10
STEADY_READERS = 6
GET_TIMEOUT_S = 10
READ_TIMEOUT_S = 90
# The operator's start in scenario 4: the steady readers have read about 270 KiB each.
EARLY_S = 10


def percentile(values, share):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


# ---------------------------------------------------------------- child processes
def ticker(port):
    """A small GET every 20 ms on a kept-alive connection until standard input ends; prints the samples
    ([start, milliseconds, ok]) and the failures as one JSON line."""
    samples, failures = [], []
    conn = None
    due = time.monotonic()
    while True:
        ready, _, _ = select.select([sys.stdin], [], [], max(0.0, due - time.monotonic()))
        if ready and not sys.stdin.buffer.read1(4096):
            break
        due = max(due + TICK_S, time.monotonic())
        started_wall, started = time.time(), time.perf_counter()
        ok = False
        try:
            if conn is None:
                conn = http.client.HTTPConnection("127.0.0.1", port, timeout=GET_TIMEOUT_S)
            conn.request("GET", "/api/get?path=" + LABEL)
            res = conn.getresponse()
            res.read()
            ok = res.status == 200
            if not ok:
                failures.append([started_wall, "status %d" % res.status])
            if res.getheader("Connection", "").lower() == "close":
                conn.close()
                conn = None
        except (OSError, http.client.HTTPException) as e:
            failures.append([started_wall, "%s: %s" % (type(e).__name__, e)])
            if conn is not None:
                conn.close()
            conn = None
        samples.append([started_wall, (time.perf_counter() - started) * 1000, ok])
    print(json.dumps({"samples": samples, "failures": failures}), flush=True)


def steady(port, rate):
    """One connection reading the subtree at `rate` bytes a second until standard input ends: asked again
    once whole, or once refused (after its Retry-After); a read that is cut ends the reader (its download
    lost). Prints its events as one JSON line: [time, "asked" | "status N" | "whole" | "cut: why" |
    "reading", bytes of the answer read]."""
    request = ("GET /api/get?path=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (LARGE, port)).encode()
    events = []
    sock, head, length, got, began, again_at, tail = None, b"", None, 0, 0.0, time.monotonic(), b""
    while True:
        if sock is None and again_at is not None and time.monotonic() >= again_at:
            sock = socket.socket()
            # A small window, so that what it takes is what it reads.
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 32 << 10)
            sock.settimeout(READ_TIMEOUT_S)
            try:
                sock.connect(("127.0.0.1", port))
                sock.sendall(request)
            except OSError as e:
                events.append([time.time(), "cut: %s" % e, 0])
                sock.close()
                sock = again_at = None
                continue
            events.append([time.time(), "asked", 0])
            head, length, got, began = b"", None, 0, time.monotonic()
        # Bytes this reader may take now, at its rate since its answer began.
        allowed = int((time.monotonic() - began) * rate - got) if length is not None else 4096
        ready, _, _ = select.select([sys.stdin], [], [], 0.05 if sock is None or allowed < 1 else 0)
        if ready and not sys.stdin.buffer.read1(4096):
            break
        if sock is None or allowed < 1:
            continue
        why = "closed"
        try:
            chunk = sock.recv(min(allowed, 65536))
        except OSError as e:
            chunk, why = b"", str(e)
        if not chunk:
            events.append([time.time(), "cut: " + why, got])
            sock.close()
            sock = again_at = None
            continue
        if length is None:
            head += chunk
            end = head.find(b"\r\n\r\n")
            if end < 0:
                continue
            lines = head[:end].split(b"\r\n")
            status = int(lines[0].split()[1])
            events.append([time.time(), "status %d" % status, 0])
            fields = {k.strip().lower(): v.strip() for k, v in (line.split(b":", 1) for line in lines[1:])}
            # A large answer comes chunked, as the device sends it: whole at its last chunk.
            chunked = fields.get(b"transfer-encoding", b"").lower() == b"chunked"
            length = float("inf") if chunked else int(fields.get(b"content-length", b"0"))
            tail = head[end + 4:][-8:]
            got = len(head) - end - 4
            began = time.monotonic()
            if status != 200:
                sock.close()
                sock = None
                again_at = time.monotonic() + float(fields.get(b"retry-after", b"1"))
                continue
        else:
            got += len(chunk)
            tail = (tail + chunk)[-8:]
        if got >= length or (length == float("inf") and tail.endswith(b"\r\n0\r\n\r\n")):
            events.append([time.time(), "whole", got])
            sock.close()
            sock, length, again_at = None, None, time.monotonic()
    if sock is not None and length is not None:
        # A reset not seen yet is a cut too.
        try:
            sock.recv(1, socket.MSG_PEEK | socket.MSG_DONTWAIT)
            events.append([time.time(), "reading", got])
        except BlockingIOError:
            events.append([time.time(), "reading", got])
        except OSError as e:
            events.append([time.time(), "cut: %s" % e, got])
    print(json.dumps({"events": events}), flush=True)


def reading_at(events, when):
    """Whether a steady reader was reading an answer (200, neither whole nor cut yet) at `when`."""
    state = False
    for at, what, _ in events:
        if at > when:
            break
        if what == "status 200":
            state = True
        elif what == "whole" or what.startswith("cut"):
            state = False
    return state


def steady_summary(readers, marks):
    """What the steady readers had: answers begun, whole, cut, refused, reading at the operator's start
    and end, and bytes read."""
    events = [r.get("events", []) for r in readers]
    flat = [e for one in events for e in one]
    return {
        "served": sum(1 for e in flat if e[1] == "status 200"),
        "refused": sum(1 for e in flat if e[1].startswith("status") and e[1] != "status 200"),
        "cut": sum(1 for e in flat if e[1].startswith("cut")),
        "whole": sum(1 for e in flat if e[1] == "whole"),
        "reading_at_operator": sum(reading_at(one, marks["operator"]) for one in events),
        "reading_after_operator": sum(reading_at(one, marks["operator_done"]) for one in events),
        "cuts": [[round(e[0] - marks["load"], 1), e[1], e[2]] for e in flat if e[1].startswith("cut")],
        "bytes": sum(e[2] for e in flat if e[1] in ("whole", "reading") or e[1].startswith("cut")),
    }


# ---------------------------------------------------------------- the bench
def cpu_ticks():
    """Busy and all jiffies of each processor, from /proc/stat."""
    found = {}
    with open("/proc/stat") as f:
        for line in f:
            if line.startswith("cpu") and line[3].isdigit():
                fields = line.split()
                values = [int(v) for v in fields[1:]]
                idle = values[3] + values[4]
                found[int(fields[0][3:])] = (sum(values) - idle, sum(values))
    return found


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


class Watch(threading.Thread):
    """Samples the worker's VmRSS every 100 ms and the server's counts every 0.5 s."""

    def __init__(self, run):
        super().__init__(daemon=True)
        self.bench = run
        self.stop = threading.Event()
        self.rss = []
        self.most = {"answersBytes": 0, "answersWaiting": 0}

    def run(self):
        last_stats = 0.0
        while not self.stop.wait(0.1):
            kb = self.bench.rss_kb()
            if kb > 0:
                self.rss.append((time.time(), kb))
            if time.monotonic() - last_stats >= 0.5:
                last_stats = time.monotonic()
                worker = self.bench.worker_stats()
                for key in self.most if worker else ():
                    self.most[key] = max(self.most[key], worker[key])


class Run:
    """One scenario on a draxim of its own."""

    def __init__(self, webui, build, name, cpus, server_cpus=None, web_cpus=None):
        self.webui, self.build, self.name, self.cpus = webui, build, name, cpus
        webui.DRAXIM = os.path.join(build, "draxim")
        webui.WEBAPP_DIST = os.path.join(build, "webapp", "dist")
        self.session = webui.Session()
        self.stats_file = os.path.join(self.session.home, "web-stats.json")
        os.environ["DRX_WEB_STATS"] = self.stats_file
        self.device = webui.Device(self.session)
        try:
            self.device.start()
        finally:
            del os.environ["DRX_WEB_STATS"]
        self.port = self.session.http_port
        primary = self.device.web_server_pid()
        self.worker = sorted(webui.children(primary))[0]
        if server_cpus:
            with open("/proc/%d/stat" % primary, encoding="ascii") as f:
                draxim = int(f.read().rsplit(")", 1)[1].split()[1])
            for pid in [draxim, primary] + sorted(webui.children(primary)):
                where = web_cpus if web_cpus and pid != draxim else server_cpus
                subprocess.run(["taskset", "-a", "-p", "-c", ",".join(map(str, where)), str(pid)],
                               stdout=subprocess.DEVNULL, check=True)
        self.ticker = None
        self.marks = {}

    def rss_kb(self, field="VmRSS"):
        try:
            return self.device.memory_kb(self.worker, field)
        except OSError:
            return -1

    def stats(self):
        try:
            with open(self.stats_file, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def worker_stats(self):
        stats = self.stats()
        return stats["workers"][0] if stats and stats.get("workers") and stats["workers"][0] else None

    def fresh_stats(self):
        """The counts written after now."""
        now = time.time() * 1000
        return self.webui.wait_until(lambda: (lambda s: s if s and s["time"] >= now and all(s["workers"]) else None)(
            self.stats()), 30, "the web server's counts")

    def child(self, *args):
        return subprocess.Popen([sys.executable, os.path.abspath(__file__)] + list(args), stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)

    def start_ticker(self):
        self.ticker = self.child("--ticker", str(self.port))

    def stop_ticker(self):
        self.ticker.stdin.close()
        result = json.loads(self.ticker.stdout.readline())
        self.ticker.wait(30)
        return result

    def counts_back(self, timeout=60):
        """Waits until the worker holds nothing (connections, streams, writes, answers) and no upload is
        under way: the seconds it took, or None."""
        started = time.monotonic()
        end = started + timeout
        while time.monotonic() < end:
            stats = self.stats()
            if stats and all(stats["workers"]):
                held = [(w["connections"], w["streams"], w["writesBytes"], w["answersBytes"], w["answersWaiting"])
                        for w in stats["workers"]]
                if all(h == (0, 0, 0, 0, 0) for h in held) and stats["uploads"]["receiving"] == 0:
                    return time.monotonic() - started
            time.sleep(0.2)
        return None

    def read_large(self, conn=None):
        """The operator's read of the subtree: (status, seconds, bytes, Retry-After or error)."""
        own = conn is None
        conn = conn or http.client.HTTPConnection("127.0.0.1", self.port, timeout=READ_TIMEOUT_S)
        started = time.monotonic()
        try:
            conn.request("GET", "/api/get?path=" + LARGE)
            res = conn.getresponse()
            body = res.read()
            note = res.getheader("Retry-After") or ""
            if res.status != 200:
                note = ("retry-after %s: " % note if note else "") + body[:80].decode("utf-8", "replace")
            return res.status, time.monotonic() - started, len(body), note
        except (OSError, http.client.HTTPException) as e:
            return 0, time.monotonic() - started, 0, "%s: %s" % (type(e).__name__, e)
        finally:
            if own:
                conn.close()

    def operator(self, reads):
        """`reads` reads on a new connection each, then a small read and the subtree on a kept-alive one."""
        self.marks["operator"] = time.time()
        result = [self.read_large() for _ in range(reads)]
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=READ_TIMEOUT_S)
        try:
            conn.request("GET", "/api/get?path=" + LABEL)
            small = conn.getresponse()
            small.read()
            kept = self.read_large(conn) if small.status == 200 else (small.status, 0.0, 0, "the small read before")
        except (OSError, http.client.HTTPException) as e:
            kept = (0, 0.0, 0, "%s: %s" % (type(e).__name__, e))
        finally:
            conn.close()
        self.marks["operator_done"] = time.time()
        return result, kept

    def stop(self):
        self.device.stop()
        self.session.cleanup()


def scenario_silent(run, args, note):
    """40 connections in this process that ask the subtree and never read."""
    request = ("GET /api/get?path=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % (LARGE, run.port)).encode()
    readers = []
    try:
        for _ in range(40):
            sock = socket.socket()
            sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
            sock.settimeout(GET_TIMEOUT_S)
            sock.connect(("127.0.0.1", run.port))
            sock.sendall(request)
            readers.append(sock)
        # Every read has had its room, its 503 or its end.
        run.webui.wait_until(lambda: (run.worker_stats() or {"answersWaiting": 1})["answersWaiting"] == 0, 60,
                             "no read waiting for room")
        held = run.fresh_stats()["workers"][0]
        note["held_before_operator"] = held["answersBytes"]
        note["operator"] = run.operator(args.reads)
        refused = 0
        for sock in readers:
            sock.settimeout(0)
            try:
                refused += sock.recv(64).startswith(b"HTTP/1.1 503")
            except OSError:
                pass
        note["silent_refused_503"] = refused
    finally:
        for sock in readers:
            sock.close()
    run.marks["load_done"] = time.time()


def scenario_crowd(run, args, note):
    """200 such connections in another process, asking again on a new connection as soon as one is cut."""
    crowd = subprocess.Popen([sys.executable, os.path.join(TESTS, "e2e_bounds.py"), "--crowd", str(run.port), LARGE,
                              str(args.crowd)], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    note["crowd"] = args.crowd
    try:
        if crowd.stdout.readline().strip() != "up":
            raise RuntimeError("the crowd did not start")
        note["room_full"] = False
        if args.crowd == 0:
            # No crowd: the small GET's own figures for a while, then the operator's reads alone.
            time.sleep(2)
        else:
            try:
                run.webui.wait_until(lambda: (run.worker_stats() or {"answersBytes": 0})["answersBytes"] + (11 << 20)
                                     > ROOM, 60, "the crowd holding the answers' room")
                note["room_full"] = True
            except TimeoutError:
                pass
        note["held_before_operator"] = run.fresh_stats()["workers"][0]["answersBytes"]
        note["operator"] = run.operator(args.reads)
    finally:
        crowd.stdin.close()
        again = crowd.stdout.readline().strip()
        crowd.wait(60)
    note["crowd_asked_again"] = int(again) if again.isdigit() else again
    run.marks["load_done"] = time.time()


def scenario_steady(run, args, note, seconds=None):
    """6 processes each reading the subtree steadily at 27 KiB/s, for a while before the operator starts."""
    readers = []
    try:
        for _ in range(STEADY_READERS):
            readers.append(run.child("--steady", str(run.port), str(STEADY_RATE)))
            time.sleep(0.5)
        time.sleep(args.steady_seconds if seconds is None else seconds)
        held = run.fresh_stats()["workers"][0]
        note["held_before_operator"] = held["answersBytes"]
        note["operator"] = run.operator(args.reads)
    finally:
        for reader in readers:
            reader.stdin.close()
        events = [json.loads(reader.stdout.readline() or "{}") for reader in readers]
        for reader in readers:
            reader.wait(30)
    run.marks["load_done"] = time.time()
    note["steady"] = steady_summary(events, run.marks)


def operator_for(run, seconds, plan):
    """The operator's reads for `seconds`, each on a connection of its own (a kept-alive one for
    "kept-alive"), asked once, never again after a refusal: `plan` is [(what, path, every_s, kept)]; the
    attempts as [seconds since the start, what, status (0: no answer), seconds]."""
    import e2e_bounds
    operator = e2e_bounds.Operator(run.port, tries=1)
    due = {what: 0.0 for what, _, _, _ in plan}
    started = time.monotonic()
    run.marks["operator"] = time.time()
    while time.monotonic() - started < seconds:
        now = time.monotonic() - started
        for what, path, every, kept in plan:
            if now >= due[what]:
                operator.read(path, kept=kept, what=what)
                due[what] = now + every
        time.sleep(0.02)
    operator.close()
    run.marks["operator_done"] = time.time()
    return operator


def attempts_summary(operator):
    """{what: {"asked", "served", "refused 503", "closed idle", "no answer", "p50 s", "max s"}} of the operator's
    attempts ("closed idle": a kept-alive connection the server closed while it waited for its next request,
    which a browser asks again on a new one)."""
    found = {}
    for _, what, status, took in operator.attempts:
        one = found.setdefault(what, {"asked": 0, "served": 0, "refused 503": 0, "closed idle": 0, "no answer": 0, "took": []})
        one["asked"] += 1
        one["served" if status == 200 else "refused 503" if status == 503 else "closed idle" if status == -2 else "no answer"] += 1
        one["took"].append(took)
    for one in found.values():
        took = one.pop("took")
        one["p50 s"], one["max s"] = round(percentile(took, 0.5), 3), round(max(took), 3)
    return found


def scenario_places(run, args, note):
    """600 connections that ask the schema and never read, a fresh 600 every 29 s, for 87 s: the
    operator's small reads (every 0.24 s, each on a new connection), large reads (every 1 s) and a
    kept-alive page connection (every 0.7 s)."""
    crowd = subprocess.Popen([sys.executable, os.path.join(TESTS, "e2e_bounds.py"), "--rounds", str(run.port), "/api/schema",
                              "600", "29"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        if crowd.stdout.readline().strip() != "up":
            raise RuntimeError("the crowd did not start")
        operator = operator_for(run, args.places_seconds, [("small", LABEL, 0.24, False), ("large", LARGE, 1.0, False),
                                                           ("kept-alive", LABEL, 0.7, True)])
    finally:
        crowd.stdin.close()
        note["rounds"] = crowd.stdout.readline().strip()
        crowd.wait(60)
    note["attempts"] = attempts_summary(operator)
    note["operator"] = ([], (0, 0.0, 0, "none"))
    note["held_before_operator"] = 0
    run.marks["load_done"] = time.time()


def scenario_stopped(run, args, note):
    """6 readers a round that read 3 MiB of the subtree at 600 KiB/s, then nothing, a fresh round every 30 s,
    for 70 s: the operator's read of the subtree every 10 s and of the stills (some 50 kB) every 2 s."""
    readers = subprocess.Popen([sys.executable, os.path.join(TESTS, "e2e_bounds.py"), "--stoppers", str(run.port), LARGE,
                                "6", str(3 << 20), "30"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        if readers.stdout.readline().strip() != "up":
            raise RuntimeError("the readers did not start")
        note["held_before_operator"] = run.fresh_stats()["workers"][0]["answersBytes"]
        operator = operator_for(run, args.stopped_seconds, [("subtree", LARGE, 10.0, False),
                                                            ("stills", "DeviceObject/$still/@items", 2.0, False)])
    finally:
        readers.stdin.close()
        note["readers_cut"] = readers.stdout.readline().strip()
        readers.wait(60)
    note["attempts"] = attempts_summary(operator)
    note["operator"] = ([], (0, 0.0, 0, "none"))
    run.marks["load_done"] = time.time()


def scenario_control(run, args, note):
    """Nothing but the small GET, beside what else runs on the processors, for as long as a scenario."""
    time.sleep(20)
    run.marks["operator"] = run.marks["operator_done"] = time.time()
    note["operator"], note["held_before_operator"] = ([], (0, 0.0, 0, "none")), 0
    run.marks["load_done"] = time.time()


SCENARIOS = {
    0: ("control: the small GET alone", scenario_control),
    1: ("40 non-readers, this process", scenario_silent),
    2: ("200 non-readers asking again, another process", scenario_crowd),
    3: ("6 steady readers at 27 KiB/s", scenario_steady),
    4: ("6 steady readers at 27 KiB/s, the operator after 10 s", lambda run, args, note: scenario_steady(
        run, args, note, EARLY_S)),
    5: ("600 non-readers of the schema, a fresh 600 every 29 s", scenario_places),
    6: ("6 readers a round that read 3 MiB, then stop", scenario_stopped),
}


def one(webui, build, name, number, args):
    title, body = SCENARIOS[number]
    note = {"tree": name, "scenario": number, "title": title, "load_before": loadavg()}
    ticks = cpu_ticks()
    run = Run(webui, build, name, args.cpus, args.server_cpus, args.web_cpus)
    watch = Watch(run)
    watch.start()
    try:
        run.start_ticker()
        time.sleep(3)
        note["rss_before_kb"] = run.rss_kb()
        run.marks["load"] = time.time()
        crowded = run.fresh_stats()["workers"][0]["ended"]["crowded"]
        body(run, args, note)
        ticker = run.stop_ticker()
        note["counts_back_s"] = run.counts_back()
        note["rss_back_kb"] = run.rss_kb()
        time.sleep(5)
        note["rss_after_kb"] = run.rss_kb()
        time.sleep(15)
        note["rss_after20_kb"] = run.rss_kb()
        note["hwm_kb"] = run.rss_kb("VmHWM")
        end = run.fresh_stats()
        worker = end["workers"][0]
        note["end"] = {key: worker[key] for key in ("connections", "streams", "writesBytes", "answersBytes",
                                                    "answersWaiting")}
        note["end"]["uploads"] = end["uploads"]
        note["end"]["ended"] = worker["ended"]
        note["crowded"] = worker["ended"]["crowded"] - crowded
        if isinstance(worker.get("answers"), dict):
            note["end"]["room"] = worker["answers"]
    finally:
        watch.stop.set()
        watch.join()
        run.stop()
    note["rss_peak_kb"] = max(kb for _, kb in watch.rss)
    note["most"] = watch.most
    beside = [s for s in ticker["samples"] if run.marks["load"] <= s[0] <= run.marks["load_done"]]
    during = [s for s in ticker["samples"] if run.marks["operator"] <= s[0] <= run.marks["operator_done"]]
    note["small_get"] = summary(beside)
    note["small_get_operator"] = summary(during)
    # The slow ones, seconds after the load's start: when the worker's loop was held.
    note["small_get_slow"] = [[round(s[0] - run.marks["load"], 2), round(s[1], 1)] for s in beside if s[1] > 5][:200]
    note["marks"] = {key: round(value - run.marks["load"], 2) for key, value in run.marks.items()}
    note["small_get_failures"] = ticker["failures"][:10]
    note["small_get_failures_all"] = len(ticker["failures"])
    now = cpu_ticks()
    note["cpu_busy"] = {cpu: round((now[cpu][0] - ticks[cpu][0]) / max(1, now[cpu][1] - ticks[cpu][1]), 2)
                        for cpu in sorted(args.cpus or now)}
    note["load_after"] = loadavg()
    return note


def summary(samples):
    ms = [s[1] for s in samples]
    return {"count": len(ms), "failed": sum(1 for s in samples if not s[2]), "p50": percentile(ms, 0.5),
            "p99": percentile(ms, 0.99), "max": max(ms) if ms else float("nan")}


def row(note):
    reads, kept = note["operator"]
    mib = lambda kb: kb / 1024  # noqa: E731
    text = ", ".join("%d %.2f" % (status, seconds) for status, seconds, _, _ in reads)
    kept_text = ("-" if kept[3] == "none" else "%d %.2f" % tuple(kept[:2]) if not kept[3].startswith("the small read")
                 else "%d to the small read" % kept[0])
    small = note["small_get"]
    end = note["end"]
    back = "back to 0 in %.1f s" % note["counts_back_s"] if note["counts_back_s"] is not None else "NOT back"
    return ("| %s | %s | %.0f / %.0f / %.0f / %.0f (%.0f) | %s | %s | %.1f / %.1f / %.0f (%d of %d) | %s; crowded %d; %s |"
            % (note["tree"], note["scenario"], mib(note["rss_before_kb"]), mib(note["rss_peak_kb"]),
               mib(note["rss_after_kb"]), mib(note["rss_after20_kb"]), mib(note["hwm_kb"]), text, kept_text, small["p50"], small["p99"],
               small["max"], small["failed"], small["count"], back, note["crowded"],
               "answers %d B, %d connections" % (end["answersBytes"], end["connections"])))


HEADS = [
    "| tree | scenario | worker RSS MiB before / peak / +5 s / +20 s (HWM) | operator's reads: status s | "
    "kept-alive: status s | small GET p50 / p99 / max ms (failed of) | server counts at the end |",
    "| tree | scenario | load before, after | room held at the operator's start / most MiB, most waiting | "
    "small GET during the operator's reads p50 / p99 / max ms | the load's clients | room's counts |",
]


def detail(note):
    """The second table's row: what the load and the room did."""
    mib = lambda n: n / (1 << 20)  # noqa: E731
    during = note["small_get_operator"]
    if note["scenario"] == 0:
        clients = "-"
    elif note["scenario"] == 1:
        clients = "%d of 40 answered 503" % note["silent_refused_503"]
    elif note["scenario"] == 2:
        clients = "asked again %s times%s" % (note["crowd_asked_again"], "" if note["room_full"] else ", room never full")
    elif note["scenario"] in (5, 6):
        clients = "; ".join("%s %d of %d served, %d refused 503, %d closed idle, %d no answer, p50 %.2f s, max %.2f s" % (
            what, a["served"], a["asked"], a["refused 503"], a.get("closed idle", 0), a["no answer"], a["p50 s"], a["max s"])
            for what, a in note["attempts"].items())
    else:
        st = note["steady"]
        clients = "%d served, %d refused, %d cut (at %s s), reading at the operator's start %d, end %d" % (
            st["served"], st["refused"], st["cut"], ", ".join("%.0f" % c[0] for c in st["cuts"]) or "-",
            st["reading_at_operator"], st["reading_after_operator"])
    room = note["end"].get("room")
    counts = ("waited %d, refused %d, ended %d" % (room["waited"], room["refused"], room["ended"]) if room
              else "ended crowded %d" % note["end"]["ended"]["crowded"])
    return "| %s | %s | %s, %s | %.1f / %.1f, %d | %.1f / %.1f / %.0f | %s | %s |" % (
        note["tree"], note["scenario"], note["load_before"].split()[0], note["load_after"].split()[0],
        mib(note["held_before_operator"]), mib(note["most"]["answersBytes"]), note["most"]["answersWaiting"],
        during["p50"], during["p99"], during["max"], clients, counts)


def tables(notes):
    for head, line in zip(HEADS, (row, detail)):
        print(head)
        print("|---" * head.count(" | ") + "|---|")
        for note in notes:
            print(line(note))
        print()


def tree_name(build):
    """The name of a build's tree and its commit."""
    source = build
    cache = os.path.join(build, "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache, encoding="utf-8") as f:
            for line in f:
                if line.startswith("CMAKE_HOME_DIRECTORY:"):
                    source = line.split("=", 1)[1].strip()
    commit = subprocess.run(["git", "-C", source, "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip()
    return "%s@%s" % (os.path.basename(source), commit or "?")


def cpu_list(text):
    return [int(c) for c in text.split(",")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", action="append", default=[])
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--scenarios", default="1,2,3")
    parser.add_argument("--reads", type=int, default=8)
    parser.add_argument("--steady-seconds", type=float, default=60)
    parser.add_argument("--crowd", type=int, default=200, help="the connections of scenario 2")
    parser.add_argument("--places-seconds", type=float, default=87, help="how long scenario 5 runs")
    parser.add_argument("--stopped-seconds", type=float, default=70, help="how long scenario 6 runs")
    parser.add_argument("--cpus", type=cpu_list, default=None)
    parser.add_argument("--server-cpus", type=cpu_list, default=None,
                        help="draxim and its web server on these processors, the clients on --cpus")
    parser.add_argument("--web-cpus", type=cpu_list, default=None,
                        help="with --server-cpus: the web server on these, draxim on those")
    parser.add_argument("--burn", type=int, default=0)
    parser.add_argument("--out", default=None, help="a file for every figure, one JSON line a scenario")
    parser.add_argument("--table", default=None, help="print the tables of such a file, and run nothing")
    args = parser.parse_args()
    if args.table:
        with open(args.table, encoding="utf-8") as f:
            tables([json.loads(line) for line in f if line.strip()])
        return
    builds = []
    for given in args.build or [os.environ.get("DRX_BENCH_BUILD", os.path.join(TOP, "build"))]:
        folder, _, name = given.partition("=")
        folder = os.path.abspath(folder)
        builds.append((folder, name or tree_name(folder)))
    if args.cpus:
        os.sched_setaffinity(0, args.cpus)
    os.environ.setdefault("DRX_DRAXIM", os.path.join(builds[0][0], "draxim"))
    os.environ.setdefault("DRX_WEBAPP_DIST", os.path.join(builds[0][0], "webapp", "dist"))
    import webui
    burners = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.burn)]
    out = open(args.out, "a", encoding="utf-8") if args.out else None
    print(HEADS[0])
    notes = []
    try:
        for _ in range(args.rounds):
            for build, name in builds:
                for number in [int(n) for n in args.scenarios.split(",")]:
                    note = one(webui, build, name, number, args)
                    note["cpus"], note["burn"] = args.cpus, args.burn
                    notes.append(note)
                    print(row(note), flush=True)
                    sys.stderr.write("%s\n" % json.dumps({k: v for k, v in note.items() if k != "steady"}))
                    if note.get("steady"):
                        sys.stderr.write("steady readers: %s\n" % json.dumps(note["steady"]))
                    if out:
                        out.write(json.dumps(note) + "\n")
                        out.flush()
    finally:
        for burner in burners:
            burner.kill()
            burner.wait()
        if out:
            out.close()
    print()
    tables(notes)


if __name__ == "__main__":
    if sys.argv[1:2] == ["--ticker"]:
        ticker(int(sys.argv[2]))
    elif sys.argv[1:2] == ["--steady"]:
        steady(int(sys.argv[2]), int(sys.argv[3]))
    else:
        main()
