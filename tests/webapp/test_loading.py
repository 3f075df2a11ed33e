"""Pages that load whatever the browser's network does to them. The browser
here has few file descriptors for its pages (a desktop's usual limit is 1024,
this one far fewer): a person opens a tab that reads a thousand values (the
master presets' rows) and goes on to other pages at once; every page loads.
A page whose module could not be fetched at the first try loads at the
retry, and so does one whose entry the frame could not fetch as it started
(it stays in the navigation); one whose module never comes says so on the
page, and the other pages still load. The navigation is whole once the
first page is drawn, whatever other page's code is still on its way. A
page's first reads are asked beside the frame's code, and a change made
before the page's code came is what the page shows. On a link that is slow to answer the
page area says what loads until the page is drawn: before the frame's code
comes, and while the device's answers are on their way (how many came);
Screens is drawn before the other screens of its list are read. An address
that names no page (an anchor's, the skip link's before the frame's code
came) never turns the page asked into another."""

import base64
import os
import re
import threading

from operator_setup import put
from webui import SCREENSHOTS, WAIT_TIMEOUT, WEBAPP_DIST, DevTools, WebTestCase, main, open_files_limit, processes_below, wait_until

BANK = "DeviceObject/masterPresetBank"
LAST = "500"


class TestLoading(WebTestCase):
    # A page process uses some 50 of them at rest, 150 with its calls on their
    # way; the master presets' tab
    # took over 900 when it asked for its thousand values all at once.
    OPEN_FILES = 384

    def fresh(self, fragment):
        """A new document at `fragment` (the pages' modules fetched anew)."""
        self.driver.get("about:blank")
        self.open(fragment)

    def visit(self, page):
        """Clicks the page's link and waits for the page to show the device's values."""
        self.click_css("#frame-nav a[data-page='%s']" % page)
        self.wait_js("const p = document.getElementById('page-' + arguments[0]);"
                     " return p.dataset.ready === 'true' || !!p.querySelector('[data-ready=\"true\"]')", page)

    def failing(self, page, fails, module=None):
        """Fails the first `fails` fetches of the module of `page` (its own,
        or `module`) as a reset connection; returns the list of its fetches,
        growing."""
        tools = DevTools(self.driver)
        self.addCleanup(tools.close)
        seen = []

        def paused(params):
            seen.append(params["request"]["url"])
            if len(seen) <= fails:
                tools.post("Fetch.failRequest", {"requestId": params["requestId"], "errorReason": "ConnectionReset"})
            else:
                tools.post("Fetch.continueRequest", {"requestId": params["requestId"]})
        tools.handlers["Fetch.requestPaused"] = paused
        # The module's address, a retry's query included.
        tools.command("Fetch.enable", {"patterns": [{"urlPattern": "*/pages/%s/%s.js*" % (page, module or page)}]})
        self.addCleanup(tools.command, "Fetch.disable")
        return seen

    def holding(self, pattern):
        """Holds the browser's requests matching Pattern until release() is
        called (then lets them and later ones go): returns the DevTools
        session and release."""
        tools = DevTools(self.driver)
        self.addCleanup(tools.close)
        lock = threading.Lock()
        held, state = [], {"holding": True}

        def paused(params):
            with lock:
                if state["holding"]:
                    held.append(params["requestId"])
                    return
            tools.post("Fetch.continueRequest", {"requestId": params["requestId"]})
        tools.handlers["Fetch.requestPaused"] = paused
        tools.command("Fetch.enable", {"patterns": [{"urlPattern": pattern}]})
        self.addCleanup(tools.command, "Fetch.disable")

        def release():
            with lock:
                state["holding"] = False
                waiting = list(held)
            for request in waiting:
                tools.post("Fetch.continueRequest", {"requestId": request})
        return tools, release

    def line(self):
        return self.js("const l = document.getElementById('frame-loading'); return l && !l.hidden && l.offsetHeight > 0 ? l.innerText : null")

    def test_a_slow_page_says_what_loads_until_it_is_drawn(self):
        # The frame's code on its way: the page area says the pages load. The
        # document's load waits for it, and chromedriver's every command for
        # the load: the page is looked at through DevTools meanwhile.
        self.driver.get("about:blank")
        tools, release = self.holding("*/app/frame.js*")
        tools.command("Page.navigate", {"url": self.base + "#/screens/S1"})
        said = ("(() => { const l = document.getElementById('frame-loading');"
                " return l && !l.hidden && l.offsetHeight > 0 ? l.innerText : null; })()")
        wait_until(lambda: tools.command("Runtime.evaluate", {"expression": said, "returnByValue": True})["result"].get("value")
                   == "Loading the device's pages…", WAIT_TIMEOUT, "the line before the frame's code")
        # Meanwhile the navigation is whole (the document holds it), and the
        # page's own files came, asked for beside the frame's, not after it.
        listed = sorted(page for page in os.listdir(os.path.join(WEBAPP_DIST, "pages"))
                        if os.path.isfile(os.path.join(WEBAPP_DIST, "pages", page, "page.js")))
        shown = "[...document.querySelectorAll('#frame-nav a')].map((a) => a.dataset.page).sort()"
        self.assertEqual(tools.command("Runtime.evaluate", {"expression": shown, "returnByValue": True})["result"]["value"], listed)
        came = ("['/pages/screens/page.js', '/pages/screens/screens.js', '/app/canvas.js', '/app/operator.css'].every((f) =>"
                " performance.getEntriesByType('resource').some((e) => new URL(e.name).pathname === f))")
        wait_until(lambda: tools.command("Runtime.evaluate", {"expression": came, "returnByValue": True})["result"].get("value"),
                   WAIT_TIMEOUT, "the page's files before the frame's code")
        os.makedirs(SCREENSHOTS, exist_ok=True)
        with open(os.path.join(SCREENSHOTS, "loading-before-the-frame.png"), "wb") as f:
            f.write(base64.b64decode(tools.command("Page.captureScreenshot")["data"]))
        release()
        self.wait_js("return document.body.dataset.frame === 'ready'")
        # The device's answers on their way: it says which page loads and how many came.
        self.driver.get("about:blank")
        _, release = self.holding("*/api/get?*")
        self.js("location.href = arguments[0]", self.base + "?again#/screens/S1")
        # The answers counted are the page's calls since it began (the
        # schema's may come after that): none of its reads, all held.
        self.wait_js("const l = document.getElementById('frame-loading');"
                     " return !!l && !l.hidden && /^Loading Screens: ([0-9]+ files?, )?[0-9]+ answers? from the device, [1-9][0-9]* on the way…$/.test(l.innerText)")
        self.assertNotEqual(self.js("return document.getElementById('page-screens').dataset.ready"), "true")
        self.screenshot("loading-answers-on-their-way")
        release()
        self.wait_css("#page-screens[data-ready='true']")
        self.wait_js("return document.getElementById('frame-loading').hidden")
        self.assertTrue(re.match(r"Screens\b", self.js("return document.getElementById('page-screens').innerText").strip()))

    def test_first_reads_go_with_the_document_and_a_change_meanwhile_is_shown(self):
        # Screens' first reads come in one answer while the frame's code is
        # still held; the screen's label changes then, when no stream names
        # it: the page drawn says the new label.
        label = "$screen/@items/S1/control/@props/label"
        self.addCleanup(put, self.session, label, "")
        self.driver.get("about:blank")
        tools, release = self.holding("*/app/frame.js*")
        tools.command("Page.navigate", {"url": self.base + "#/screens/S1"})
        answered = ("performance.getEntriesByType('resource').some((e) => e.name.includes('/api/get?path=')"
                    " && e.name.includes('&path=') && e.name.includes(encodeURIComponent('DeviceObject/$screen/@items/S1')) && e.responseEnd > 0)")
        wait_until(lambda: tools.command("Runtime.evaluate", {"expression": answered, "returnByValue": True})["result"].get("value"),
                   WAIT_TIMEOUT, "the first reads answered before the frame's code came")
        put(self.session, label, "Rehearsal")
        release()
        self.wait_js("return document.body.dataset.frame === 'ready'")
        self.wait_js("return /^Screen S1 Rehearsal /.test(document.querySelector('#page-screens .op-title').textContent)")

    def test_the_header_is_filled_when_a_page_is_ready_on_slow_3g(self):
        # The header as it is the moment each page says it is ready (its
        # own look: the test's would come late), on DevTools' Slow 3G.
        self.slow_3g()
        seen = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            new MutationObserver((_, watch) => {
              const page = document.querySelector('.page[data-ready="true"]');
              if (!page) return;
              watch.disconnect();
              const text = (id) => document.getElementById(id).textContent;
              window.__header = { page: page.id, model: text('model'), version: text('version'),
                                  ready: document.getElementById('ready').dataset.state };
            }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-ready'] });"""})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument", seen)
        for page in ("inputs", "screens/S1"):
            with self.subTest(page=page):
                self.driver.get(self.base + "?slow=%s#/%s" % (page.split("/")[0], page))
                header = self.wait_js("return window.__header", timeout=120)
                self.assertEqual(header["page"], "page-" + page.split("/")[0])
                # The Ready light's node may come a moment after the
                # page's own reads on a loaded machine: it follows then.
                if header["ready"] != "true":
                    self.wait_js("return document.getElementById('ready').dataset.state === 'true'")
                self.assertNotEqual(header["model"], "", header)
                self.assertRegex(header["version"], r"^\d+\.\d+", header)

    def test_an_address_of_no_page_never_turns_the_page_into_another(self):
        # Stills asked, the frame's code held: the skip link, activated
        # meanwhile (no code yet takes its click), makes the address its
        # anchor's. The page drawn is Stills, at its address, not the
        # navigation's first page.
        self.driver.get("about:blank")
        tools, release = self.holding("*/app/frame.js*")
        tools.command("Page.navigate", {"url": self.base + "?anchor#/stills"})

        def evaluate(expression):
            return tools.command("Runtime.evaluate", {"expression": expression, "returnByValue": True})["result"].get("value")
        wait_until(lambda: evaluate("!!document.getElementById('skip-link')"), WAIT_TIMEOUT, "the document")
        evaluate("document.getElementById('skip-link').click()")
        self.assertEqual(evaluate("location.hash"), "#frame-main")
        release()
        self.wait_js("return document.body.dataset.frame === 'ready'")
        self.wait_css("#page-stills[data-ready='true']")
        shown = "return [...document.querySelectorAll('#frame-main > section.page:not([hidden])')].map((p) => p.dataset.page)"
        self.assertEqual(self.js(shown), ["stills"])
        self.assertEqual(self.js("return location.hash"), "#/stills")
        self.screenshot("loading-anchor-keeps-stills")
        # Once a page is shown, an address naming no page keeps it and its
        # own address (with its rest: a screen's name).
        for start, address in (("stills", "#frame-main"), ("stills", "#/no-such-page"), ("screens/S1", "#elsewhere")):
            with self.subTest(start=start, address=address):
                self.js("location.hash = arguments[0]", "#/" + start)
                self.wait_css("#page-%s[data-ready='true']:not([hidden])" % start.split("/")[0])
                self.js("location.hash = arguments[0]", address)
                self.wait_js("return location.hash === arguments[0]", "#/" + start)
                self.assertEqual(self.js(shown), [start.split("/")[0]])

    def test_a_page_drawn_has_no_line_of_another_that_loads(self):
        self.driver.get("about:blank")
        self.open("#/luts")
        self.wait_css("#page-luts[data-ready='true']")
        _, release = self.holding("*/api/get?*")
        line = ("const l = document.getElementById('frame-loading');"
                " return !!l && !l.hidden && l.offsetHeight > 0 && l.innerText.startsWith(arguments[0])")
        self.click_css("#frame-nav a[data-page='screens']")
        self.wait_js(line, "Loading Screens")
        # Back to the page drawn while Screens still loads: that page, no line.
        self.click_css("#frame-nav a[data-page='luts']")
        self.wait_js("return document.getElementById('frame-loading').hidden")
        self.assertFalse(self.js("return document.getElementById('page-luts').hidden"))
        self.click_css("#frame-nav a[data-page='screens']")
        self.wait_js(line, "Loading Screens")
        release()
        self.wait_css("#page-screens[data-ready='true']")
        self.wait_js("return document.getElementById('frame-loading').hidden")

    def test_screens_is_drawn_before_its_list_is_read(self):
        # Screen S2's state held (the read that names it): S1, asked for, is drawn and in use meanwhile;
        # the list says it is reading the others until they are read.
        self.driver.get("about:blank")
        _, release = self.holding("*/api/get?*path=DeviceObject%2F%24screen%2F%40items%2FS2%2Fstatus*")
        self.open("#/screens/S1")
        self.wait_css("#page-screens[data-ready='true']")
        self.assertTrue(self.js("return document.querySelector('#page-screens .op-title').innerText").startswith("Screen S1"))
        self.assertEqual(self.js("return document.querySelector(\"#page-screens [data-role='listing']\").innerText"),
                         "Reading the other screens…")
        self.screenshot("loading-screens-list")
        release()
        self.wait_js("return !document.querySelector(\"#page-screens [data-role='listing']\")")
        # This session's screens are disabled: the list says so once it knows.
        self.assertEqual(self.js("return document.querySelector('#page-screens .op-screen-list').innerText").strip(),
                         "No screen in use: configure one on the Outputs page (screen pre-configuration).")

    def test_pages_after_a_tab_of_a_thousand_values(self):
        # The browser's page processes have the small limit.
        browser = [p for p in processes_below(self.driver.service.process.pid) if b"--type=renderer" in cmdline(p)]
        self.assertTrue(browser)
        self.assertTrue(all(open_files_limit(p) <= self.OPEN_FILES for p in browser))
        # Master preset 500 saved and named: the last row the tab reads.
        slot = BANK + "/$bank/@items/" + LAST
        self.assertEqual(self.api("POST", "/api/replace", {
            "path": BANK + "/control/save/$slot/@items/%s/@props/xRequest" % LAST, "value": True})[0], 200)
        wait_until(lambda: self.api("GET", "/api/get?path=" + slot + "/status/@props/isValid")[1].get("value") is True,
                   30, "master preset saved")
        self.assertEqual(self.api("POST", "/api/replace", {"path": slot + "/control/@props/label", "value": "Finale"})[0], 200)
        self.fresh("#/presets")
        self.wait_css("#page-presets[data-ready='true']")
        # On a slow computer (the page's answers wait longer to be read), the
        # tab, then straight on while its rows are being read.
        self.driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 3})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setCPUThrottlingRate", {"rate": 1})
        self.click_css("#page-presets .op-tab[data-tab='master']")
        self.wait_css("#page-presets tr[data-slot='%s']" % LAST)
        for page in ("multiviewer", "inputs", "presets"):
            with self.subTest(page=page):
                self.visit(page)
        row = "#page-presets tr[data-slot='%s']" % LAST
        self.wait_js("const r = document.querySelector(arguments[0]);"
                     " return r !== null && r.textContent === arguments[1]", row, LAST + "Finalesaved")
        self.assertEqual(self.js("return document.body.dataset.device"), "up")
        self.screenshot("loading-master-presets", show=row)

    def test_a_module_that_failed_once_loads_at_the_retry(self):
        self.fresh("#/explorer")
        seen = self.failing("multiviewer", 1)
        self.visit("multiviewer")
        self.assertEqual(len(seen), 2)
        # Asked again under a new address: a browser may keep the failed one.
        self.assertNotEqual(seen[1], seen[0])
        self.assertEqual(seen[1].split("?")[0], seen[0])
        # The multiviewer's widgets drawn.
        self.wait_css("#page-multiviewer .op-rect[data-id='3']")
        self.screenshot("loading-multiviewer-at-the-retry")

    def test_a_page_entry_that_failed_at_the_start_is_listed_and_loads(self):
        # The frame reads every page's page.js as it starts.
        self.driver.get("about:blank")
        seen = self.failing("outputs", 2, "page")
        self.open("#/explorer")
        self.visit("outputs")
        self.assertEqual(len(seen), 3)
        self.assertEqual(len(set(seen)), 3)
        self.assertEqual(seen[1].split("?")[0], seen[0])

    def test_the_navigation_is_whole_when_the_first_page_is_drawn(self):
        # Another page's code held: the navigation lists it, and every
        # page, once the first page is drawn; it is not waited for.
        listed = [page for page in os.listdir(os.path.join(WEBAPP_DIST, "pages"))
                  if os.path.isfile(os.path.join(WEBAPP_DIST, "pages", page, "page.js"))]
        self.driver.get("about:blank")
        _, release = self.holding("*/pages/timers/page.js*")
        self.driver.get(self.base + "?whole#/device")
        self.wait_css("#page-device[data-ready='true']")
        self.assertEqual(sorted(self.js("return [...document.querySelectorAll('#frame-nav a')].map((a) => a.dataset.page)")), sorted(listed))
        self.assertEqual(self.js("return document.querySelector(\"#frame-nav a[data-page='timers']\").textContent"), "Timers")
        release()
        self.visit("timers")

    def test_a_module_that_never_comes_is_named_on_its_page(self):
        self.fresh("#/explorer")
        seen = self.failing("timers", 1000)
        self.click_css("#frame-nav a[data-page='timers']")
        self.wait_js("return document.getElementById('page-timers').textContent.startsWith('This page could not be loaded')")
        text = self.js("return document.getElementById('page-timers').textContent")
        self.assertIn("/pages/timers/timers.js", text)
        self.assertIn("reload the browser's page", text)
        # Its first fetch and three more tries, each under a new address.
        self.assertEqual(len(seen), 4)
        self.assertEqual(len(set(seen)), 4)
        self.assertTrue(self.js("const p = document.getElementById('page-timers');"
                                " return getComputedStyle(p).visibility === 'visible' && p.getBoundingClientRect().height > 0"))
        self.screenshot("loading-timers-never-came")
        # The other pages still load, the device connected.
        self.visit("inputs")
        self.assertEqual(self.js("return document.body.dataset.device"), "up")


def cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read()
    except OSError:
        return b""


if __name__ == "__main__":
    main()
