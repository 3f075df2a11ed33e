"""The Multiviewer page against the real draxim: widget 3's source changed
in the page and read on QVP (the widget then shows the input's test card), a
widget dragged on the drawing, and QVP changes shown in the page. The
widgets' names stay on their widgets, none over a widget beside it."""

import re

from operator_setup import drag, qvp_at, type_over, wait_qvp_at
from webui import HeldRequests, WebTestCase, main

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

    def test_a_names_stay_on_their_widgets(self):
        # The default layout: 24 widgets side by side, their names longer than they are wide.
        self.open_page()
        self.wait_js("return document.querySelectorAll(arguments[0] + ' .op-label').length === 24", PAGE)
        over = self.js("""const box = (e) => { const b = e.getBoundingClientRect(); return { l: b.left, t: b.top, r: b.right, b: b.bottom }; };
            const out = [];
            for (const label of document.querySelectorAll(arguments[0] + ' .op-label')) {
              const name = box(label.querySelector('rect'));
              for (const rect of document.querySelectorAll(arguments[0] + ` .op-rect:not([data-id="${label.dataset.id}"]) rect.op-rect-outline`)) {
                const o = box(rect);
                if (Math.min(name.r, o.r) - Math.max(name.l, o.l) > 0.5 && Math.min(name.b, o.b) - Math.max(name.t, o.t) > 0.5)
                  out.push([label.textContent, rect.parentElement.dataset.id]);
              }
            }
            return out;""", PAGE)
        self.assertEqual(over, [])
        # A name too long for its widget keeps the widget's number and
        # source whole: what its label shows goes first ("7 · empty", not
        # "7 · empty · labe…").
        names = self.js("return [...document.querySelectorAll(arguments[0] + ' .op-label text')].map(t => t.textContent)", PAGE)
        self.assertIn("· empty", " ".join(names))
        self.assertEqual([n for n in names if re.search(r"· empty ·.*…$", n)], [])
        self.screenshot("multiviewer-names-on-their-widgets")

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

    def field(self, leaf):
        return PAGE + " .op-editor .op-field[data-path$='control/@props/%s']" % leaf

    def note(self, leaf):
        return self.js("return document.querySelector(arguments[0] + ' .op-field-note').textContent", self.field(leaf))

    def test_c_a_place_off_the_canvas_is_refused_at_its_field(self):
        """Widget 4 moved or widened past the 1920 px canvas: refused at its
        field, the drawing stays where the device shows it; a note goes once
        its field's value changes."""
        self.device.send("0,3,960MVwph")
        self.device.send("0,3,320MVwsh")
        wait_qvp_at(self.device, "0,3", "MVwsh", "320")
        self.open_page()
        self.choose_widget("3")
        rect = PAGE + " .op-rect[data-id='3'] rect"
        type_over(self.driver, self.field("posH") + " input", "1800")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]", self.field("posH"),
                     "Position H 1800 px was not sent: off the canvas: Position H 1800 px and width 320 px end at 2120 px;"
                     " the canvas is 1920 px wide.")
        type_over(self.driver, self.field("sizeH") + " input", "2000")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]", self.field("sizeH"),
                     "Width 2000 px was not sent: off the canvas: Position H 960 px and width 2000 px end at 2960 px;"
                     " the canvas is 1920 px wide.")
        self.assertEqual((qvp_at(self.device, "0,3", "MVwph"), qvp_at(self.device, "0,3", "MVwsh")), ("960", "320"))
        self.assertEqual(self.js("return [document.querySelector(arguments[0]).getAttribute('x'), document.querySelector(arguments[0]).getAttribute('width')]", rect),
                         ["960", "320"])
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' input').value", self.field("posH")), "960")
        self.screenshot("multiviewer-off-canvas-refused", show=self.field("posH"))
        # A good width: taken, its note goes, and so does Position H's (its
        # field shows the device's 960 px: the refused 1800 is past).
        type_over(self.driver, self.field("sizeH") + " input", "900")
        wait_qvp_at(self.device, "0,3", "MVwsh", "900")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === ''", self.field("sizeH"))
        self.wait_js("return document.querySelector(arguments[0]).getAttribute('width') === '900'", rect)
        self.assertEqual(self.note("posH"), "")
        self.assertIsNone(self.js("return document.querySelector(arguments[0] + ' .op-failing')", self.field("posH")))
        self.device.send("0,3,1000MVwph")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === ''"
                     " && !document.querySelector(arguments[0] + ' .op-failing')", self.field("posH"))
        self.wait_js("return document.querySelector(arguments[0]).getAttribute('x') === '1000'", rect)
        # An out-of-range entry's note goes with a good edit of its field.
        type_over(self.driver, self.field("sizeV") + " input", "50")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent.startsWith('Height 50 was not sent: out of range')", self.field("sizeV"))
        type_over(self.driver, self.field("sizeV") + " input", "300")
        wait_qvp_at(self.device, "0,3", "MVwsv", "300")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === ''", self.field("sizeV"))
        # And with a later edit of another field: out of range at Position V,
        # then Height sent.
        type_over(self.driver, self.field("posV") + " input", "99999")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent.startsWith('Position V 99999 was not sent: out of range')", self.field("posV"))
        type_over(self.driver, self.field("sizeV") + " input", "280")
        wait_qvp_at(self.device, "0,3", "MVwsv", "280")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === ''", self.field("posV"))
        self.screenshot("multiviewer-notes-gone", show=self.field("posH"))
        self.device.send("0,3,960MVwph")
        self.device.send("0,3,320MVwsh")
        self.device.send("0,3,270MVwsv")


    def test_d_a_late_refusal_beside_a_later_edit(self):
        """Widget 4's Position H held and refused late while its Height is
        edited (that edit goes at once, beside the held one): the refusal
        is said at Position H, named, and stands beside Height's edits; a
        write failed as a broken link is said at its field through Height's
        edits, until a write of its own is answered."""
        self.device.send("0,3,960MVwph")
        self.device.send("0,3,300MVwsv")
        wait_qvp_at(self.device, "0,3", "MVwsv", "300")
        self.open_page()
        self.choose_widget("3")
        refused = "Position H 1000 px was refused by the web server: the request failed (HTTP 500)."
        held = HeldRequests(self.driver, "*/api/replace*", "control/@props/posH")
        try:
            type_over(self.driver, self.field("posH") + " input", "1000")
            held.wait()
            type_over(self.driver, self.field("sizeV") + " input", "280")
            held.refuse(500)
            wait_qvp_at(self.device, "0,3", "MVwsv", "280")
            self.wait_said(self.field("posH") + " .op-field-said", refused)
            self.assertEqual(self.note("sizeV"), "")
            type_over(self.driver, self.field("sizeV") + " input", "270")
            wait_qvp_at(self.device, "0,3", "MVwsv", "270")
            self.assertEqual(self.said(self.field("posH") + " .op-field-said"), [refused])
            self.assertEqual(self.js("return document.querySelector(arguments[0] + ' input').value", self.field("posH")), "960")
            self.screenshot("multiviewer-late-refusal", show=self.field("posH"))
            type_over(self.driver, self.field("posH") + " input", "1010")
            held.fail()
            self.wait_said(self.field("posH") + " .op-field-said", "Position H 1010 px was not done: it did not reach the web server.")
        finally:
            held.close()
        self.assertEqual(qvp_at(self.device, "0,3", "MVwph"), "960")
        type_over(self.driver, self.field("sizeV") + " input", "300")
        wait_qvp_at(self.device, "0,3", "MVwsv", "300")
        self.assertEqual(self.said(self.field("posH") + " .op-field-said"), ["Position H 1010 px was not done: it did not reach the web server."])
        type_over(self.driver, self.field("posH") + " input", "970")
        wait_qvp_at(self.device, "0,3", "MVwph", "970")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === ''", self.field("posH"))


if __name__ == "__main__":
    main()
