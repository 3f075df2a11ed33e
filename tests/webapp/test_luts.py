"""The LUTs page against the real draxim: upload a .cube into the
conversion library with its colour spaces and label (read on QVP), export
it, download it and read it with OpenColorIO's ociochecklut, remove it;
a wrong file type refused by the page, a broken file by the device, its
failure gone at the next file's outcome; a QVP label change shown."""

import os
import shutil
import subprocess
import urllib.request

from operator_setup import get, qvp_at, wait_qvp_at
from webui import WebTestCase, main, wait_until

PAGE = "#page-luts"


def cube(size=2):
    lines = ['TITLE "web test"', "LUT_3D_SIZE %d" % size]
    for b in range(size):
        for g in range(size):
            for r in range(size):
                lines.append("%.6f %.6f %.6f" % (r / (size - 1), g / (size - 1) * 0.5, b / (size - 1)))
    return ("\n".join(lines) + "\n").encode()


class TestLuts(WebTestCase):
    def open_page(self):
        self.open("#/luts")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " input[data-role='lutFile']")
        self.js("window.confirm = () => true;")

    def set_field(self, leaf, value, tag):
        self.js("const f = document.querySelector(arguments[0] + \" .op-field[data-path$='conversion/import/cmd/@props/\" + arguments[1] + \"'] \" + arguments[3]);"
                "f.value = arguments[2]; f.dispatchEvent(new Event('change'));", PAGE, leaf, value, tag)

    def write(self, name, data):
        path = os.path.join(self.session.home, "tmp", name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def test_a_upload_export_remove(self):
        self.open_page()
        self.set_field("label", "Warm look", "input")
        # A colour space the device refuses for a conversion LUT: the field says so.
        self.set_field("fromColorSpace", "YCBCR_BT709_LIMITED_SCALE", "select")
        self.wait_css(PAGE + " .op-field[data-path$='conversion/import/cmd/@props/fromColorSpace'] .op-failing")
        self.set_field("fromColorSpace", "RGB_2020_FULL_SCALE", "select")
        self.set_field("toColorSpace", "RGB_FULL_SCALE", "select")
        wait_until(lambda: get(self.session, "lutLibraries/conversion/import/cmd/@props/toColorSpace") == "RGB_FULL_SCALE", 30, "import colour space")
        data = cube()
        self.wait_css(PAGE + " input[data-role='lutFile']").send_keys(self.write("warm.cube", data))
        self.click_css(PAGE + " button[data-cmd='import']")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.result === 'FINISH'", PAGE, timeout=60)
        row = PAGE + " .op-lut-table tr[data-slot='1']"
        self.wait_css(row)
        self.assertEqual(get(self.session, "lutLibraries/conversion/$bank/@items/1/control/@props/label"), "Warm look")
        self.assertEqual(get(self.session, "lutLibraries/conversion/$bank/@items/1/status/@props/toColorSpace"), "RGB_FULL_SCALE")
        self.assertEqual(get(self.session, "lutLibraries/conversion/$bank/@items/1/status/@props/fromColorSpace"), "RGB_2020_FULL_SCALE")
        # The colour spaces by their names, not the device's literals.
        self.assertIn("RGB full range", self.js("return document.querySelector(arguments[0]).textContent", row))
        # On QVP: the LUT is there, and a label written there shows in the page.
        self.assertEqual(qvp_at(self.device, "0", "LLval"), "1")
        # The next file chosen meanwhile stays chosen when the library changes.
        chooser = self.wait_css(PAGE + " input[data-role='lutFile']")
        chooser.send_keys(self.write("next.cube", cube(3)))
        self.device.send('0,"Cool look"LLlab')
        self.wait_js("return document.querySelector(arguments[0] + ' .op-label').textContent === 'Cool look'", row)
        self.assertEqual(self.js("return arguments[0].isConnected && arguments[0].files.length", chooser), 1)
        self.screenshot("luts")

        self.click_css(row + " button[data-cmd='export']")
        href = self.wait_css(PAGE + " a[data-role='download'][data-slot='1']", timeout=60).get_attribute("href")
        with urllib.request.urlopen(href, timeout=30) as res:
            exported = res.read()
        self.assertEqual(exported, data)
        path = self.write("exported.cube", exported)
        if shutil.which("ociochecklut"):
            out = subprocess.run(["ociochecklut", path, "1", "1", "1"], capture_output=True, text=True, timeout=30)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertEqual([round(float(x), 3) for x in out.stdout.split()[-3:]], [1.0, 0.5, 1.0])

        self.click_css(row + " button[data-cmd='remove']")
        wait_until(lambda: get(self.session, "lutLibraries/conversion/$bank/@items/1/status/@props/isValid") is False, 30, "LUT removed")
        self.wait_js("return document.querySelector(arguments[0]) === null", row)

    def test_b_refused_type(self):
        self.open_page()
        self.wait_css(PAGE + " input[data-role='lutFile']").send_keys(self.write("notes.txt", b"not a lut"))
        self.click_css(PAGE + " button[data-cmd='import']")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.refused === 'page'", PAGE)
        self.assertFalse(get(self.session, "lutLibraries/conversion/$bank/@items/1/status/@props/isValid"))
        # A file the device refuses, then another it takes: the line says the
        # latest file's outcome, the earlier failure gone with it.
        line = PAGE + " [data-role='status']"
        self.wait_css(PAGE + " input[data-role='lutFile']").send_keys(self.write("broken.cube", b"LUT_3D_SIZE 2\n0 0\n"))
        self.click_css(PAGE + " button[data-cmd='import']")
        self.wait_said(line, "Import of broken.cube failed", start=True, timeout=60)
        self.wait_css(PAGE + " input[data-role='lutFile']").send_keys(self.write("fine.cube", cube()))
        self.click_css(PAGE + " button[data-cmd='import']")
        self.wait_js("return document.querySelector(arguments[0]).dataset.result === 'FINISH'", line, timeout=60)
        self.assertEqual(len(self.said(line)), 1, self.said(line))
        self.assertTrue(self.said(line)[0].endswith("fine.cube."), self.said(line))
        self.click_css(PAGE + " .op-lut-table tr[data-slot='1'] button[data-cmd='remove']")
        wait_until(lambda: get(self.session, "lutLibraries/conversion/$bank/@items/1/status/@props/isValid") is False, 30, "LUT removed")

    def test_c_correction_tab_and_label(self):
        self.open_page()
        self.click_css(PAGE + " button[data-lib='correction']")
        self.wait_js("return document.querySelector(arguments[0] + ' h3').textContent.startsWith('Correction')", PAGE)
        self.js("const f = document.querySelector(arguments[0] + \" .op-field[data-path$='correction/import/cmd/@props/label'] input\");"
                "f.value = 'Grade'; f.dispatchEvent(new Event('change'));", PAGE)
        wait_until(lambda: get(self.session, "lutLibraries/correction/import/cmd/@props/label") == "Grade", 30, "correction import label")


    def test_d_hdr(self):
        self.open_page()
        self.click_css(PAGE + " button[data-lib='hdr']")
        row = PAGE + " .op-hdr-table tr[data-source='IN_1']"
        self.wait_css(row)
        # The page writes an input's HDR mode: read on QVP (input 1, plug 1).
        self.js("const f = document.querySelector(arguments[0] + \" .op-field[data-path$='control/hdr/@props/mode'] select\");"
                "f.value = 'HDR10'; f.dispatchEvent(new Event('change'));", row)
        wait_qvp_at(self.device, "0,0", "INhcf", "2")
        # A QVP change of its LUT mode shows in the page.
        self.device.send("0,0,1INlen")
        self.wait_js("return document.querySelector(arguments[0] + \" .op-field[data-path$='control/conversionLut/@props/mode'] select\").value === 'CUSTOM'", row)
        # The infoframe library: label and save a slot, read on QVP (once its field is drawn).
        label = PAGE + " .op-field[data-path$='hdrInfoFrame/library/$bank/@items/1/control/@props/label'] input"
        self.wait_css(label)
        self.js("const f = document.querySelector(arguments[0]); f.value = 'Grade 1000'; f.dispatchEvent(new Event('change'));", label)
        wait_until(lambda: qvp_at(self.device, "0", "LHlab") == '"Grade 1000"', 30, "infoframe label")
        self.click_css(PAGE + " button[data-cmd='capture']")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").textContent !== ''", PAGE)
        self.js("window.scrollTo(0, 0)")
        self.screenshot("luts-hdr")

    def test_e_the_first_click_uploads(self):
        """A label typed, then Upload clicked once with the mouse: the field
        left moves no control, the LUT is added with that label and the
        outcome replaces the last error."""
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        # A page of its own (the HDR tab test left the same address open).
        self.driver.get("about:blank")
        self.open_page()
        self.wait_css(PAGE + " input[data-role='lutFile']").send_keys(self.write("wrong.txt", b"not a lut"))
        self.click_css(PAGE + " button[data-cmd='import']")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.refused === 'page'", PAGE)
        self.wait_css(PAGE + " input[data-role='lutFile']").send_keys(self.write("first.cube", cube()))
        label = self.driver.find_element(By.CSS_SELECTOR, PAGE + " .op-field[data-path$='conversion/import/cmd/@props/label'] input")
        ActionChains(self.driver).click(label).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys("First click").perform()
        button = self.driver.find_element(By.CSS_SELECTOR, PAGE + " button[data-cmd='import']")
        top = button.rect["y"]
        ActionChains(self.driver).click(button).perform()
        self.assertEqual(button.rect["y"], top)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.result === 'FINISH'", PAGE, timeout=60)
        self.assertEqual(self.js("return document.querySelector(arguments[0] + \" [data-role='status']\").textContent", PAGE), "LUT imported: first.cube.")
        row = PAGE + " .op-lut-table tr[data-slot='1']"
        self.wait_js("const r = document.querySelector(arguments[0]); return r !== null && r.querySelector('.op-label').textContent === 'First click'", row)
        self.assertEqual(get(self.session, "lutLibraries/conversion/$bank/@items/1/control/@props/label"), "First click")
        self.screenshot("luts-first-click")
        self.click_css(row + " button[data-cmd='remove']")
        wait_until(lambda: get(self.session, "lutLibraries/conversion/$bank/@items/1/status/@props/isValid") is False, 30, "LUT removed")


if __name__ == "__main__":
    main()
