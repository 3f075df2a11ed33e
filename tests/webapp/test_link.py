"""The pages over a link that fails them. A link held for 30 s (a relay
between the browser and the web server that holds every byte, then lets
them go): the page says the device cannot be reached within a few of the
server's beats, its header no longer says connected, a CUT clicked as the
link went says it had no answer, what the operator clicks meanwhile sends
nothing; once the link is back the page shows another operator's change
made meanwhile, and the CUT held on the way reaches the server too late and
is refused, never run; what was not done stays said (the CUT, a value typed
and sent, one typed and not sent), until the operator takes it off or the
same action succeeds. On Slow 3G (DevTools' network conditions) a CUT
clicked as soon as Screens is drawn goes ahead of the reads on their way:
the device has cut while most of the other screens are still being read."""

from operator_setup import configure_screen, get, put, qvp_now, type_over, wait_qvp_at
from webui import START_TIMEOUT, Relay, WebTestCase, main, wait_until

PAGE = "#page-screens"
LINE = PAGE + " .op-main > .op-message"
# The server's bounds (lib/limits.js): a beat each second, a page that hears
# none for 5 s says so.
BEAT_S = 1
LATE_S = 5
TAKE_UNSENT = "TAKE was not sent: the device could not be reached."
CUT_LOST = "CUT: no answer came before the link was lost, so it may not have been done. The page shows what the device holds."


class TestLink(WebTestCase):
    @classmethod
    def browser_args(cls):
        cls.relay = Relay(cls.session.http_port)
        cls.addClassCleanup(cls.relay.close)
        return [cls.relay.resolver_rule()]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The browser goes through the relay: localhost is its address.
        cls.base = "http://localhost:%d/" % cls.session.http_port
        configure_screen(cls.session, screen=1, outputs=("1",), layers=2)

    def open_screen(self):
        self.open("#/screens/S1")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " button[data-cmd='xCut']")

    def test_a_link_held_for_30_s(self):
        self.open_screen()
        group = qvp_now(self.session, "0", "SGsta")
        # The header's label is read after the page is ready: once shown.
        self.wait_js("return document.getElementById('label').textContent !== ''")
        label = self.js("return document.getElementById('label').textContent")
        self.relay.hold()
        # Let go whatever happens, for the tests after this one.
        self.addCleanup(self.relay.release)
        # CUT clicked as the link goes: it leaves, and is held on the way.
        self.click_css(PAGE + " button[data-cmd='xCut']")
        self.wait_js("return document.getElementById('frame-down').textContent.startsWith('The device cannot be reached')")
        # Said within a few of the server's seconds (its lateMs, then this
        # test's look at the page, slow on a loaded machine), not once the
        # link is back.
        self.assertLessEqual(self.relay.held_beats(), 3 * LATE_S // BEAT_S)
        self.assertEqual(self.js("return document.getElementById('connection').dataset.state"), "down")
        self.assertNotEqual(self.js("return document.getElementById('ready').dataset.state"), "true")
        # The CUT says it had no answer, under the controls where it was asked.
        self.wait_said(LINE, CUT_LOST)
        self.screenshot("link-held")
        [(cut, start)] = self.relay.sent("POST /api/replace")
        # The page is read-only meanwhile: a click sends nothing (a script's click, said not sent).
        self.js("document.querySelector(arguments[0] + \" button[data-cmd='take']\").click()", PAGE)
        self.assertTrue(self.js("return document.getElementById('frame-main').inert"))
        # Another operator's change, while the link is held for 30 of the server's seconds.
        self.assertEqual(self.device.qvp_write('"OTHER-DESK"DVlab', "DVlab"), '"OTHER-DESK"')
        self.relay.wait_beats(30 // BEAT_S)
        self.assertEqual(len(self.relay.sent("POST /api/replace")), 1)
        self.assertEqual(self.js("return document.getElementById('label').textContent"), label)
        # Back: the change shows; the CUT not answered and the TAKE not sent are still said.
        self.relay.release()
        self.wait_js("return document.body.dataset.device === 'up' && document.getElementById('frame-down').hidden")
        self.wait_text("#label", "OTHER-DESK")
        self.assertEqual(self.said(LINE), [CUT_LOST, TAKE_UNSENT])
        # The CUT held on the way came too late: refused or its connection
        # gone, never run.
        answer = self.relay.wait_answer(cut, start)
        self.assertNotRegex(answer, rb"^HTTP/1\.1 2")
        self.assertEqual(qvp_now(self.session, "0", "SGsta"), group)
        # And a CUT now is one: what the lost one said goes.
        self.click_css(PAGE + " button[data-cmd='xCut']")
        wait_qvp_at(self.device, "0", "SGsta", "1" if group == "0" else "0")
        self.wait_js("return document.querySelector(arguments[0]).textContent === arguments[1]", LINE, TAKE_UNSENT)
        self.device.qvp_write('"CASTREL"DVlab', "DVlab")

    def field(self, leaf):
        return PAGE + " .op-editor .op-field[data-path$='/%s']" % leaf

    def test_c_what_a_cut_dropped_stays_said_once_back(self):
        """A 6 s cut: a width typed and sent as it begins (511, the device at
        437) has no answer, a position typed and not sent is dropped as the
        page goes read-only. Once the link is back both stay said beside
        their fields, the device keeping its values, until the operator
        takes one off (its ×) and sends the other again."""
        self.open_screen()
        preview = "B" if qvp_now(self.session, "0", "SGsta") in ("0", "2", "4") else "A"
        layer = "$screen/@items/S1/$preset/@items/%s/$layer/@items/1/position/@props/" % preview
        put(self.session, layer + "sizeH", 437)
        self.click_css(PAGE + " .op-layer-row[data-layer='1'] button.op-link")
        width, pos_h = self.field("sizeH"), self.field("posH")
        self.wait_text(width + " input", "437")
        before = get(self.session, layer + "posH")
        self.relay.hold()
        self.addCleanup(self.relay.release)
        type_over(self.driver, width + " input", "511")
        type_over(self.driver, pos_h + " input", "300", enter=False)
        self.wait_js("return document.getElementById('frame-down').textContent.startsWith('The device cannot be reached')")
        lost = "Width 511 px: no answer came before the link was lost, so it may not have been done. The page shows what the device holds."
        dropped = "300 was not sent: the page went read-only."
        note = "return document.querySelector(arguments[0] + ' .op-field-note').textContent"
        said_lost = self.wait_said(width + " .op-field-said", "Width 511 px", start=True)
        self.wait_js(note + " === arguments[1]", pos_h, dropped)
        self.relay.wait_beats(6 // BEAT_S)
        self.relay.release()
        self.wait_js("return document.body.dataset.device === 'up' && document.getElementById('frame-down').hidden")
        # Back, the page read anew: the device kept its values, each field says what was not done.
        self.wait_css(PAGE + " .op-editor[data-layer='1']")
        self.wait_text(width + " input", "437")
        self.assertEqual([self.said(width + " .op-field-said"), self.js(note, pos_h)], [said_lost, dropped])
        self.assertEqual(said_lost, [lost])
        self.assertEqual(self.said(pos_h + " .op-field-said"), [dropped])
        self.assertEqual([get(self.session, layer + "sizeH"), get(self.session, layer + "posH")], [437, before])
        self.screenshot("link-back-drops-said", show=width)
        # Taken off by the operator; answered by the same write done.
        self.click_css(width + " .op-dismiss")
        self.wait_js("return document.querySelector(arguments[0]).textContent === ''", width + " .op-field-said")
        type_over(self.driver, pos_h + " input", "300")
        self.wait_js("return document.querySelector(arguments[0]).textContent === ''", pos_h + " .op-field-said")
        self.assertEqual(get(self.session, layer + "posH"), 300)


    def test_b_a_cut_on_slow_3g_goes_ahead_of_the_reads(self):
        self.slow_3g()
        # CUT clicked by the page itself the moment Screens is drawn (the
        # test's own look would come late on a loaded machine), the calls
        # asked and answered by then kept.
        clicker = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            new MutationObserver((_, watch) => {
              const page = document.getElementById('page-screens');
              if (!page || page.dataset.ready !== 'true') return;
              watch.disconnect();
              import('/app/device.js').then((device) => {
                window.__device = device;
                window.__counts = device.callCounts();
                document.querySelector("#page-screens button[data-cmd='xCut']").click();
              });
            }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-ready'] });"""})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument", clicker)
        group = qvp_now(self.session, "0", "SGsta")
        self.driver.get(self.base + "?slow#/screens/S1")
        counts = self.wait_js("return window.__counts", timeout=START_TIMEOUT)
        # The other screens' states are being read (sixteen paths a read).
        waiting = counts["asked"] - counts["answered"]
        self.assertGreaterEqual(waiting, 3, counts)
        wait_until(lambda: qvp_now(self.session, "0", "SGsta") != group, START_TIMEOUT, "the cut")
        answered = self.js("return window.__device.callCounts().answered") - counts["answered"]
        # The CUT took the connection kept for it: most reads still wait.
        self.assertLess(answered, waiting / 2, "%d of %d reads answered before the cut" % (answered, waiting))
        self.wait_js("return document.querySelector('#page-screens .op-program svg').dataset.buffer !== arguments[0]",
                     "A" if group == "0" else "B", timeout=START_TIMEOUT)


if __name__ == "__main__":
    main()
