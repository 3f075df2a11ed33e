#!/usr/bin/env python3
"""Starts a server and polls it as a plain client does: connect (retried
every half millisecond while refused), send one request, read until the
answer holds the expected text. Prints the milliseconds from the start of
the process to that answer, or -1.

first_answer.py --port P --send TEXT --expect TEXT [--ready TEXT]
                [--stop TEXT] -- PROGRAM ARG...

--ready: after the first answer, the request is sent again every 10 ms
until an answer holds this text (the process is then left to finish its
start-up before it is stopped). --stop: sent to end the process (it is
terminated when absent), which is then waited for; it is killed when it has
not ended within 60 s.
"""

import argparse
import socket
import subprocess
import sys
import time

TIMEOUT_S = 60


def unescape(text):
    return text.encode().decode("unicode_escape").encode("latin-1")


def connect(port, deadline):
    while time.monotonic() < deadline:
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=TIMEOUT_S)
        except OSError:
            time.sleep(0.0005)
    return None


def end(process, sock):
    """Kills the process when it still runs, closes the connection."""
    if process.poll() is None:
        process.kill()
        process.wait()
    if sock is not None:
        sock.close()


def answer(sock, request, expected, deadline):
    sock.sendall(request)
    received = b""
    while expected not in received:
        if time.monotonic() > deadline:
            return None
        chunk = sock.recv(65536)
        if not chunk:
            return None
        received += chunk
    return received


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--send", required=True)
    parser.add_argument("--expect", required=True)
    parser.add_argument("--ready")
    parser.add_argument("--stop")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    request, expected = unescape(args.send), unescape(args.expect)

    start = time.monotonic()
    deadline = start + TIMEOUT_S
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    elapsed = -1.0
    sock = connect(args.port, deadline)
    try:
        if sock is not None and answer(sock, request, expected, deadline) is not None:
            elapsed = (time.monotonic() - start) * 1000
            if args.ready:
                ready = unescape(args.ready)
                while True:
                    received = answer(sock, request, expected, deadline)
                    if received is None or ready in received:
                        break
                    time.sleep(0.01)
        if sock is not None and args.stop:
            sock.sendall(unescape(args.stop))
        else:
            process.terminate()
        process.wait(TIMEOUT_S)
    except (OSError, subprocess.TimeoutExpired):
        elapsed = -1.0
    finally:
        end(process, sock)
    print("%.2f" % elapsed)
    return 0 if elapsed >= 0 else 1


if __name__ == "__main__":
    sys.exit(main())
