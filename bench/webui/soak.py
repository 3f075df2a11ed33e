#!/usr/bin/env python3
"""A simulated day of one operator's pages against the real draxim's web
server, in minutes (soak.js: page visits with their reads and writes, a
re-subscribed event stream each, reconnects, uploads, log exports and their
downloads), with the server's counts, the RSS of its processes and a
small GET's p99 sampled throughout.

Usage: soak.py [visits] [tabs] [large rounds]   (default 25000 visits by 4 tabs at once, then 3 rounds)

After the visits, `large rounds` rounds of six clients at once each reading
the screen presets, the master presets and the stills four times (some 14
MB a time), then the worker's RSS once it has been idle for IDLE_S.

Passes when every count the server holds is back to its start at the end,
each process's RSS is flat (the median of the last quarter of the samples
at most 10 % or 16 MiB above that of the second quarter), the worker's
idle RSS after it all is at most IDLE_BOUND_MB above its first sample, and
the small GET's p99 stays under 50 ms; exit code 1 otherwise.
"""

import http.client
import json
import os
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "webapp"))
import webui  # noqa: E402

SOAK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "soak.js")
NODE = os.environ.get("DRX_NODE", "node")
P99_LIMIT_MS = 50
LARGE = ["DeviceObject/presetBank", "DeviceObject/masterPresetBank", "DeviceObject/$still/@items"]
# How long the worker is left idle before its RSS is taken, and how far above its first sample that may be
# (what it keeps: the pages it served, the paths it resolved, its heap as the collector left it).
IDLE_S = 10
IDLE_BOUND_MB = 24


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:"))


def large_rounds(port, rounds, worker):
    """Rounds of six clients reading LARGE four times each: the worker's peak RSS (KiB) and the reads' statuses."""
    peak, statuses = 0, []

    def reads():
        for path in LARGE * 4:
            conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
            conn.request("GET", "/api/get?path=" + path)
            res = conn.getresponse()
            res.read()
            conn.close()
            statuses.append(res.status)

    for _ in range(rounds):
        clients = [threading.Thread(target=reads) for _ in range(6)]
        for client in clients:
            client.start()
        while any(client.is_alive() for client in clients):
            peak = max(peak, rss_kb(worker))
            time.sleep(0.1)
    return peak, statuses


def flat(series):
    """Whether a process's RSS samples stay flat: last quarter's median against the second quarter's."""
    quarter = max(1, len(series) // 4)
    second = statistics.median(series[quarter:2 * quarter] or series)
    last = statistics.median(series[-quarter:])
    return last <= max(second * 1.10, second + 16 * 1024), second, last


def main(argv):
    visits = int(argv[1]) if len(argv) > 1 else 25000
    tabs = int(argv[2]) if len(argv) > 2 else 4
    rounds = int(argv[3]) if len(argv) > 3 else 3
    session = webui.Session()
    stats_file = os.path.join(session.home, "web-stats.json")
    os.environ["DRX_WEB_STATS"] = stats_file
    device = webui.Device(session)
    device.start()
    del os.environ["DRX_WEB_STATS"]
    try:
        print("load_average %.1f %.1f %.1f" % os.getloadavg())
        run = subprocess.Popen([NODE, SOAK, str(session.http_port), stats_file, session.bundle, str(visits), str(tabs)],
                               stdout=subprocess.PIPE, text=True)
        result = None
        for line in run.stdout:
            record = json.loads(line)
            if record.get("done"):
                result = record
                continue
            print("t=%4ds requests %6d streams %5d failed %d p99 %.1f ms rss %s held %s" % (
                record["seconds"], record["requests"], record["streams"], record["failed"], record["p99Ms"],
                record["rssKb"], json.dumps(record["held"])))
        if run.wait() != 0 or result is None:
            print("soak client failed")
            return 1
        worker = sorted(webui.children(device.web_server_pid()))[0]
        at_end = rss_kb(worker)
        peak, statuses = large_rounds(session.http_port, rounds, worker)
        time.sleep(IDLE_S)
        idle = rss_kb(worker)
        print("load_average %.1f %.1f %.1f" % os.getloadavg())
    finally:
        device.stop()
        session.cleanup()
    rss = list(zip(*[r for r in result["rssKb"] if -1 not in r]))
    verdicts = []
    for name, series in zip(["primary"] + ["worker %d" % n for n in range(len(rss) - 1)], rss):
        ok, second, last = flat(series)
        verdicts.append(ok)
        print("rss %s: first %d KiB, second-quarter median %d, last-quarter median %d, max %d KiB: %s" % (
            name, series[0], second, last, max(series), "flat" if ok else "GROWS"))
    back = result["heldAtEnd"] == result["heldAtStart"]
    worst = max(result["windowsP99Ms"] or [0])
    print("%d s: %d requests (%d failed: %s), %d stream openings (%d reconnects), %d uploads, %d log exports "
          "(%d downloaded)" % (result["seconds"], result["requests"], result["failed"], result["failures"][:5],
                               result["streams"], result["reconnects"], result["uploads"], result["exports"],
                               result["downloads"]))
    print("held at start %s, at end %s: %s" % (json.dumps(result["heldAtStart"]), json.dumps(result["heldAtEnd"]),
                                                "back" if back else "NOT BACK"))
    print("small GET p99 %.1f ms over the run, worst %d-second window %.1f ms (limit %d ms)" % (
        result["p99Ms"], 5, worst, P99_LIMIT_MS))
    first = next(r for r in result["rssKb"] if -1 not in r)[1]
    kept = idle <= first + IDLE_BOUND_MB * 1024 and set(statuses) <= {200}
    print("worker rss: first %d KiB, at the visits' end %d, %d rounds of large reads (%d reads, %s) at most %d, idle %d s after "
          "%d KiB: %s (at most %d MiB above the first)" % (
              first, at_end, rounds, len(statuses), sorted(set(statuses)), peak, IDLE_S, idle,
              "back" if kept else "KEPT", IDLE_BOUND_MB))
    passed = back and all(verdicts) and kept and result["p99Ms"] < P99_LIMIT_MS and result["failed"] == 0
    print("soak " + ("passed" if passed else "FAILED"))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
