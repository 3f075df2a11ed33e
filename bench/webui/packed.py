#!/usr/bin/env python3
"""Compressed readers of the largest subtree against the real draxim's web
server: kept-alive connections that each ask DeviceObject/presetBank (about
10.9 MiB, some 50 kB in brotli) with Accept-Encoding identity (none), br or
gzip and ask it again as soon as the answer is whole. What the worker's
memory and processor do, and how the operator's small GET fares beside them.

Usage: packed.py [--build DIR] [--counts 1,8,16,128] [--encodings identity,br,gzip] [--seconds S] [--cpus 0,1]
                 [--rss-cap-mb MB] [--out FILE]

--cpus pins this process and all it starts (draxim, its web server, the
readers) to those processors. Each case (a count of connections and an
encoding) runs on a draxim of its own, started on a temporary session with
DRX_WEB_STATS: the worker's VmRSS idle (before the readers) and its peak
while they read, the processor time it took (utime + stime over the case's
seconds, in % of one processor), the answers served and their bytes, the
most the room held (answersBytes) and the small GET (the device's label,
every 20 ms on a kept-alive connection of its own, in a process of its own):
p50, p99, max and failures. A case whose worker passes --rss-cap-mb (8000)
is stopped there (a shared machine's memory is not the bench's): its row
says "capped" and the seconds it ran.
"""

import argparse
import json
import os
import select
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import room  # noqa: E402 (its draxim, counts and small GET)

LARGE = room.LARGE


def readers(port, count, encoding, seconds):
    """`count` kept-alive connections re-reading LARGE with `encoding` for `seconds`, in this process: prints
    one JSON line {"answers", "bytes", "refused", "cut"}."""
    request = ("GET /api/get?path=%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nAccept-Encoding: %s\r\n\r\n"
               % (LARGE, port, encoding)).encode()
    socks = {}

    def connect():
        sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        sock.setblocking(False)
        sock.send(request)
        socks[sock.fileno()] = [sock, b"", None, 0]

    for _ in range(count):
        connect()
    done = {"answers": 0, "bytes": 0, "refused": 0, "cut": 0}
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select(list(socks), [], [], 0.2)
        for fd in ready:
            one = socks[fd]
            sock = one[0]
            try:
                chunk = sock.recv(1 << 20)
            except BlockingIOError:
                continue
            except OSError:
                chunk = b""
            if not chunk:
                del socks[fd]
                sock.close()
                done["cut"] += 1
                connect()
                continue
            if one[2] is None:
                one[1] += chunk
                cut = one[1].find(b"\r\n\r\n")
                if cut < 0:
                    continue
                heads = one[1][:cut].decode("latin1").lower().split("\r\n")
                one[3] = int(heads[0].split()[1])
                length = next((int(h.split(":", 1)[1]) for h in heads if h.startswith("content-length:")), 0)
                one[2] = length - (len(one[1]) - cut - 4)
                done["bytes"] += len(one[1]) - cut - 4
            else:
                one[2] -= len(chunk)
                done["bytes"] += len(chunk)
            if one[2] <= 0:
                done["answers" if one[3] == 200 else "refused"] += 1
                one[1], one[2] = b"", None
                sock.send(request)
    for one in socks.values():
        one[0].close()
    print(json.dumps(done), flush=True)


def cpu_s(pid):
    """The processor seconds `pid` has taken (utime + stime)."""
    with open("/proc/%d/stat" % pid, encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def case(webui, build, count, encoding, seconds, cpus, cap_mb):
    run = room.Run(webui, build, "packed", cpus)
    note = {"connections": count, "encoding": encoding, "seconds": seconds}
    try:
        run.start_ticker()
        time.sleep(2)
        note["rss_idle_mb"] = round(run.rss_kb() / 1024, 1)
        watch = room.Watch(run)
        watch.start()
        cpu_before = cpu_s(run.worker)
        crowd = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--readers", str(run.port), str(count),
                                  encoding, str(seconds)], stdout=subprocess.PIPE, text=True)
        marks = time.time()
        while crowd.poll() is None and time.time() < marks + seconds + 30:
            if run.rss_kb() > cap_mb * 1024:
                crowd.kill()
                note["capped"] = True
                break
            time.sleep(0.1)
        ran = min(seconds, time.time() - marks)
        note["seconds"] = round(ran, 1)
        done = json.loads(crowd.stdout.readline() or "{}")
        crowd.wait(60)
        note["worker_cpu_pct"] = round(100 * (cpu_s(run.worker) - cpu_before) / ran, 1)
        watch.stop.set()
        watch.join()
        ticks = run.stop_ticker()
        beside = [ms for at, ms, _ in ticks["samples"] if marks <= at <= marks + ran]
        note.update(done)
        note["rss_peak_mb"] = round(max([kb for _, kb in watch.rss] or [0]) / 1024, 1)
        note["room_most_mb"] = round(watch.most["answersBytes"] / (1 << 20), 1)
        note["small_p50_ms"] = round(room.percentile(beside, 0.5), 1)
        note["small_p99_ms"] = round(room.percentile(beside, 0.99), 1)
        note["small_max_ms"] = round(max(beside or [0]), 1)
        note["small_failures"] = len(ticks["failures"])
    finally:
        run.stop()
    return note


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.environ.get("DRX_BENCH_BUILD", os.path.join(room.TOP, "build")))
    parser.add_argument("--counts", default="1,8,16,128")
    parser.add_argument("--encodings", default="identity,br,gzip")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--cpus", type=room.cpu_list, default=None)
    parser.add_argument("--rss-cap-mb", type=float, default=8000)
    parser.add_argument("--out", default=None, help="a file for every figure, one JSON line a case")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.cpus:
        os.sched_setaffinity(0, args.cpus)
    os.environ.setdefault("DRX_DRAXIM", os.path.join(build, "draxim"))
    os.environ.setdefault("DRX_WEBAPP_DIST", os.path.join(build, "webapp", "dist"))
    import webui
    out = open(args.out, "a", encoding="utf-8") if args.out else None
    columns = ["connections", "encoding", "answers", "rss_idle_mb", "rss_peak_mb", "room_most_mb", "worker_cpu_pct",
               "small_p50_ms", "small_p99_ms", "small_max_ms", "small_failures", "refused", "cut", "seconds", "capped"]
    print("| " + " | ".join(columns) + " |")
    print("|" + "---|" * len(columns))
    try:
        for encoding in args.encodings.split(","):
            for count in [int(c) for c in args.counts.split(",")]:
                note = case(webui, build, count, encoding, args.seconds, args.cpus, args.rss_cap_mb)
                note["cpus"] = args.cpus
                print("| " + " | ".join(str(note.get(c, "")) for c in columns) + " |", flush=True)
                if out:
                    out.write(json.dumps(note) + "\n")
                    out.flush()
    finally:
        if out:
            out.close()


if __name__ == "__main__":
    if sys.argv[1:2] == ["--readers"]:
        readers(int(sys.argv[2]), int(sys.argv[3]), sys.argv[4], float(sys.argv[5]))
    else:
        main()
