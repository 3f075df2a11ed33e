"""The Inputs page against the real draxim: input 1's brightness changed in
the page and kept in a setting memory, read on QVP, a QVP change shown in the
page, the memory's content as the device keeps it shown in the page, every
memory deleted through the device's request, and the input pre-configuration
checked."""

from operator_setup import get, put, qvp_at, type_over, wait_qvp_at
from webui import WebTestCase, main, wait_until

PAGE = "#page-inputs"
BRIGHTNESS = "DeviceObject/$input/@items/IN_1/$plug/@items/1/settings/color/@props/brightness"


class TestInputs(WebTestCase):
    def open_page(self):
        self.open("#/inputs/IN_1")
        self.wait_css(PAGE + "[data-ready='true']")
        # The page keeps its tab between visits.
        self.click_css(PAGE + " button[data-tab='settings']")
        self.wait_css(PAGE + " .op-field[data-path='%s'] input" % BRIGHTNESS)

    def brightness_field(self):
        return PAGE + " .op-field[data-path='%s'] input" % BRIGHTNESS

    def test_0_a_load_reads_every_input_at_once(self):
        # A fresh load reads the inputs in one answer, not two an input.
        self.driver.get("about:blank")
        self.open_page()
        self.wait_js("const c = document.querySelector(arguments[0] + \" tr[data-input='IN_32'] td:nth-child(3)\");"
                     "return c !== null && c.textContent !== '\u2026'", PAGE)
        reads = [n for n in self.js("return performance.getEntriesByType('resource').map((e) => e.name)") if "/api/get?" in n]
        self.assertEqual([n for n in reads if "%24input%2F%40items%2FIN_2%2F" in n], [])
        self.assertLessEqual(len(reads), 25, reads)

    def test_a_brightness_into_a_memory(self):
        self.open_page()
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-input='IN_1'] [data-role='format']\").textContent.length > 0", PAGE)
        self.screenshot("inputs")
        self.js("const f = document.querySelector(arguments[0]); f.value = '150'; f.dispatchEvent(new Event('change'));",
                self.brightness_field())
        wait_qvp_at(self.device, "0,0", "IEbri", "150")
        # The device keeps the changed settings of the valid signal in a setting memory.
        memory = wait_until(lambda: int(qvp_at(self.device, "0,0", "ISsnu")), 30, "a setting memory in use")
        self.assertEqual(qvp_at(self.device, str(memory), "SMbri"), "150")
        self.assertEqual(qvp_at(self.device, str(memory), "SMval"), "1")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-memory').dataset.memory === arguments[1]", PAGE, str(memory))
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-input='IN_1'] [data-role='memory']\").textContent === 'memory ' + arguments[1]", PAGE, str(memory))
        self.wait_memory_info("150")
        # A QVP change of the brightness shows in the page, and reaches the memory too.
        self.device.send("0,0,99IEbri")
        self.wait_js("return document.querySelector(arguments[0]).value === '99'", self.brightness_field())
        wait_qvp_at(self.device, str(memory), "SMbri", "99")
        self.wait_memory_info("99")
        self.assertIn("made by Input 1", self.js("return document.querySelector(arguments[0] + \" [data-role='memoryInfo']\").textContent", PAGE))
        self.screenshot("inputs-memory")

    def wait_memory_info(self, brightness):
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='memoryInfo']\").dataset.brightness === arguments[1]", PAGE, brightness)

    def test_c_delete_all_memories(self):
        self.open_page()
        self.js("window.confirm = () => true;")
        self.js("const f = document.querySelector(arguments[0]); f.value = '170'; f.dispatchEvent(new Event('change'));",
                self.brightness_field())
        memory = wait_until(lambda: int(qvp_at(self.device, "0,0", "ISsnu")), 30, "a setting memory in use")
        # The memory holds the change (it may have been valid before, with test_a's value).
        wait_qvp_at(self.device, str(memory), "SMbri", "170")
        self.assertEqual(qvp_at(self.device, str(memory), "SMval"), "1")
        self.click_css(PAGE + " button[data-cmd='deleteAllMemories']")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Every setting memory deleted')", PAGE)
        # The device empties every memory and puts the inputs back to their defaults.
        wait_qvp_at(self.device, str(memory), "SMval", "0")
        wait_qvp_at(self.device, "0,0", "IEbri", "128")
        self.wait_js("return document.querySelector(arguments[0]).value === '128'", self.brightness_field())
        self.screenshot("inputs-memories-deleted")

    def test_b_preconfiguration_check(self):
        self.open_page()
        self.click_css(PAGE + " button[data-tab='preconfig']")
        self.click_css(PAGE + " button[data-cmd='xCheck']")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='preconfigState']\").textContent.includes('valid')", PAGE)
        self.wait_css(PAGE + " tr[data-input='IN_32']")
        self.screenshot("inputs-preconfig")

    def test_d_heading_follows_the_label_and_its_limit_is_said(self):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
        self.open_page()
        heading = PAGE + " h3[data-role='heading']"
        self.device.send('0,"Stage left"INlab')
        self.wait_js("return document.querySelector(arguments[0]).textContent.startsWith('Input 1 · Stage left · ')", heading)
        # Cleared: the heading names the input alone, nothing of the old label.
        self.device.send('0,""INlab')
        self.wait_js("const t = document.querySelector(arguments[0]).textContent;"
                     "return t.startsWith('Input 1 · ') && !t.includes('Stage left')", heading)
        # The device keeps 16 characters of a label: said at the field, as
        # soon as it is chosen and when a longer one is typed.
        field = PAGE + " .op-field[data-path$='IN_1/control/@props/label']"
        self.click_css(field + " input")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === 'Up to 16 characters.'", field)
        box = self.driver.find_element(By.CSS_SELECTOR, field + " input")
        box.send_keys("Sponsor camera left wide")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent.startsWith('16 characters at most')", field)
        self.assertEqual(box.get_attribute("value"), "Sponsor camera l")
        self.screenshot("inputs-label-limit", show=field)
        box.send_keys(Keys.ENTER)
        wait_qvp_at(self.device, "0", "INlab", '"Sponsor camera l"')
        self.wait_js("return document.querySelector(arguments[0]).textContent.startsWith('Input 1 · Sponsor camera l · ')", heading)
        self.device.send('0,""INlab')
        self.wait_js("return !document.querySelector(arguments[0]).textContent.includes('Sponsor')", heading)

    def test_e_a_crop_that_leaves_nothing_is_refused(self):
        """Left and right crops of input 1 that together take its whole
        width: refused at the field in pixels, nothing sent."""
        self.open_page()
        crop = "$input/@items/IN_1/$plug/@items/1/settings/cropping/control/@props/"
        width = get(self.session, "$input/@items/IN_1/$plug/@items/1/status/signal/@props/imageWidth")
        self.assertGreater(width, 100)
        field = lambda edge: PAGE + " .op-field[data-path='DeviceObject/%s%s']" % (crop, edge)  # noqa: E731
        type_over(self.driver, field("left") + " input", str(width - 100))
        wait_until(lambda: get(self.session, crop + "left") == width - 100, 30, "left crop")
        type_over(self.driver, field("right") + " input", "100")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-field-note').textContent === arguments[1]", field("right"),
                     "Right 100 px was not sent: nothing would be left of the picture's width: right 100 px and left %d px crop %d px of %d px."
                     % (width - 100, width, width))
        self.assertEqual(get(self.session, crop + "right"), 0)
        self.screenshot("inputs-crop-refused", show=field("right"))
        put(self.session, crop + "left", 0)


if __name__ == "__main__":
    main()
