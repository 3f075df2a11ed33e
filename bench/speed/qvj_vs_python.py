#!/usr/bin/env python3
"""The whole device-object tree over QVJ against Python's own JSON writer.

qvj_vs_python.py PORT [ROUNDS]: a Python client asks the device on its QVJ
port for a get of "DeviceObject" and reads the answer to its last byte; the
answer is parsed and Python's json.dumps writes the same document again
(compact, as the device writes it), ROUNDS times (3 unless given). Prints one
"name value" line per figure: the answer's bytes, the client's time to the
last byte, the median and best time of json.dumps, and whether dumps wrote
the answer's bytes exactly.
"""

import json
import socket
import statistics
import sys
import time

REQUEST = b'{"op":"get","path":"DeviceObject"}\x04'
OPENING = b'{"path":"DeviceObject"'


def get_whole_tree(port):
    with socket.create_connection(("127.0.0.1", port), timeout=120) as client:
        client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        buffer = bytearray(256 * 1024 * 1024)
        view = memoryview(buffer)
        start = time.perf_counter()
        client.sendall(REQUEST)
        size = 0
        begin = -1
        while True:
            got = client.recv_into(view[size:], len(buffer) - size)
            if got == 0:
                raise RuntimeError("the device closed the connection")
            # Pushes may come first: the answer starts with the root's path.
            if begin < 0:
                begin = buffer.find(OPENING, max(0, size - len(OPENING)), size + got)
            end = buffer.find(b"\x04", max(size, begin), size + got) if begin >= 0 else -1
            size += got
            if end >= 0:
                elapsed = time.perf_counter() - start
                return bytes(buffer[begin:end]), elapsed
            if size == len(buffer):
                raise RuntimeError("answer larger than the buffer")


def main():
    port = int(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    answer, elapsed = get_whole_tree(port)
    print("bytes", len(answer))
    print("client_ms %.1f" % (elapsed * 1000))
    document = json.loads(answer)
    times = []
    written = b""
    for _ in range(rounds):
        start = time.perf_counter()
        written = json.dumps(document, separators=(",", ":"))
        times.append(time.perf_counter() - start)
    print("dumps_ms %.1f" % (statistics.median(times) * 1000))
    print("dumps_best_ms %.1f" % (min(times) * 1000))
    print("same_bytes", "yes" if written.encode() == answer else "no")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
