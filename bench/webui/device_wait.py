#!/usr/bin/env python3
"""How long the device itself makes a small read wait beside large ones, with
no web server between: over QVJ, the device's label read every 20 ms on a
kept-alive connection, first alone, then while another process reads
DeviceObject/presetBank (about 10.9 MiB) every 0.5 s on a connection of its
own. Prints p50, p99 and the longest wait of the small read, and the large
reads' times.

Usage: device_wait.py [--seconds S] [--cpus 0,1] [--burn N]

--cpus pins this process and all it starts (draxim, its web server, the large
reader) to those processors; --burn starts that many busy loops on them.
Each client reads into a counter, never into one growing buffer, so that
the measuring process does not itself hold the small read.
"""

import argparse
import multiprocessing
import os
import socket
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "webapp"))

LABEL = b'{"op":"get","path":"DeviceObject/system/@props/label"}\x04'
LARGE = b'{"op":"get","path":"DeviceObject/presetBank"}\x04'
TICK_S = 0.02
LARGE_EVERY_S = 0.5


def connect(port):
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock


def ask(sock, request):
    """Sends a request and reads its answer to the terminator; its size."""
    sock.sendall(request)
    size = 0
    while True:
        chunk = sock.recv(1 << 20)
        if not chunk:
            raise RuntimeError("the device closed the connection")
        size += len(chunk)
        if chunk.endswith(b"\x04"):
            return size


def timed(sock, request, seconds, every):
    """Asks `request` every `every` seconds for `seconds`; each answer's time, in ms."""
    times = []
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        start = time.monotonic()
        ask(sock, request)
        times.append((time.monotonic() - start) * 1000)
        time.sleep(every)
    return times


def large_reader(port, seconds, results):
    results.put(timed(connect(port), LARGE, seconds, LARGE_EVERY_S))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--seconds", type=float, default=15)
    parser.add_argument("--cpus", type=lambda text: [int(c) for c in text.split(",")], default=None)
    parser.add_argument("--burn", type=int, default=0)
    args = parser.parse_args()
    if args.cpus:
        os.sched_setaffinity(0, args.cpus)
    burners = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.burn)]
    import webui

    session = webui.Session()
    device = webui.Device(session)
    try:
        device.start()
        port = session.qvj_port
        sock = connect(port)
        for mode in ("alone", "beside a large read"):
            results = multiprocessing.Queue()
            reader = multiprocessing.Process(target=large_reader, args=(port, args.seconds, results))
            if mode != "alone":
                reader.start()
            waits = sorted(timed(sock, LABEL, args.seconds, TICK_S))
            large = []
            if mode != "alone":
                large = results.get()
                reader.join()
            print("%s: %d small reads, p50 %.2f ms, p99 %.2f ms, longest %.2f ms; large reads %s ms" % (
                mode, len(waits), waits[len(waits) // 2], waits[int(len(waits) * 0.99)], waits[-1],
                ", ".join("%.0f" % t for t in large) or "none"), flush=True)
    finally:
        device.stop()
        session.cleanup()
        for burner in burners:
            burner.kill()


if __name__ == "__main__":
    main()
