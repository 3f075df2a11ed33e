#!/usr/bin/env python3
"""Every page's load against the real draxim on a show-ready session
(scripts/showready.py, as the demo session and bench_lighthouse.py have it),
in headless chromium.

Usage: bench_pages.py [loads]

For each page, as the navigation lists it, `loads` fresh loads (a new
document each, the browser's cache kept as a returning operator has it):
the time from the navigation's start to the frame's "frame-ready" mark (the
page shows the device's values), and the device reads (GET /api/get) the
load made. p50 and max of the times, the reads of the last load.
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "webapp"))
from operator_setup import show_ready_device  # noqa: E402
from bench_lighthouse import PAGES  # noqa: E402
from bench_webui import percentile  # noqa: E402

# The explorer marks its detail ready, the other pages themselves.
READY = ("const p = document.getElementById('page-' + arguments[0]);"
         " return performance.getEntriesByName('frame-ready').length > 0 && document.body.dataset.device === 'up' &&"
         " (p.dataset.ready === 'true' || !!p.querySelector('[data-ready=\"true\"]'))")
READS = ("return performance.getEntriesByType('resource').filter(e => e.name.includes('/api/get?')).length")


def wait_ready(driver, page, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if driver.execute_script(READY, page):
            return
        time.sleep(0.01)
    raise TimeoutError("page %s not ready" % page)


def main(argv):
    loads = int(argv[1]) if len(argv) > 1 else 10
    with show_ready_device() as (session, driver):
        # Every read of a load is counted (the browser keeps 250 entries by default).
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": "performance.setResourceTimingBufferSize(5000);"})
        base = "http://127.0.0.1:%d/" % session.http_port
        rows = []
        for page in PAGES:
            times, reads = [], 0
            first = page.split("/")[0]
            for n in range(loads):
                driver.get("about:blank")
                driver.get("%s?load=%d#/%s" % (base, n, page))
                wait_ready(driver, first)
                times.append(driver.execute_script("return performance.getEntriesByName('frame-ready')[0].startTime"))
                reads = driver.execute_script(READS)
            rows.append((page, percentile(times, 50), max(times), statistics.mean(times), reads))
            print("%s: p50 %.0f ms, max %.0f ms, %d reads" % (page, rows[-1][1], rows[-1][2], reads), flush=True)
        print("\n| page | load p50 ms | load max ms | device reads |\n|---|---|---|---|")
        for page, p50, top, _mean, reads in rows:
            print("| %s | %.0f | %.0f | %d |" % (page, p50, top, reads))
        print("\n%d loads a page; target: every page under 1000 ms (p50) on loopback" % loads)
        slow = [page for page, p50, *_ in rows if p50 >= 1000]
        print("Target: %s" % ("met" if not slow else "missed by " + ", ".join(slow)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
