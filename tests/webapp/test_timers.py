"""The Timers page against the real draxim: make timer 1 a countdown of 3 s
from the page, start it, see the device's picture change and the status
end (ELAPSED) on QVP and in the page; a colour written from the page read
on QVP; a QVP label change shown in the page."""

import hashlib
import time
import urllib.error
import urllib.request

from operator_setup import qvp_at, wait_qvp_at
from webui import WebTestCase, main, wait_until

PAGE = "#page-timers"
CARD = PAGE + " .op-timer[data-timer='TIMER_1']"


class TestTimers(WebTestCase):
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
        self.open_page()
        # The device paints no timer picture until a client has set and
        # lifted its snapshot inhibition, a QVP variable outside the
        # device-object tree: done here as a QVP client would.
        self.wait_css(CARD + " img.op-timer-picture[data-missing]")
        self.screenshot("timers-no-picture")
        self.assertEqual(self.device.ask("1SNgin", "SNgin"), "SNgin1")
        self.assertEqual(self.device.ask("0SNgin", "SNgin"), "SNgin0")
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
        self.assertIn("ELAPSED", self.js("return document.querySelector(arguments[0] + \" [data-role='state']\").textContent", CARD))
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


if __name__ == "__main__":
    main()
