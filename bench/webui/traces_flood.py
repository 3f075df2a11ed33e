#!/usr/bin/env python3
"""The device's traces under a flood of web writes: the real draxim on a
temporary session, THREADS clients writing a leaf as fast as they are
answered for SECONDS, the session's trace folders sampled every 5 s.

Usage: traces_flood.py [seconds] [threads]   (default 120 s, 8 clients)

Reports each trace folder's bytes and files, the most bytes it held, the
most lines a trace file holds, and its growth a minute (the flood reaches
the cut in about 10 minutes: run it that long to see the cut); passes when
every folder stays within 100 MiB and every file within its rotation's
14000 lines (its header's few beside); exit code 1 otherwise.
"""

import http.client
import json
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "webapp"))
import webui  # noqa: E402

BRIGHT = "DeviceObject/system/frontPanel/@props/lcdBrightness"
FOLDER_LIMIT = 100 * 1024 * 1024
ROTATION_LINES = 14000
HEADER_LINES = 50


def folders(root):
    """Every folder under the session's traces, with its files' bytes and the most lines one holds."""
    found = {}
    for parent, _, names in os.walk(root):
        size, most, files = 0, 0, 0
        for name in names:
            path = os.path.join(parent, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            files += 1
            size += os.path.getsize(path)
            with open(path, "rb") as f:
                most = max(most, sum(1 for _ in f))
        if files:
            found[os.path.relpath(parent, root)] = {"bytes": size, "files": files, "mostLines": most}
    return found


def writer(port, stop, counts):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    value = 0
    while not stop.is_set():
        value = (value + 1) % 100
        body = json.dumps({"path": BRIGHT, "value": value})
        try:
            conn.request("POST", "/api/replace", body, {"Content-Type": "application/json"})
            response = conn.getresponse()
            response.read()
            counts[response.status] = counts.get(response.status, 0) + 1
        except (OSError, http.client.HTTPException):
            counts["error"] = counts.get("error", 0) + 1
            conn.close()
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)


def main(argv):
    seconds = int(argv[1]) if len(argv) > 1 else 120
    threads = int(argv[2]) if len(argv) > 2 else 8
    session = webui.Session()
    device = webui.Device(session)
    device.start()
    traces = os.path.join(session.path, "QV_TRACES")
    stop = threading.Event()
    counts = {}
    workers = [threading.Thread(target=writer, args=(session.http_port, stop, counts)) for _ in range(threads)]
    ok = True
    try:
        before = folders(traces)
        started = time.monotonic()
        for worker in workers:
            worker.start()
        now = before
        peak = {name: dict(folder) for name, folder in before.items()}
        while time.monotonic() - started < seconds:
            time.sleep(5)
            now = folders(traces)
            for name, folder in now.items():
                top = peak.setdefault(name, dict(folder))
                top["bytes"] = max(top["bytes"], folder["bytes"])
                top["mostLines"] = max(top["mostLines"], folder["mostLines"])
            print("t=%4ds writes %s %s" % (time.monotonic() - started, json.dumps(counts), json.dumps(now)), flush=True)
        stop.set()
        for worker in workers:
            worker.join()
        minutes = (time.monotonic() - started) / 60
        for name, folder in sorted(now.items()):
            top = peak[name]
            # Grown as long as it was not cut back.
            rate = (top["bytes"] - before.get(name, {"bytes": 0})["bytes"]) / minutes
            print("%s: %d bytes in %d files at the end, at most %d bytes (limit %d), at most %d lines a file, "
                  "up to %.0f bytes a minute" % (name, folder["bytes"], folder["files"], top["bytes"], FOLDER_LIMIT,
                                                 top["mostLines"], rate))
            if top["bytes"] > FOLDER_LIMIT or top["mostLines"] > ROTATION_LINES + HEADER_LINES:
                ok = False
        print("writes %s" % json.dumps(counts))
    finally:
        stop.set()
        device.stop()
        session.cleanup()
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
