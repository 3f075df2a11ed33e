#!/usr/bin/env python3
"""Web interface figures against the real draxim and headless chromium.

Usage: bench_webui.py [writes] [pages] [loads]

- QVP write to DOM: `pages` browser windows show the explorer on
  DeviceObject/system/@props; `writes` QVP writes of the device label follow
  one another (each waits for its echo and for the first window to show it);
  every window records when its label row changed. Latency = that time minus
  the time just before the write was sent, for every window and write.
- Page load to interactive: `loads` fresh loads of the explorer, from the
  navigation's start to the frame's "frame-ready" mark (the page shows the
  device's values).
- Server RSS: VmRSS and VmHWM of draxim's web server at the end.
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "webapp"))
import webui  # noqa: E402

NODE = "DeviceObject/system/@props"
LABEL = NODE + "/label"
ROW = "#page-explorer tr[data-path='%s']" % LABEL

OBSERVE = """
window.__log = [];
const row = document.querySelector(arguments[0]);
new MutationObserver(() => {
  window.__log.push([row.dataset.value, performance.timeOrigin + performance.now()]);
}).observe(row, {attributes: true, attributeFilter: ['data-value']});
"""


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100.0 * (len(ordered) - 1))))]


def wait_ready(driver, timeout=60):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if driver.execute_script("return performance.getEntriesByName('frame-ready').length > 0 && "
                                 "document.querySelector(arguments[0]) !== null && "
                                 "document.querySelector(arguments[0]).dataset.value !== undefined", ROW):
            return
        time.sleep(0.01)
    raise TimeoutError("page not ready")


def main(argv):
    writes = int(argv[1]) if len(argv) > 1 else 1000
    pages = int(argv[2]) if len(argv) > 2 else 10
    loads = int(argv[3]) if len(argv) > 3 else 20
    session = webui.Session()
    device = webui.Device(session)
    device.start()
    driver = webui.browser(session)
    base = "http://127.0.0.1:%d/" % session.http_port
    try:
        # Load to interactive.
        load_ms = []
        for n in range(loads):
            driver.get("%s?load=%d#/explorer/%s" % (base, n, NODE))
            wait_ready(driver)
            load_ms.append(driver.execute_script("return performance.getEntriesByName('frame-ready')[0].startTime"))

        # Windows open on the explorer, each observing the label row.
        handles = [driver.current_window_handle]
        for _ in range(pages - 1):
            driver.switch_to.new_window("window")
            handles.append(driver.current_window_handle)
        for handle in handles:
            driver.switch_to.window(handle)
            driver.get("%s#/explorer/%s" % (base, NODE))
            wait_ready(driver)
            driver.execute_script(OBSERVE, ROW)
        driver.switch_to.window(handles[0])

        sent = {}
        for i in range(1, writes + 1):
            value = "BENCH%05d" % i
            sent[value] = time.time() * 1000.0
            echo = device.qvp_write('"%s"DVlab' % value, "DVlab")
            if echo != '"%s"' % value:
                raise RuntimeError("write %d echoed %r" % (i, echo))
            while driver.execute_script("return window.__log.length") < i:
                pass
        latencies = []
        worst_per_write = {}
        for handle in handles:
            driver.switch_to.window(handle)
            wanted = set(sent)
            deadline = time.monotonic() + 10
            while True:
                log = driver.execute_script("return window.__log")
                seen = {}
                for shown, at in log:
                    text = shown.strip('"') if shown else shown
                    if text in wanted and text not in seen:
                        seen[text] = at
                if len(seen) == len(wanted) or time.monotonic() > deadline:
                    break
                time.sleep(0.05)
            missing = len(wanted) - len(seen)
            if missing:
                raise RuntimeError("a window missed %d changes" % missing)
            for value, at in seen.items():
                latency = at - sent[value]
                latencies.append(latency)
                worst_per_write[value] = max(worst_per_write.get(value, 0), latency)

        pid = device.web_server_pid()
        rss = device.memory_kb(pid, "VmRSS") if pid else -1
        hwm = device.memory_kb(pid, "VmHWM") if pid else -1
        print("writes %d, windows %d, samples %d" % (writes, pages, len(latencies)))
        print("qvp_to_dom_ms p50 %.1f p99 %.1f max %.1f" % (
            percentile(latencies, 50), percentile(latencies, 99), max(latencies)))
        worst = list(worst_per_write.values())
        print("qvp_to_dom_slowest_window_ms p50 %.1f p99 %.1f" % (percentile(worst, 50), percentile(worst, 99)))
        print("load_to_interactive_ms p50 %.0f max %.0f (%d loads, mean %.0f)" % (
            percentile(load_ms, 50), max(load_ms), len(load_ms), statistics.mean(load_ms)))
        print("server_rss_kb %d hwm_kb %d" % (rss, hwm))
    finally:
        driver.quit()
        device.stop()
        session.cleanup()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
