"""Lighthouse figures of every page of the web interface (run_lighthouse.sh).

The real draxim on a temporary session, made show-ready as the demo session
is (scripts/showready.py), then Lighthouse (desktop preset, this folder's
pinned npm package) on each page in Debian's chromium, `runs` times:
performance, accessibility and best-practices scores, and the bytes each
page loads (Lighthouse's total byte weight). A table per run, then the
median of the runs, then the targets checked.

    /usr/bin/python3 bench/webui/bench_lighthouse.py [runs]
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "webapp"))

from operator_setup import show_ready_device  # noqa: E402

LIGHTHOUSE = os.path.join(HERE, "node_modules", ".bin", "lighthouse")
CHROMIUM = os.environ.get("WEBUI_CHROMIUM", "/usr/bin/chromium")
# The pages, as the navigation lists them (the main page first).
PAGES = ["screens/S1", "presets", "multiviewer", "inputs", "outputs", "device", "stills", "timers", "edids", "luts",
         "config", "logs", "explorer/DeviceObject/system"]
CATEGORIES = ["performance", "accessibility", "best-practices"]
TARGETS = {"performance": 90, "accessibility": 100}
MAIN_PAGE_BYTES = 1.5e6


def chrome_flags(profile):
    flags = ["--headless", "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + profile]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    return " ".join(flags)


def lighthouse(url, out, session):
    profile = tempfile.mkdtemp(prefix="lh-", dir=os.path.join(session.home, "tmp"))
    cmd = [LIGHTHOUSE, url, "--preset=desktop", "--quiet", "--output=json", "--output-path=" + out,
           "--only-categories=" + ",".join(CATEGORIES), "--chrome-path=" + CHROMIUM,
           "--chrome-flags=" + chrome_flags(profile), "--max-wait-for-load=60000"]
    subprocess.run(cmd, check=True, env=session.environment(), timeout=300)
    with open(out, encoding="utf-8") as f:
        report = json.load(f)
    scores = {c: round(100 * (report["categories"][c]["score"] or 0)) for c in CATEGORIES}
    scores["bytes"] = int(report["audits"]["total-byte-weight"]["numericValue"])
    failing = []
    for c in ("accessibility", "best-practices"):
        for ref in report["categories"][c]["auditRefs"]:
            audit = report["audits"][ref["id"]]
            if audit.get("score") is None or audit["score"] >= 1:
                continue
            items = (audit.get("details") or {}).get("items") or [{}]
            first = items[0].get("node", {}).get("selector") or items[0].get("url") or items[0].get("description") or ""
            failing.append("%s (%s)" % (ref["id"], str(first)[:80]))
    scores["failing"] = failing
    return scores


def table(rows):
    out = ["| page | performance | accessibility | best-practices | bytes |", "|---|---|---|---|---|"]
    for page, s in rows:
        out.append("| %s | %s | %s | %s | %s |" % (page, s["performance"], s["accessibility"], s["best-practices"],
                                                 "{:,}".format(s["bytes"])))
    return "\n".join(out)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 3
    if not os.access(LIGHTHOUSE, os.X_OK):
        sys.exit("Lighthouse is not installed: bench/webui/run_lighthouse.sh installs it (npm ci)")
    with show_ready_device(browser=False) as (session, _):
        base = "http://127.0.0.1:%d/" % session.http_port
        results = {page: [] for page in PAGES}
        for run in range(1, runs + 1):
            rows = []
            for page in PAGES:
                scores = lighthouse(base + "#/" + page, os.path.join(session.home, "tmp", "lh.json"), session)
                results[page].append(scores)
                rows.append((page, scores))
            print("Run %d\n\n%s\n" % (run, table(rows)), flush=True)
        median = [(page, {k: statistics.median(s[k] for s in results[page]) for k in CATEGORIES + ["bytes"]})
                  for page in PAGES]
        print("Median of %d runs\n\n%s\n" % (runs, table([(p, {k: int(v) for k, v in s.items()}) for p, s in median])))
        misses = []
        for page, s in median:
            misses += ["%s %s %d < %d" % (page, c, s[c], t) for c, t in TARGETS.items() if s[c] < t]
        if median[0][1]["bytes"] >= MAIN_PAGE_BYTES:
            misses.append("main page %d bytes >= %d" % (median[0][1]["bytes"], MAIN_PAGE_BYTES))
        print("Audits not passed (accessibility, best-practices):")
        for page in PAGES:
            failing = sorted({a for s in results[page] for a in s["failing"]})
            if failing:
                print("  %s: %s" % (page, "; ".join(failing)))
        print("Targets: %s" % ("all met" if not misses else "; ".join(misses)))


if __name__ == "__main__":
    main()
