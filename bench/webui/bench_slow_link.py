#!/usr/bin/env python3
"""The pages on a slow link: the real draxim on a show-ready session
(scripts/showready.py, as bench_pages.py has it), headless chromium with
Chromium's network conditions (DevTools Network.emulateNetworkConditions):
Slow 3G (400 kbit/s each way, 2 s of latency a request) and Fast 3G (as
DevTools has it: 1.44 Mbit/s down, 675 kbit/s up, 562.5 ms), the
browser's cache off (a first visit). DRX_WEBAPP_DIST names the pages
measured (default build/webapp/dist).

    /usr/bin/python3 bench/webui/bench_slow_link.py [loads] [slow3g|fast3g] [page ...]
    /usr/bin/python3 bench/webui/bench_slow_link.py loopback

For each page (default: screens/S1 and presets; "all" for every page of
bench_lighthouse.py), `loads` fresh loads (default 2): the time from the
navigation's start to the first word in the page area (a line saying what
loads, or the page itself), to the page ready (it shows the device's
values), to the link up (the event stream heard the device: the page is
read-only until then), the requests made until the page is ready, and the requests once the page has
made none for 10 s (what the page reads after it is drawn included; 60 s
after ready at most, for a page that keeps asking), and
the time from the page ready to its last request answered (the screen list
and what else it reads once drawn).

With "cut" (Screens only): at each load, CUT clicked as soon as the page is
ready, and the time from the click until the device has cut (its screen
group's state on QVP, read on a connection of its own every 20 ms) and
until the page says so (the program's buffer drawn anew).

With "waterfall": after the loads, every request of the last load until
ready, in the order asked: when it was asked, when its answer began and
ended (s from the navigation's start), and its bytes as sent; the pages
the navigation showed at ready, and with DRX_BENCH_SCREENSHOTS naming a
folder, the page's screenshot there once the link is up
(slow-link-<link>-<page>.png).

With "loopback" (no link emulated, nothing else measured): what compressing
the answers costs the operator on the same machine, the page's fetch of a
few large reads until its JSON is parsed (ms, median and max of
LOOPBACK_ROUNDS each) and their bytes as sent.
"""

import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "webapp"))
from operator_setup import show_ready_device  # noqa: E402
from bench_lighthouse import PAGES  # noqa: E402

# Bytes a second each way, latency in ms.
LINKS = {
    "slow3g": {"offline": False, "latency": 2000, "downloadThroughput": 400 * 1000 / 8, "uploadThroughput": 400 * 1000 / 8},
    "fast3g": {"offline": False, "latency": 562.5, "downloadThroughput": 1440 * 1000 / 8, "uploadThroughput": 675 * 1000 / 8},
}
# Marked in the page as it loads: the first word in the page area, the page
# ready, and the link up (the event stream heard the device: until then the
# page is read-only, "Reaching the device…").
RECORDER = """
performance.setResourceTimingBufferSize(5000);
const marked = (name) => performance.getEntriesByName(name).length > 0;
const seen = setInterval(() => {
  const main = document.getElementById('frame-main');
  if (main && !marked('first-word') && main.innerText.trim()) performance.mark('first-word');
  const page = document.querySelector('#frame-main > section.page:not([hidden])');
  if (page && page.dataset.ready === 'true' && !marked('page-ready')) {
    performance.mark('page-ready');
    // The pages the navigation shows then.
    window.navAtReady = [...document.querySelectorAll('#frame-nav a')].filter((a) => a.offsetWidth > 0).length;
  }
  if (document.body && document.body.dataset.device === 'up' && !marked('link-up')) performance.mark('link-up');
  if (marked('page-ready') && marked('link-up')) clearInterval(seen);
}, 20);
"""
QUIET_S = 10
# A page that keeps asking (Stills' snapshots, every 2 s) is never quiet:
# its requests once quiet are those QUIET_MAX_S after it was ready.
QUIET_MAX_S = 60
TIMEOUT_S = 240
# The large reads timed on loopback: the largest subtree the API serves, the
# largest of Screens' first reads, and Screens' screen.
LOOPBACK_READS = ["DeviceObject/presetBank", "DeviceObject/$input/@items", "DeviceObject/$screen/@items/S1"]
LOOPBACK_ROUNDS = 15


def mark(driver, name):
    return driver.execute_script("const m = performance.getEntriesByName(arguments[0]); return m.length ? m[0].startTime : null", name)


def requests(driver):
    return driver.execute_script("return performance.getEntriesByType('resource').length")


def settled_ms(driver):
    """When the page's last request was answered, ms from the navigation's start."""
    return driver.execute_script("return Math.max(0, ...performance.getEntriesByType('resource').map((e) => e.responseEnd))")


def cut_once(driver, session):
    """CUT clicked at once: (s until the device cut, s until the page showed it)."""
    from operator_setup import qvp_now
    before = qvp_now(session, "0", "SGsta")
    shown = driver.execute_script("return document.querySelector('#page-screens .op-program .op-side-head').textContent")
    start = time.monotonic()
    driver.execute_script("document.querySelector(\"#page-screens button[data-cmd='xCut']\").click()")
    device = page = None
    while device is None or page is None:
        if time.monotonic() - start > TIMEOUT_S:
            raise TimeoutError("no cut")
        if device is None and qvp_now(session, "0", "SGsta") != before:
            device = time.monotonic() - start
        if page is None and driver.execute_script(
                "return document.querySelector('#page-screens .op-program .op-side-head').textContent") != shown:
            page = time.monotonic() - start
        time.sleep(0.02)
    return device, page


def waterfall(driver):
    """The last load's requests until ready: (asked s, answer began s, ended s, KB as sent, path)."""
    return driver.execute_script("""
      const ready = performance.getEntriesByName('page-ready')[0].startTime;
      return performance.getEntriesByType('resource').filter((e) => e.startTime <= ready)
        .map((e) => [e.startTime / 1000, e.responseStart / 1000, e.responseEnd / 1000, e.transferSize / 1000,
          new URL(e.name).pathname + new URL(e.name).search]);""")


def load(driver, url, session=None):
    """One fresh load: (first word ms, ready ms, requests at ready, requests
    once quiet, settled ms, link up ms[, s to the device's cut, s to the page's])."""
    driver.get("about:blank")
    driver.get(url)
    end = time.monotonic() + TIMEOUT_S
    while mark(driver, "page-ready") is None:
        if time.monotonic() > end:
            raise TimeoutError("not ready: " + url)
        time.sleep(0.1)
    while mark(driver, "link-up") is None:
        if time.monotonic() > end:
            raise TimeoutError("no link: " + url)
        time.sleep(0.1)
    word, ready, up = mark(driver, "first-word"), mark(driver, "page-ready"), mark(driver, "link-up")
    at_ready = driver.execute_script(
        "return performance.getEntriesByType('resource').filter((e) => e.startTime <= arguments[0]).length", ready)
    cut = cut_once(driver, session) if session else ()
    count, still = requests(driver), time.monotonic()
    give_up = still + QUIET_MAX_S
    while time.monotonic() - still < QUIET_S and time.monotonic() < give_up:
        time.sleep(0.5)
        now = requests(driver)
        if now != count:
            count, still = now, time.monotonic()
    return (word, ready, at_ready, count, settled_ms(driver) - ready, up) + cut


def loopback(driver, base):
    """Each large read fetched and parsed in the page, one after the other:
    (path, median ms, max ms, KB as sent)."""
    driver.get(base + "#/device")
    rows = []
    for path in LOOPBACK_READS:
        times, sent = driver.execute_async_script("""
          const [path, rounds, done] = arguments;
          (async () => {
            const times = [];
            let sent = 0;
            for (let n = 0; n < rounds; n++) {
              const url = '/api/get?path=' + encodeURIComponent(path) + '&n=' + n;
              const start = performance.now();
              await (await fetch(url, { cache: 'no-store' })).json();
              times.push(performance.now() - start);
              const entry = performance.getEntriesByName(new URL(url, location.href).href)[0];
              sent = entry ? entry.transferSize : 0;
            }
            return [times, sent];
          })().then(done, (e) => done([[], String(e)]));""", path, LOOPBACK_ROUNDS)
        rows.append((path, statistics.median(times), max(times), sent / 1000))
    return rows


def main(argv):
    loads = int(argv[1]) if len(argv) > 1 and argv[1].isdigit() else 2
    links = [a for a in argv[1:] if a in LINKS] or list(LINKS)
    cut = "cut" in argv[1:]
    flow = "waterfall" in argv[1:]
    pages = [a for a in argv[1:] if not a.isdigit() and a not in LINKS and a not in ("cut", "waterfall")] or ["screens/S1", "presets"]
    if cut:
        pages = ["screens/S1"]
    if pages == ["all"]:
        pages = PAGES
    if "loopback" in argv[1:]:
        with show_ready_device() as (session, driver):
            driver.set_script_timeout(TIMEOUT_S)
            print("| read | median ms | max ms | KB sent |\n|---|---|---|---|")
            for path, median, top, kb in loopback(driver, "http://127.0.0.1:%d/" % session.http_port):
                print("| %s | %.1f | %.1f | %.1f |" % (path, median, top, kb))
            print("\nLoopback, %d rounds a read, one after the other" % LOOPBACK_ROUNDS)
        return 0
    with show_ready_device() as (session, driver):
        driver.set_page_load_timeout(TIMEOUT_S)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": RECORDER})
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setCacheDisabled", {"cacheDisabled": True})
        base = "http://127.0.0.1:%d/" % session.http_port
        rows = []
        for link in links:
            driver.execute_cdp_cmd("Network.emulateNetworkConditions", LINKS[link])
            for page in pages:
                runs = [load(driver, "%s?load=%d#/%s" % (base, n, page), session if cut else None) for n in range(loads)]
                for r in runs:
                    word, ready, at_ready, total, settled, up = r[:6]
                    print("%s %s: first word %.1f s, ready %.1f s, link up %.1f s, %d requests at ready, %d once quiet, last answer %.1f s after ready%s"
                          % (link, page, word / 1000, ready / 1000, up / 1000, at_ready, total, settled / 1000,
                             ", CUT on the device after %.2f s, in the page after %.2f s" % r[6:] if cut else ""), flush=True)
                rows.append((link, page, [statistics.median(r[i] for r in runs) for i in range(len(runs[0]))]))
                if flow:
                    print("\n| asked s | answer s | ended s | KB sent | request |\n|---|---|---|---|---|")
                    for asked, began, ended, kb, name in waterfall(driver):
                        print("| %.1f | %.1f | %.1f | %.1f | %s |" % (asked, began, ended, kb, name))
                    print("\nThe navigation at ready: %s of %d pages shown" % (
                        driver.execute_script("return window.navAtReady"),
                        driver.execute_script("return document.querySelectorAll('#frame-nav a').length")))
                    shots = os.environ.get("DRX_BENCH_SCREENSHOTS")
                    if shots:
                        driver.save_screenshot(os.path.join(shots, "slow-link-%s-%s.png" % (link, page.replace("/", "-"))))
                    print(flush=True)
        print("\n| link | page | first word s | ready s | link up s | requests at ready | requests once quiet | last answer after ready s |%s\n|---|---|---|---|---|---|---|---|%s"
              % (" CUT on the device s | in the page s |" if cut else "", "---|---|" if cut else ""))
        for link, page, r in rows:
            word, ready, at_ready, total, settled, up = r[:6]
            print("| %s | %s | %.1f | %.1f | %.1f | %d | %d | %.1f |%s" % (link, page, word / 1000, ready / 1000, up / 1000, at_ready, total,
                                                                  settled / 1000, " %.2f | %.2f |" % tuple(r[6:]) if cut else ""))
        print("\nCache off; median of %d loads a page" % loads)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
