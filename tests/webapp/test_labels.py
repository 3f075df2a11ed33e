"""Source labels across pages and windows against the real draxim: an
input's and a still slot's label changed over QVP, from the Stills page and
from the Inputs page of other windows, while the Screens page's layer
editor, the Multiviewer page, the Stills page and the EDIDs page are open in
windows of their own: every menu, chip, drawing and list that names the
source follows at once, without a reload. The Screens page reads the still
slots' labels in one request, not one a slot."""

import re

from operator_setup import configure_screen, place_layer, wait_qvp_at
from webui import WebTestCase, main, read_paths

SCREENS = "#page-screens"
MTVW = "#page-multiviewer"
STILLS = "#page-stills"
EDIDS = "#page-edids"
INPUTS = "#page-inputs"


class TestSourceLabels(WebTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        configure_screen(cls.session, screen=1, outputs=("1",), layers=2)
        for buffer in ("A", "B"):
            place_layer(cls.session, 1, buffer, 1, 0, 0, 960, 540, "LIVE_2")
            place_layer(cls.session, 1, buffer, 2, 960, 0, 960, 540, "STILL_3")

    def wait_option(self, menu, value, text):
        """Waits until the option of Value in the select Menu reads Text."""
        self.wait_js("const s = document.querySelector(arguments[0]); const o = s && [...s.options].find(o => o.value === arguments[1]);"
                     " return !!o && o.textContent === arguments[2]", menu, value, text)

    def open_windows(self):
        """The Screens page with layer 1's editor, the Multiviewer page with
        widget 1 chosen, the Stills page and the EDIDs page, a window each."""
        windows = {}
        self.open("#/screens/S1")
        self.wait_css(SCREENS + "[data-ready='true']")
        self.click_css(SCREENS + " .op-layer-row[data-layer='1'] button")
        self.wait_css(SCREENS + " .op-editor select[data-path$='source/@props/inputNum']")
        windows["screens"] = self.driver.current_window_handle
        for name, fragment, page in (("multiviewer", "#/multiviewer", MTVW), ("stills", "#/stills", STILLS), ("edids", "#/edids", EDIDS)):
            self.driver.switch_to.new_window("window")
            windows[name] = self.driver.current_window_handle
            self.open(fragment)
            self.wait_css(page + "[data-ready='true']")
        self.driver.switch_to.window(windows["multiviewer"])
        self.js("const s = document.querySelector(arguments[0] + \" select[data-role='widget']\"); s.value = '0';"
                "s.dispatchEvent(new Event('change'));", MTVW)
        self.wait_css(MTVW + " select[data-role='source'][data-widget='0']")
        return windows

    def told_everywhere(self, windows, input_label, still_label):
        """Every window names input 2 and still slot 2 with these labels."""
        i2 = "Input 2 · " + input_label
        s2 = "Still 2 · " + still_label
        self.driver.switch_to.window(windows["screens"])
        editor = SCREENS + " .op-editor select[data-path$='source/@props/inputNum']"
        self.wait_option(editor, "LIVE_2", i2)
        self.wait_option(editor, "STILL_2", s2)
        self.wait_option(SCREENS + " select.op-source[data-layer='1']", "LIVE_2", i2)
        self.wait_option(SCREENS + " select.op-source[data-layer='1']", "STILL_2", s2)
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-preview .op-rect text')].some(t => t.textContent.includes(arguments[1]))",
                     SCREENS, i2)
        self.driver.switch_to.window(windows["multiviewer"])
        self.wait_option(MTVW + " select[data-role='source']", "STILL_2", s2)
        self.wait_js("const o = [...document.querySelector(arguments[0] + \" select[data-role='source']\").options].find(o => o.value === 'IN_2');"
                     " return o.textContent.startsWith(arguments[1])", MTVW, i2)
        self.wait_js("return [...document.querySelectorAll(arguments[0] + ' .op-chip')].some(c => c.textContent === arguments[1])", MTVW, i2)
        self.driver.switch_to.window(windows["stills"])
        self.wait_option(STILLS + " select[data-role='snapshotInput']", "IN_2", i2)
        self.driver.switch_to.window(windows["edids"])
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-input='IN_2'] td\").textContent === arguments[1]", EDIDS, i2)

    def test_a_labels_followed_in_every_window(self):
        windows = self.open_windows()
        try:
            # Over QVP: input 2 and still slot 2.
            self.device.send('1,"Lectern"INlab')
            self.device.send('1,"Logo"STlab')
            self.told_everywhere(windows, "Lectern", "Logo")
            self.driver.switch_to.window(windows["screens"])
            self.screenshot("labels-screens-editor", show=SCREENS + " .op-editor .op-field[data-path$='source/@props/inputNum']")
            self.driver.switch_to.window(windows["multiviewer"])
            self.screenshot("labels-multiviewer")
            self.driver.switch_to.window(windows["edids"])
            self.screenshot("labels-edids", show=EDIDS + " tr[data-input='IN_2']")

            # The still slot's label typed on the Stills page.
            self.driver.switch_to.window(windows["stills"])
            self.click_css(STILLS + " tr[data-slot='2']")
            field = STILLS + " .op-field[data-path$='$still/@items/2/control/@props/label'] input"
            self.wait_css(field)
            self.js("const f = document.querySelector(arguments[0]); f.value = 'Sponsor'; f.dispatchEvent(new Event('change'));", field)
            wait_qvp_at(self.device, "1", "STlab", '"Sponsor"')

            # The input's label typed on the Inputs page of a fifth window.
            self.driver.switch_to.new_window("window")
            windows["inputs"] = self.driver.current_window_handle
            self.open("#/inputs")
            self.wait_css(INPUTS + "[data-ready='true']")
            self.click_css(INPUTS + " tr[data-input='IN_2']")
            field = INPUTS + " .op-field[data-path$='IN_2/control/@props/label'] input"
            self.wait_css(field)
            self.js("const f = document.querySelector(arguments[0]); f.value = 'Pulpit'; f.dispatchEvent(new Event('change'));", field)
            wait_qvp_at(self.device, "1", "INlab", '"Pulpit"')
            self.told_everywhere(windows, "Pulpit", "Sponsor")
            self.driver.switch_to.window(windows["stills"])
            self.js("const s = document.querySelector(arguments[0]); s.value = 'IN_2'; s.dispatchEvent(new Event('change'));",
                    STILLS + " select[data-role='snapshotInput']")
            self.wait_js("return document.querySelector(arguments[0] + \" .op-thumb[data-input='IN_2'] b\").textContent === 'Input 2 · Pulpit'", STILLS)
            self.screenshot("labels-stills", show=STILLS + " select[data-role='snapshotInput']")
        finally:
            first = windows["screens"]
            for name, handle in windows.items():
                if handle != first:
                    self.driver.switch_to.window(handle)
                    self.driver.close()
            self.driver.switch_to.window(first)
            self.device.send('1,""INlab')
            self.device.send('1,""STlab')

    def test_b_screens_reads_labels_at_once(self):
        """Of a load of the Screens page: the still slots and library read
        whole, never slot by slot (the picture of layer 2's still slot too),
        and the labels of the screens in use only (one here, of 48)."""
        self.driver.get("about:blank")
        self.open("#/screens/S1")
        self.wait_css(SCREENS + "[data-ready='true']")
        entries = self.js("return performance.getEntriesByType('resource').map(e => e.name)")
        # Every request of the load is listed (the browser keeps 250).
        self.assertLess(len(entries), 250)
        # A read may name several paths (the page's first reads, and those read again once followed).
        paths = [p for e in entries if "/api/get?" in e for p in read_paths(e)]
        stills = [p for p in paths if p.startswith("DeviceObject/$still")]
        self.assertEqual(set(stills), {"DeviceObject/$still"})
        screens = [e for e in entries if re.search(r"\$screen/@items/[^/]+/control", e)]
        self.assertLessEqual(len(screens), 2, screens)

if __name__ == "__main__":
    main()
