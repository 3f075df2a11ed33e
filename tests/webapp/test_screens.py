"""The Screens page against the real draxim: a source chosen for a preview
layer, TAKE, a layer dragged on the preview drawing and the T-bar, each read
back on QVP, and QVP changes shown in the page."""

from operator_setup import drag, configure_screen, place_layer, qvp_at, qvp_float, wait_qvp_at
from webui import WebTestCase, main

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

    def test_a_source_then_take(self):
        self.open_screen()
        self.assertEqual(qvp_at(self.device, "0", "SGsta"), "0")
        self.assertEqual(self.buffers(), ["A", "B"])
        # Input 1 on layer 1 of the preview (buffer B, index 1), chosen in the page.
        self.choose_source(1, "LIVE_1")
        wait_qvp_at(self.device, "0,1,1", "PRinp", "1")
        self.screenshot("screens-three-layers")
        self.click_css(PAGE + " button[data-cmd='xTake']")
        # The group flips: buffer B, which holds input 1, is on program.
        wait_qvp_at(self.device, "0", "SGsta", "1")
        self.assertEqual(qvp_at(self.device, "0,1,1", "PRinp"), "1")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-take-text').dataset.transition === 'AT_UP'", PAGE)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-program svg').dataset.buffer === 'B'", PAGE)
        self.assertEqual(self.buffers(), ["B", "A"])
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-program .op-rect text')]"
                     ".some(t => t.textContent === 'IN 1')", PAGE)
        self.wait_js("return document.querySelector(arguments[0] + \" .op-tally-item[data-input='IN_1']\").dataset.program === 'true'", PAGE)
        self.screenshot("screens-after-take")

    def test_b_drag_layer_on_preview(self):
        self.open_screen()
        program, preview = self.buffers()
        index = "0,%d,2" % "ABC".index(preview)
        before = qvp_float(qvp_at(self.device, index, "PRpoh"))
        drag(self.driver, PAGE + " .op-preview .op-rect[data-id='2'] rect", 60, 30)
        # The new position is written on release and read back on QVP.
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Layer 2 placed')", PAGE)
        after = qvp_float(qvp_at(self.device, index, "PRpoh"))
        self.assertGreater(after, before + 60)
        shown = self.js("return parseFloat(document.querySelector(arguments[0] + \" .op-editor input[data-path$='position/@props/posH']\").value)", PAGE)
        self.assertAlmostEqual(shown, after, delta=0.5)
        # A QVP change of the same value moves the rectangle back.
        self.device.send("%s,i%sPRpoh" % (index, "43f00000"))  # 480.0
        self.wait_js("const r = document.querySelector(arguments[0] + \" .op-preview .op-rect[data-id='2'] rect\");"
                     "return Math.abs(parseFloat(r.getAttribute('x')) - 160) < 0.5", PAGE)

    def test_c_tbar(self):
        self.open_screen()
        self.js("const t = document.querySelector(arguments[0] + ' input.op-tbar'); t.value = 30000;"
                "t.dispatchEvent(new Event('change'));", PAGE)
        wait_qvp_at(self.device, "0", "SGtba", "30000")
        self.device.send("0,12345SGtba")
        self.wait_js("return document.querySelector(arguments[0] + ' input.op-tbar').value === '12345'", PAGE)

    def test_d_qvp_source_change_shows(self):
        self.open_screen()
        program, preview = self.buffers()
        self.device.send("0,%d,1,3PRinp" % "ABC".index(preview))
        self.wait_js("return document.querySelector(arguments[0] + \" select.op-source[data-layer='1']\").value === 'LIVE_3'", PAGE)
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-preview .op-rect text')]"
                     ".some(t => t.textContent === 'IN 3')", PAGE)


if __name__ == "__main__":
    main()
