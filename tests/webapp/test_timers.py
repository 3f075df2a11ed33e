"""The Timers page against the real draxim: make timer 1 a countdown of 3 s
from the page, start it, see the device's picture change and the status
end (ELAPSED) on QVP and in the page; a colour written from the page read
on QVP; a QVP label change shown in the page; the remaining time of a
countdown and the elapsed time of a stopwatch follow the device's states on
the page's clock (driven by the test)."""

import hashlib
import time
import urllib.error
import urllib.request

from selenium.webdriver.common.keys import Keys

from operator_setup import countdown_told_in_two_windows, put, qvp_at, timer_shown, type_over, wait_qvp_at
from webui import START_TIMEOUT, WebTestCase, main, wait_until

PAGE = "#page-timers"
CARD = PAGE + " .op-timer[data-timer='TIMER_1']"


class TestTimers(WebTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Made before any page lifted the device's picture inhibition: the
        # device has painted no picture of this stopped countdown.
        put(cls.session, "$timer/@items/TIMER_4/control/@props/type", "COUNTDOWN")
        put(cls.session, "$timer/@items/TIMER_4/control/@props/countdownDuration", 90)
        # Published before a page lifts the inhibition: nothing changes its
        # picture after (a stopped countdown is painted at a change only).
        wait_until(lambda: timer_shown(cls.device, cls.session, 3) == 90, 30, "timer 4 at 90 s")

    def open_page(self):
        self.open("#/timers")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(CARD)

    def set_field(self, leaf, value, tag="input"):
        self.js("const f = document.querySelector(arguments[0] + \" .op-field[data-path$='TIMER_1/control/@props/\" + arguments[1] + \"'] \" + arguments[3]);"
                "f.value = arguments[2]; f.dispatchEvent(new Event('change'));", CARD, leaf, value, tag)

    def press(self, cmd):
        # A click in the page itself: the card may be redrawn meanwhile.
        self.click_css(CARD + " button[data-cmd='%s']" % cmd)

    def picture_address(self):
        # Read from a loaded picture: the card may be redrawn in between.
        return self.wait_js("const i = document.querySelector(arguments[0] + ' img.op-timer-picture');"
                            "return i && i.src && i.naturalWidth > 0 ? i.src : false", CARD)

    def picture(self):
        src = self.picture_address()
        for attempt in range(20):
            try:
                with urllib.request.urlopen(src.split("?")[0] + "?x=%d.%d" % (id(src), attempt), timeout=30) as res:
                    return hashlib.sha1(res.read()).hexdigest()
            except urllib.error.HTTPError as e:
                # The picture may be between two paintings: read the card again.
                if e.code != 404 or attempt == 19:
                    raise
                time.sleep(0.1)
                src = self.picture_address()

    def test_a_countdown(self):
        # The device paints no timer picture after its start until its
        # snapshot inhibition was set and lifted (a variable outside the
        # device-object tree): before a page asked for it, the link shows the
        # web application's own picture (a small plain one), never nothing...
        address = self.base + "files/dist/storage/tmp_ram/TimerThumbnails/TIMER_1.png"
        with urllib.request.urlopen(address, timeout=30) as res:
            self.assertLess(len(res.read()), 1000)
        # ...and the page has the web server's action do it (how soon the
        # picture follows the page's first draw is the machine's business);
        # it never asks for a picture that is not there.
        self.open_page()
        self.assertEqual(self.picture_address().split("?")[0], address)
        self.assertEqual(self.js("return performance.getEntriesByType('resource')"
                                 ".filter(e => e.name.includes('TimerThumbnails') && e.responseStatus === 404).length"), 0)
        # Until the device paints a timer's picture the page draws it as the
        # device will (the stopped countdown's 90 s), not a plain box.
        card4 = PAGE + " .op-timer[data-timer='TIMER_4']"
        self.wait_js("return document.querySelector(arguments[0] + ' img.op-timer-picture').dataset.plain === 'true'", card4)
        self.assertEqual(self.js("const d = document.querySelector(arguments[0] + \" [data-role='standin']\");"
                                 "return getComputedStyle(d).display !== 'none' && d.querySelector(\"[data-role='standinTime']\").textContent", card4),
                         "00:01:30")
        self.assertEqual(self.js("return getComputedStyle(document.querySelector(arguments[0] + ' img.op-timer-picture')).display", card4), "none")
        self.screenshot("timers-no-picture")
        self.set_field("type", "COUNTDOWN", "select")
        wait_qvp_at(self.device, "0", "TImty", "1")
        self.wait_css(CARD + " .op-field[data-path$='countdownDuration'] input")
        self.set_field("countdownDuration", "3")
        wait_qvp_at(self.device, "0", "TIcdu", "3")
        self.set_field("unitMode", "IN_SECONDS", "select")
        self.wait_js("return document.querySelector(arguments[0] + ' img.op-timer-picture').naturalWidth > 0", CARD)
        before = self.picture()
        self.press("xStart")
        wait_qvp_at(self.device, "0", "TIsta", "1")
        self.wait_js("return document.querySelector(arguments[0]).dataset.state === 'RUNNING'", CARD)
        loads = int(self.js("return document.querySelector(arguments[0] + ' img.op-timer-picture').dataset.loaded || 0", CARD))
        # The device paints a new picture each second; the page reloads it.
        wait_until(lambda: self.picture() != before, 10, "a new timer picture")
        self.wait_js("return Number(document.querySelector(arguments[0] + ' img.op-timer-picture').dataset.loaded || 0) > arguments[1]", CARD, loads)
        self.screenshot("timers-running")
        wait_qvp_at(self.device, "0", "TIsta", "3", timeout=15)
        self.wait_js("return document.querySelector(arguments[0]).dataset.state === 'ELAPSED'", CARD)
        self.assertIn("Elapsed", self.js("return document.querySelector(arguments[0] + \" [data-role='state']\").textContent", CARD))
        self.screenshot("timers-elapsed")
        # Stop resets it.
        self.press("xStop")
        wait_qvp_at(self.device, "0", "TIsta", "0")

    def test_b_colour_written(self):
        self.open_page()
        self.js("const f = document.querySelector(arguments[0] + \" input[data-role='backgroundColor']\");"
                "f.value = '#102030'; f.dispatchEvent(new Event('change'));", CARD)
        wait_qvp_at(self.device, "0", "TIbcr", "16")
        wait_qvp_at(self.device, "0", "TIbcg", "32")
        wait_qvp_at(self.device, "0", "TIbcb", "48")

    def test_c_qvp_label_shows(self):
        self.open_page()
        self.device.send('0,"Keynote"TIlab')
        self.wait_js("return document.querySelector(arguments[0] + ' h3').textContent.includes('Keynote')", CARD)
        self.assertEqual(qvp_at(self.device, "0", "TIlab"), '"Keynote"')

    def test_c_a_label_limit_is_a_plain_note_until_reached(self):
        self.open_page()
        field = CARD + " .op-field[data-path$='TIMER_1/control/@props/label']"
        box = self.wait_css(field + " input")
        limit = int(box.get_attribute("maxlength"))
        box.click()
        note = field + " .op-field-note"
        self.wait_text(note, "Up to %d characters." % limit)
        colour = "return getComputedStyle(document.querySelector(arguments[0])).color"
        plain = self.js(colour, note)
        self.assertEqual(plain, self.js(colour, field + " .op-field-name"))
        self.screenshot("timers-label-limit-plain", show=field)
        box.send_keys("x" * limit)
        self.wait_text(note, "%d characters at most: the device keeps no more." % limit)
        self.assertNotEqual(self.js(colour, note), plain)
        self.screenshot("timers-label-limit-reached", show=field)
        box.send_keys(Keys.ESCAPE)

    def test_c_back_with_a_value_not_sent_drops_it(self):
        self.open("#/screens")
        self.js("location.hash = '#/timers'")
        self.wait_css(PAGE + "[data-ready='true']")
        field = CARD + " .op-field[data-path$='TIMER_1/control/@props/label']"
        before = qvp_at(self.device, "0", "TIlab")
        box = self.wait_css(field + " input")
        box.click()
        box.send_keys("Unsent 666")
        self.driver.back()
        self.wait_js("return location.hash.startsWith('#/screens') && document.getElementById('page-timers').hidden")
        self.driver.forward()
        self.wait_js("return !document.getElementById('page-timers').hidden")
        self.wait_text(field + " .op-field-note", "Unsent 666 was not sent: you left the page.")
        self.assertEqual(self.js("return document.querySelector(arguments[0]).value", field + " input"), before.strip('"'))
        self.assertEqual(qvp_at(self.device, "0", "TIlab"), before)
        self.screenshot("timers-left-with-unsent-value", show=field)

    # The page's clock replaced by one the test moves (the page's own module).
    FAKE_CLOCK = """const done = arguments[arguments.length - 1];
        import('/pages/timers/timers.js').then((m) => {
          let t = m.clock.now();
          m.clock.now = () => t;
          window.advanceTimers = (ms) => { t += ms; };
          done(true);
        });"""

    def time_text(self, timer):
        return self.js("return document.querySelector(arguments[0] + \" [data-role='time']\").textContent",
                       PAGE + " .op-timer[data-timer='%s']" % timer)

    def wait_time(self, timer, text):
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='time']\").textContent === arguments[1]",
                     PAGE + " .op-timer[data-timer='%s']" % timer, text)

    def test_d_count_follows_the_device(self):
        put(self.session, "$timer/@items/TIMER_2/control/@props/type", "COUNTDOWN")
        put(self.session, "$timer/@items/TIMER_2/control/@props/countdownDuration", 90)
        put(self.session, "$timer/@items/TIMER_3/control/@props/type", "STOPWATCH")
        self.open_page()
        self.driver.execute_async_script(self.FAKE_CLOCK)
        card2 = PAGE + " .op-timer[data-timer='TIMER_2']"
        self.wait_time("TIMER_2", "1:30 left")
        self.click_css(card2 + " button[data-cmd='xStart']")
        wait_qvp_at(self.device, "1", "TIsta", "1")
        self.wait_js("return document.querySelector(arguments[0]).dataset.state === 'RUNNING'", card2)
        self.js("advanceTimers(30200)")
        self.wait_time("TIMER_2", "1:00 left")
        self.click_css(card2 + " button[data-cmd='xPause']")
        wait_qvp_at(self.device, "1", "TIsta", "2")
        self.wait_js("return document.querySelector(arguments[0]).dataset.state === 'PAUSED'", card2)
        # As the device does, a pause keeps the rest (59.8 s) and shows its
        # whole seconds; a run takes off the whole seconds it has run.
        self.js("advanceTimers(10000)")
        self.wait_time("TIMER_2", "0:59 left")
        self.click_css(card2 + " button[data-cmd='xStart']")
        self.wait_js("return document.querySelector(arguments[0]).dataset.state === 'RUNNING'", card2)
        self.js("advanceTimers(15000)")
        self.wait_time("TIMER_2", "0:44 left")
        self.screenshot("timers-countdown")
        self.click_css(card2 + " button[data-cmd='xStop']")
        wait_qvp_at(self.device, "1", "TIsta", "0")
        self.wait_time("TIMER_2", "1:30 left")
        # A stopwatch counts up from its start.
        card3 = PAGE + " .op-timer[data-timer='TIMER_3']"
        self.wait_time("TIMER_3", "0:00 elapsed")
        self.click_css(card3 + " button[data-cmd='xStart']")
        self.wait_js("return document.querySelector(arguments[0]).dataset.state === 'RUNNING'", card3)
        self.js("advanceTimers(65500)")
        self.wait_time("TIMER_3", "1:05 elapsed")
        self.click_css(card3 + " button[data-cmd='xStop']")
        wait_qvp_at(self.device, "2", "TIsta", "0")
        # No operator text names a protocol or a variable.
        self.assertNotIn("QVP", self.js("return document.querySelector(arguments[0]).innerText", PAGE))

    def test_e_a_reloaded_page_tells_a_running_countdown(self):
        card4 = PAGE + " .op-timer[data-timer='TIMER_4']"
        self.open_page()
        self.click_css(card4 + " button[data-cmd='xStart']")
        wait_qvp_at(self.device, "3", "TIsta", "1")
        # The countdown has run a while on the device; a page opened now, in
        # this window or another, tells how long it has left, as the device does.
        wait_until(lambda: timer_shown(self.device, self.session, 3) <= 88, 30, "the countdown past 88 s")
        countdown_told_in_two_windows(self, 4, "timers-reloaded-countdown")
        self.click_css(card4 + " button[data-cmd='xStop']")
        wait_qvp_at(self.device, "3", "TIsta", "0")

    def test_f_durations_typed_as_times(self):
        """A duration typed as m:ss or h:mm:ss is read as such (seconds too);
        one the device cannot take is refused with the range as times."""
        put(self.session, "$timer/@items/TIMER_3/control/@props/type", "COUNTDOWN")
        self.open_page()
        field = PAGE + " .op-timer[data-timer='TIMER_3'] .op-field[data-path$='TIMER_3/control/@props/countdownDuration']"
        for typed, seconds, shown in (("1:30", 90, "1:30"), ("1:00:05", 3605, "1:00:05"), ("75", 75, "1:15")):
            with self.subTest(typed=typed):
                type_over(self.driver, field + " input", typed)
                wait_qvp_at(self.device, "2", "TIcdu", str(seconds))
                self.wait_js("const i = document.querySelector(arguments[0] + ' input'); return i !== null && i.value === arguments[1]", field, shown)
                self.wait_time("TIMER_3", shown + " left")
        for typed, said in (("24:00:00", "Duration 24:00:00 was not sent: out of range: 0:00 to 23:59:59. The device keeps 1:15."),
                            ("1:75", "Duration 1:75 was not sent: not a time: m:ss, h:mm:ss or seconds, 0:00 to 23:59:59. The device keeps 1:15.")):
            with self.subTest(typed=typed):
                type_over(self.driver, field + " input", typed)
                self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]", field, said)
                self.assertEqual(self.js("return document.querySelector(arguments[0] + ' input').value", field), "1:15")
        self.assertEqual(qvp_at(self.device, "2", "TIcdu"), "75")
        self.screenshot("timers-duration-as-time", show=field)

    def test_g_a_countdown_a_restart_stopped_is_said(self):
        """A countdown running as the device restarts comes back stopped (the
        device does not keep it): the card says it was interrupted and what it
        had left, until the timer is set again."""
        put(self.session, "$timer/@items/TIMER_2/control/@props/type", "COUNTDOWN")
        put(self.session, "$timer/@items/TIMER_2/control/@props/countdownDuration", 120)
        self.open_page()
        card2 = PAGE + " .op-timer[data-timer='TIMER_2']"
        self.click_css(card2 + " button[data-cmd='xStart']")
        wait_qvp_at(self.device, "1", "TIsta", "1")
        self.wait_js("return document.querySelector(arguments[0]).dataset.state === 'RUNNING'", card2)
        self.device.reboot()
        self.wait_js("return document.body.dataset.device === 'up' && document.body.dataset.readOnly === 'false'", timeout=START_TIMEOUT)
        note = card2 + " [data-role='interrupted']"
        self.wait_js("const e = document.querySelector(arguments[0]); return e !== null && /^Interrupted: the device restarted while it ran \\(\\d+:\\d\\d left\\)\\./.test(e.textContent)",
                     note, timeout=START_TIMEOUT)
        self.assertNotEqual(self.js("return document.querySelector(arguments[0]).dataset.state", card2), "RUNNING")
        self.screenshot("timers-interrupted-by-restart", show=card2)
        # Started again: the note goes.
        self.click_css(card2 + " button[data-cmd='xStart']")
        wait_qvp_at(self.device, "1", "TIsta", "1")
        self.wait_js("return document.querySelector(arguments[0]) === null", note)
        self.click_css(card2 + " button[data-cmd='xStop']")
        wait_qvp_at(self.device, "1", "TIsta", "0")

    def test_z_no_picture_asked_while_the_device_is_away(self):
        put(self.session, "$timer/@items/TIMER_1/control/@props/type", "COUNTDOWN")
        put(self.session, "$timer/@items/TIMER_1/control/@props/countdownDuration", 600)
        put(self.session, "$timer/@items/TIMER_1/control/@props/xStart", True)
        self.driver.get("about:blank")
        self.open_page()
        asked = ("return performance.getEntriesByType('resource')"
                 ".filter(e => e.name.includes('TimerThumbnails/TIMER_1')).length")
        # Running: its picture is asked for again as it changes.
        first = self.js(asked)
        self.wait_js(asked.replace("return ", "return (") + ") > arguments[0]", first)
        try:
            self.device.stop()
            self.wait_js("return document.body.dataset.device === 'down'")
            before = self.js(asked)
            # Three seconds of the page's count go by: not one picture asked.
            shown = self.time_text("TIMER_1")
            self.js("window.__times = new Set([arguments[0]]); const t = document.querySelector(arguments[1]);"
                    "new MutationObserver(() => window.__times.add(t.textContent)).observe(t, { childList: true, characterData: true, subtree: true });",
                    shown, CARD + " [data-role='time']")
            self.wait_js("return window.__times.size >= 4")
            self.assertEqual(self.js(asked), before)
        finally:
            self.device.sock.close()
            self.device.start()


if __name__ == "__main__":
    main()
