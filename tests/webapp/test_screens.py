"""The Screens page against the real draxim: a source chosen for a preview
layer, TAKE, a layer dragged on the preview drawing and the T-bar, each read
back on QVP, and QVP changes shown in the page; edits made after a take, a
cut, a T-bar end or a step back reach the preview buffer only, and none is
written while the preview goes on air; the drawings show each layer's
picture (an input's test card, a colour) with its opacity, crop and border,
and names that never print over each other. A layer is placed on whole
pixels; crops read and write the device's fraction of the source; a value
out of the device's range is refused in the operator's words; two windows on
one layer never undo each other unseen; TAKE is busy while a take runs, and
disabled with its reason on a screen not in use; the
transition line says what the device says of a lever half-way. Copy from
program asks first and says what it did; each transition control says on
hover what it does; a layer's name never covers another picture's text. A
program a restart left black is explained in every window: one open
through the restart, the one that asked for it, one opened afterwards."""

import re
import time

from filepages import restarted  # noqa: I100 (before webui: a short temporary folder)
from operator_setup import drag, configure_screen, get, place_layer, put, qvp_at, qvp_float, qvp_now, type_over, wait_qvp_at
from webui import START_TIMEOUT, WebTestCase, main, read_paths, wait_until

PAGE = "#page-screens"


class TestScreens(WebTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        configure_screen(cls.session, screen=1, outputs=("1",), layers=3)
        for buffer in ("A", "B"):
            place_layer(cls.session, 1, buffer, 2, 480, 270, 640, 360, "LIVE_2")
            place_layer(cls.session, 1, buffer, 3, 1500, 800, 560, 320, "COLOR")

    def open_screen(self):
        self.open("#/screens/S1")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " select.op-source[data-layer='3']")

    def buffers(self):
        return self.js("return [document.querySelector(arguments[0] + ' .op-program svg').dataset.buffer,"
                       " document.querySelector(arguments[0] + ' .op-preview svg').dataset.buffer]", PAGE)

    def choose_source(self, layer, source):
        self.js("const s = document.querySelector(arguments[0] + \" select.op-source[data-layer='\" + arguments[1] + \"']\");"
                "s.value = arguments[2]; s.dispatchEvent(new Event('change'));", PAGE, str(layer), source)

    def test_a_layer_source_menus_stay_in_their_panel_at_1024x768(self):
        label = "$input/@items/IN_2/control/@props/label"
        put(self.session, label, "Cam2 stage left")
        self.addCleanup(put, self.session, label, "")
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": 1024, "height": 768, "deviceScaleFactor": 1, "mobile": False})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setDeviceMetricsOverride",
                        {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})
        self.driver.get("about:blank")
        self.open_screen()
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' select.op-source option')].some((o) => o.textContent.includes('stage left'))", PAGE)
        out = self.js("const box = document.querySelector(arguments[0] + ' .op-layers').getBoundingClientRect();"
                      "return [...document.querySelectorAll(arguments[0] + ' .op-layers select.op-source')]"
                      ".filter((s) => s.getBoundingClientRect().right > box.right + 0.5).map((s) => s.dataset.layer)", PAGE)
        self.assertEqual(out, [])
        self.screenshot("screens-1024-layer-menus", show=PAGE + " .op-layers")

    def test_a_nothing_to_take_on_a_screen_not_in_use(self):
        # S2 shown with the disabled screens: its transition controls can do nothing, and say why.
        self.open("#/screens")
        self.wait_css(PAGE + "[data-ready='true']")
        self.click_css(PAGE + " .op-side input[type='checkbox']")
        self.click_css(PAGE + " button[data-screen='S2']")
        commands = ("return [...document.querySelectorAll(arguments[0] + ' .op-controls button[data-cmd], .op-controls input[data-cmd]')]"
                    ".map(c => c.dataset.cmd + (c.disabled ? ' disabled' : ''))")
        why = "const n = document.querySelector(arguments[0] + \" [data-role='takeWhy']\"); return n.hidden ? '' : n.textContent"
        self.wait_js("return document.querySelector(arguments[0] + \" button[data-cmd='take']\").disabled", PAGE)
        self.assertEqual(self.js(commands, PAGE), ["take disabled", "xCut disabled", "tbar disabled", "xStepBack disabled", "xCopyProgramToPreview disabled"])
        self.assertEqual(self.js(why, PAGE), "Screen S2 is not in use: there is nothing to take or cut. Screens are put in use on the Outputs page.")
        self.screenshot("screens-not-in-use", show=PAGE + " [data-role='takeWhy']")
        # S1, in use: they can.
        self.click_css(PAGE + " button[data-screen='S1']")
        self.wait_js("return !document.querySelector(arguments[0] + \" button[data-cmd='take']\").disabled", PAGE)
        self.assertEqual(self.js(commands, PAGE), ["take", "xCut", "tbar", "xStepBack", "xCopyProgramToPreview"])
        self.assertEqual(self.js(why, PAGE), "")
        self.click_css(PAGE + " .op-side input[type='checkbox']")

    def test_a_source_then_take(self):
        self.open_screen()
        self.assertEqual(qvp_at(self.device, "0", "SGsta"), "0")
        self.assertEqual(self.buffers(), ["A", "B"])
        # Input 1 on layer 1 of the preview (buffer B, index 1), chosen in the page.
        self.choose_source(1, "LIVE_1")
        wait_qvp_at(self.device, "0,1,1", "PRinp", "1")
        self.screenshot("screens-three-layers")
        self.click_css(PAGE + " button[data-cmd='take']")
        # The group flips: buffer B, which holds input 1, is on program.
        wait_qvp_at(self.device, "0", "SGsta", "1")
        self.assertEqual(qvp_at(self.device, "0,1,1", "PRinp"), "1")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-take-text').dataset.transition === 'AT_UP'", PAGE)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-program svg').dataset.buffer === 'B'", PAGE)
        self.assertEqual(self.buffers(), ["B", "A"])
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-program .op-rect text')]"
                     ".some(t => t.textContent === 'Input 1')", PAGE)
        self.wait_js("return document.querySelector(arguments[0] + \" .op-tally-item[data-input='IN_1']\").dataset.program === 'true'", PAGE)
        self.screenshot("screens-after-take")

    def test_b_drag_layer_on_preview(self):
        self.open_screen()
        program, preview = self.buffers()
        index = "0,%d,2" % "ABC".index(preview)
        # An odd width: the centre of the layer is not on a whole pixel.
        put(self.session, "$screen/@items/S1/$preset/@items/%s/$layer/@items/2/position/@props/sizeH" % preview, 641)
        self.wait_js("return document.querySelector(arguments[0] + \" .op-preview .op-rect[data-id='2'] rect\").getAttribute('width') === '641'", PAGE)
        before = qvp_float(qvp_at(self.device, index, "PRpoh"))
        drag(self.driver, PAGE + " .op-preview .op-rect[data-id='2'] rect", 60, 30)
        # The new position is written on release and read back on QVP.
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Layer 2 placed')", PAGE)
        after = qvp_float(qvp_at(self.device, index, "PRpoh"))
        self.assertGreater(after, before + 60)
        # Whole pixels on the device, in the field and in the message alike.
        self.assertEqual(after, round(after))
        self.assertEqual(qvp_float(qvp_at(self.device, index, "PRpov")) % 1, 0)
        self.wait_js("return document.querySelector(arguments[0] + \" .op-editor input[data-path$='position/@props/posH']\").value === arguments[1]",
                     PAGE, str(int(after)))
        message = self.js("return document.querySelector(arguments[0] + ' .op-message').textContent", PAGE)
        self.assertTrue(message.startswith("Layer 2 placed at %d, " % after), message)
        self.assertNotIn(".5", message)
        put(self.session, "$screen/@items/S1/$preset/@items/%s/$layer/@items/2/position/@props/sizeH" % preview, 640)
        # A QVP change of the same value moves the rectangle back.
        self.device.send("%s,i%sPRpoh" % (index, "43f00000"))  # 480.0
        self.wait_js("const r = document.querySelector(arguments[0] + \" .op-preview .op-rect[data-id='2'] rect\");"
                     "return Math.abs(parseFloat(r.getAttribute('x')) - 160) < 0.5", PAGE)

    def test_c_tbar(self):
        self.open_screen()
        at_rest = (qvp_now(self.session, "0", "SGsta"), qvp_now(self.session, "0", "SGtbs"))
        program, preview = self.buffers()
        self.js("const t = document.querySelector(arguments[0] + ' input.op-tbar'); t.value = 32768;"
                "t.dispatchEvent(new Event('change'));", PAGE)
        wait_qvp_at(self.device, "0", "SGtba", "32768")
        # Half-way the device takes nothing on air: its status and its T-bar
        # stay at rest, and the page says that, with where the lever stands.
        self.assertEqual((qvp_now(self.session, "0", "SGsta"), qvp_now(self.session, "0", "SGtbs")), at_rest)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-take-text').textContent === arguments[1]", PAGE,
                     "Buffer %s on program, buffer %s on preview · T-bar at %d %% · lever at 50 %%: nothing goes on air until it reaches the end"
                     % (program, preview, 100 if at_rest[1] == "65535" else 0))
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' .op-screens').dataset.previewLocked", PAGE), "false")
        self.screenshot("screens-tbar-half-way")
        self.device.send("0,12345SGtba")
        self.wait_js("return document.querySelector(arguments[0] + ' input.op-tbar').value === '12345'", PAGE)
        # A cut puts the group at the other end: the lever shows where it is.
        end = "65535" if qvp_at(self.device, "0", "SGtbs") == "0" else "0"
        self.click_css(PAGE + " button[data-cmd='xCut']")
        wait_qvp_at(self.device, "0", "SGtbs", end)
        self.wait_js("return document.querySelector(arguments[0] + ' input.op-tbar').value === arguments[1]", PAGE, end)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-take-text').textContent.endsWith('T-bar at %s %%')" % ("100" if end == "65535" else "0"), PAGE)

    def test_c_tbar_steps_by_the_arrows(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        self.open_screen()
        at_rest = (qvp_now(self.session, "0", "SGsta"), qvp_now(self.session, "0", "SGtbs"))
        # From where the page shows the lever (the status's end after a take).
        start = int(self.js("return document.querySelector(arguments[0] + ' input.op-tbar').value", PAGE))
        towards = Keys.ARROW_RIGHT if start < 32768 else Keys.ARROW_LEFT
        sign = 1 if towards == Keys.ARROW_RIGHT else -1
        at = start
        for press in range(1, 6):
            # Focused before each press: the page may draw the lever again
            # as it settles under load, and a key then goes nowhere.
            self.js("document.querySelector(arguments[0] + ' input.op-tbar').focus()", PAGE)
            ActionChains(self.driver).send_keys(towards).perform()
            at = round(at + sign * 65535 / 20)
            wait_qvp_at(self.device, "0", "SGtba", str(at))
            self.wait_js("return document.querySelector(arguments[0] + ' .op-take-text').textContent.endsWith(arguments[1])", PAGE,
                         "lever at %d %%: nothing goes on air until it reaches the end" % round(at / 65535 * 100))
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' input.op-tbar').getAttribute('aria-valuetext')", PAGE),
                         "lever at %d %%" % round(at / 65535 * 100))
        self.screenshot("screens-tbar-arrows")
        # Back where it was by the same keys, pressed without waiting as a
        # held key repeats: no press is lost to an older echo, nothing went on air.
        for press in range(5):
            self.js("document.querySelector(arguments[0] + ' input.op-tbar').focus()", PAGE)
            ActionChains(self.driver).send_keys(Keys.ARROW_LEFT if sign > 0 else Keys.ARROW_RIGHT).perform()
        wait_qvp_at(self.device, "0", "SGtba", str(start))
        self.assertEqual((qvp_now(self.session, "0", "SGsta"), qvp_now(self.session, "0", "SGtbs")), at_rest)

    def test_d_qvp_source_change_shows(self):
        self.open_screen()
        program, preview = self.buffers()
        self.device.send("0,%d,1,3PRinp" % "ABC".index(preview))
        self.wait_js("return document.querySelector(arguments[0] + \" select.op-source[data-layer='1']\").value === 'LIVE_3'", PAGE)
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-preview .op-rect text')]"
                     ".some(t => t.textContent === 'Input 3')", PAGE)

    # ------------------------------------------------------------ edits never go on air
    def side(self):
        """(program, preview) buffers as the device says now (default buffers)."""
        return ("B", "A") if qvp_now(self.session, "0", "SGsta") in ("1", "3", "5") else ("A", "B")

    def width(self, buffer):
        return qvp_float(qvp_now(self.session, "0,%d,3" % "ABC".index(buffer), "PRsih"))

    def editor_width(self, value):
        """Types a width in the layer editor and commits it, as a person does."""
        self.js("const e = document.querySelector(arguments[0] + \" .op-editor input[data-path$='position/@props/sizeH']\");"
                "e.value = arguments[1]; e.dispatchEvent(new Event('change'));", PAGE, str(value))

    def select_layer_3(self):
        self.click_css(PAGE + " .op-layer-row[data-layer='3'] button.op-link")
        self.wait_css(PAGE + " .op-editor[data-layer='3']")

    def tbar_to(self, value):
        self.js("const t = document.querySelector(arguments[0] + ' input.op-tbar'); t.value = arguments[1];"
                "t.dispatchEvent(new Event('change'));", PAGE, value)

    def test_e_edits_follow_the_preview(self):
        self.open_screen()
        # The lever back at the end the group stands at (the T-bar test left it half-way).
        self.tbar_to(65535 if self.side()[0] == "B" else 0)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-screens').dataset.previewLocked === 'false'", PAGE)
        self.select_layer_3()
        actions = [
            ("cut", lambda: self.click_css(PAGE + " button[data-cmd='xCut']")),
            # The lever was never moved: it stands at 0 while the device is at
            # the up end, and must still take the group down.
            ("tbar end", lambda: self.tbar_to(0 if self.side()[0] == "B" else 65535)),
            ("take", lambda: self.click_css(PAGE + " button[data-cmd='take']")),
            ("step back", lambda: self.click_css(PAGE + " button[data-cmd='xStepBack']")),
        ]
        for number, (name, act) in enumerate(actions):
            with self.subTest(action=name):
                program, preview = self.side()
                act()
                if name != "step back":
                    wait_qvp_at(self.device, "0", "SGsta", "1" if program == "A" else "0")
                    program, preview = preview, program
                else:
                    # The preview takes the program's look.
                    wait_until(lambda: self.width(preview) == self.width(program), 30, "step back copied")
                self.wait_js("return document.querySelector(arguments[0] + ' .op-editor').dataset.buffer === arguments[1]"
                             " && document.querySelector(arguments[0] + ' .op-layers').dataset.buffer === arguments[1]",
                             PAGE, preview)
                self.wait_js("return document.querySelector(arguments[0] + ' .op-editor h3').textContent.includes('buffer ' + arguments[1])",
                             PAGE, preview)
                on_air = self.width(program)
                wanted = 600 + 10 * number
                self.editor_width(wanted)
                wait_until(lambda: self.width(preview) == wanted, 30, "preview width %d" % wanted)
                self.assertEqual(self.width(program), on_air)
        self.screenshot("screens-edit-after-step-back")

    def test_f_no_edit_while_the_preview_goes_on_air(self):
        put(self.session, "$screenGroup/@items/S1/control/@props/takeUpTime", 50)
        put(self.session, "$screenGroup/@items/S1/control/@props/takeDownTime", 50)
        try:
            self.open_screen()
            self.tbar_to(65535 if self.side()[0] == "B" else 0)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-screens').dataset.previewLocked === 'false'", PAGE)
            self.select_layer_3()
            before = (self.width("A"), self.width("B"))
            self.click_css(PAGE + " button[data-cmd='take']")
            wait_until(lambda: qvp_at(self.device, "0", "SGsta") in ("2", "3"), 30, "take running")
            self.wait_js("return document.querySelector(arguments[0] + ' .op-screens').dataset.previewLocked === 'true'", PAGE)
            # TAKE is busy while the take runs.
            take = PAGE + " button[data-cmd='take']"
            self.wait_js("const b = document.querySelector(arguments[0]); return b.getAttribute('aria-busy') === 'true'"
                         " && b.textContent === 'TAKING…' && b.classList.contains('op-busy')", take)
            self.assertTrue(self.js("return document.querySelector(arguments[0] + ' .op-editor .op-preview-controls').disabled", PAGE))
            self.screenshot("screens-take-running")
            # A write that still comes (a field changed as the take began) is refused.
            self.editor_width(777)
            self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-editor .op-field-note')]"
                         ".some(n => n.textContent.includes('going on air'))", PAGE)
            self.assertEqual((self.width("A"), self.width("B")), before)
            wait_until(lambda: qvp_at(self.device, "0", "SGsta") in ("0", "1"), 30, "take done")
            self.wait_js("return document.querySelector(arguments[0] + ' .op-screens').dataset.previewLocked === 'false'", PAGE)
            self.wait_js("const b = document.querySelector(arguments[0]); return b.getAttribute('aria-busy') === 'false'"
                         " && b.textContent === 'TAKE'", take)
            self.assertEqual((self.width("A"), self.width("B")), before)
        finally:
            put(self.session, "$screenGroup/@items/S1/control/@props/takeUpTime", 0)
            put(self.session, "$screenGroup/@items/S1/control/@props/takeDownTime", 0)

    def content(self, side, layer):
        return PAGE + " .op-%s .op-content[data-id='%s']" % (side, layer)

    def test_g_pictures_of_the_layers(self):
        base = "$screen/@items/S1/$preset/@items/%s/$layer/@items/%d/"
        for buffer in ("A", "B"):
            for name, value in (("red", 200), ("green", 40), ("blue", 10)):
                put(self.session, base % (buffer, 3) + "source/color/@props/" + name, value)
            # Layers 1 and 2 over the whole screen: their names must not cover each other.
            place_layer(self.session, 1, buffer, 1, 960, 540, 1920, 1080, "LIVE_1")
            place_layer(self.session, 1, buffer, 2, 960, 540, 1920, 1080, "LIVE_2")
        self.open_screen()
        program = self.buffers()[0]
        index = "0,%d,3" % "ABC".index(program)
        # A colour layer in its colour, an input as its test card.
        self.wait_js("const r = document.querySelector(arguments[0] + ' .op-picture-colour rect');"
                     "return r && r.getAttribute('fill') === '#c8280a'", self.content("program", 3))
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-picture-input text')].some(t => t.textContent === 'Input 2')",
                     self.content("program", 2))
        # Opacity, crop and border as the device reports them.
        self.device.send("%s,128PRalp" % index)
        self.wait_js("return document.querySelector(arguments[0]).getAttribute('opacity') === '0.5'", self.content("program", 3))
        self.device.send("%s,32768PRcsl" % index)
        # Half of the layer cut from the left: its picture starts half-way.
        self.wait_js("const c = document.querySelector(arguments[0] + ' svg');"
                     "const o = document.querySelector(arguments[1] + \" .op-program .op-rect[data-id='3'] rect\");"
                     "const x = parseFloat(o.getAttribute('x')), w = parseFloat(o.getAttribute('width'));"
                     "return c && Math.abs(parseFloat(c.getAttribute('x')) - (x + w * 32768 / 65535)) < 1", self.content("program", 3), PAGE)
        put(self.session, base % (program, 3) + "border/edge/@props/style", ["EDGE"])
        put(self.session, base % (program, 3) + "border/edge/@props/sizeH", 24)
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' rect')].some(r => r.getAttribute('stroke-width') === '24')",
                     self.content("program", 3))
        # The names of the two full-screen layers side by side or one under the other.
        boxes = self.js("""return [...document.querySelectorAll(arguments[0] + ' .op-program .op-label rect')].map(r => {
            const b = r.getBoundingClientRect(); return [b.left, b.top, b.right, b.bottom]; })""", PAGE)
        self.assertGreaterEqual(len(boxes), 3)
        for i, a in enumerate(boxes):
            for b in boxes[i + 1:]:
                self.assertFalse(a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3], (a, b))
        self.screenshot("screens-pictures")

    # ------------------------------------------------------------ the layer editor's numbers
    def field(self, leaf):
        return PAGE + " .op-editor .op-field[data-path$='/%s']" % leaf

    def type_in(self, leaf, text, enter=True):
        return type_over(self.driver, self.field(leaf) + " input", text, enter)

    def note(self, leaf):
        return self.js("return document.querySelector(arguments[0] + ' .op-field-note').textContent", self.field(leaf))

    def test_h_crops_are_fractions_of_the_source(self):
        self.open_screen()
        _, preview = self.side()
        index = "0,%d,3" % "ABC".index(preview)
        self.select_layer_3()
        # All four crops of a layer are the same fraction of its source: 10 %
        # is 6554 of 65535 on each edge, the unit said beside each.
        for leaf, code in (("top", "PRcpt"), ("bottom", "PRcpb"), ("left", "PRcsl"), ("right", "PRcsr")):
            with self.subTest(crop=leaf):
                crop = "cropping/classic/@props/" + leaf
                self.assertEqual(self.js("return document.querySelector(arguments[0] + ' .op-unit').textContent", self.field(crop)), "%")
                self.type_in(crop, "10")
                wait_qvp_at(self.device, index, code, "6554")
                self.wait_js("return document.querySelector(arguments[0] + ' input').value === '10'", self.field(crop))
        self.screenshot("screens-crop-units", show=self.field("cropping/classic/@props/top"))
        for code in ("PRcpt", "PRcpb", "PRcsl", "PRcsr"):
            self.device.send("%s,0%s" % (index, code))
            wait_qvp_at(self.device, index, code, "0")

    def test_i_out_of_range_said_in_the_operators_words(self):
        self.open_screen()
        _, preview = self.side()
        index = "0,%d,3" % "ABC".index(preview)
        self.select_layer_3()
        device = {code: qvp_now(self.session, index, code) for code in ("PRalp", "PRsih", "PRpoh")}
        # What the device keeps, as the page shows it (opacity 0-256 as %).
        opacity = "%g" % (round(int(device["PRalp"]) * 100 / 256 * 10) / 10)
        width, pos_h = ("%d" % qvp_float(device[code]) for code in ("PRsih", "PRpoh"))
        cases = [
            ("opacity/@props/opacity", "150", "Opacity 150 was not sent: out of range: 0-100 %. The device keeps " + opacity + " %.", opacity),
            ("position/@props/sizeH", "-50", "Width -50 was not sent: out of range: 0-65535 px. The device keeps " + width + " px.", width),
            ("position/@props/posH", "9999999", "Position H 9999999 was not sent: out of range: -131072 to 131072 px."
             " The device keeps " + pos_h + " px.", pos_h),
        ]
        for leaf, typed, said, kept in cases:
            with self.subTest(field=leaf):
                self.type_in(leaf, typed)
                # Said before anything is sent, the device's value shown again.
                self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]",
                             self.field(leaf), said)
                self.assertEqual(self.js("return document.querySelector(arguments[0] + ' input').value", self.field(leaf)), kept)
        self.screenshot("screens-out-of-range", show=self.field("position/@props/posH"))
        self.assertEqual({code: qvp_now(self.session, index, code) for code in device}, device)
        self.assertNotRegex(self.js("return document.getElementById('page-screens').innerText"), r"\bE1\d\b")

    def test_j_still_labels_in_the_source_menus(self):
        self.open_screen()
        _, preview = self.side()
        self.device.send('1,"Sponsor"STlab')
        self.wait_js("const o = document.querySelector(arguments[0] + \" select.op-source[data-layer='3'] option[value='STILL_2']\");"
                     "return o !== null && o.textContent === 'Still 2 · Sponsor'", PAGE)
        # Its name on the drawing, whole where the drawing has room for it.
        self.choose_source(3, "STILL_2")
        wait_qvp_at(self.device, "0,%d,3" % "ABC".index(preview), "PRinp", "34")
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-preview .op-label text')]"
                     ".some(t => t.textContent === 'Layer 3 · Still 2 · Sponsor')", PAGE)
        self.screenshot("screens-still-label")
        self.choose_source(3, "COLOR")
        self.device.send('1,""STlab')

    # The page's writes as it sends them (the device's pushes to the test's
    # QVP connection come in between its reads).
    RECORD_WRITES = """window.sentWrites = [];
        const send = window.fetch;
        window.fetch = (url, options) => {
          if (String(url).includes('/api/replace')) window.sentWrites.push(JSON.parse(options.body).value);
          return send(url, options);
        };"""

    def test_k_b_two_enters_at_the_same_instant(self):
        """Two windows, the same field, Enter in both in one task of the
        first (the second opened by it): whichever value the device keeps,
        the window whose value lost says so, the other does not, 8 of 8."""
        self.open_screen()
        _, preview = self.side()
        index = "0,%d,3" % "ABC".index(preview)
        pos_v = "position/@props/posV"
        self.select_layer_3()
        field = self.field(pos_v)
        # The second window, its document reached from the first's.
        self.js("window.other = window.open(location.href, 'other', 'width=1280,height=800')")
        self.addCleanup(lambda: self.js("window.other && window.other.close()"))
        self.wait_js("const d = window.other.document; return d.body && d.body.dataset.frame === 'ready'"
                     " && !!d.querySelector(\"#page-screens .op-layer-row[data-layer='3'] button.op-link\")")
        self.js("window.other.document.querySelector(\"#page-screens .op-layer-row[data-layer='3'] button.op-link\").click()")
        self.wait_js("return !!window.other.document.querySelector(arguments[0] + ' input')", field)
        docs = "const docs = [document, window.other.document];"
        # Each window counts its writes answered.
        self.js("""for (const w of [window, window.other]) {
              w.answered = 0;
              const send = w.fetch;
              w.fetch = (url, options) => {
                const going = send(url, options);
                if (String(url).includes('/api/replace')) going.then((res) => res.clone().text()).finally(() => { w.answered += 1; });
                return going;
              };
            }""")
        # Typed in both, then Enter in both at once (first this window's, or the other's).
        enter = docs + """const [f, a, b, second] = arguments;
          const inputs = docs.map((d) => d.querySelector(f + ' input'));
          inputs.forEach((input, n) => { input.value = String(n ? b : a); input.dispatchEvent(new Event('input')); });
          const order = second ? [1, 0] : [0, 1];
          for (const n of order) inputs[n].dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));"""
        state = docs + """return docs.map((d) => { const w = d.querySelector(arguments[0]);
          return [w.querySelector('input').value, w.querySelector('.op-field-note').textContent]; });"""
        for round_ in range(8):
            with self.subTest(round=round_):
                a, b = 300 + round_, 600 + round_
                self.js(enter, field, a, b, round_ % 2 == 1)
                self.wait_js("return window.answered === arguments[0] && window.other.answered === arguments[0]", round_ + 1)
                kept = int(qvp_float(qvp_now(self.session, index, "PRpov")))
                lost = b if kept == a else a
                lost_window = 1 if kept == a else 0
                said = "Changed on the device to %d px since yours (%d px)." % (kept, lost)

                def told():
                    shown = self.js(state, field)
                    return (all(value == str(kept) for value, _ in shown) and said in shown[lost_window][1]
                            and "since yours" not in shown[1 - lost_window][1]) and shown
                try:
                    wait_until(told, 30, "the window whose value lost told")
                except TimeoutError:
                    self.fail("kept %d: the windows show %r" % (kept, self.js(state, field)))
                if round_ == 0:
                    self.screenshot("screens-two-enters-at-once", show=field)
        put(self.session, "$screen/@items/S1/$preset/@items/%s/$layer/@items/3/position/@props/posV" % preview, 800)

    def test_l_focus_kept_on_the_layer_chosen(self):
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        self.open_screen()
        _, preview = self.side()
        # Chosen from the keyboard: the layer's row is drawn again, the focus stays on it.
        self.js("document.querySelector(arguments[0] + \" .op-layer-row[data-layer='2'] button.op-link\").focus()", PAGE)
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait_css(PAGE + " .op-editor[data-layer='2']")
        self.wait_js("const b = document.activeElement; return b.matches('.op-layer-row.op-active button.op-link')"
                     " && b.closest('.op-layer-row').dataset.layer === '2'")
        # And when the device's change draws the rows again, on the menu in use.
        self.js("document.querySelector(arguments[0] + \" select.op-source[data-layer='2']\").focus()", PAGE)
        self.device.send("0,%d,2,3PRinp" % "ABC".index(preview))
        self.wait_js("return document.querySelector(arguments[0] + \" select.op-source[data-layer='2']\").value === 'LIVE_3'", PAGE)
        self.wait_js("return document.activeElement.matches(\"select.op-source[data-layer='2']\")")
        self.device.send("0,%d,2,2PRinp" % "ABC".index(preview))
        self.wait_js("return document.querySelector(arguments[0] + \" select.op-source[data-layer='2']\").value === 'LIVE_2'", PAGE)

    def test_k_two_windows_on_one_layer(self):
        """A focused field follows the device while it has no edit, and says
        when another window's Enter replaced the value it sent; an edit the
        device changed under is said, with the device's value, before
        anything is sent."""
        from selenium.webdriver.common.keys import Keys
        self.open_screen()
        _, preview = self.side()
        index = "0,%d,3" % "ABC".index(preview)
        pos_v = "position/@props/posV"
        posv = lambda: qvp_float(qvp_now(self.session, index, "PRpov"))  # noqa: E731
        first = self.driver.current_window_handle
        self.select_layer_3()
        self.driver.switch_to.new_window("window")
        second = self.driver.current_window_handle
        try:
            self.open_screen()
            self.select_layer_3()
            # Window 1 types 300, presses Enter and keeps the focus.
            self.driver.switch_to.window(first)
            self.js(self.RECORD_WRITES)
            box = self.type_in(pos_v, "300")
            wait_until(lambda: posv() == 300, 30, "position V 300")
            # Window 2 moves the layer: window 1's field follows, focused.
            self.driver.switch_to.window(second)
            self.type_in(pos_v, "675")
            wait_until(lambda: posv() == 675, 30, "position V 675")
            self.driver.switch_to.window(first)
            self.wait_js("return document.querySelector(arguments[0] + ' input').value === '675'", self.field(pos_v))
            # Its own value replaced by the other's: said beside the field.
            self.assertEqual(self.note(pos_v), "Changed on the device to 675 px since yours (300 px).")
            self.screenshot("screens-replaced-by-another-window", show=self.field(pos_v))
            self.assertTrue(self.js("return document.activeElement === document.querySelector(arguments[0] + ' input')", self.field(pos_v)))
            # Its next arrow key goes on from the device's value.
            box.send_keys(Keys.ARROW_UP)
            wait_until(lambda: posv() == 676, 30, "position V 676")
            # An edit not sent yet when the other window sends its own: said
            # at once, with the device's value; Escape takes the device's.
            self.type_in(pos_v, "400", enter=False)
            self.driver.switch_to.window(second)
            self.type_in(pos_v, "500")
            wait_until(lambda: posv() == 500, 30, "position V 500")
            self.driver.switch_to.window(first)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent"
                         " === \"Changed on the device to 500 px meanwhile: Enter sends yours, Esc takes the device's.\"", self.field(pos_v))
            self.assertEqual(self.js("return document.querySelector(arguments[0] + ' input').value", self.field(pos_v)), "400")
            self.screenshot("screens-two-windows")
            box.send_keys(Keys.ESCAPE)
            self.wait_js("return document.querySelector(arguments[0] + ' input').value === '500'", self.field(pos_v))
            self.assertEqual(self.js("return window.sentWrites"), [300, 676])
            # Leaving the field sends nothing the device changed under.
            self.type_in(pos_v, "410", enter=False)
            self.device.send("%s,i%sPRpov" % (index, "44020000"))  # 520.0
            self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent.startsWith('Changed on the device to 520 px')",
                         self.field(pos_v))
            box.send_keys(Keys.TAB)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent"
                         " === '410 was not sent: the device changed it to 520 px meanwhile.'", self.field(pos_v))
            self.wait_js("return document.querySelector(arguments[0] + ' input').value === '520'", self.field(pos_v))
            self.assertEqual(self.js("return window.sentWrites"), [300, 676])
            wait_until(lambda: posv() == 520, 30, "position V 520")
            # Enter, once the change is said, sends the operator's value.
            self.type_in(pos_v, "430", enter=False)
            self.device.send("%s,i%sPRpov" % (index, "44070000"))  # 540.0
            self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent.startsWith('Changed on the device to 540 px')",
                         self.field(pos_v))
            box.send_keys(Keys.ENTER)
            wait_until(lambda: posv() == 430, 30, "position V 430")
            self.assertEqual(self.js("return window.sentWrites"), [300, 676, 430])
        finally:
            self.driver.switch_to.window(second)
            self.driver.close()
            self.driver.switch_to.window(first)
        put(self.session, "$screen/@items/S1/$preset/@items/%s/$layer/@items/3/position/@props/posV" % preview, 800)

    def test_m_an_edit_kept_when_another_window_takes(self):
        """Window 1 types a value and has not pressed Enter; window 2 takes:
        window 1's editor follows the new preview with the typed value held
        and said, the focus on it; Enter sends it to the new preview only."""
        from selenium.webdriver.common.keys import Keys
        # A page of its own (an earlier test left the same address open).
        self.driver.get("about:blank")
        self.open_screen()
        self.tbar_to(65535 if self.side()[0] == "B" else 0)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-screens').dataset.previewLocked === 'false'", PAGE)
        program, preview = self.side()
        pos_h = "position/@props/posH"
        poh = lambda b: qvp_float(qvp_now(self.session, "0,%d,3" % "ABC".index(b), "PRpoh"))  # noqa: E731
        on_air, was = poh(program), poh(preview)
        first = self.driver.current_window_handle
        self.select_layer_3()
        box = self.type_in(pos_h, "555", enter=False)
        self.driver.switch_to.new_window("window")
        second = self.driver.current_window_handle
        try:
            self.open_screen()
            self.click_css(PAGE + " button[data-cmd='take']")
            wait_qvp_at(self.device, "0", "SGsta", "1" if program == "A" else "0")
            self.driver.switch_to.window(first)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-editor').dataset.buffer === arguments[1]", PAGE, program)
            field = self.field(pos_h)
            self.assertEqual(self.js("return document.querySelector(arguments[0] + ' input').value", field), "555")
            self.assertEqual(self.note(pos_h), "555 not sent: the preview changed (now buffer %s). Enter sends it, Esc drops it." % program)
            self.assertTrue(self.js("return document.activeElement === document.querySelector(arguments[0] + ' input')", field))
            self.screenshot("screens-edit-kept-after-take", show=field)
            # Nothing went anywhere meanwhile.
            self.assertEqual((poh(program), poh(preview)), (on_air, was))
            # Enter sends it to the new preview (the old program buffer), not on air.
            box = self.driver.find_element("css selector", field + " input")
            box.send_keys(Keys.ENTER)
            wait_until(lambda: poh(program) == 555, 30, "new preview at 555")
            self.assertEqual(poh(preview), was)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === ''", field)
            # Leaving a held edit sends nothing.
            self.type_in(pos_h, "556", enter=False)
            self.driver.switch_to.window(second)
            self.click_css(PAGE + " button[data-cmd='take']")
            wait_qvp_at(self.device, "0", "SGsta", "0" if program == "A" else "1")
            self.driver.switch_to.window(first)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-editor').dataset.buffer === arguments[1]", PAGE, preview)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent.startsWith('556 not sent')", field)
            self.driver.find_element("css selector", field + " input").send_keys(Keys.TAB)
            self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent"
                         " === '556 was not sent: the preview changed (now buffer %s).'" % preview, field)
            self.assertEqual((poh(program), poh(preview)), (555, was))
        finally:
            self.driver.switch_to.window(second)
            self.driver.close()
            self.driver.switch_to.window(first)
        put(self.session, "$screen/@items/S1/$preset/@items/%s/$layer/@items/3/position/@props/posH" % program, on_air)

    def test_n_what_the_editor_says_of_its_numbers(self):
        """The preview's layer chosen is outlined on the preview only; a value
        between the device's steps is said as the one it took; opposite crops
        that leave nothing are refused; timings read as parts of the take;
        TAKE keeps its width while it reads TAKING…."""
        # A page of its own (an earlier test left the same address open).
        self.driver.get("about:blank")
        self.open_screen()
        self.tbar_to(65535 if self.side()[0] == "B" else 0)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-screens').dataset.previewLocked === 'false'", PAGE)
        _, preview = self.side()
        index = "0,%d,3" % "ABC".index(preview)
        self.select_layer_3()
        self.wait_css(PAGE + " .op-preview .op-rect.op-selected[data-id='3']")
        self.assertEqual(self.js("return document.querySelectorAll(arguments[0] + ' .op-program .op-selected').length", PAGE), 0)
        # Opacity 50.5 %: the device holds 129 of 256 (50.4 %), and says so.
        self.type_in("opacity/@props/opacity", "50.5")
        wait_qvp_at(self.device, index, "PRalp", "129")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]", self.field("opacity/@props/opacity"),
                     "Opacity set to 50.4 %, the nearest the device takes (steps of 0.39 %).")
        take_up = PAGE + " .op-controls .op-field[data-path$='takeUpTime']"
        type_over(self.driver, take_up + " input", "0.15")
        wait_qvp_at(self.device, "0", "SGtup", "2")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]", take_up,
                     "Take up set to 0.2 s, the nearest the device takes (steps of 0.1 s).")
        # Top 100 % with bottom 60 %: nothing left of the source.
        self.type_in("cropping/classic/@props/bottom", "60")
        wait_qvp_at(self.device, index, "PRcpb", "39321")
        self.type_in("cropping/classic/@props/top", "100")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]", self.field("cropping/classic/@props/top"),
                     "Top 100 % was not sent: nothing would be left of the picture's height: top 100 % and bottom 60 % crop 160 % of 100 %.")
        self.assertEqual(qvp_now(self.session, index, "PRcpt"), "0")
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' .op-unit').textContent", self.field("timing/@props/ratio")), "% of take")
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' input').value", self.field("timing/@props/ratio")), "50")
        self.screenshot("screens-editor-numbers", show=self.field("cropping/classic/@props/top"))
        self.device.send("%s,0PRcpb" % index)
        self.device.send("%s,256PRalp" % index)
        self.device.send("0,10SGtup")
        wait_qvp_at(self.device, "0", "SGtup", "10")
        # TAKE as wide while it reads TAKING…: nothing after it moves.
        take = PAGE + " button[data-cmd='take']"
        width = self.js("return document.querySelector(arguments[0]).getBoundingClientRect().width", take)
        self.js("const b = document.querySelector(arguments[0]); b.textContent = 'TAKING…'; b.classList.add('op-busy');", take)
        self.assertEqual(self.js("return document.querySelector(arguments[0]).getBoundingClientRect().width", take), width)
        self.js("const b = document.querySelector(arguments[0]); b.textContent = 'TAKE'; b.classList.remove('op-busy');", take)

    def test_o_a_countdown_layer_shows_its_time_and_names_fit(self):
        """A still slot showing a timer, on a preview layer: the drawing shows
        the device's picture of the timer, renewed as it runs, and every
        name on the drawings stays inside its box."""
        put(self.session, "$timer/@items/TIMER_1/control/@props/type", "COUNTDOWN")
        put(self.session, "$still/@items/4/control/@props/timer", "TIMER_1")
        put(self.session, "$still/@items/4/control/@props/mode", "TIMER")
        put(self.session, "$still/@items/4/control/@props/label", "Countdown")
        # A page of its own (an earlier test left the same address open).
        self.driver.get("about:blank")
        self.open_screen()
        _, preview = self.side()
        put(self.session, "$timer/@items/TIMER_1/control/@props/countdownDuration", 600)
        put(self.session, "$timer/@items/TIMER_1/control/@props/xStart", False)
        put(self.session, "$timer/@items/TIMER_1/control/@props/xStart", True)
        self.choose_source(3, "STILL_4")
        wait_qvp_at(self.device, "0,%d,3" % "ABC".index(preview), "PRinp", "36")
        image = self.content("preview", "3") + " .op-picture-timer image"
        self.wait_js("const i = document.querySelector(arguments[0]); return i !== null && i.getAttribute('href').includes('TimerThumbnails/TIMER_1.png')", image)
        first = self.js("return document.querySelector(arguments[0]).getAttribute('href')", image)
        self.wait_js("const i = document.querySelector(arguments[0]); return i !== null && i.getAttribute('href') !== arguments[1]", image, first, timeout=10)
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-preview .op-label text')].some(t => t.textContent.startsWith('Layer 3 · Still 4'))", PAGE)
        over = self.js("""return [...document.querySelectorAll(arguments[0] + ' .op-label')].filter((g) => {
            const box = g.querySelector('rect'), text = g.querySelector('text');
            const room = Number(box.getAttribute('width')) - 2 * (Number(text.getAttribute('x')) - Number(box.getAttribute('x')));
            const drawn = text.hasAttribute('textLength') ? Number(text.getAttribute('textLength')) : text.getComputedTextLength();
            return drawn > room + 0.5; }).map((g) => g.textContent)""", PAGE)
        self.assertEqual(over, [])
        self.screenshot("screens-countdown-layer")
        self.choose_source(3, "COLOR")
        put(self.session, "$still/@items/4/control/@props/mode", "NONE")
        put(self.session, "$timer/@items/TIMER_1/control/@props/xStop", False)
        put(self.session, "$timer/@items/TIMER_1/control/@props/xStop", True)

    def test_p_a_load_reads_in_few_requests(self):
        # A fresh load: the screen shown is drawn before the list's screens are
        # read (on a slow link each request waits its turn: the count is the time).
        self.driver.get("about:blank")
        self.open_screen()
        self.wait_css(PAGE + " .op-tally-item[data-input='IN_1']")
        names = self.js("return performance.getEntriesByType('resource').map((e) => e.name)")
        others = [i for i, n in enumerate(names) if re.search(r"%24screen%2F%40items%2F(?!S1%2F)[^%]+%2Fstatus$", n)]
        drawn = names[:others[0]] if others else names
        # The other pages' entries the frame reads in the background are not the drawing's.
        drawn = [n for n in drawn if not re.search(r"/pages/(?!screens/)[^/]+/page\.js$", n)]
        # The screen read whole, its layers and buffers with it, and the
        # stills whole: no read of a layer, none a round of its own (a read
        # may name several paths: the page's first reads are one).
        reads = [n for n in drawn if "/api/get?" in n]
        paths = [p for n in reads for p in read_paths(n)]
        self.assertIn("DeviceObject/$screen/@items/S1", paths)
        self.assertEqual([p for p in paths if p.startswith("DeviceObject/$screen/@items/S1/")], [])
        self.assertIn("DeviceObject/$still", paths)
        self.assertLessEqual(len(reads), 12, reads)
        self.assertLessEqual(len(drawn), 40, drawn)
        # Once the list is read (it said so meanwhile), all the load read.
        self.wait_js("return !document.querySelector(arguments[0] + \" [data-role='listing']\")", PAGE)
        names = self.js("return performance.getEntriesByType('resource').map((e) => e.name)")
        reads = [n for n in names if "/api/get?" in n]
        # One read for every output and one for every input, not one an item
        # (a whole screen is 550 KB: the 48 screens' states stay one each).
        self.assertEqual([n for n in reads if "%24output%2F%40items%2F" in n], [])
        self.assertEqual([n for n in reads if "%24input%2F%40items%2F" in n], [])
        self.assertLessEqual(len(reads), 80, reads)
        self.assertLessEqual(len(names), 110, names)

    def window_size(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def drag_layer_2(self, dx, dy):
        """Layer 2 of the preview, 640 x 360 px at the screen's middle, dragged on
        the drawing: the path of its position's leaves, once its place is said."""
        preview = self.buffers()[1]
        layer = "$screen/@items/S1/$preset/@items/%s/$layer/@items/2/position/@props/" % preview
        for name, value in (("sizeH", 640), ("sizeV", 360), ("posH", 960), ("posV", 540)):
            put(self.session, layer + name, value)
        # Drawn where it was put (whatever its anchor), else the pointer may
        # land on what lies at its old place.
        self.wait_js("const r = document.querySelector(arguments[0] + \" .op-preview .op-rect[data-id='2'] rect\");"
                     "const [x, y, w, h] = ['x', 'y', 'width', 'height'].map((a) => Number(r.getAttribute(a)));"
                     "const at = (p, s, m) => [0, 0.5, 1].some((f) => p + s * f === m);"
                     "return w === 640 && h === 360 && at(x, w, 960) && at(y, h, 540)", PAGE)
        self.js("document.querySelector(arguments[0] + ' .op-message').textContent = ''", PAGE)
        drag(self.driver, PAGE + " .op-preview .op-rect[data-id='2'] rect", dx, dy)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Layer 2 placed')", PAGE)
        return layer

    def test_q_controls_grow_on_a_very_large_screen(self):
        # At 3840 x 2160 the controls grow with the window as the drawings
        # do; a drag still places the layer, and the side list still ends
        # inside the window. At 1280 x 720 they keep their size.
        self.addCleanup(self.window_size, 1280, 800)
        fonts = {}
        for width, height in ((3840, 2160), (1280, 720)):
            self.window_size(width, height)
            self.open_screen()
            self.wait_js("return innerWidth === arguments[0]", width)
            take = PAGE + " button[data-cmd='take']"
            fonts[width] = self.js("return parseFloat(getComputedStyle(document.querySelector(arguments[0])).fontSize)", take)
            self.assertLessEqual(self.js("return document.documentElement.scrollWidth"), width)
            # The skip link stays out of sight until it has the focus.
            self.assertLessEqual(self.js("return document.querySelector('.skip-link').getBoundingClientRect().bottom"), 0)
            side = self.js("return document.querySelector(arguments[0] + ' .op-side').getBoundingClientRect().bottom", PAGE)
            self.assertLessEqual(side, height)
            layer = self.drag_layer_2(60, 30)
            said = self.js("return document.querySelector(arguments[0] + ' .op-message').textContent", PAGE)
            placed = int(re.match(r"Layer 2 placed at (\d+), ", said).group(1))
            self.assertGreater(placed, 960 + 30)
            wait_until(lambda: get(self.session, layer + "posH") == placed, 30, "layer 2 placed on the device")
            self.screenshot("screens-%dx%d" % (width, height))
        self.assertGreaterEqual(fonts[3840], 1.4 * fonts[1280])
        self.assertGreaterEqual(fonts[1280], 12)
        self.assertLessEqual(fonts[1280], 14)

    def test_r_copy_from_program_asks_first_and_says_it(self):
        self.open_screen()
        program, preview = self.side()
        # Each transition control says on hover what it does.
        helps = self.js("return ['take', 'xCut', 'xStepBack', 'xCopyProgramToPreview'].map((c) =>"
                        " document.querySelector(arguments[0] + \" button[data-cmd='\" + c + \"']\").title)", PAGE)
        self.assertEqual(len(set(helps)), 4, helps)
        self.assertTrue(all(len(h) > 20 for h in helps), helps)
        base = "$screen/@items/S1/$preset/@items/%s/$layer/@items/1/source/@props/inputNum"
        put(self.session, base % program, "LIVE_1")
        put(self.session, base % preview, "LIVE_7")
        self.wait_js("return document.querySelector(arguments[0] + \" select.op-source[data-layer='1']\").value === 'LIVE_7'", PAGE)
        self.js("window.__asked = []; window.__yes = false; window.confirm = (q) => { window.__asked.push(q); return window.__yes; };"
                "window.__sent = []; const f = window.fetch;"
                "window.fetch = (u, o) => { window.__sent.push(String(o && o.body || '')); return f(u, o); };")
        # A layer's place said, then the copy's answer: the layer moved
        # elsewhere takes the first message away, never what was said since.
        layer = self.drag_layer_2(40, 20)
        self.click_css(PAGE + " button[data-cmd='xCopyProgramToPreview']")
        nothing = "Nothing copied: the preview (buffer %s) keeps what it holds." % preview
        self.wait_text(PAGE + " .op-message", nothing)
        rect = PAGE + " .op-preview .op-rect[data-id='2'] rect"
        x = self.js("return document.querySelector(arguments[0]).getAttribute('x')", rect)
        put(self.session, layer + "posH", get(self.session, layer + "posH") + 100)
        self.wait_js("return document.querySelector(arguments[0]).getAttribute('x') !== arguments[1]", rect, x)
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' .op-message').textContent", PAGE), nothing)
        self.assertEqual(self.js("return window.__asked"),
                         ["Copy the program (buffer %s) to the preview (buffer %s)? What the preview holds is replaced." % (program, preview)])
        self.assertEqual([b for b in self.js("return window.__sent") if "xCopyProgramToPreview" in b], [])
        self.assertEqual(qvp_now(self.session, "0,%d,1" % "ABC".index(preview), "PRinp"), "7")
        self.js("window.__yes = true;")
        self.click_css(PAGE + " button[data-cmd='xCopyProgramToPreview']")
        wait_qvp_at(self.device, "0,%d,1" % "ABC".index(preview), "PRinp", "1")
        self.wait_text(PAGE + " .op-message", "The program (buffer %s) copied to the preview (buffer %s)." % (program, preview))
        self.screenshot("screens-copied-from-program", show=PAGE + " .op-message")

    def test_s_a_layer_name_never_covers_a_pictures_text(self):
        # Input 1 over the whole screen, a small layer of input 2 on its name.
        for n, label in ((1, "Camera 1"), (2, "Lectern")):
            put(self.session, "$input/@items/IN_%d/control/@props/label" % n, label)
            self.addCleanup(put, self.session, "$input/@items/IN_%d/control/@props/label" % n, "")
        for buffer in ("A", "B"):
            place_layer(self.session, 1, buffer, 1, 960, 540, 1920, 1080, "LIVE_1")
            place_layer(self.session, 1, buffer, 2, 1500, 250, 640, 360, "LIVE_2")
            place_layer(self.session, 1, buffer, 3, 240, 950, 320, 180, "LIVE_2")
        self.window_size(1280, 720)
        self.addCleanup(self.window_size, 1280, 800)
        self.driver.get("about:blank")
        self.open_screen()
        self.wait_js("return document.querySelectorAll(arguments[0] + ' .op-program .op-label').length === 3", PAGE)
        # Where a name covers another layer's text, it covers it within its own layer (whose picture hides that text).
        over = self.js("""const box = (e) => { const b = e.getBoundingClientRect(); return { l: b.left, t: b.top, r: b.right, b: b.bottom }; };
            const meet = (a, b) => ({ l: Math.max(a.l, b.l), t: Math.max(a.t, b.t), r: Math.min(a.r, b.r), b: Math.min(a.b, b.b) });
            const out = [];
            for (const side of ['program', 'preview']) {
              const root = document.querySelector(arguments[0] + ' .op-' + side);
              for (const label of root.querySelectorAll('.op-label')) {
                const id = label.dataset.id, name = box(label.querySelector('rect'));
                const own = box(root.querySelector(`.op-rect[data-id="${id}"] rect`));
                for (const text of root.querySelectorAll(`.op-content:not([data-id="${id}"]) text`)) {
                  const m = meet(name, box(text));
                  if (m.r - m.l < 0.5 || m.b - m.t < 0.5) continue;
                  if (m.l < own.l - 0.5 || m.r > own.r + 0.5 || m.t < own.t - 0.5 || m.b > own.b + 0.5) out.push([side, label.textContent, text.textContent]);
                }
              }
            }
            return out;""", PAGE)
        self.assertEqual(over, [])
        # The whole name on hover.
        self.assertEqual(self.js("return document.querySelector(arguments[0] + \" .op-program .op-rect[data-id='3'] title\").textContent", PAGE),
                         "Layer 3 · Input 2 · Lectern")
        self.screenshot("screens-names-off-the-pictures-text")

    NOTE = "The start-up mode is set on the Configuration page."

    def note_says(self, text):
        note = PAGE + " [data-role='startupNote']"
        self.wait_js("return !document.querySelector(arguments[0]).hidden", note, timeout=START_TIMEOUT)
        self.assertEqual(self.js("return document.querySelector(arguments[0]).textContent", note), text + " " + self.NOTE)
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' a').getAttribute('href')", note), "#/config")

    def on_air_again(self):
        """A source taken to program: no note."""
        self.wait_css(PAGE + " select.op-source[data-layer='1']")
        self.choose_source(1, "LIVE_1")
        self.click_css(PAGE + " button[data-cmd='take']")
        self.wait_js("return document.querySelector(arguments[0]).hidden", PAGE + " [data-role='startupNote']")

    def wait_on_air(self, program):
        """Waits until the device has taken: `program`, the buffer on air before, is the preview now."""
        wait_qvp_at(self.device, "0", "SGsta", "1" if program == "A" else "0")

    def test_t_a_take_goes_at_once_beside_a_write_held(self):
        """A write held on its way (a layer's source; the take time), then
        TAKE: the TAKE reaches the device at once, never behind it. The
        layer's edit, which would land on the program once taken, is called
        off and said so; the take time, let go once it is 12 s late, is
        refused by the web server and said not done, in words that say
        nothing of a lost link while the link's lights are green."""
        self.driver.get("about:blank")
        self.open_screen()
        line = PAGE + " .op-main > .op-message"
        take_up = PAGE + " .op-controls .op-field[data-path$='takeUpTime']"
        layer = "$layer/@items/2/source/@props/inputNum"
        for held_text, hold in ((layer, lambda: self.choose_source(2, "LIVE_3")),
                                ("takeUpTime", lambda: type_over(self.driver, take_up + " input", "0.5"))):
            with self.subTest(held=held_text):
                program, preview = self.side()
                before = qvp_at(self.device, "0,%d,2" % "AB".index(preview), "PRinp")
                time_before = get(self.session, "$screenGroup/@items/S1/control/@props/takeUpTime")
                held = self.hold_requests("*/api/replace*", held_text)
                hold()
                held.wait()
                self.click_css(PAGE + " button[data-cmd='take']")
                self.wait_on_air(program)
                if held_text == layer:
                    # Called off: the layer of the old preview, on air now, keeps its source.
                    self.wait_said(line, "Layer 2's source was called off: a TAKE or CUT went before it was answered, "
                                   "so it may not have been done. The page shows what the device holds.")
                    self.assertEqual(qvp_at(self.device, "0,%d,2" % "AB".index(preview), "PRinp"), before)
                else:
                    # Let go once its stamp of the link is 12 s old: refused, never run.
                    beat = int(held.headers()["X-Beat"])
                    wait_until(lambda: time.time() * 1000 - beat >= 12000, 60, "the take time held 12 s")
                    held.let()
                    said = self.wait_said(take_up + " .op-field-said", "Take up 0.5 s was not done: it reached the web server too late "
                                          "to be run (", start=True)
                    self.assertRegex(said[-1], r"\((1[1-9]|[2-9]\d) s on its way\)\. Nothing was changed\.$")
                    self.assertEqual(get(self.session, "$screenGroup/@items/S1/control/@props/takeUpTime"), time_before)
                    self.assertEqual(self.js("return [document.getElementById('connection').dataset.state,"
                                             " document.getElementById('frame-down').hidden]"), ["up", True])
                    self.screenshot("screens-write-too-late", show=take_up)
                self.assertNotIn("TAKE: waiting for the device…", self.said(line))
                held.close()

    def test_t_b_a_refusal_names_its_action_is_announced_and_goes_when_answered(self):
        """A layer's source refused by the device (its error frame): said
        naming the layer's source, in plain words, as an alert inside the
        line's polite live region, its × named. A CUT asked while a TAKE has
        no answer is refused; a TAKE that could not reach the web server
        says so, and what they said goes once a CUT and a TAKE go through;
        the layer's refusal goes once its source is set."""
        self.driver.get("about:blank")
        self.open_screen()
        line = PAGE + " .op-main > .op-message"
        program, _ = self.side()
        menu = PAGE + " select.op-source[data-layer='2']"
        kept = self.js("return document.querySelector(arguments[0]).value", menu)
        held = self.hold_requests("*/api/replace*", "$layer/@items/2/source/@props/inputNum")
        self.choose_source(2, "LIVE_3")
        held.wait()
        held.refuse(400, b'{"error": [{"code": "E13", "message": "value out of range"}]}')
        refused = "Layer 2's source was refused by the device: the value is not one it takes."
        self.wait_said(line, refused)
        # The menu shows the source the device kept, not the one refused.
        self.wait_js("return document.querySelector(arguments[0]).value === arguments[1]", menu, kept)
        self.assertEqual(self.accessible(line), [{"role": "status", "name": "", "live": "polite", "atomic": False, "ignored": False}])
        [alert] = self.accessible(line + " > .op-said")
        self.assertEqual((alert["role"], alert["live"]), ("alert", "assertive"))
        self.assertEqual([b["name"] for b in self.accessible(line + " .op-dismiss")], ["Take it off the line"])
        held.close()
        # A TAKE that does not reach the web server, then a CUT and a TAKE that do.
        failing = self.hold_requests("*/api/replace*", "xTake")
        self.click_css(PAGE + " button[data-cmd='take']")
        failing.wait()
        # A CUT while that TAKE has no answer: refused and said, never sent late.
        self.click_css(PAGE + " button[data-cmd='xCut']")
        self.wait_said(line, "CUT was not sent: a TAKE or CUT asked before it has had no answer yet.")
        # A second TAKE meanwhile: said on the line too, not only on the button.
        self.click_css(PAGE + " button[data-cmd='take']")
        self.wait_said(line, "TAKE was not sent: the TAKE asked before it has had no answer yet.")
        self.assertEqual(self.js("return document.querySelector(arguments[0] + \" button[data-cmd='take']\").textContent", PAGE), "TAKING…")
        self.screenshot("screens-second-take", show=line)
        self.assertEqual(qvp_now(self.session, "0", "SGsta"), "1" if program == "B" else "0")
        failing.fail()
        self.wait_said(line, "TAKE was not done: it did not reach the web server.")
        self.screenshot("screens-failures-named", show=line)
        failing.close()
        on_air, _ = self.side()
        self.assertEqual(on_air, program)
        self.click_css(PAGE + " button[data-cmd='xCut']")
        # The cut drawn: the layers are those of the new preview, on air before.
        self.wait_js("return document.querySelector(arguments[0] + ' .op-layers').dataset.buffer === arguments[1]", PAGE, on_air)
        self.assertIn("TAKE was not done: it did not reach the web server.", self.said(line))
        self.click_css(PAGE + " button[data-cmd='take']")
        after = "B" if on_air == "A" else "A"
        self.wait_on_air(after)
        self.wait_js("return !document.querySelector(arguments[0]).textContent.includes('TAKE')", line)
        self.assertEqual(self.said(line), [refused])
        self.wait_js("return document.querySelector(arguments[0] + \" button[data-cmd='take']\").getAttribute('aria-busy') === 'false'", PAGE)
        # The layer's source set on the new preview, once drawn (a menu of the
        # buffer just taken is refused as on program): its refusal is answered.
        self.wait_js("return document.querySelector(arguments[0] + ' .op-layers').dataset.buffer === arguments[1]", PAGE, after)
        self.choose_source(2, "LIVE_4")
        self.wait_js("return document.querySelector(arguments[0]).textContent === ''", line)

    def test_u_an_outline_off_the_screen_is_cut_at_its_edge(self):
        """A layer placed mostly past the screen's right edge: its outline
        is drawn on the screen only, not over the drawing's margin."""
        self.open_screen()
        _, preview = self.buffers()
        layer = "$screen/@items/S1/$preset/@items/%s/$layer/@items/3/position/@props/" % preview
        for leaf, value in (("sizeH", 560), ("posH", 2000)):
            self.addCleanup(put, self.session, layer + leaf, get(self.session, layer + leaf))
            put(self.session, layer + leaf, value)
        outline = PAGE + " .op-preview .op-rect[data-id='3'] .op-rect-outline"
        # Drawn there: more than half of it past the right edge.
        self.wait_js("const r = document.querySelector(arguments[0]);"
                     " return parseFloat(r.getAttribute('x')) + parseFloat(r.getAttribute('width')) / 2 > 1920", outline)
        # What the pointer finds in the margin right of the screen, beside the layer.
        hit = self.js("""const svg = document.querySelector(arguments[0] + ' .op-preview svg.op-canvas');
            const frame = svg.querySelector('.op-canvas-frame').getBoundingClientRect();
            const box = document.querySelector(arguments[1]).getBoundingClientRect();
            const x = (frame.right + svg.getBoundingClientRect().right) / 2, y = box.top + box.height / 2;
            if (box.right <= x) return 'the outline does not reach the margin';
            const at = document.elementFromPoint(x, y);
            return at && at.closest('.op-rect') ? 'the outline' : 'not the outline';""", PAGE, outline)
        self.assertEqual(hit, "not the outline")
        self.screenshot("screens-outline-off-the-screen", show=PAGE + " .op-pgm-pvw")

    def test_zz_a_restart_that_empties_the_program_is_said(self):
        note = PAGE + " [data-role='startupNote']"
        self.driver.get("about:blank")
        self.open_screen()
        self.assertTrue(self.js("return document.querySelector(arguments[0]).hidden", note))
        self.assertEqual(get(self.session, "masterPresetBank/control/startup/@props/mode"), "BLANK")
        program = self.buffers()[0]
        self.assertEqual(qvp_at(self.device, "0,%d,2" % "ABC".index(program), "PRinp"), "2")
        self.device.reboot()
        self.note_says('The device restarted with the start-up mode "Blank": the screens started empty and the program went black.')
        self.screenshot("screens-emptied-by-restart")
        # A window opened afterwards says why too.
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("window")
        try:
            self.open_screen()
            self.note_says('The program is black: the device starts the screens empty (its start-up mode is "Blank").')
            self.screenshot("screens-black-in-a-later-window")
        finally:
            self.driver.close()
            self.driver.switch_to.window(first)
        self.on_air_again()

    def test_zz_b_the_window_that_restarted_the_device_says_it_on_screens(self):
        self.driver.get("about:blank")
        self.open("#/config")
        self.wait_js("return document.getElementById('page-config').dataset.ready === 'true'")
        self.click_css("button[data-action='reboot']")
        self.click_css("button[data-confirm='reboot']")
        self.assertEqual(restarted(self.device), 1)
        self.wait_text("[data-status='power']", "The device is back.", timeout=START_TIMEOUT)
        self.click_css("#frame-nav a[data-page='screens']")
        self.wait_css(PAGE + "[data-ready='true']")
        self.note_says('The program is black: the device starts the screens empty (its start-up mode is "Blank").')
        self.on_air_again()

    def test_zz_c_an_empty_start_up_master_preset_is_said(self):
        put(self.session, "masterPresetBank/control/startup/@props/mode", "DEFAULT_MASTERMEM")
        put(self.session, "masterPresetBank/control/startup/@props/bankSlot", 5)
        self.addCleanup(put, self.session, "masterPresetBank/control/startup/@props/bankSlot", 1)
        self.addCleanup(put, self.session, "masterPresetBank/control/startup/@props/mode", "BLANK")
        self.assertIs(get(self.session, "masterPresetBank/$bank/@items/5/status/@props/isValid"), False)
        self.driver.get("about:blank")
        self.open_screen()
        self.assertTrue(self.js("return document.querySelector(arguments[0]).hidden", PAGE + " [data-role='startupNote']"))
        self.device.reboot()
        self.note_says('The device restarted with the start-up mode "The default master preset": master preset 5 is empty, '
                       'so the screens started empty and the program went black.')
        self.screenshot("screens-emptied-by-an-empty-master-preset")
        self.on_air_again()

    def test_zz_d_a_later_window_names_the_mode_the_device_started_with(self):
        """Restarted under the default master preset (slot 5 empty), the mode
        then set to "Blank": a window opened afterwards names the mode the
        device started with, not "Blank"."""
        put(self.session, "masterPresetBank/control/startup/@props/mode", "DEFAULT_MASTERMEM")
        put(self.session, "masterPresetBank/control/startup/@props/bankSlot", 5)
        self.addCleanup(put, self.session, "masterPresetBank/control/startup/@props/bankSlot", 1)
        self.addCleanup(put, self.session, "masterPresetBank/control/startup/@props/mode", "BLANK")
        self.driver.get("about:blank")
        self.open_screen()
        # The window has read the start-up mode (a person's window has, long before a restart).
        self.wait_js("return performance.getEntriesByType('resource').some((e) => e.name.includes('/api/get?')"
                     " && new URL(e.name).searchParams.getAll('path').includes('DeviceObject/masterPresetBank/control/startup/@props')"
                     " && e.responseStatus === 200)")
        self.device.reboot()
        self.note_says('The device restarted with the start-up mode "The default master preset": master preset 5 is empty, '
                       'so the screens started empty and the program went black.')
        # Another client sets "Blank"; this window sees it and keeps what the device started with
        # (a record of an earlier test's start is not it).
        self.js("localStorage.removeItem('drx-startup-changed')")
        put(self.session, "masterPresetBank/control/startup/@props/mode", "BLANK")
        self.wait_js("const kept = JSON.parse(localStorage.getItem('drx-startup-changed') || 'null');"
                     " return kept && kept.from.mode === 'DEFAULT_MASTERMEM' && kept.from.slot === 5",
                     what=lambda: "kept: %r" % self.js("return localStorage.getItem('drx-startup-changed')"))
        first = self.driver.current_window_handle
        self.driver.switch_to.new_window("window")
        try:
            self.open_screen()
            self.note_says('The program is black: the device started the screens with master preset 5, which was empty '
                           '(its start-up mode was "The default master preset"; it is "Blank" now).')
            self.screenshot("screens-black-in-a-later-window-after-a-mode-change")
        finally:
            self.driver.close()
            self.driver.switch_to.window(first)
        self.on_air_again()


if __name__ == "__main__":
    main()
