"""The Multiviewer page against the real draxim: widget 3's source changed
in the page and read on QVP (the widget then shows the input's test card), a
widget dragged on the drawing, and QVP changes shown in the page."""

from operator_setup import drag, qvp_at, wait_qvp_at
from webui import WebTestCase, main

PAGE = "#page-multiviewer"


class TestMultiviewer(WebTestCase):
    def open_page(self):
        self.open("#/multiviewer")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " .op-rect[data-id='3']")

    def choose_widget(self, widget):
        self.js("const s = document.querySelector(arguments[0] + \" select[data-role='widget']\"); s.value = arguments[1];"
                "s.dispatchEvent(new Event('change'));", PAGE, widget)
        self.wait_css(PAGE + " select[data-role='source'][data-widget='%s']" % widget)

    def test_a_widget_source(self):
        self.open_page()
        self.screenshot("multiviewer-default")
        self.choose_widget("3")
        # IN_1 is value 73 of the multiviewer source list.
        self.js("const s = document.querySelector(arguments[0] + \" select[data-role='source']\"); s.value = 'IN_1';"
                "s.dispatchEvent(new Event('change'));", PAGE)
        wait_qvp_at(self.device, "0,3", "MVwsr", "73")
        self.wait_js("return [...document.querySelectorAll(arguments[0] + \" .op-rect[data-id='3'] text\")].some(t => t.textContent === '4 · Input 1')", PAGE)
        # The widget shows the input's test card, as a layer does.
        self.wait_js("return [...document.querySelectorAll(arguments[0] + \" .op-content[data-id='3'] .op-picture-input text\")]"
                     ".some(t => t.textContent === 'Input 1')", PAGE)
        # A QVP change of the same value: IN_2 (74).
        self.device.send("0,3,74MVwsr")
        self.wait_js("return document.querySelector(arguments[0] + \" select[data-role='source']\").value === 'IN_2'", PAGE)
        self.wait_js("return [...document.querySelectorAll(arguments[0] + \" .op-rect[data-id='3'] text\")].some(t => t.textContent === '4 · Input 2')", PAGE)
        self.screenshot("multiviewer-widget")

    def test_b_drag_widget(self):
        self.open_page()
        before = int(qvp_at(self.device, "0,5", "MVwph"))
        drag(self.driver, PAGE + " .op-rect[data-id='5'] rect", 0, 40)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Widget 6 placed')", PAGE)
        self.assertEqual(int(qvp_at(self.device, "0,5", "MVwph")), before)
        self.assertGreater(int(qvp_at(self.device, "0,5", "MVwpv")), 40)
        self.device.send("0,5,0MVwpv")
        self.wait_js("const r = document.querySelector(arguments[0] + \" .op-rect[data-id='5'] rect\"); return r.getAttribute('y') === '0'", PAGE)


if __name__ == "__main__":
    main()
