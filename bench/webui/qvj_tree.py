#!/usr/bin/env python3
"""Whole-tree QVJ reads beside a client that writes as fast as the device
answers, against the real draxim: whether each read's answer (the whole tree,
about 100 MB) comes whole, and when one ends part-way, what ended it.

Usage: qvj_tree.py [--build DIR] [--reads N] [--writers N] [--rate BYTES] [--port external|internal]
                   [--cpus 0,1] [--burn N] [--out FILE]

The reads go one after the other, each on a new connection of the device's
external QVJ port (the web server's, which forwards to the device) or its
internal one, read as fast as they come (or at --rate bytes a second, as a
reader on a loaded host); meanwhile `writers` clients each
write the front panel's brightness in batches of 64 and read their answers
(every write's echo also goes to every other client of the device, the
reader's included). For each read: its bytes, whether its frame ended, how the
connection ended (closed, reset), and the lines of the device's error trace
written meanwhile that name a client let go. --cpus pins everything to those
processors, --burn adds busy loops there (a loaded host).
"""

import argparse
import glob
import json
import os
import socket
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(TOP, "tests", "webapp"))

BRIGHT = "DeviceObject/system/frontPanel/@props/lcdBrightness"
BATCH = 64


def frame(message):
    return json.dumps(message).encode() + b"\x04"


class Writer(threading.Thread):
    """Writes the brightness in batches of BATCH, each once the one before is answered; counts the writes."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.port, self.writes, self.stop, self.error = port, 0, threading.Event(), None

    def run(self):
        try:
            sock = socket.create_connection(("127.0.0.1", self.port), timeout=60)
            buffer, value = b"", 0
            while not self.stop.is_set():
                batch = []
                for _ in range(BATCH):
                    value = (value + 1) % 100
                    batch.append({"op": "replace", "path": BRIGHT, "value": value})
                sock.sendall(frame(batch))
                # Its answers (and the echoes of the other writers) until its own batch's answer.
                while b"\x04" not in buffer:
                    chunk = sock.recv(1 << 20)
                    if not chunk:
                        raise ConnectionError("closed by the device")
                    buffer += chunk
                while b"\x04" in buffer:
                    _, buffer = buffer.split(b"\x04", 1)
                self.writes += BATCH
            sock.close()
        except OSError as e:
            self.error = "%s: %s" % (type(e).__name__, e)


def read_tree(port, rate=0):
    """One read of the whole tree, at `rate` bytes a second at most (0: as fast as it comes): (bytes of its
    frame, how it ended: whole, closed, reset or timed out, seconds). The echoes of the writes come on the
    same connection, before and after the tree's frame."""
    started = time.monotonic()
    sock = socket.socket()
    if rate:
        # A small window, so that what the client takes is what it reads.
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 256 << 10)
    sock.settimeout(120)
    sock.connect(("127.0.0.1", port))
    received = 0
    sock.sendall(frame({"op": "get", "path": "DeviceObject"}))
    # The frame being read: its start (to know whose it is) and its length.
    head, length, tree, how = b"", 0, 0, None
    try:
        while how is None:
            if rate:
                ahead = received - (time.monotonic() - started) * rate
                if ahead > 0:
                    time.sleep(ahead / rate)
            chunk = sock.recv(1 << 20)
            if not chunk:
                how = "closed"
                break
            received += len(chunk)
            at = 0
            while at < len(chunk):
                end = chunk.find(b"\x04", at)
                part = chunk[at:] if end < 0 else chunk[at:end]
                if len(head) < 64:
                    head += part[:64 - len(head)]
                length += len(part)
                if head.startswith(b'{"path":"DeviceObject",'):
                    tree = length
                if end < 0:
                    break
                if head.startswith(b'{"path":"DeviceObject",'):
                    how = "whole"
                    break
                head, length, at = b"", 0, end + 1
    except ConnectionResetError:
        how = "reset"
    except socket.timeout:
        how = "timed out"
    finally:
        sock.close()
    return tree, how, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.environ.get("DRX_BENCH_BUILD", os.path.join(TOP, "build")))
    parser.add_argument("--reads", type=int, default=12)
    parser.add_argument("--writers", type=int, default=1)
    parser.add_argument("--rate", type=float, default=0, help="the reader's bytes a second at most (0: as they come)")
    parser.add_argument("--port", choices=("external", "internal"), default="external")
    parser.add_argument("--cpus", type=lambda text: [int(c) for c in text.split(",")], default=None)
    parser.add_argument("--burn", type=int, default=0)
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    if args.cpus:
        os.sched_setaffinity(0, args.cpus)
    os.environ.setdefault("DRX_DRAXIM", os.path.join(args.build, "draxim"))
    os.environ.setdefault("DRX_WEBAPP_DIST", os.path.join(args.build, "webapp", "dist"))
    import webui
    burners = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.burn)]
    session = webui.Session()
    device = webui.Device(session)
    notes = []
    try:
        device.start()
        port = session.ports["QVJ_EXT_PORT"] if args.port == "external" else session.qvj_port
        traces = os.path.join(session.path, "QV_TRACES", "draxim")

        def errors():
            text = ""
            for name in sorted(glob.glob(os.path.join(traces, "*_ERROR_*.log*"))):
                with open(name, encoding="utf-8", errors="replace") as f:
                    text += f.read()
            return [line for line in text.splitlines() if "disconnected" in line or "let go" in line]

        writers = [Writer(port) for _ in range(args.writers)]
        for writer in writers:
            writer.start()
        for n in range(args.reads):
            before = len(errors())
            writes = sum(w.writes for w in writers)
            got, how, took = read_tree(port, args.rate)
            time.sleep(0.5)
            note = {"read": n + 1, "bytes": got, "ended": how, "seconds": round(took, 2),
                    "writes_meanwhile": sum(w.writes for w in writers) - writes, "load": os.getloadavg()[0],
                    "device_said": [line[-220:] for line in errors()[before:]]}
            notes.append(note)
            print(json.dumps(note), flush=True)
        for writer in writers:
            writer.stop.set()
        for writer in writers:
            writer.join(30)
            if writer.error:
                print("writer: %s" % writer.error, flush=True)
        cut = [n for n in notes if n["ended"] != "whole"]
        print("%d reads, %d writes in all; %d whole, %d ended part-way (%s)" % (
            len(notes), sum(w.writes for w in writers), len(notes) - len(cut), len(cut),
            ", ".join("%s at %.1f MB" % (n["ended"], n["bytes"] / 1e6) for n in cut) or "-"))
    finally:
        device.stop()
        session.cleanup()
        for burner in burners:
            burner.kill()
        if args.out:
            with open(args.out, "a", encoding="utf-8") as f:
                for note in notes:
                    f.write(json.dumps(note) + "\n")


if __name__ == "__main__":
    main()
