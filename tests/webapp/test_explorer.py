"""The device explorer against the real draxim: deep links, edits read back
on QVP, QVP writes shown live, refusals, a device reboot, and the tree
worked from the keyboard as a tree view (arrows, Home, End, Enter) with its
focus seen."""

import json

from webui import WebTestCase, main

PANEL = "DeviceObject/system/frontPanel/@props"
BRIGHTNESS = PANEL + "/lcdBrightness"
LOCK = PANEL + "/lock"
CARD = "DeviceObject/system/hardware/$card/@items/IN_1/@props"


def row(path):
    return "#page-explorer tr[data-path='%s']" % path


class TestExplorer(WebTestCase):
    def open_node(self, path):
        self.open("#/explorer/" + path)
        self.wait_css("#page-explorer .detail[data-ready='true']")
        self.wait_js("return location.hash === arguments[0]", "#/explorer/" + path)

    def cell_value(self, path):
        return self.js("const r = document.querySelector(arguments[0]); return r && r.dataset.value;", row(path))

    def set_field(self, path, value):
        """Types `value` in the row's editor and commits it as a user would."""
        self.js("""
            const e = document.querySelector(arguments[0] + ' .editor');
            if (e.type === 'checkbox') { e.checked = arguments[1]; }
            else { e.value = arguments[1]; }
            e.dispatchEvent(new Event('change', {bubbles: true}));""", row(path), value)

    def test_deep_link_and_edits_read_back_on_qvp(self):
        self.driver.get("about:blank")
        self.open_node(PANEL)
        # The page says it is ready as the other pages do, its item's values shown by then.
        self.wait_css("#page-explorer[data-ready='true']")
        self.assertEqual(self.js("return document.querySelector('#page-explorer .detail').dataset.ready"), "true")
        self.assertEqual(self.js("return document.querySelector('#page-explorer .tree-row.selected').dataset.path"), PANEL)
        self.wait_js("return document.querySelector(arguments[0]).dataset.value !== undefined", row(BRIGHTNESS))
        self.screenshot("explorer-frontpanel")
        # A number.
        self.set_field(BRIGHTNESS, "42")
        self.device.wait_value("CTbri", "42")
        # An enumeration (by literal).
        self.set_field(LOCK, "ALL")
        self.device.wait_value("CTloc", "1")
        self.set_field(LOCK, "NONE")
        self.device.wait_value("CTloc", "0")

    def test_edits_read_back_on_qvp(self):
        # (node, leaf, [(value typed, QVP read of the device)], QVP code)
        cases = [
            ("DeviceObject/system/@props", "label", [("FOH-RACK", '"FOH-RACK"'), ("CASTREL", '"CASTREL"')], "DVlab"),
            ("DeviceObject/system/userPref/control/@props", "enableDhcp", [(True, "1"), (False, "0")], "PCedh"),
            (PANEL, "lcdStandby", [("30MIN", "2"), ("5MIN", "0")], "CTlst"),
        ]
        for node, leaf, steps, code in cases:
            path = node + "/" + leaf
            self.open_node(node)
            self.wait_js("return document.querySelector(arguments[0]).dataset.value !== undefined", row(path))
            for typed, read in steps:
                self.set_field(path, typed)
                self.device.wait_value(code, read)
                self.wait_js("return document.querySelector(arguments[0]).dataset.value === arguments[1]",
                             row(path), json.dumps(typed))
        self.wait_text("#label", "CASTREL")

    def test_array_edit_read_back_on_qvp(self):
        self.open_node("DeviceObject/system/userPref/control/@props")
        # An array through the JSON editor.
        ip = "DeviceObject/system/userPref/control/@props/ip"
        self.wait_js("return document.querySelector(arguments[0]).dataset.value === '[192,168,2,140]'", row(ip))
        self.js("""const box = document.querySelector(arguments[0] + ' .editor.json');
                   box.querySelector('textarea').value = '[10, 0, 0, 5]';
                   box.querySelector('button').click();""", row(ip))
        self.device.wait_value("PCdip", "[10;0;0;5]")
        self.wait_js("return document.querySelector(arguments[0]).dataset.value === '[10,0,0,5]'", row(ip))
        self.screenshot("explorer-userpref")

    def test_qvp_write_shows_in_page(self):
        self.open_node(PANEL)
        self.wait_js("return document.querySelector(arguments[0]).dataset.value !== undefined", row(BRIGHTNESS))
        for value in ("61", "17"):
            self.assertEqual(self.device.qvp_write(value + "CTbri", "CTbri"), value)
            # The change is pushed, no reload (its delay is measured by bench/webui).
            self.wait_js("return document.querySelector(arguments[0]).dataset.value === arguments[1]",
                         row(BRIGHTNESS), value)
        self.wait_text(row(BRIGHTNESS) + " .editor", "17")

    def answer(self, path):
        return row(path) + " .answer"

    def test_refused_value_shows_device_answer(self):
        self.open_node(PANEL)
        self.device.qvp_write("33CTbri", "CTbri")
        self.wait_js("return document.querySelector(arguments[0]).dataset.value === '33'", row(BRIGHTNESS))
        # Out of the leaf's limits: said at its row before anything is sent,
        # in words, named.
        self.set_field(BRIGHTNESS, "500")
        self.wait_said(self.answer(BRIGHTNESS), "lcdBrightness 500 was not sent: out of range: 10 to 100. The device keeps 33.")
        # The field shows the device's value again.
        self.wait_text(row(BRIGHTNESS) + " .editor", "33")
        self.assertEqual(self.device.qvp_read("CTbri"), "33")
        self.screenshot("explorer-refused")
        # A good value answers it.
        self.set_field(BRIGHTNESS, "34")
        self.device.wait_value("CTbri", "34")
        self.wait_js("return document.querySelector(arguments[0]).textContent === ''", self.answer(BRIGHTNESS))
        # A value the device itself refuses (a label longer than it keeps):
        # its answer in words, never the protocol's code.
        label = "DeviceObject/system/@props/label"
        self.open_node("DeviceObject/system/@props")
        self.wait_js("return document.querySelector(arguments[0]).dataset.value === '\"CASTREL\"'", row(label))
        self.set_field(label, "X" * 40)
        self.wait_said(self.answer(label), 'label "%s… was refused by the device: the value is not one it takes.' % ("X" * 22))
        self.assertNotRegex(self.js("return document.getElementById('page-explorer').innerText"), r"\bE1\d\b")
        self.assertEqual(self.device.qvp_read("DVlab"), '"CASTREL"')

    def test_late_refusal_beside_a_later_edit_and_a_link_failure_gone(self):
        """A row's write held and refused late, another row's edit made
        meanwhile (it goes at once, beside the held one): the refusal is
        said at its row, named, and stands beside the other's; a write
        failed as a link that broke is said through other rows' writes,
        until a write of its row is answered."""
        from webui import HeldRequests
        self.open_node(PANEL)
        self.wait_js("return document.querySelector(arguments[0]).dataset.value !== undefined", row(BRIGHTNESS))
        standby = PANEL + "/lcdStandby"
        held = HeldRequests(self.driver, "*/api/replace*", "lcdBrightness")
        try:
            self.set_field(BRIGHTNESS, "45")
            held.wait()
            self.set_field(standby, "30MIN")
            held.refuse(500)
            self.device.wait_value("CTlst", "2")
            self.wait_said(self.answer(BRIGHTNESS), "lcdBrightness 45 was refused by the web server: the request failed (HTTP 500).")
            self.assertEqual(self.said(self.answer(standby)), [])
            # It stands through another edit of the other row.
            self.set_field(standby, "5MIN")
            self.device.wait_value("CTlst", "0")
            self.assertEqual(self.said(self.answer(BRIGHTNESS)), ["lcdBrightness 45 was refused by the web server: the request failed (HTTP 500)."])
            self.screenshot("explorer-late-refusal", show=row(BRIGHTNESS))
            # A write failed as a broken link: said, and gone once a write is answered.
            self.set_field(BRIGHTNESS, "46")
            held.fail()
            self.wait_said(self.answer(BRIGHTNESS), "lcdBrightness 46 was not done: it did not reach the web server.")
        finally:
            held.close()
        self.set_field(standby, "30MIN")
        self.device.wait_value("CTlst", "2")
        self.assertEqual(self.said(self.answer(BRIGHTNESS)), ["lcdBrightness 46 was not done: it did not reach the web server."])
        self.set_field(BRIGHTNESS, "46")
        self.device.wait_value("CTbri", "46")
        self.wait_js("return document.querySelector(arguments[0]).textContent === ''", self.answer(BRIGHTNESS))
        # Last, so that the test's QVP line has read the brightness's change before a later test asks.
        self.set_field(standby, "5MIN")
        self.device.wait_value("CTlst", "0")

    def test_read_only_leaf_and_dimension_items(self):
        self.open_node(CARD)
        plugged = CARD + "/isPlugged"
        self.wait_js("return document.querySelector(arguments[0]).dataset.value !== undefined", row(plugged))
        self.assertTrue(self.js("return document.querySelector(arguments[0] + ' .editor').disabled", row(plugged)))
        self.assertIn("read-only", self.js("return document.querySelector(arguments[0]).textContent", row(plugged)))
        # The dimension node lists its items by label.
        labels = self.js("""return [...document.querySelectorAll(
            "#page-explorer .tree-row[data-path^='DeviceObject/system/hardware/$card/@items/']")]
            .map(r => r.dataset.path.split('/')[5])""")
        self.assertIn("IN_1", labels)
        self.screenshot("explorer-card")

    def test_search_finds_leaf(self):
        self.open_node(PANEL)
        self.js("""const s = document.querySelector('#page-explorer .search');
                   s.value = 'lcdStandby'; s.dispatchEvent(new Event('input'));""")
        self.click_css("#page-explorer .result[data-path='%s/lcdStandby']" % PANEL)
        self.wait_css(row(PANEL + "/lcdStandby"))

    def test_stale_answer_does_not_hide_a_later_change(self):
        # The page's read is answered (40), then a QVP write (58) reaches the
        # page on the event stream before that answer does: 58 stays shown.
        self.open_node(PANEL)
        self.device.qvp_write("40CTbri", "CTbri")
        self.wait_js("return document.querySelector(arguments[0]).dataset.value === '40'", row(BRIGHTNESS))
        self.js("""const held = arguments[0];
            window.realFetch = window.realFetch || window.fetch;
            window.heldAnswer = null;
            window.fetch = async (url, options) => {
                const res = await window.realFetch(url, options);
                if (!String(url).includes('/api/get?path=' + encodeURIComponent(held))) return res;
                await new Promise((release) => { window.heldAnswer = release; });
                return res;
            };""", PANEL)
        try:
            # Read the node again (another node, then back).
            self.js("location.hash = '#/explorer/DeviceObject/system/@props'")
            self.wait_css("#page-explorer tr[data-path='DeviceObject/system/@props/label']")
            self.js("location.hash = arguments[0]", "#/explorer/" + PANEL)
            self.wait_js("return window.heldAnswer !== null")
            self.device.qvp_write("58CTbri", "CTbri")
            self.wait_js("return document.querySelector(arguments[0]).dataset.value === '58'", row(BRIGHTNESS))
            self.js("window.heldAnswer()")
            self.wait_css("#page-explorer .detail[data-ready='true']")
            self.assertEqual(self.cell_value(BRIGHTNESS), "58")
            self.wait_text(row(BRIGHTNESS) + " .editor", "58")
        finally:
            self.js("if (window.realFetch) window.fetch = window.realFetch; if (window.heldAnswer) window.heldAnswer();")

    def test_zz_reboot_shows_down_then_up(self):
        """Through a restart the page stays and its values are live again; a
        row's write refused before it is still said at the row drawn anew,
        until the device's value is another."""
        self.open_node(PANEL)
        self.wait_js("return document.querySelector(arguments[0]).dataset.value !== undefined", row(BRIGHTNESS))
        held = self.hold_requests("*/api/replace*", "lcdBrightness")
        self.set_field(BRIGHTNESS, "47")
        held.wait()
        held.refuse(500)
        refused = "lcdBrightness 47 was refused by the web server: the request failed (HTTP 500)."
        self.wait_said(self.answer(BRIGHTNESS), refused)
        held.close()
        self.js("document.querySelector(arguments[0]).dataset.before = 'yes'", row(BRIGHTNESS))
        self.js("window.sawDown = false; new MutationObserver(() => { if (document.body.dataset.device === 'down') "
                "window.sawDown = true; }).observe(document.body, {attributes: true});")
        self.device.reboot()
        self.wait_js("return window.sawDown === true && document.body.dataset.device === 'up'", timeout=120)
        # The rows drawn anew: the refusal still said.
        self.wait_js("const r = document.querySelector(arguments[0]); return r && !r.dataset.before && r.dataset.value !== undefined",
                     row(BRIGHTNESS))
        self.assertEqual(self.said(self.answer(BRIGHTNESS)), [refused])
        # Same page (no reload: the marker survives), values live again; the value another, the refusal goes.
        self.device.qvp_write("77CTbri", "CTbri")
        self.wait_js("return document.querySelector(arguments[0]).dataset.value === '77'", row(BRIGHTNESS))
        self.wait_js("return document.querySelector(arguments[0]).textContent === ''", self.answer(BRIGHTNESS))

    def keys(self, *keys):
        from selenium.webdriver.common.action_chains import ActionChains
        ActionChains(self.driver).send_keys(*keys).perform()

    def focused(self):
        return self.js("const e = document.activeElement; return e && e.classList.contains('tree-item') ? e.dataset.path : null")

    def test_tree_from_the_keyboard(self):
        from selenium.webdriver.common.keys import Keys
        self.open_node("DeviceObject/system/@props")
        # No search: the tree shows. Tab reaches it at its selected item, and only there.
        self.js("const s = document.querySelector('#page-explorer .search'); s.value = ''; s.dispatchEvent(new Event('input')); s.focus();")
        self.wait_js("return !document.querySelector('#page-explorer .tree').hidden")
        self.keys(Keys.TAB)
        self.assertEqual(self.focused(), "DeviceObject/system/@props")
        self.assertEqual(self.js("return document.querySelectorAll('#page-explorer .tree-item[tabindex=\"0\"]').length"), 1)
        self.assertNotEqual(self.js("return getComputedStyle(document.activeElement.firstChild).outlineStyle"), "none")
        self.screenshot("explorer-keyboard")
        # Home: the root; Down: its first child; Right opens, Right again goes in.
        self.keys(Keys.HOME)
        self.assertEqual(self.focused(), "DeviceObject")
        self.keys(Keys.ARROW_DOWN)
        first = self.focused()
        self.assertTrue(first.startswith("DeviceObject/"))
        if self.js("return document.activeElement.getAttribute('aria-expanded')") == "true":
            self.keys(Keys.ARROW_LEFT)
        self.assertEqual(self.js("return document.activeElement.getAttribute('aria-expanded')"), "false")
        self.keys(Keys.ARROW_RIGHT)
        self.assertEqual(self.js("return document.activeElement.getAttribute('aria-expanded')"), "true")
        self.keys(Keys.ARROW_RIGHT)
        inner = self.focused()
        self.assertTrue(inner.startswith(first + "/"), inner)
        # Left goes back to the parent, Left again closes it.
        self.keys(Keys.ARROW_LEFT)
        self.assertEqual(self.focused(), first)
        self.keys(Keys.ARROW_LEFT)
        self.assertEqual(self.js("return document.activeElement.getAttribute('aria-expanded')"), "false")
        # Enter shows the item, as a click does; End reaches the last item.
        self.keys(Keys.ENTER)
        self.wait_js("return location.hash === arguments[0]", "#/explorer/" + first)
        self.wait_js("return document.querySelector('#page-explorer .tree-item[aria-selected=\"true\"]').dataset.path === arguments[0]", first)
        self.keys(Keys.END)
        last = self.js("const all = document.querySelectorAll('#page-explorer .tree-item'); return all[all.length - 1].dataset.path")
        self.assertEqual(self.focused(), last)


if __name__ == "__main__":
    main()
