"""The Outputs page against the real draxim: output 1's format command
changed in the page, its published status and validity following, read on
QVP; a QVP command shown in the page; the output and screen
pre-configuration with the device's validity before apply."""

from operator_setup import get, qvp_at, wait_qvp_at
from webui import WebTestCase, main, wait_until

PAGE = "#page-outputs"
# Values of ENUM_OFORMAT_NAME.
HDTV_720P, HDTV_1080P = 10, 14


class TestOutputs(WebTestCase):
    def open_tab(self, tab):
        self.open("#/outputs/" + tab)
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_js("return document.querySelector(arguments[0] + \" .op-tab[data-tab='\" + arguments[1] + \"']\").classList.contains('op-active')", PAGE, tab)

    def status_text(self):
        return self.js("return document.querySelector(arguments[0] + \" [data-output='Output 1'] [data-role='format']\").textContent", PAGE)

    def test_a_format_command_and_status(self):
        self.open_tab("outputs")
        self.wait_css(PAGE + " [data-output='Output 1'] select[data-role='internalFormat']")
        self.js("const s = document.querySelector(arguments[0] + \" select[data-role='internalFormat']\"); s.value = 'HDTV_720P';"
                "s.dispatchEvent(new Event('change'));", PAGE)
        wait_qvp_at(self.device, "0", "OUffr", str(HDTV_720P))
        self.click_css(PAGE + " button[data-cmd='update']")
        # The published status follows the command, and stays valid.
        wait_qvp_at(self.device, "0", "OUfst", str(HDTV_720P))
        self.wait_js("return document.querySelector(arguments[0] + \" [data-output='Output 1'] [data-role='format']\").textContent.startsWith('HDTV 720p 1280 × 720 px')", PAGE)
        self.assertEqual(qvp_at(self.device, "0", "OUcva"), "0")
        self.wait_text(PAGE + " [data-output='Output 1'] [data-role='validity']", "Valid")
        self.screenshot("outputs")
        # A QVP command and update: the page shows the new command and status.
        self.device.send("0,%dOUffr" % HDTV_1080P)
        self.device.send("0,1OUfru")
        self.wait_js("return document.querySelector(arguments[0] + \" select[data-role='internalFormat']\").value === 'HDTV_1080P'", PAGE)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-output='Output 1'] [data-role='format']\").textContent.startsWith('HDTV 1080p 1920 × 1080 px')", PAGE)

    def test_a_screen_preconfiguration_drawn_whole(self):
        # Every row of the screen pre-configuration is drawn with its values
        # from the first: no row ever shows a value still on its way ("…").
        self.driver.get("about:blank")
        self.open_tab("preoutputs")
        self.wait_css(PAGE + " tr[data-output='24']")
        self.js("window.partRows = []; new MutationObserver(() => {"
                " for (const r of document.querySelectorAll(arguments[0] + ' tr[data-screen], ' + arguments[0] + ' tr[data-layer]'))"
                "  if (r.textContent.includes('\u2026')) window.partRows.push(r.textContent); })"
                ".observe(document.querySelector(arguments[0]), { childList: true, subtree: true, characterData: true });", PAGE)
        self.click_css(PAGE + " .op-tab[data-tab='prescreens']")
        self.wait_css(PAGE + " tr[data-screen='24']")
        self.wait_css(PAGE + " tr[data-layer='16']")
        rows = self.js("return [...document.querySelectorAll(arguments[0] + ' tr[data-screen]')].map((r) => r.textContent)", PAGE)
        self.assertEqual(len(rows), 24)
        self.assertEqual(self.js("return window.partRows"), [])
        self.assertEqual(self.js("return [...document.querySelectorAll(arguments[0] + ' tr[data-screen]')]"
                                 ".filter((r) => r.textContent.includes('\u2026')).length", PAGE), 0)
        reads = [n for n in self.js("return performance.getEntriesByType('resource').map((e) => e.name)")
                 if "preconfig%2Fresources%2Fnew%2F%24screen" in n or "preconfig%2Fresources%2Fcurrent%2F%24screen" in n]
        self.assertLessEqual(len(reads), 4, reads)
        self.screenshot("outputs-screen-preconfig-rows", show=PAGE + " tr[data-screen='24']")

    def test_b_preconfiguration_validity(self):
        # Screen 3 enabled in the pending screen set.
        self.open_tab("prescreens")
        self.click_css(PAGE + " tr[data-screen='3']")
        mode = PAGE + " .op-field[data-path$='preconfig/resources/new/$screen/@items/3/control/@props/mode'] select"
        self.wait_css(mode)
        self.js("const s = document.querySelector(arguments[0]); s.value = 'FREESTYLE'; s.dispatchEvent(new Event('change'));", mode)
        wait_until(lambda: get(self.session, "preconfig/resources/new/$screen/@items/3/control/@props/mode") == "FREESTYLE", 30, "pending mode")
        self.click_css(PAGE + " .op-tab[data-tab='preoutputs']")
        # Output 3 onto screen 3 in the pending set, checked by the device.
        field = PAGE + " .op-field[data-path$='preconfig/resources/new/$output/@items/3/control/@props/useInScreen'] select"
        self.click_css(PAGE + " tr[data-output='3']")
        self.wait_css(field)
        self.js("const s = document.querySelector(arguments[0]); s.value = 'S3'; s.dispatchEvent(new Event('change'));", field)
        wait_until(lambda: get(self.session, "preconfig/resources/new/$output/@items/3/control/@props/useInScreen") == "S3", 30, "pending screen")
        self.click_css(PAGE + " button[data-cmd='check']")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='validity']\").dataset.error === 'false'", PAGE)
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-output='3'] td:nth-child(4)\").textContent === 'S3'", PAGE)
        self.screenshot("outputs-preconfig")
        self.click_css(PAGE + " .op-tab[data-tab='prescreens']")
        self.wait_css(PAGE + " [data-role='allocation']")
        self.screenshot("outputs-screen-preconfig")
        # Apply: the applied configuration takes output 3 on screen 3.
        self.click_css(PAGE + " .op-tab[data-tab='preoutputs']")
        self.click_css(PAGE + " button[data-cmd='apply']")
        wait_until(lambda: get(self.session, "preconfig/resources/current/$output/@items/3/status/@props/usedInScreen") == "S3", 30, "applied screen")
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-output='3'] td:nth-child(6)\").textContent === 'S3'", PAGE)
        # What the message says is what the device runs after the apply.
        said = self.wait_js("const m = document.querySelector(arguments[0] + ' .op-message').textContent; return m.startsWith('Applied') && m", PAGE)
        used = [o for o in range(1, 25)
                if get(self.session, "preconfig/resources/current/$output/@items/%d/status/@props/usedInScreen" % o) != "NONE"]
        self.assertEqual(said, "Applied: %s." % ", ".join(
            "output %d on %s" % (o, get(self.session, "preconfig/resources/current/$output/@items/%d/status/@props/usedInScreen" % o)) for o in used))
        self.assertIn("output 3 on S3", said)
        self.screenshot("outputs-applied")

    def test_c_output_on_a_screen_that_is_off(self):
        # Output 4 asks for screen 4, which is off: the device keeps the
        # request and leaves the output out; the page says so, before and
        # after the apply, from the device's statuses.
        self.open_tab("preoutputs")
        self.click_css(PAGE + " tr[data-output='4']")
        field = PAGE + " .op-field[data-path$='preconfig/resources/new/$output/@items/4/control/@props/useInScreen'] select"
        self.wait_css(field)
        self.js("const s = document.querySelector(arguments[0]); s.value = 'S4'; s.dispatchEvent(new Event('change'));", field)
        wait_until(lambda: get(self.session, "preconfig/resources/new/$output/@items/4/control/@props/useInScreen") == "S4", 30, "pending screen")
        self.click_css(PAGE + " button[data-cmd='check']")
        self.wait_css(PAGE + " [data-role='leftOut'][data-output='4']")
        self.assertEqual(get(self.session, "preconfig/resources/new/$output/@items/4/status/@props/usedInScreen"), "NONE")
        self.assertIn("screen S4, which is not enabled", self.js(
            "return document.querySelector(arguments[0] + \" [data-role='leftOut'][data-output='4']\").textContent", PAGE))
        self.assertNotIn("same as the applied", self.js("return document.querySelector(arguments[0]).textContent", PAGE))
        self.click_css(PAGE + " button[data-cmd='apply']")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.includes('Output 4 is not used (screen S4 is off)')", PAGE)
        self.assertEqual(get(self.session, "preconfig/resources/current/$output/@items/4/status/@props/usedInScreen"), "NONE")
        self.screenshot("outputs-left-out")


if __name__ == "__main__":
    main()
