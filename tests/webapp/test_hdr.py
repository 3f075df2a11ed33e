"""The HDR page against the real draxim: an input's HDR mode chosen in the
page reads back on QVP and a QVP change shows in the page, for inputs,
outputs and still slots; an infoframe library slot edited and validated in
the page reads back on QVP, a capture from an input without an infoframe is
refused in words and changes nothing, and an erase clears the slot."""

import time

import filepages  # noqa: F401  (short session folders)
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

from webui import WebTestCase, main, wait_until

# ENUM_DYNAMIC_RANGE_MODE on QVP.
MODE = {"AUTO": "0", "SDR": "1", "HDR10": "2", "HLG": "3"}


class TestHdr(WebTestCase):
    def open_page(self, rest=""):
        self.driver.get("about:blank")
        self.open("#/hdr/" + rest)
        self.wait_js("return document.getElementById('page-hdr').dataset.ready === 'true'")

    def wait_qvp(self, line, code, answer):
        wait_until(lambda: self.device.ask(line, code) == answer or time.sleep(0.05), 30,
                   "%s answers %s" % (line, answer))

    def row_select(self, item, name):
        return Select(self.driver.find_element(
            By.CSS_SELECTOR, "#page-hdr tbody tr[data-item='%s'] select[name='%s']" % (item, name)))

    def test_stream_modes_both_ways(self):
        cases = [
            # tab, row, QVP read line, QVP code, answer prefix, QVP write prefix
            ("inputs", "IN_2", "1,0,INhcf", "INhcf", "INhcf1,0,", "1,0,"),
            ("outputs", "3", "2,OHcfg", "OHcfg", "OHcfg2,", "2,"),
            ("stills", "5", "4,SThcf", "SThcf", "SThcf4,", "4,"),
        ]
        for tab, item, read, code, answer, index in cases:
            with self.subTest(tab=tab):
                self.open_page(tab)
                self.wait_js("return document.querySelector('#page-hdr tbody').dataset.kind === arguments[0]", tab)
                mode = self.row_select(item, "hdr-mode")
                allowed = [o.get_attribute("value") for o in mode.options if o.is_enabled()]
                target = next(m for m in ("HLG", "HDR10", "AUTO") if m in allowed and m != "SDR")
                mode.select_by_value(target)
                self.wait_qvp(read, code, answer + MODE[target])
                self.device.qvp_write(index + MODE["SDR"] + code, code)
                self.wait_js("return document.querySelector(\"#page-hdr tbody tr[data-item='%s'] select[name='hdr-mode']\")"
                             ".value === 'SDR'" % item)
                self.assertTrue(self.js("return document.querySelector(\"#page-hdr tbody tr[data-item='%s'] "
                                        "td.applied\").textContent.length > 0" % item))
                if tab == "inputs":
                    self.screenshot("hdr")
        self.screenshot("hdr-stills")

    def test_infoframe_library(self):
        self.open_page("inputs")
        self.driver.find_element(By.CSS_SELECTOR, "#page-hdr tr[data-slot='3']").click()
        self.wait_js("return document.querySelector('#page-hdr .editor').dataset.slot === '3'")
        label = self.driver.find_element(By.CSS_SELECTOR, "#page-hdr .editor input[name='label']")
        label.clear()
        label.send_keys("stage PQ")
        Select(self.driver.find_element(By.CSS_SELECTOR, "#page-hdr select[name='eotf']")).select_by_value("SMPTE_ST2084")
        cll = self.driver.find_element(By.CSS_SELECTOR, "#page-hdr input[name='maxContentLightLevel']")
        cll.clear()
        cll.send_keys("1200")
        self.driver.find_element(By.CSS_SELECTOR, "button[data-action='infoframe-save']").click()
        self.wait_text("#page-hdr [data-status='infoframe']", "Saved and validated.")
        self.wait_qvp("2,LHlab", "LHlab", 'LHlab2,"stage PQ"')
        self.wait_qvp("2,LHhmc", "LHhmc", "LHhmc2,1200")
        self.wait_qvp("2,LHval", "LHval", "LHval2,1")
        self.wait_js("return document.querySelector(\"#page-hdr tr[data-slot='3']\").dataset.valid === 'true'")
        # A label written on QVP shows in the table and the editor.
        self.device.qvp_write('2,"night"LHlab', "LHlab")
        self.wait_text("#page-hdr tr[data-slot='3'] td:nth-child(2)", "night")
        self.wait_text("#page-hdr .editor input[name='label']", "night")
        # Captured from an input that receives an infoframe: its fields land in the slot.
        frame = "DeviceObject/$input/@items/%s/$plug/@items/1/status/signal/hdr/infoFrame/@props"
        received = {label: self.api("GET", "/api/get?path=" + frame % label)[1]["value"]
                    for label in ("IN_1", "IN_32")}
        with_frame = [label for label, value in received.items() if value["isValid"]]
        without = [label for label, value in received.items() if not value["isValid"]]
        select = Select(self.driver.find_element(By.CSS_SELECTOR, "#page-hdr select[name='capture-input']"))
        if with_frame:
            select.select_by_value(with_frame[0])
            self.driver.find_element(By.CSS_SELECTOR, "button[data-action='infoframe-capture']").click()
            self.wait_text("#page-hdr [data-status='infoframe']", "Infoframe captured into the slot.")
            cll = received[with_frame[0]]["maxContentLightLevel"]
            self.wait_qvp("2,LHhmc", "LHhmc", "LHhmc2,%d" % cll)
            self.wait_text("#page-hdr .editor input[name='maxContentLightLevel']", str(cll))
        if without:
            # An input without one: refused in words, the slot unchanged.
            before = self.device.ask("2,LHhmc", "LHhmc")
            select.select_by_value(without[0])
            self.driver.find_element(By.CSS_SELECTOR, "button[data-action='infoframe-capture']").click()
            self.wait_js("return document.querySelector(\"#page-hdr [data-status='infoframe']\").dataset.tone === 'error'")
            self.assertIn("no valid HDR infoframe", self.js(
                "return document.querySelector(\"#page-hdr [data-status='infoframe']\").textContent"))
            self.assertEqual(self.device.ask("2,LHhmc", "LHhmc"), before)
        self.screenshot("hdr-infoframe")
        # Erased after the confirmation.
        self.driver.find_element(By.CSS_SELECTOR, "button[data-action='infoframe-erase']").click()
        self.driver.find_element(By.CSS_SELECTOR, "button[data-confirm='infoframe-erase']").click()
        self.wait_qvp("2,LHval", "LHval", "LHval2,0")
        self.wait_js("return document.querySelector(\"#page-hdr tr[data-slot='3']\").dataset.valid === 'false'")
        self.wait_text("#page-hdr tr[data-slot='3'] td:nth-child(2)", "")


if __name__ == "__main__":
    main()
