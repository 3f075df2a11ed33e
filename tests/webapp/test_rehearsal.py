"""A show rehearsal through the web pages alone, in one browser session, as
an operator does it on the demo session's device: the show as it starts,
a layer moved and resized on the preview, TAKE, CUT and the T-bar, a preset
saved and recalled, a still uploaded and put on a layer, a countdown, a log
export, a configuration exported and imported (the device restarts and the
page comes back by itself). Every step is checked on QVP and kept as a
screenshot (rehearsal-NN-<step>.png)."""

import os

from filepages import fetch, restarted
from operator_setup import (countdown_told_in_two_windows, drag, qvp_at, qvp_float, qvp_now, show_device, show_ready, timer_shown,
                            type_over, wait_qvp_at)
from webui import START_TIMEOUT, WebTestCase, main, wait_until

SCREENS = "#page-screens"
# The layer sources' literal numbers on QVP.
LIVE_1, LIVE_2, STILL_1, STILL_2 = "1", "2", "33", "34"


def png(width, height):
    """A small valid PNG of colour stripes."""
    import struct
    import zlib

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    stripes = [(230, 40, 40), (40, 200, 60), (40, 80, 230)]
    row = b"\x00" + b"".join(bytes(stripes[x * 3 // width]) for x in range(width))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


class TestRehearsal(WebTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.show = show_ready(cls.session)
        cls.steps = 0

    # ------------------------------------------------------------ helpers
    def step(self, name):
        self.steps += 1
        self.screenshot("rehearsal-%02d-%s" % (self.steps, name))

    def go(self, page):
        """To a page by its link in the navigation, as a person goes."""
        self.click_css("#frame-nav a[data-page='%s']" % page)
        self.wait_js("const p = document.getElementById('page-' + arguments[0]);"
                     " return !p.hidden && p.dataset.ready === 'true'", page)

    def side(self):
        """(program, preview) buffer letters of S1 as the device says."""
        return ("B", "A") if qvp_at(self.device, "0", "SGsta") in ("1", "3", "5") else ("A", "B")

    def layer(self, buffer, layer, code):
        return qvp_at(self.device, "0,%d,%d" % ("ABC".index(buffer), layer), code)

    def set_value(self, selector, value):
        self.js("const e = document.querySelector(arguments[0]); e.value = arguments[1];"
                "e.dispatchEvent(new Event('change'));", selector, value)

    def wait_take(self, program_before):
        """The group flipped: the old preview is on program."""
        wait_qvp_at(self.device, "0", "SGsta", "1" if program_before == "A" else "0")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-program svg').dataset.buffer === arguments[1]",
                     SCREENS, "B" if program_before == "A" else "A")

    # ------------------------------------------------------------ the rehearsal
    def test_rehearsal(self):
        self.open("#/screens/S1")
        self.wait_css(SCREENS + "[data-ready='true'] .op-layer-row[data-layer='3']")
        self.show_as_it_starts()
        self.move_and_resize()
        self.take_cut_tbar()
        self.preset_saved_and_recalled()
        self.still_on_a_layer()
        self.countdown()
        self.log_export()
        self.configuration_round_trip()

    def show_as_it_starts(self):
        program, _ = self.side()
        for layer, source in ((1, LIVE_1), (2, LIVE_2), (3, STILL_1)):
            self.assertEqual(self.layer(program, layer, "PRinp"), source)
        # The sources' tally as the device reports it.
        self.assertEqual(qvp_at(self.device, "0", "INprg"), "1")
        self.wait_js("return document.querySelector(arguments[0] + \" .op-tally-item[data-input='IN_1']\").dataset.program === 'true'", SCREENS)
        # Drawn as pictures: the input's test card with its name, the still's thumbnail.
        self.wait_js("return [...document.querySelectorAll(arguments[0] + \" .op-program .op-content[data-id='1'] text\")]"
                     ".some(t => t.textContent === 'Input 1 · Camera 1')", SCREENS)
        self.wait_js("const i = document.querySelector(arguments[0] + \" .op-program .op-content[data-id='3'] image\");"
                     "return i !== null && i.getAttribute('href').includes('StillLibraryThumbnails/1.png')", SCREENS)
        self.step("show")

    def move_and_resize(self):
        program, preview = self.side()
        before = qvp_float(self.layer(preview, 2, "PRpoh"))
        on_air = qvp_float(self.layer(program, 2, "PRpoh"))
        drag(self.driver, SCREENS + " .op-preview .op-rect[data-id='2'] rect", 40, 20)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Layer 2 placed')", SCREENS)
        self.assertGreater(qvp_float(self.layer(preview, 2, "PRpoh")), before + 40)
        self.assertEqual(qvp_float(self.layer(program, 2, "PRpoh")), on_air)
        # A new width typed in the layer's editor.
        self.click_css(SCREENS + " .op-layer-row[data-layer='2'] button.op-link")
        self.wait_css(SCREENS + " .op-editor[data-layer='2'][data-buffer='%s']" % preview)
        self.set_value(SCREENS + " .op-editor input[data-path$='position/@props/sizeH']", "800")
        wait_until(lambda: qvp_float(self.layer(preview, 2, "PRsih")) == 800, 30, "preview width 800")
        self.assertEqual(qvp_float(self.layer(program, 2, "PRsih")), self.show.SHOW["layers"][1][4])
        self.step("move-resize")

    def take_cut_tbar(self):
        program, preview = self.side()
        self.click_css(SCREENS + " button[data-cmd='take']")
        self.wait_take(program)
        # The resized layer is on air; the editor now edits the new preview.
        self.assertEqual(qvp_float(self.layer(preview, 2, "PRsih")), 800)
        self.wait_css(SCREENS + " .op-editor[data-layer='2'][data-buffer='%s']" % program)
        program, preview = preview, program
        self.click_css(SCREENS + " button[data-cmd='xCut']")
        self.wait_take(program)
        program, preview = preview, program
        end = 65535 if program == "A" else 0
        self.set_value(SCREENS + " input.op-tbar", str(end))
        self.wait_take(program)
        self.wait_js("return document.querySelector(arguments[0] + ' input.op-tbar').value === arguments[1]", SCREENS, str(end))
        self.step("take-cut-tbar")

    def preset_saved_and_recalled(self):
        page = "#page-presets"
        self.go("presets")
        self.click_css(page + " table.op-bank tr[data-slot='2']")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-panel h3').textContent === 'Slot 2'", page)
        self.set_value(page + " .op-field[data-path$='presetBank/$bank/@items/2/control/@props/label'] input", "Rehearsal")
        self.set_value(page + " select[data-role='mode']", "PROGRAM")
        self.click_css(page + " button[data-cmd='save']")
        wait_qvp_at(self.device, "2", "PMval", "1")
        # The label typed goes with the save.
        wait_until(lambda: qvp_at(self.device, "2", "PMlab") == '"Rehearsal"', 30, "label of slot 2")
        # Slot 1, the demo's "Opening", recalled to the preview.
        self.click_css(page + " table.op-bank tr[data-slot='1']")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-panel h3').textContent === 'Slot 1'", page)
        self.set_value(page + " select[data-role='mode']", "PREVIEW")
        self.click_css(page + " button[data-cmd='recall']")
        _, preview = self.side()
        wait_qvp_at(self.device, "0,%d" % "ABC".index(preview), "PIpid", "1")
        self.step("presets")

    def still_on_a_layer(self):
        page = "#page-stills"
        self.go("stills")
        path = os.path.join(self.session.home, "tmp", "stripes.png")
        with open(path, "wb") as f:
            f.write(png(480, 270))
        self.wait_css(page + " input[data-role='file']").send_keys(path)
        wait_qvp_at(self.device, "2", "SLval", "1", timeout=60)
        self.wait_css(page + " .op-thumb[data-still='2']")
        # Still slot 2 chosen, then the card puts the new still in it.
        self.click_css(page + " table.op-table tr[data-slot='2']")
        self.wait_css(page + " .op-thumb[data-still='2'] button[data-cmd='toSlot']")
        self.wait_js("return document.querySelector(arguments[0]).textContent === 'Show in slot 2'",
                     page + " .op-thumb[data-still='2'] button[data-cmd='toSlot']")
        self.click_css(page + " .op-thumb[data-still='2'] button[data-cmd='toSlot']")
        wait_qvp_at(self.device, "1", "STmod", "1")
        self.assertEqual(qvp_at(self.device, "1", "STsrc"), "2")
        self.step("still")
        # On the preview's layer 3, from the Screens page.
        self.go("screens")
        _, preview = self.side()
        self.set_value(SCREENS + " select.op-source[data-layer='3']", "STILL_2")
        wait_until(lambda: self.layer(preview, 3, "PRinp") == STILL_2, 30, "still slot 2 on layer 3")
        self.wait_js("const i = document.querySelector(arguments[0] + \" .op-preview .op-content[data-id='3'] image\");"
                     "return i !== null && i.getAttribute('href').includes('StillLibraryThumbnails/2.png')", SCREENS)
        self.step("still-on-layer")

    def start_countdown(self, timer, seconds):
        """Timer `timer` (1..4) made a countdown of `seconds` and started on
        the Timers page; its card."""
        card = "#page-timers .op-timer[data-timer='TIMER_%d']" % timer
        self.set_value(card + " .op-field[data-path$='TIMER_%d/control/@props/type'] select" % timer, "COUNTDOWN")
        wait_qvp_at(self.device, str(timer - 1), "TImty", "1")
        self.wait_css(card + " .op-field[data-path$='countdownDuration'] input")
        self.set_value(card + " .op-field[data-path$='countdownDuration'] input", str(seconds))
        wait_qvp_at(self.device, str(timer - 1), "TIcdu", str(seconds))
        self.click_css(card + " button[data-cmd='xStart']")
        wait_qvp_at(self.device, str(timer - 1), "TIsta", "1")
        return card

    def countdown(self):
        self.go("timers")
        card = self.start_countdown(1, 30)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='time']\").textContent.endsWith(' left')", card)
        # The device paints the running timer's picture (the page had its
        # snapshot inhibition lifted), the page shows it as it changes.
        self.wait_js("const i = document.querySelector(arguments[0] + ' img.op-timer-picture');"
                     "return i !== null && Number(i.dataset.loaded || 0) >= 3", card)
        src = self.js("return document.querySelector(arguments[0] + ' img.op-timer-picture').src", card)
        wait_until(lambda: len(fetch(src.split("?")[0] + "?check=%d" % self.steps)) > 1000, 30, "a picture painted by the device")
        self.step("countdown")
        self.click_css(card + " button[data-cmd='xStop']")
        wait_qvp_at(self.device, "0", "TIsta", "0")

    def log_export(self):
        page = "#page-logs"
        self.go("logs")
        self.click_css(page + " button[data-role='export']")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='export-status']\").dataset.status === 'FINISH'",
                     page, timeout=120)
        self.wait_css(page + " a[data-role='download']")
        self.step("logs")

    def configuration_round_trip(self):
        self.go("config")
        self.js("document.querySelector(\"select[name='export-destination']\").value = 'EXTERNAL';")
        self.click_css("button[data-action='export']")
        link = self.wait_css("a[data-download='export']:not([hidden])", timeout=120)
        archive = os.path.join(self.session.home, "tmp", "rehearsal.qvc")
        with open(archive, "wb") as f:
            f.write(fetch(link.get_attribute("href")))
        program, preview = self.side()
        shown = [(b, l, self.layer(b, l, "PRinp")) for b in (program, preview) for l in (1, 2, 3)]
        self.wait_css("input[name='import-file']").send_keys(archive)
        self.click_css("button[data-action='extract']")
        self.wait_js("return !document.querySelector('.load-area').hidden", timeout=120)
        # The page says beforehand what the archive does not bring back.
        self.wait_js("return document.querySelector(\"[data-role='screensNote']\").textContent.includes('now \"As before the shutdown\"')")
        self.step("import")
        self.click_css("button[data-action='load']")
        self.assertEqual(restarted(self.device), 1)
        self.wait_js("return document.querySelector('[data-status=\"load\"]').textContent.includes('is back')", timeout=START_TIMEOUT)
        # Back on the Screens page: the show as before, nothing said of before the restart.
        self.go("screens")
        self.wait_css(SCREENS + " .op-layer-row[data-layer='3']")
        wait_until(lambda: self.side() == (program, preview), 60, "program and preview as before the restart")
        for buffer, layer, source in shown:
            self.assertEqual(self.layer(buffer, layer, "PRinp"), source)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-program svg').dataset.buffer === arguments[1]", SCREENS, program)
        self.assertFalse(self.js("return document.querySelector(arguments[0] + ' .op-message').textContent.includes('placed')", SCREENS))
        # The lever stands where the device put the group.
        end = qvp_at(self.device, "0", "SGtbs")
        self.wait_js("return document.querySelector(arguments[0] + ' input.op-tbar').value === arguments[1]", SCREENS, end)
        self.assertEqual(self.js("return document.body.dataset.device"), "up")
        self.step("after-restart")

    # ------------------------------------------------------------ the demo show, the restart
    def show_client(self):
        device = show_device(self.session)
        self.addCleanup(device.close)
        return device

    def fresh(self, fragment):
        """A new document at `fragment`: every value read anew."""
        self.driver.get("about:blank")
        self.open(fragment)

    def wait_drawn(self, outline, box):
        """Waits for the drawing's outline to cover `box` (left, top, width, height)."""
        self.wait_js("const r = document.querySelector(arguments[0]); return r !== null && [r.getAttribute('x'), r.getAttribute('y'),"
                     " r.getAttribute('width'), r.getAttribute('height')].map(Number).join() === arguments[1]",
                     outline, ",".join(str(v) for v in box))

    def test_demo_show_geometry(self):
        """The show the README names: input 1 full screen, input 2 in a box,
        the logo inside the canvas, on the device and as the pages draw it;
        the multiviewer shows program, preview and the two inputs, named."""
        show = self.show.SHOW
        width, height = show["canvas"]
        full, box, logo = (tuple(layer[2:]) for layer in show["layers"])
        self.assertEqual(full, (0, 0, width, height))
        for left, top, w, h in (box, logo):
            self.assertTrue(0 <= left and left + w <= width and 0 <= top and top + h <= height)
        # As made (an earlier test of the class may have moved a layer).
        device = self.show_client()
        self.show.place_layers(device)
        self.show.place_widgets(device)
        self.assertEqual(self.show.check(device), [])
        self.open("#/screens/S1")
        for side in ("program", "preview"):
            for layer, _, *expected in show["layers"]:
                self.wait_drawn("%s .op-%s .op-rect[data-id='%d'] rect.op-rect-outline" % (SCREENS, side, layer), expected)
        self.screenshot("rehearsal-show-geometry")
        page = "#page-multiviewer"
        self.go("multiviewer")
        self.wait_js("return document.querySelectorAll(arguments[0] + ' .op-rect').length === arguments[1]", page, len(show["widgets"]))
        names = {"PROGRAM_S1": "Program S1", "PREVIEW_S1": "Preview S1", "IN_1": "Input 1 · Camera 1", "IN_2": "Input 2 · Lectern"}
        for widget, source, *expected in show["widgets"]:
            self.wait_drawn("%s .op-rect[data-id='%d'] rect.op-rect-outline" % (page, widget), expected)
            # The name shown in full on the drawing.
            label = self.js("return document.querySelector(arguments[0]).textContent",
                            "%s .op-label[data-id='%d'] text" % (page, widget))
            self.assertTrue(label.startswith("%d · %s" % (widget + 1, names[source])), label)
            self.assertNotIn("…", label)
        self.screenshot("rehearsal-show-multiviewer")

    def test_tally_after_a_restart(self):
        """The show recalled at start-up is on air: tally on QVP once the
        device has started, on the Sources list and the Stills page."""
        self.show.place_layers(self.show_client())
        # Buffer B on program; on preview (A) input 3 in place of input 2.
        if qvp_at(self.device, "0", "SGsta") != "1":
            self.device.send("0,1SGtfr")
            wait_qvp_at(self.device, "0", "SGsta", "1")
        self.device.send("0,0,2,3PRinp")
        wait_qvp_at(self.device, "0,0,2", "PRinp", "3")
        on_air = {"INprg": {"1", "2"}, "INprw": {"1", "3"}, "SSprg": {"1"}, "SSprw": {"1"}}

        def tally():
            return {code: {str(n + 1) for n in range(4) if qvp_at(self.device, str(n), code) == "1"} for code in on_air}
        wait_until(lambda: tally() == on_air, 30, "tally before the restart")
        self.fresh("#/screens/S1")
        self.wait_css(SCREENS + " .op-tally-item[data-input='IN_3'][data-preview='true']")
        self.js("window.wentDown = false; new MutationObserver(() => { window.wentDown ||= document.body.dataset.device === 'down'; })"
                ".observe(document.body, { attributes: true, attributeFilter: ['data-device'] });")
        # The reboot's exit saves the layers and the group's status.
        self.device.reboot()
        # The start-up's cut of the group recalled at up brings the lever to
        # the top: the start-up has ended. The tally read then, once.
        wait_qvp_at(self.device, "0", "SGtbs", "65535", timeout=START_TIMEOUT)
        self.assertEqual(qvp_at(self.device, "0", "SGsta"), "1")
        self.assertEqual(tally(), on_air)
        # The page open meanwhile came back by itself; one opened now reads
        # everything from the restarted device (the same tally as before).
        self.wait_js("return window.wentDown && document.body.dataset.device === 'up'", timeout=START_TIMEOUT)
        self.fresh("#/screens/S1")
        for source, program, preview in (("IN_1", "true", "true"), ("IN_2", "true", "false"), ("IN_3", "false", "true")):
            self.wait_css(SCREENS + "[data-ready='true'] .op-tally-item[data-input='%s'][data-program='%s'][data-preview='%s']"
                          % (source, program, preview))
        self.screenshot("rehearsal-restart-tally-sources")
        self.go("stills")
        self.wait_js("const c = document.querySelector(\"#page-stills table.op-table tr[data-slot='1'] td:last-child\");"
                     " return c !== null && c.textContent === 'PGM PVW'")
        self.wait_js("const c = document.querySelector(\"#page-stills table.op-table tr[data-slot='2'] td:last-child\");"
                     " return c !== null && c.textContent === ''")
        self.screenshot("rehearsal-restart-tally-stills", show="#page-stills table.op-table tr[data-slot='1']")

    # ------------------------------------------------------------ two windows on one layer
    def open_layer_2(self):
        self.open("#/screens/S1")
        self.wait_css(SCREENS + "[data-ready='true'] .op-layer-row[data-layer='2']")
        self.click_css(SCREENS + " .op-layer-row[data-layer='2'] button.op-link")
        self.wait_css(SCREENS + " .op-editor[data-layer='2'] input[data-path$='position/@props/posV']")

    def test_second_window_on_the_same_layer(self):
        """A second window moves the layer the first one edits: the first
        window's focused field follows the device, and an edit of it not
        sent yet is said to be overtaken before anything is sent."""
        from selenium.webdriver.common.keys import Keys
        pos_v = SCREENS + " .op-editor .op-field[data-path$='position/@props/posV']"
        self.open_layer_2()
        _, preview = self.side()
        device = lambda: qvp_float(qvp_now(self.session, "0,%d,2" % "ABC".index(preview), "PRpov"))  # noqa: E731
        first = self.driver.current_window_handle
        box = type_over(self.driver, pos_v + " input", "300")
        wait_until(lambda: device() == 300, 30, "position V 300")
        self.assertTrue(self.js("return document.activeElement === document.querySelector(arguments[0] + ' input')", pos_v))
        self.driver.switch_to.new_window("window")
        try:
            self.open_layer_2()
            drag(self.driver, SCREENS + " .op-preview .op-rect[data-id='2'] rect", 0, 40)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Layer 2 placed')", SCREENS)
            moved = wait_until(lambda: device() != 300 and device(), 30, "the layer dragged")
            self.screenshot("rehearsal-second-window-1-drag")
            # The first window's field shows where the layer is now, and its
            # next arrow key goes on from there.
            self.driver.switch_to.window(first)
            self.wait_js("return document.querySelector(arguments[0] + ' input').value === arguments[1]", pos_v, "%d" % moved)
            box.send_keys(Keys.ARROW_UP)
            wait_until(lambda: device() == moved + 1, 30, "position V one up")
            # An edit not sent yet when the other window moves the layer.
            type_over(self.driver, pos_v + " input", "400", enter=False)
            self.driver.switch_to.window(self.driver.window_handles[-1])
            drag(self.driver, SCREENS + " .op-preview .op-rect[data-id='2'] rect", 0, -40)
            again = wait_until(lambda: device() not in (moved + 1, 400) and device(), 30, "the layer dragged back")
            self.driver.switch_to.window(first)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]", pos_v,
                         "Changed on the device to %d px meanwhile: Enter sends yours, Esc takes the device's." % again)
            self.screenshot("rehearsal-second-window-2-overtaken")
            self.assertEqual(device(), again)
            box.send_keys(Keys.ESCAPE)
            self.wait_js("return document.querySelector(arguments[0] + ' input').value === arguments[1]", pos_v, "%d" % again)
        finally:
            for handle in self.driver.window_handles:
                if handle != first:
                    self.driver.switch_to.window(handle)
                    self.driver.close()
            self.driver.switch_to.window(first)

    # ------------------------------------------------------------ a reload during a countdown
    def test_timer_told_after_a_reload(self):
        """A countdown started on the Timers page, the page reloaded and
        opened in a second window: each tells the time left as the device
        shows it."""
        self.open("#/timers")
        self.wait_css("#page-timers[data-ready='true'] .op-timer[data-timer='TIMER_2']")
        card = self.start_countdown(2, 60)
        wait_until(lambda: timer_shown(self.device, self.session, 1) <= 58, 30, "the countdown past 58 s")
        countdown_told_in_two_windows(self, 2, "rehearsal-countdown-reloaded")
        self.click_css(card + " button[data-cmd='xStop']")
        wait_qvp_at(self.device, "1", "TIsta", "0")


if __name__ == "__main__":
    main()
