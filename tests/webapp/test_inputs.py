"""The Inputs page against the real draxim: input 1's brightness changed in
the page and kept in a setting memory, read on QVP, a QVP change shown in the
page, and the input pre-configuration checked."""

from operator_setup import qvp_at, wait_qvp_at
from webui import WebTestCase, main, wait_until

PAGE = "#page-inputs"
BRIGHTNESS = "DeviceObject/$input/@items/IN_1/$plug/@items/1/settings/color/@props/brightness"


class TestInputs(WebTestCase):
    def open_page(self):
        self.open("#/inputs/IN_1")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " .op-field[data-path='%s'] input" % BRIGHTNESS)

    def brightness_field(self):
        return PAGE + " .op-field[data-path='%s'] input" % BRIGHTNESS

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
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-input='IN_1'] [data-role='memory']\").textContent === 'mem ' + arguments[1]", PAGE, str(memory))
        # A QVP change of the brightness shows in the page, and reaches the memory too.
        self.device.send("0,0,99IEbri")
        self.wait_js("return document.querySelector(arguments[0]).value === '99'", self.brightness_field())
        wait_qvp_at(self.device, str(memory), "SMbri", "99")
        self.screenshot("inputs-memory")

    def test_b_preconfiguration_check(self):
        self.open_page()
        self.js("document.querySelector(arguments[0] + \" button[data-tab='preconfig']\").click()", PAGE)
        self.wait_css(PAGE + " button[data-cmd='xCheck']").click()
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='preconfigState']\").textContent.includes('valid')", PAGE)
        self.wait_css(PAGE + " tr[data-input='IN_32']")
        self.screenshot("inputs-preconfig")


if __name__ == "__main__":
    main()
