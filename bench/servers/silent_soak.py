#!/usr/bin/env python3
"""Silent connections against the real draxim: on its QVP and internal QVJ
ports at once, connections that never send a byte come one after the other
(20 open a port at a time, the oldest closed as a new one comes), and after
every tenth a client connects and asks once (`SYrdy` on QVP, a read of the
label on QVJ). Prints, a port, the asks refused and their answer times, and
for the device the open descriptors, its established connections on each
port and its resident memory, before and once the last silent connection
has closed (waited for up to 30 s): the counts come back to where they
started.

Usage: silent_soak.py [--cycles N]   (5000 by default, each port)
"""

import argparse
import os
import socket
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "webapp"))

LABEL = b'{"op":"get","path":"DeviceObject/system/@props/label"}\x04'
OPEN_AT_ONCE = 20
ASK_EVERY = 10
WAIT_S = 10


def descriptors(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def established_to(port):
    """Established loopback connections whose device end is `port` (the client ends)."""
    count = 0
    with open("/proc/net/tcp") as f:
        for row in f.read().splitlines()[1:]:
            cells = row.split()
            if cells[3] == "01" and int(cells[2].split(":")[1], 16) == port:
                count += 1
    return count


def ask(port, request, terminator, expected):
    """Milliseconds to the answer on a new connection; None when refused or unanswered."""
    started = time.monotonic()
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=WAIT_S)
    except OSError:
        return None
    try:
        sock.sendall(request)
        received = b""
        while True:
            while terminator in received:
                message, received = received.split(terminator, 1)
                if message.startswith(expected):
                    return (time.monotonic() - started) * 1000
            chunk = sock.recv(65536)
            if not chunk:
                return None
            received += chunk
    except OSError:
        return None
    finally:
        sock.close()


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))] if ordered else -1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cycles", type=int, default=5000)
    args = parser.parse_args()
    import webui

    session = webui.Session()
    device = webui.Device(session)
    try:
        device.start()
        pid = device.process.pid
        ports = {
            "qvp": (session.qvp_port, b"SYrdy\n", b"\n", b"SYrdy1"),
            "qvj": (session.qvj_port, LABEL, b"\x04", b'{"path":"DeviceObject/system/@props/label"'),
        }
        before = {
            "fds": descriptors(pid),
            "rss_kib": device.memory_kb(pid),
            **{name + "_established": established_to(spec[0]) for name, spec in ports.items()},
        }
        idle = {name: [] for name in ports}
        times = {name: [] for name in ports}
        refused = {name: 0 for name in ports}
        started = time.monotonic()
        for cycle in range(args.cycles):
            for name, (port, request, terminator, expected) in ports.items():
                try:
                    idle[name].append(socket.create_connection(("127.0.0.1", port), timeout=WAIT_S))
                except OSError:
                    pass
                if len(idle[name]) > OPEN_AT_ONCE:
                    idle[name].pop(0).close()
                if cycle % ASK_EVERY == ASK_EVERY - 1:
                    answered = ask(port, request, terminator, expected)
                    if answered is None:
                        refused[name] += 1
                    else:
                        times[name].append(answered)
        seconds = time.monotonic() - started
        for socks in idle.values():
            for sock in socks:
                sock.close()
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline and (
                descriptors(pid) != before["fds"]
                or any(established_to(spec[0]) != before[name + "_established"] for name, spec in ports.items())):
            time.sleep(0.1)
        after = {
            "fds": descriptors(pid),
            "rss_kib": device.memory_kb(pid),
            **{name + "_established": established_to(spec[0]) for name, spec in ports.items()},
        }
        print("silent_soak_cycles %d" % args.cycles)
        print("silent_soak_seconds %.1f" % seconds)
        for name in ports:
            print("%s_asks %d" % (name, len(times[name]) + refused[name]))
            print("%s_asks_refused %d" % (name, refused[name]))
            print("%s_answer_p50_ms %.2f" % (name, percentile(times[name], 0.5)))
            print("%s_answer_p99_ms %.2f" % (name, percentile(times[name], 0.99)))
            print("%s_answer_max_ms %.2f" % (name, max(times[name], default=-1)))
        for key in before:
            print("device_%s_before %d" % (key, before[key]))
            print("device_%s_after %d" % (key, after[key]))
        return 0 if after == {**after, **{k: before[k] for k in before if k != "rss_kib"}} else 1
    finally:
        device.stop()
        session.cleanup()


if __name__ == "__main__":
    sys.exit(main())
