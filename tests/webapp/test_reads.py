"""A device answer that comes not whole while a page loads: cut once it
began, or naming another path than the one asked. Each page's reads are cut
one at a time, each in a fresh document: the read is asked again, and the
page drawn is the one drawn from whole answers (never "undefined", never
ready with a part missing, never "the web server cannot be reached" beside
a link that is up). While the read is asked again the frame says which part
could not be read, and the page is not ready."""

import base64
import json
import os
import re
import sys
import threading

from webui import WAIT_TIMEOUT, WEBAPP_DIST, DevTools, WebTestCase, main, wait_until

# What no page drawn from whole answers shows.
WRONG = ["undefined", "NaN", "cannot be reached", "could not be read"]
# The pages whose every read is cut; the others' first, second, middle and last.
EVERY_READ = {"screens", "multiviewer", "presets"}
# The caption of a timer's picture drawn by the page, under its time.
STANDIN = "drawn by the page until the device paints its picture"

# The page as it is drawn, once it is ready and has no read on its way (the
# frame's device module is the page's: one module instance per document).
QUIET = """const done = arguments[arguments.length - 1];
import('/app/device.js').then((device) => {
  const id = arguments[0], page = document.getElementById('page-' + id);
  const ready = !!page && (page.dataset.ready === 'true' || !!page.querySelector('[data-ready="true"]'));
  const counts = device.callCounts();
  const line = document.getElementById('frame-incomplete');
  const again = device.readsAgain ? device.readsAgain() : [];
  done(ready && counts.asked === counts.answered && again.length === 0 && (!line || line.hidden)
    && document.getElementById('frame-loading').hidden ? page.innerText : null);
}, () => done(null));"""


class Cutter:
    """The page's reads (/api/get) seen at their answer: those `spoiled(count,
    url)` names (count from 1) spoiled as `how` says ("cut": half its body,
    "reset": the connection reset once its head came, "another": a frame
    naming another path); once one was, those `held(url)` names are held
    until let go. The others go as they came. arm() sets them anew for the
    next document (one DevTools session for a test: its end waits for its
    reading thread)."""

    def __init__(self, driver):
        self.tools = DevTools(driver)
        self.cond = threading.Condition()
        self.held = []
        self.arm(lambda count, url: False, "cut")
        self.tools.handlers["Fetch.requestPaused"] = self.paused
        self.tools.command("Fetch.enable", {"patterns": [{"urlPattern": "*/api/get?*", "requestStage": "Response"}]})

    def arm(self, spoiled, how, held=None):
        self.let()
        with self.cond:
            self.spoiled, self.how, self.holding = spoiled, how, held
            self.seen, self.cut = [], []
        return self

    def nth(self, nth, how):
        return self.arm(lambda count, url: count == nth, how)

    def paused(self, params):
        url = params["request"]["url"]
        with self.cond:
            self.seen.append(url)
            spoil = self.spoiled(len(self.seen), url)
            hold = not spoil and bool(self.cut) and self.holding is not None and self.holding(url)
            if spoil:
                self.cut.append(url)
            if hold:
                self.held.append(params["requestId"])
            self.cond.notify_all()
        if hold:
            return
        if not spoil:
            self.tools.post("Fetch.continueRequest", {"requestId": params["requestId"]})
        elif self.how == "reset":
            self.tools.post("Fetch.failRequest", {"requestId": params["requestId"], "errorReason": "ConnectionReset"})
        else:
            # Its body is asked for off the session's reading thread, which brings the answer.
            threading.Thread(target=self.spoil, args=(params,), daemon=True).start()

    def spoil(self, params):
        got = self.tools.command("Fetch.getResponseBody", {"requestId": params["requestId"]})
        body = base64.b64decode(got["body"]) if got.get("base64Encoded") else got["body"].encode()
        if self.how == "cut":
            body = body[:len(body) // 2]
        else:
            answer = json.loads(body)
            for frame in answer if isinstance(answer, list) else [{"frame": answer}]:
                if isinstance(frame.get("frame"), dict) and "path" in frame["frame"]:
                    frame["frame"]["path"] += "/elsewhere"
            body = json.dumps(answer).encode()
        self.tools.post("Fetch.fulfillRequest", {
            "requestId": params["requestId"], "responseCode": params.get("responseStatusCode", 200),
            "responseHeaders": [{"name": "Content-Type", "value": "application/json"}],
            "body": base64.b64encode(body).decode()})

    def wait_held(self):
        with self.cond:
            if not self.cond.wait_for(lambda: self.held, timeout=WAIT_TIMEOUT):
                raise TimeoutError("the read asked again was not held")

    def let(self):
        with self.cond:
            held, self.held = self.held, []
        for request in held:
            self.tools.post("Fetch.continueRequest", {"requestId": request})

    def close(self):
        self.let()
        try:
            self.tools.command("Fetch.disable")
        finally:
            self.tools.close()


class TestReads(WebTestCase):
    def cutter(self):
        cutter = Cutter(self.driver)
        self.addCleanup(cutter.close)
        return cutter

    def load(self, page, fragment, arm, expected=None):
        """A fresh document at `fragment`, its reads spoiled as `arm()` sets
        (once the document before is gone: none of its reads is counted);
        returns the page's text once it is ready and quiet."""
        self.driver.get("about:blank")
        arm()
        self.driver.get(self.base + fragment)
        return self.quiet(page, expected)

    def quiet(self, page, expected=None):
        """The page's text once it is ready with no read on its way (and, given `expected`, says it:
        the pages that show a clock or counts that run, their figures apart)."""
        found = {}
        self.driver.set_script_timeout(WAIT_TIMEOUT)

        def drawn():
            found["text"] = self.driver.execute_async_script(QUIET, page)
            return found["text"] is not None and (expected is None or
                                                  self.shown(page, found["text"]) == self.shown(page, expected))
        try:
            wait_until(drawn, WAIT_TIMEOUT, "page %s drawn whole" % page)
        except TimeoutError as e:
            self.screenshot("reads-%s" % page)
            raise AssertionError("%s; it shows:\n%s\nwhere whole answers drew:\n%s" % (e, found.get("text"), expected))
        return found["text"]

    @staticmethod
    def shown(page, text):
        """What of a page's text is compared: the pages that show a clock or
        counts that run, their figures apart; a timer's picture as the page
        draws it apart (the device's picture, no read, takes its place
        whenever it comes)."""
        text = re.sub(r"[^\n]*\n%s\n" % re.escape(STANDIN), "", text)
        return text if page in EVERY_READ else re.sub(r"[0-9]+", "#", text)

    def pages(self):
        return sorted(p for p in os.listdir(os.path.join(WEBAPP_DIST, "pages"))
                      if os.path.isfile(os.path.join(WEBAPP_DIST, "pages", p, "page.js")))

    def test_each_read_of_each_page_cut_in_turn(self):
        # Each page's reads until it is drawn, one cut at a time (the named
        # pages every read, the others a few spread over their load).
        cutter = self.cutter()
        for page in self.pages():
            fragment = "#/%s" % page
            expected = self.load(page, fragment, lambda: cutter.nth(0, "cut"))
            for word in WRONG:
                self.assertNotIn(word, expected, page)
            count = len(cutter.seen)
            cuts = list(range(1, count + 1)) if page in EVERY_READ else sorted({1, 2, (count + 1) // 2, count} - {0})
            sys.stderr.write("%s: %d reads, %d cut in turn\n" % (page, count, len(cuts)))
            for nth in cuts:
                how = ("cut", "reset", "another")[nth % 3]
                with self.subTest(page=page, read=nth, of=count, how=how):
                    try:
                        text = self.load(page, fragment, lambda: cutter.nth(nth, how), expected)
                    except AssertionError:
                        # The drawing from whole answers taken again: when it
                        # differs, it was taken while a live part (a timer's
                        # picture, the device's state) was on its way.
                        again = self.load(page, fragment, lambda: cutter.nth(0, "cut"))
                        if self.shown(page, again) == self.shown(page, expected):
                            raise
                        expected = again
                        text = self.load(page, fragment, lambda: cutter.nth(nth, how), expected)
                    if not cutter.cut:
                        # A read this load did not ask (a page whose reads follow what came
                        # first): nothing was cut, and the page was drawn whole above.
                        sys.stderr.write("%s: read %d not asked, this load asked %d\n" % (page, nth, len(cutter.seen)))
                        continue
                    for word in WRONG:
                        self.assertNotIn(word, text)
                    if nth == cuts[len(cuts) // 2]:
                        self.screenshot("reads-%s-one-cut" % page)

    def test_while_asked_again_the_part_is_said_and_the_page_not_ready(self):
        # Screens' first reads (asked with the document) and then its read of
        # S1 cut, the next try of S1 held: the page is not ready and the frame
        # names what is missing; let go, the page is drawn whole.
        cutter = self.cutter()
        expected = self.load("screens", "#/screens/S1", lambda: cutter.nth(0, "cut"))
        s1 = "/api/get?path=DeviceObject%2F%24screen%2F%40items%2FS1"
        cutter.arm(lambda count, url: count == 1 or url.endswith(s1) and not cutter.cut[1:], "cut", held=lambda url: url.endswith(s1))
        self.driver.get("about:blank")
        self.driver.get(self.base + "#/screens/S1")
        cutter.wait_held()
        self.wait_js("const l = document.getElementById('frame-incomplete'); return !l.hidden"
                     " && l.textContent === \"S1's state could not be read: asking again…\"")
        self.assertNotEqual(self.js("return document.getElementById('page-screens').dataset.ready"), "true")
        self.assertEqual(self.js("return document.getElementById('frame-incomplete').getAttribute('role')"), "status")
        self.screenshot("reads-asked-again")
        cutter.arm(lambda count, url: False, "cut")
        self.quiet("screens", expected)
        # Presets and back: the screen is as it was drawn.
        self.click_css("#frame-nav a[data-page='presets']")
        self.wait_css("#page-presets[data-ready='true']")
        self.click_css("#frame-nav a[data-page='screens']")
        text = self.quiet("screens", expected)
        for word in WRONG:
            self.assertNotIn(word, text)


if __name__ == "__main__":
    main()
