#!/usr/bin/env python3
"""Restarts draxim binaries in turn on a fresh copy of one session each
time, A B C then C B A, and prints for each its median and quartiles of the
milliseconds from exec to the answer to SYrdy, to the answer of a DVlab get
sent then, and to SYrdy1 (asked every 10 ms).

restarts_in_turn.py SESSION ROUNDS DRAXIM...

SESSION: a session folder (one kept by BENCH_SPEED_KEEP, say), copied into
a temporary folder before each start; its QVP_INT_PORT must be free.
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import first_answer  # noqa: E402

TIMEOUT_S = first_answer.TIMEOUT_S


def ask(sock, request, expected, pending, deadline):
    """Sends request, returns the first line starting with expected."""
    sock.sendall(request)
    while True:
        while b"\n" in pending[0]:
            line, pending[0] = pending[0].split(b"\n", 1)
            if line.startswith(expected):
                return line
        if time.monotonic() > deadline:
            raise TimeoutError("no answer to %r" % request)
        chunk = sock.recv(65536)
        if not chunk:
            raise OSError("connection closed")
        pending[0] += chunk


def start_once(binary, session, port, work):
    copy = os.path.join(work, "session")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(session, copy, symlinks=True)
    start = time.monotonic()
    deadline = start + TIMEOUT_S
    process = subprocess.Popen([binary, copy + "/"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    sock = None
    try:
        sock = first_answer.connect(port, deadline)
        if sock is None:
            raise TimeoutError("port %d never listened" % port)
        pending = [b""]
        ask(sock, b"SYrdy\n", b"SYrdy", pending, deadline)
        first = (time.monotonic() - start) * 1000
        ask(sock, b"DVlab\n", b"DVlab", pending, deadline)
        get = (time.monotonic() - start) * 1000
        while ask(sock, b"SYrdy\n", b"SYrdy", pending, deadline) != b"SYrdy1":
            time.sleep(0.01)
        ready = (time.monotonic() - start) * 1000
        sock.sendall(b"2SHsre\n")
        process.wait(TIMEOUT_S)
        return first, get, ready
    finally:
        first_answer.end(process, sock)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    session, rounds, binaries = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    with open(os.path.join(session, "settings.ini")) as settings:
        port = int(re.search(r"^QVP_INT_PORT\s*=\s*(\d+)", settings.read(), re.M).group(1))
    figures = {binary: [] for binary in binaries}
    with tempfile.TemporaryDirectory(prefix="restarts_in_turn-") as work:
        for run in range(rounds):
            for binary in binaries if run % 2 == 0 else binaries[::-1]:
                figures[binary].append(start_once(binary, session, port, work))
    for binary in binaries:
        for column, name in enumerate(("first answer", "first get", "SYrdy1")):
            values = [figure[column] for figure in figures[binary]]
            quartiles = statistics.quantiles(values, n=4) if len(values) > 1 else values * 3
            print("%-16s %-13s median %7.1f ms, quartiles %7.1f-%7.1f (%d starts)"
                  % (os.path.basename(binary), name, statistics.median(values), quartiles[0], quartiles[-1],
                     len(values)))


if __name__ == "__main__":
    main()
