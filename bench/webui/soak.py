#!/usr/bin/env python3
"""A simulated day of one operator's pages against the real draxim's web
server, in minutes (soak.js: page visits with their reads and writes, a
re-subscribed event stream each, reconnects, uploads, log exports and their
downloads), with the server's counts, the RSS of its processes and a
small GET's p99 sampled throughout.

Usage: soak.py [visits] [tabs]   (default 25000 visits by 4 tabs at once)

Passes when every count the server holds is back to its start at the end,
each process's RSS is flat (the median of the last quarter of the samples
at most 10 % or 16 MiB above that of the second quarter) and the small
GET's p99 stays under 50 ms; exit code 1 otherwise.
"""

import json
import os
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "webapp"))
import webui  # noqa: E402

SOAK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "soak.js")
NODE = os.environ.get("DRX_NODE", "node")
P99_LIMIT_MS = 50


def flat(series):
    """Whether a process's RSS samples stay flat: last quarter's median against the second quarter's."""
    quarter = max(1, len(series) // 4)
    second = statistics.median(series[quarter:2 * quarter] or series)
    last = statistics.median(series[-quarter:])
    return last <= max(second * 1.10, second + 16 * 1024), second, last


def main(argv):
    visits = int(argv[1]) if len(argv) > 1 else 25000
    tabs = int(argv[2]) if len(argv) > 2 else 4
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
    passed = back and all(verdicts) and result["p99Ms"] < P99_LIMIT_MS and result["failed"] == 0
    print("soak " + ("passed" if passed else "FAILED"))
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
