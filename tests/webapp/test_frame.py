"""The page frame against the real draxim: the header shows the device's
label, model, version and ready state, follows a QVP change of the label; a
skip link leads past the navigation; the browser's Back goes back to the page
left, whose line no longer says what an action did before (its failure
stays), and the link of the page shown makes no history entry; while the
device restarts the page is read-only under one banner and comes back by
itself; and the web server ends with the device, the page saying the device
has stopped."""

import os
import re
import socket
import time

from operator_setup import qvp_now
from webui import START_TIMEOUT, WebTestCase, main, wait_until


class TestFrame(WebTestCase):
    def test_header_shows_device(self):
        self.open("")
        self.wait_text("#label", "CASTREL")
        status, model = self.api("GET", "/api/get?path=DeviceObject/system/@props/dev")
        self.assertEqual(status, 200)
        # The model by its name, not the device's literal.
        self.assertEqual(model["value"], "TRV_VENTOPLUS")
        self.wait_text("#model", "Vento Plus")
        self.wait_js("return document.getElementById('ready').dataset.state === 'true'")
        self.wait_js("return document.getElementById('connection').dataset.state === 'up'")
        self.assertTrue(self.js("return document.getElementById('version').textContent.length > 0"))
        # The navigation lists the explorer and the URL names the page shown.
        self.assertIn("explorer", self.js("return [...document.querySelectorAll('#frame-nav a')].map(a => a.dataset.page)"))
        self.wait_js("return location.hash.startsWith('#/')")
        self.assertEqual(self.js("return getComputedStyle(document.body).backgroundColor"), "rgb(50, 63, 72)")
        self.screenshot("frame")

    def test_the_launchers_fonts_are_used_where_installed(self):
        # The launcher's package brings fonts-open-sans: its faces are the
        # page's, none of the copies fetched (the regular one is 82 KB as sent).
        if not all(os.path.exists("/usr/share/fonts/truetype/open-sans/OpenSans-%s.ttf" % face)
                   for face in ("Regular", "Semibold", "Bold")):
            self.skipTest("fonts-open-sans is not installed")
        self.driver.get("about:blank")
        self.open("#/screens")
        self.wait_css("#page-screens[data-ready='true']")
        # Each face asked for, whether the page uses it yet or not.
        faces = self.driver.execute_async_script("""const done = arguments[arguments.length - 1];
            Promise.all([400, 600, 700].map((w) => document.fonts.load(w + ' 16px "Open Sans"'))).then(() => done(
              [...document.fonts].filter((f) => f.family.replace(/"/g, '') === 'Open Sans').map((f) => f.weight + ' ' + f.status)),
              (e) => done(String(e)));""")
        self.assertEqual(sorted(faces), ["400 loaded", "600 loaded", "700 loaded"])
        self.assertEqual(self.js("return performance.getEntriesByType('resource').map((e) => e.name).filter((n) => n.includes('/fonts/'))"), [])

    # Rectangles of the header's links and indicators that are cut off by the
    # window or cover one another (none when everything can be seen).
    HEADER_FAULTS = """
        const items = [...document.querySelectorAll('#frame-nav a, .indicators .indicator, #frame-header .device')];
        const boxes = items.map(e => [e.id || e.dataset.page || e.className, e.getBoundingClientRect()]);
        const faults = [];
        for (const [name, r] of boxes) {
            if (r.width === 0 || r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) faults.push('cut ' + name);
        }
        boxes.forEach(([a, r], i) => boxes.slice(i + 1).forEach(([b, q]) => {
            if (r.left < q.right - 1 && q.left < r.right - 1 && r.top < q.bottom - 1 && q.top < r.bottom - 1) faults.push(a + ' over ' + b);
        }));
        const main = document.getElementById('frame-main').getBoundingClientRect();
        if (main.top < document.getElementById('frame-header').getBoundingClientRect().bottom) faults.push('page under header');
        return faults;"""

    def test_header_fits_at_1280(self):
        # Every page's link and both indicators are seen at 1280x800, also
        # with more pages than there are now (the nav wraps).
        self.open("")
        self.wait_text("#label", "CASTREL")
        self.assertEqual(self.js("return innerWidth"), 1280)
        self.assertEqual(self.js(self.HEADER_FAULTS), [])
        try:
            self.js("""const nav = document.getElementById('frame-nav');
                       for (const t of ['Configuration', 'Extra page one', 'Extra page two', 'Extra three']) {
                           const a = document.createElement('a'); a.textContent = t; a.dataset.page = 'x-' + t;
                           a.className = 'test-extra'; nav.appendChild(a); }""")
            self.js("document.getElementById('label').textContent = 'A VERY LONG DEVICE LABEL FOR THE HEADER'")
            self.assertEqual(self.js(self.HEADER_FAULTS), [])
            self.screenshot("frame-many-pages")
        finally:
            self.js("document.querySelectorAll('.test-extra').forEach(a => a.remove())")
            self.js("document.getElementById('label').textContent = 'CASTREL'")

    def test_label_change_on_qvp_shows_in_header(self):
        self.open("")
        self.wait_text("#label", "CASTREL")
        self.assertEqual(self.device.qvp_write('"STAGE-LEFT"DVlab', "DVlab"), '"STAGE-LEFT"')
        self.wait_text("#label", "STAGE-LEFT")
        self.wait_js("return document.title.startsWith('STAGE-LEFT')")
        self.device.qvp_write('"CASTREL"DVlab', "DVlab")
        self.wait_text("#label", "CASTREL")

    def test_many_pages_live_at_once(self):
        # More pages than a browser's connections to one server: each is live.
        first = self.driver.current_window_handle
        handles = [first]
        try:
            for _ in range(7):
                self.driver.switch_to.new_window("window")
                handles.append(self.driver.current_window_handle)
            for handle in handles:
                self.driver.switch_to.window(handle)
                self.open("#/explorer/DeviceObject/system/@props")
                self.wait_text("#label", "CASTREL")
            self.device.qvp_write('"MANY"DVlab', "DVlab")
            for handle in handles:
                self.driver.switch_to.window(handle)
                self.wait_text("#label", "MANY")
        finally:
            for handle in handles[1:]:
                self.driver.switch_to.window(handle)
                self.driver.close()
            self.driver.switch_to.window(first)
            self.device.qvp_write('"CASTREL"DVlab', "DVlab")

    def test_skip_link_leads_to_the_page(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        # The page loaded anew: a document the earlier tests had the focus in
        # (and left through other windows) keeps where its Tab goes on from.
        # Through a blank page, not a change of the address's fragment: a
        # window switched back to after others closed may never finish one
        # in Debian 12's first Chromium.
        self.driver.get("about:blank")
        self.open("#/timers")
        self.wait_css("#page-timers[data-ready='true'] button[data-cmd='xStart']")
        self.assertEqual(self.js("return document.activeElement"), self.js("return document.body"))
        # The keyboard's first stop, seen once it has the focus.
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertEqual(self.js("return document.activeElement.id"), "skip-link")
        self.assertGreaterEqual(self.js("return document.activeElement.getBoundingClientRect().top"), 0)
        self.screenshot("frame-skip-link")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait_js("return document.activeElement.id === 'page-timers'")
        self.assertTrue(self.js("return location.hash.startsWith('#/timers')"))
        # From there the next stop is in the page, not in the navigation.
        ActionChains(self.driver).send_keys(Keys.TAB).perform()
        self.assertTrue(self.js("return document.getElementById('page-timers').contains(document.activeElement)"))

    def test_w_back_goes_back_and_the_old_words_go(self):
        self.driver.get("about:blank")
        self.open("#/device")
        line = "#page-device .op-message"
        self.wait_css("#page-device[data-ready='true']")

        def away_and_back():
            self.click_css("#frame-nav a[data-page='timers']")
            self.wait_css("#page-timers[data-ready='true']")
            self.driver.back()
            self.wait_js("return location.hash === '#/device' && !document.getElementById('page-device').hidden")
        # A success said, another page, Back: the line no longer says it.
        self.click_css("#page-device button[data-cmd='refresh']")
        self.wait_said(line, "Refreshed.")
        # The link of the page shown makes no entry the browser's Back would stay on.
        entries = self.js("return history.length")
        self.click_css("#frame-nav a[data-page='device']")
        self.assertEqual(self.js("return history.length"), entries)
        away_and_back()
        self.assertEqual(self.said(line), [])
        # A refusal: it stays through the same, until the operator takes it off.
        held = self.hold_requests("*/api/replace*", "system/rtc/cmd")
        self.click_css("#page-device button[data-cmd='refresh']")
        held.wait()
        held.refuse(500)
        refused = "Refresh was refused by the web server: the request failed (HTTP 500)."
        self.wait_said(line, refused)
        held.close()
        away_and_back()
        self.assertEqual(self.said(line), [refused])
        self.click_css(line + " .op-dismiss")
        self.wait_js("return document.querySelector(arguments[0]).textContent === ''", line)
        self.driver.back()
        self.wait_js("return location.href === 'about:blank'")

    def test_x_ready_follows_restarts(self):
        # Two windows open through two restarts: each shows the device not
        # ready while it is away and ready once it is back.
        first = self.driver.current_window_handle
        self.open("#/screens")
        self.driver.switch_to.new_window("window")
        second = self.driver.current_window_handle
        try:
            self.open("#/presets")
            watch = ("window.__ready = []; const r = document.getElementById('ready');"
                     "new MutationObserver(() => window.__ready.push(r.dataset.state))"
                     ".observe(r, { attributes: true, attributeFilter: ['data-state'] });")
            for handle in (first, second):
                self.driver.switch_to.window(handle)
                self.wait_js("return document.getElementById('ready').dataset.state === 'true'")
                self.js(watch)
            for restart in range(2):
                self.device.reboot()
                self.device.wait_value("SYrdy", "1")
                for handle in (first, second):
                    self.driver.switch_to.window(handle)
                    self.wait_js("return window.__ready.includes('') && document.getElementById('ready').dataset.state === 'true'",
                                 timeout=START_TIMEOUT)
                    self.assertEqual(self.js("return document.getElementById('ready').title"), "The device is ready")
                    self.js("window.__ready = [];")
            self.screenshot("frame-ready-after-restarts")
        finally:
            self.driver.switch_to.window(second)
            self.driver.close()
            self.driver.switch_to.window(first)

    def started_again(self):
        if self.device.process.poll() is not None:
            self.device.sock.close()
            self.device.start()

    def test_y_read_only_while_the_device_restarts(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        label = "#page-timers .op-timer[data-timer='TIMER_1'] .op-field[data-path$='TIMER_1/control/@props/label'] input"
        note = label.replace(" input", " .op-field-note")

        def typed(text):
            """A value typed, not sent, as the device goes. Found, focused and
            typed in one step: the page may draw its cards again as it
            settles under load, and a field found before is then gone. Typed
            once the field has the focus, as a person's typing is."""
            self.wait_css("#page-timers[data-ready='true']")
            self.wait_css(label)
            self.wait_js("const e = document.querySelector(arguments[0]); if (!e) return false; e.focus();"
                         "if (document.activeElement !== e) return false; e.value = arguments[1];"
                         "e.dispatchEvent(new Event('input', { bubbles: true })); return true;", label, text)

        # First in a window that is not the focused one: its field hears no
        # blur when the page goes read-only.
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("window")
        second = self.driver.current_window_handle

        def close_second():
            self.driver.switch_to.window(second)
            self.driver.close()
            self.driver.switch_to.window(first)
        self.addCleanup(close_second)
        self.open("#/timers")
        self.driver.execute_cdp_cmd("Emulation.setFocusEmulationEnabled", {"enabled": False})
        typed("Unfocused")
        self.assertFalse(self.js("return document.hasFocus()"))
        self.driver.switch_to.window(first)
        self.open("#/timers")
        self.wait_css(label)
        shown = self.js("return document.querySelector(arguments[0]).value", label)
        typed("Keynote")
        # A call that failed just before the frame knew the device was going
        # (a page's reads as it restarts) is said in the page's line, until
        # the banner says it.
        said = self.driver.execute_async_script(
            "const line = document.querySelector('#page-timers .op-message'), done = arguments[arguments.length - 1];"
            "import('/app/outcomes.js').then((m) => m.attempt(line, () => {"
            " throw Object.assign(new Error('The web server cannot be reached: nothing was done.'), { status: 0 }); }))"
            ".then(() => done(line.textContent));")
        self.assertEqual(said, "The device's values could not be read: the web server cannot be reached.")
        self.device.send("1SHsre")
        self.device.process.wait(timeout=START_TIMEOUT)
        # Should a check fail before it is started again below, the tests
        # after this one still find a device.
        self.addCleanup(self.started_again)
        self.wait_js("return document.body.dataset.readOnly === 'true'")
        banner = self.js("const b = document.getElementById('frame-down'); return !b.hidden && b.textContent")
        # The restart the device took is said as such, not as a web server gone.
        self.assertRegex(banner or "", r"^The device is restarting\. The page is read-only")
        # Read-only: the page takes no click nor focus, the typed value is gone.
        self.assertTrue(self.js("return document.getElementById('frame-main').inert"))
        self.assertLess(float(self.js("return getComputedStyle(document.getElementById('frame-main')).opacity")), 1)
        self.wait_js("return document.querySelector(arguments[0]).value === arguments[1]", label, shown,
                     what=lambda: self.js("const e = document.querySelector(arguments[0]);"
                                          "return `the field holds ${JSON.stringify(e && e.value)}, focused: ${document.activeElement === e}`", label))
        self.assertEqual(self.js("return document.querySelector(arguments[0]).textContent", note),
                         "Keynote was not sent: the page went read-only.")
        self.driver.switch_to.window(second)
        self.wait_js("return document.body.dataset.readOnly === 'true'")
        self.wait_js("return document.querySelector(arguments[0]).value === arguments[1]", label, shown,
                     what=lambda: "the unfocused window's field holds %r" % self.js("return document.querySelector(arguments[0]).value", label))
        self.assertEqual(self.js("return document.querySelector(arguments[0]).textContent", note),
                         "Unfocused was not sent: the page went read-only.")
        self.driver.switch_to.window(first)
        start = self.driver.find_element(By.CSS_SELECTOR, "#page-timers .op-timer[data-timer='TIMER_1'] button[data-cmd='xStart']")
        ActionChains(self.driver).move_to_element(start).click().perform()
        self.assertFalse(self.js("return document.getElementById('page-timers').contains(document.activeElement)"))
        # One banner says it: no page's line says it again.
        said = self.js("return [...document.querySelectorAll('#frame-main .op-message')].map(m => m.textContent).join(' ')")
        self.assertNotRegex(said, r"(?i)reach|connect")
        self.assertEqual(self.axe("body"), [])
        self.screenshot("frame-read-only")
        # Started again (the launcher's part): the page comes back by itself.
        self.device.sock.close()
        self.device.start()
        self.wait_js("return document.body.dataset.readOnly === 'false' && document.body.dataset.device === 'up'", timeout=START_TIMEOUT)
        self.assertTrue(self.js("return document.getElementById('frame-down').hidden && !document.getElementById('frame-main').inert"))
        self.wait_text("#label", "CASTREL")
        # Nothing typed or pressed while it was away reached the device.
        self.assertEqual(qvp_now(self.session, "0", "TIlab"), '""')
        self.assertEqual(qvp_now(self.session, "0", "TIsta"), "0")

    def test_zz_web_server_ends_with_device(self):
        # Gone without a word, the device would be said to have stopped a
        # little later; a shutdown it announces is said at once.
        self.open("")
        self.driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                         "import('/app/connection.js').then((m) => { m.timing.unknownMs = 1000; done(true); });")
        self.device.stop()

        def refused():
            try:
                socket.create_connection(("127.0.0.1", self.session.http_port), timeout=1).close()
                return False
            except OSError:
                return True
        wait_until(refused, 30, "web server ended")
        self.wait_js("return document.body.dataset.device === 'down'")
        self.assertFalse(self.js("return document.getElementById('frame-down').hidden"))
        self.wait_js("return document.getElementById('frame-down').dataset.kind === 'stopped'")
        banner = self.js("return document.getElementById('frame-down').textContent")
        self.assertTrue(re.match(r"The device has (shut down|stopped): nothing answers here any more\.", banner), banner)
        self.assertNotIn("waiting", banner)
        self.screenshot("frame-device-stopped")

    def test_zzz_shut_down_from_the_page_is_said_at_once(self):
        """"Yes, shut down": the banner says the device has shut down as soon
        as it is gone, not that the page comes back by itself."""
        if self.device.process is None or self.device.process.poll() is not None:
            self.device.sock.close()
            self.device.start()
        self.driver.get("about:blank")
        self.open("#/config")
        self.wait_js("return document.getElementById('page-config').dataset.ready === 'true'")
        self.js("window.seen = []; const b = document.getElementById('frame-down');"
                "new MutationObserver(() => { if (!b.hidden) window.seen.push(b.textContent); })"
                ".observe(b, { attributes: true, childList: true, subtree: true, characterData: true });")
        self.click_css("button[data-action='shutdown']")
        self.click_css("button[data-confirm='shutdown']")
        self.device.process.wait(timeout=START_TIMEOUT)
        # Well before the 30 s after which a device gone without a word is said stopped.
        self.wait_js("return document.getElementById('frame-down').dataset.kind === 'stopped'", timeout=15)
        self.assertTrue(self.js("return document.getElementById('frame-down').textContent")
                        .startswith("The device has shut down: nothing answers here any more."))
        self.assertFalse([t for t in self.js("return window.seen") if "comes back by itself" in t and "shut down" not in t])
        self.screenshot("frame-shut-down")


if __name__ == "__main__":
    main()
