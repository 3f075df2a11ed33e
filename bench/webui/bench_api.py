#!/usr/bin/env python3
"""Web API figures against the real draxim and its web server.

Usage: bench_api.py [seconds]   (default 5 a figure)

- Throughput: GETs of one leaf a second with 1 and 8 clients, each reading
  one request after the other, on the web API (HTTP/1.1 keep-alive) and on
  the device's internal QVJ port directly; the ratio of the two (target: at
  least 0.5 with 8 clients). Beside them, the same QVJ clients through the
  web server's external QVJ port (a byte pipe to the device, no work per
  request): what one more process on the way costs by itself. Every client
  is a process of its own (api_clients.js).
- Latency of a small GET (one leaf, one after the other) alone and while
  (a) whole-tree reads are asked of the web API over and over (refused before
  the device is asked), (b) the largest subtree the API serves is read over
  and over (over the lane), (c) another QVJ client reads the whole tree
  (~100 MB) from the device over and over: p50, p99, max (target under 100 ms).
- The web server's memory (its primary and workers: PSS, and the sum of RSS) at the end, and the
  host's load average before and after (the rates depend on it).
"""

import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "webapp"))
import webui  # noqa: E402

CLIENTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "api_clients.js")
BARE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bare_http.js")
WORKERS = int(os.environ.get("DRX_WEB_WORKERS", "1"))
NODE = os.environ.get("DRX_NODE", "node")
LEAF = "DeviceObject/system/@props/label"
LARGE = "DeviceObject/presetBank"


def clients(*args):
    out = subprocess.run([NODE, CLIENTS] + [str(a) for a in args], capture_output=True, text=True, timeout=600)
    if out.returncode != 0:
        raise RuntimeError(out.stderr)
    return json.loads(out.stdout.strip().splitlines()[-1])


def loads(*args):
    return subprocess.Popen([NODE, CLIENTS, "loop"] + [str(a) for a in args], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def main(argv):
    seconds = int(argv[1]) if len(argv) > 1 else 5
    session = webui.Session()
    device = webui.Device(session)
    device.start()
    http, qvj, forwarded = session.http_port, session.qvj_port, session.ports["QVJ_EXT_PORT"]
    try:
        print("load_average %.1f %.1f %.1f" % os.getloadavg())
        bare = subprocess.Popen([NODE, BARE, str(WORKERS)], stdout=subprocess.PIPE, text=True)
        try:
            bare_port = int(bare.stdout.readline())
            floor = {n: clients("rate", "http", bare_port, n, seconds, LEAF) for n in (1, 8)}
        finally:
            bare.kill()
            bare.wait()
        for n in (1, 8):
            api = clients("rate", "http", http, n, seconds, LEAF)
            direct = clients("rate", "qvj", qvj, n, seconds, LEAF)
            piped = clients("rate", "qvj", forwarded, n, seconds, LEAF)
            print("get_rate clients %d: web api %d/s (errors %d), qvj %d/s, ratio %.2f; "
                  "qvj through the web server's QVJ port %d/s, ratio %.2f" % (
                      n, api["rate"], api["errors"], direct["rate"], api["rate"] / max(1, direct["rate"]),
                      piped["rate"], piped["rate"] / max(1, direct["rate"])))
            print("get_rate clients %d floor: Node's HTTP server in %d processes answering a constant %d/s, "
                  "ratio to qvj %.2f" % (n, WORKERS, floor[n]["rate"], floor[n]["rate"] / max(1, direct["rate"])))
        for name, load in (("alone", None), ("whole-tree reads refused", ("http", http, "DeviceObject")),
                           ("largest subtree on the lane", ("http", http, LARGE)),
                           ("whole tree read on qvj", ("qvj", qvj, "DeviceObject"))):
            running = [loads(*load)] if load else []
            try:
                time.sleep(0.5)
                lat = clients("latency", http, seconds, LEAF)
            finally:
                for process in running:
                    process.kill()
                    process.wait()
            print("small_get_ms %s: p50 %.1f p99 %.1f max %.1f (%d samples, %d errors)" % (
                name, lat["p50"], lat["p99"], lat["max"], lat["samples"], lat["errors"]))
        pid = device.web_server_pid()
        pids = [pid] + webui.children(pid)
        rss = sum(device.memory_kb(p, "VmRSS") for p in pids)
        hwm = sum(device.memory_kb(p, "VmHWM") for p in pids)
        print("server_pss_kb %d rss_kb %d hwm_kb %d (primary and workers; RSS counts shared pages in each)"
              % (webui.pss_kb(pids), rss, hwm))
        print("load_average %.1f %.1f %.1f" % os.getloadavg())
    finally:
        device.stop()
        session.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
