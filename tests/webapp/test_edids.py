"""The EDIDs page against the real draxim: load factory slot 101 into the
editing area, save it into slot 7 with a label (read on QVP), download
slot 7's bytes and check them with edid-decode, upload that .bin into the
editing area and save it into slot 8, store it on input 1, delete slot 7;
a file of the wrong size refused by the page; a QVP label change shown;
every user slot deleted through the device's own delete-all request; a late
check of an earlier save leaves the delete-all its line."""

import os
import shutil
import subprocess
import unittest

from looks import TEXT_CONTRAST, ax_node
from operator_setup import get, qvp_at, wait_qvp_at
from webui import WebTestCase, main, wait_until

PAGE = "#page-edids"


class TestEdids(WebTestCase):
    def open_page(self):
        self.open("#/edids")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " table.op-edid-bank tr[data-slot='7']")
        self.js("window.confirm = () => true;")

    def pick_slot(self, slot):
        self.click_css(PAGE + " table.op-edid-bank tr[data-slot='%s']" % slot)
        self.wait_css(PAGE + " table.op-edid-bank tr.op-active[data-slot='%s']" % slot)

    def pick(self, role, value):
        self.js("const s = document.querySelector(arguments[0] + \" select[data-role='\" + arguments[1] + \"']\");"
                "s.value = arguments[2]; s.dispatchEvent(new Event('change'));", PAGE, role, value)

    def click(self, cmd):
        self.click_css(PAGE + " button[data-cmd='%s']" % cmd)

    def hold_fetches(self, **patterns):
        """The page's requests whose URL matches a pattern wait, by name, until window.__let(name[, answer])
        lets them go (answered by Answer, else sent); window.__taken[name] once a sent one's answer is read."""
        self.js("""const patterns = Object.entries(arguments[0]).map(([name, re]) => [name, new RegExp(re)]);
            window.__held = Object.fromEntries(patterns.map(([name]) => [name, []])); window.__taken = {}; const real = window.fetch;
            window.__let = (name, answer) => { const held = window.__held[name]; window.__held[name] = null; held.forEach((go) => go(answer)); };
            window.fetch = (url, options) => { const u = decodeURIComponent(String(url));
              const found = patterns.find(([, re]) => re.test(u)); const name = found && found[0];
              if (!name || !window.__held[name]) return real(url, options);
              return new Promise((go) => window.__held[name].push(go)).then((answer) => answer || real(url, options).then((r) => {
                const text = r.text.bind(r); r.text = () => text().finally(() => setTimeout(() => { window.__taken[name] = true; }, 0)); return r; })); };""",
                patterns)

    def downloaded(self, slot):
        """The bytes behind the page's download link of SLOT."""
        self.wait_css(PAGE + " a[data-role='download'][data-slot='%s']" % slot)
        return bytes(self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "fetch(document.querySelector(arguments[0] + \" a[data-role='download']\").href)"
            ".then((r) => r.arrayBuffer()).then((b) => done(Array.from(new Uint8Array(b))));", PAGE))

    def test_a_load_save_download_upload(self):
        self.open_page()
        # Factory slot 101: protected, loaded into the editing area.
        self.pick_slot("DEFAULT_DP_4K60")
        self.assertIn("factory", self.js("return document.querySelector(arguments[0] + \" tr[data-slot='DEFAULT_DP_4K60']\").textContent", PAGE))
        self.click("load")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='editInfo']\").textContent.startsWith('DP 4K60')", PAGE)
        self.js("const f = document.querySelector(arguments[0] + \" .op-field[data-path$='system/edid/edit/control/@props/label'] input\");"
                "f.value = 'Studio wall'; f.dispatchEvent(new Event('change'));", PAGE)
        wait_until(lambda: get(self.session, "system/edid/edit/control/@props/label") == "Studio wall", 30, "edit label")
        self.click("check")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='check']\").dataset.status === 'VALID'", PAGE)
        self.pick("target", "7")
        self.click("save")
        wait_qvp_at(self.device, "6", "EBwst", "1")
        self.assertEqual(qvp_at(self.device, "6", "EBlab"), '"Studio wall"')
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='7'] .op-label\").textContent === 'Studio wall'", PAGE)
        self.js("window.scrollTo(0, 0); document.querySelector(\"#page-edids .op-edid-scroll\").scrollTop = 0;")
        self.screenshot("edids")

        # Download slot 7 and decode it.
        self.pick_slot("7")
        data = self.downloaded("7")
        self.assertEqual(len(data), 128)
        self.assertEqual(data[:8], b"\x00\xff\xff\xff\xff\xff\xff\x00")
        path = os.path.join(self.session.home, "tmp", "slot7.bin")
        with open(path, "wb") as f:
            f.write(data)
        if shutil.which("edid-decode"):
            out = subprocess.run(["edid-decode", path], capture_output=True, text=True, timeout=30)
            self.assertIn("DP 4K60", out.stdout)
            self.assertIn("3840x2160", out.stdout)

        # Upload it into the editing area, save into slot 8, store on input 1.
        self.wait_css(PAGE + " input[data-role='binFile']").send_keys(path)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='check']\").dataset.status === 'VALID'", PAGE)
        wait_until(lambda: get(self.session, "system/edid/edit/control/@props/label") == "slot7", 30, "label from the file name")
        self.pick("target", "8")
        self.click("save")
        wait_qvp_at(self.device, "7", "EBwst", "1")
        self.assertEqual(qvp_at(self.device, "7", "EBpna"), '"DP 4K60"')
        self.click_css(PAGE + " tr[data-input='IN_1'] button[data-cmd='store']")
        wait_until(lambda: get(self.session, "$input/@items/IN_1/$plug/@items/1/edid/status/@props/productName") == "DP 4K60", 30, "EDID of input 1")
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-input='IN_1']\").textContent.includes('DP 4K60')", PAGE)

        # Delete slot 7.
        self.pick_slot("7")
        self.click("delete")
        wait_qvp_at(self.device, "6", "EBwst", "0")
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='7']\").textContent.includes('empty')", PAGE)

    def test_b_refused_file(self):
        self.open_page()
        path = os.path.join(self.session.home, "tmp", "short.bin")
        with open(path, "wb") as f:
            f.write(b"\x00\xff\xff\xff\xff\xff\xff\x00" + bytes(92))
        before = get(self.session, "system/edid/edit/control/@props/dataSize")
        self.wait_css(PAGE + " input[data-role='binFile']").send_keys(path)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.refused === 'page'", PAGE)
        self.assertIn("100 bytes", self.js("return document.querySelector(arguments[0] + \" [data-role='status']\").textContent", PAGE))
        self.assertEqual(get(self.session, "system/edid/edit/control/@props/dataSize"), before)

    def test_c_qvp_label_shows(self):
        self.open_page()
        self.device.send('9,"FromQvp"EBlab')
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='10'] .op-label\").textContent === 'FromQvp'", PAGE)

    def why(self, role):
        return self.js("const n = document.querySelector(arguments[0] + \" [data-role='\" + arguments[1] + \"']\"); return n.hidden ? '' : n.textContent", PAGE, role)

    def test_d_delete_all(self):
        self.open_page()
        delete_all = PAGE + " button[data-cmd='deleteAll']"
        # Two user slots with labels, then the device's delete-all request.
        for slot in ("11", "12"):
            self.device.send('%d,"Keep%s"EBlab' % (int(slot) - 1, slot))
            self.pick_slot("DEFAULT_DP_4K60")
            self.click("load")
            self.wait_js("return document.querySelector(arguments[0] + \" [data-role='editInfo']\").textContent.startsWith('DP 4K60')", PAGE)
            self.pick("target", slot)
            self.click("save")
            wait_qvp_at(self.device, str(int(slot) - 1), "EBwst", "1")
            # The save ends with its check of the slot: said before the next action.
            self.wait_said(PAGE + " [data-role='status']", "Editing area saved into slot %s." % slot)
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='12']\").textContent.includes('DP 4K60')", PAGE)
        self.assertFalse(self.js("return document.querySelector(arguments[0]).disabled", delete_all))
        self.assertEqual(self.why("deleteAllWhy"), "")
        self.click("deleteAll")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").textContent === 'Every user slot deleted (the factory slots stay).'", PAGE)
        for slot in ("11", "12"):
            wait_qvp_at(self.device, str(int(slot) - 1), "EBwst", "0")
            self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='\" + arguments[1] + \"']\").textContent.includes('empty')", PAGE, slot)
        # No user slot written: "Delete all user slots" can do nothing, and says why.
        self.wait_js("return document.querySelector(arguments[0]).disabled", delete_all)
        self.assertEqual(self.why("deleteAllWhy"), "No user slot holds an EDID.")
        # The factory slots stay.
        self.assertIn("DP 4K60", self.js("return document.querySelector(arguments[0] + \" tr[data-slot='DEFAULT_DP_4K60']\").textContent", PAGE))
        self.js("window.scrollTo(0, 0); document.querySelector(\"#page-edids .op-edid-scroll\").scrollTop = 0;")
        self.screenshot("edids-delete-all")

    def test_e_a_disabled_button_looks_disabled(self):
        """An empty slot's "Load into the editing area" and "Delete" cannot
        act, and are drawn so: not as the enabled buttons of a written slot,
        their text at 3:1 from an enabled one's; they say why."""
        self.open_page()
        look = ("const b = document.querySelector(arguments[0] + \" button[data-cmd='\" + arguments[1] + \"']\"); const s = getComputedStyle(b);"
                "return [b.disabled, s.backgroundColor, s.color, s.cursor];")
        self.pick_slot("DEFAULT_DP_4K60")
        enabled = self.js(look, PAGE, "load")
        self.pick_slot("20")
        self.wait_js("return document.querySelector(arguments[0] + \" button[data-cmd='load']\").disabled", PAGE)
        disabled = self.js(look, PAGE, "load")
        self.assertEqual((enabled[0], disabled[0]), (False, True))
        self.assertNotEqual(disabled[1], enabled[1])
        self.assertNotEqual(disabled[2], enabled[2])
        self.assertEqual(disabled[3], "not-allowed")
        # Told from an enabled button at 3:1 at least (WCAG's non-text
        # contrast), and still read on its panel; each kind of button.
        for cmd in ("load", "delete", "check"):
            apart, readable = self.js(TEXT_CONTRAST, PAGE + " button[data-cmd='%s']" % cmd)
            self.assertGreaterEqual(apart, 3, cmd)
            self.assertGreaterEqual(readable, 3, cmd)
        # Assistive technology hears that it cannot act, and why.
        for cmd, why in (("load", "Slot 20 holds no EDID."), ("delete", "Slot 20 holds no EDID.")):
            button = PAGE + " button[data-cmd='%s']" % cmd
            self.assertEqual(self.js("return document.querySelector(arguments[0]).getAttribute('aria-disabled')", button), "true")
            props, description = ax_node(self.driver, button)
            self.assertEqual((props.get("disabled"), description), (True, why))
        self.pick_slot("DEFAULT_DP_4K60")
        props, description = ax_node(self.driver, PAGE + " button[data-cmd='delete']")
        self.assertEqual((props.get("disabled"), description), (True, "Slot 101 is a factory slot: it cannot be deleted."))
        self.screenshot("edids-empty-slot-buttons", show=PAGE + " button[data-cmd='load']")

    def test_e_no_custom_format_to_take(self):
        """The device holds no custom format: the menu of custom formats
        says "none defined", it and its Apply are disabled, and the page
        says why."""
        self.open_page()
        menu, apply = PAGE + " select[data-role='custom']", PAGE + " button[data-cmd='custom']"
        self.wait_css(menu)
        self.assertEqual(self.js("const m = document.querySelector(arguments[0]); return [[...m.options].map((o) => o.text), m.disabled, document.querySelector(arguments[1]).disabled]",
                                 menu, apply), [["none defined"], True, True])
        self.assertEqual(self.why("customWhy"), "No custom format is defined (the Outputs page makes them).")
        self.screenshot("edids-no-custom-format", show=menu)

    def test_f_an_invalid_area_is_not_saved_and_storing_it_asks(self):
        self.open_page()
        # The questions asked, answered by window.__yes.
        self.js("window.__asked = []; window.__yes = false;"
                "window.confirm = (q) => { window.__asked.push(q); return window.__yes; };")
        # A .bin of the right size and header whose checksum is wrong.
        path = os.path.join(self.session.home, "tmp", "broken.bin")
        with open(path, "wb") as f:
            f.write(b"\x00\xff\xff\xff\xff\xff\xff\x00" + bytes(248))
        self.wait_css(PAGE + " input[data-role='binFile']").send_keys(path)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='check']\").dataset.status === 'INVALID'", PAGE)
        status = PAGE + " [data-role='status']"
        # Saved into empty slot 1: refused, said as a failure with its reason.
        self.assertEqual(qvp_at(self.device, "0", "EBwst"), "0")
        self.pick("target", "1")
        self.click("save")
        self.wait_said(status, 'Nothing saved into slot 1', start=True)
        self.assertIn("not a valid EDID", self.js("return document.querySelector(arguments[0]).textContent", status))
        self.assertIn("op-error", self.js("return document.querySelector(arguments[0]).className", status))
        self.assertEqual(qvp_at(self.device, "0", "EBwst"), "0")
        self.assertIn("empty", self.js("return document.querySelector(arguments[0] + \" tr[data-slot='1']\").textContent", PAGE))
        self.js("window.scrollTo(0, 0);")
        self.screenshot("edids-invalid-not-saved")
        # Stored on input 5: asked first; a no stores nothing.
        row = PAGE + " tr[data-input='IN_5']"
        self.assertIn("valid", self.js("return document.querySelector(arguments[0]).textContent", row))
        self.click_css(row + " button[data-cmd='store']")
        self.wait_said(status, 'Nothing stored on Input 5', start=True)
        self.assertEqual(len(self.js("return window.__asked")), 1)
        self.assertIn("is not a valid EDID", self.js("return window.__asked[0]"))
        self.assertIn("Input 5", self.js("return window.__asked[0]"))
        self.assertTrue(get(self.session, "$input/@items/IN_5/$plug/@items/1/edid/status/@props/isValid"))
        # A yes stores it, and the page says the input's EDID is not valid.
        self.js("window.__yes = true;")
        self.click_css(row + " button[data-cmd='store']")
        wait_until(lambda: get(self.session, "$input/@items/IN_5/$plug/@items/1/edid/status/@props/isValid") is False, 30, "input 5's EDID stored")
        self.wait_said(status, 'Editing area stored on Input 5, as asked: its EDID is not valid.')
        self.wait_js("return document.querySelector(arguments[0] + ' td:nth-child(2)').textContent === 'not valid'", row)
        self.screenshot("edids-invalid-stored-when-asked", show=row)
        # A valid area is stored without a question, and input 5 back to its default.
        self.pick_slot("DEFAULT_DP_4K60")
        self.click("load")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='editInfo']\").textContent.startsWith('DP 4K60')", PAGE)
        self.click_css(row + " button[data-cmd='store']")
        wait_until(lambda: get(self.session, "$input/@items/IN_5/$plug/@items/1/edid/status/@props/isValid") is True, 30, "a valid EDID on input 5")
        self.assertEqual(len(self.js("return window.__asked")), 2)
        self.click_css(row + " button[data-cmd='default']")

    def test_i_an_area_without_a_preferred_timing_asks_before_it_is_stored(self):
        self.open_page()
        self.js("window.__asked = []; window.__yes = false;"
                "window.confirm = (q) => { window.__asked.push(q); return window.__yes; };")
        # A whole EDID (header, version 1.3, checksum) whose descriptors are all empty.
        edid = bytearray(b"\x00\xff\xff\xff\xff\xff\xff\x00" + bytes(120))
        edid[8:10], edid[18:20] = b"\x10\xac", b"\x01\x03"
        edid[127] = (256 - sum(edid) % 256) % 256
        path = os.path.join(self.session.home, "tmp", "no-timing.bin")
        with open(path, "wb") as f:
            f.write(bytes(edid))
        self.wait_css(PAGE + " input[data-role='binFile']").send_keys(path)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='check']\").dataset.status === 'PREFERED_FORMAT_INVALID'", PAGE)
        self.assertNotIn("0x0", self.js("return document.querySelector(arguments[0] + \" [data-role='editInfo']\").textContent", PAGE))
        status = PAGE + " [data-role='status']"
        row = PAGE + " tr[data-input='IN_5']"
        # Stored on input 5: asked first; a no stores nothing.
        self.click_css(row + " button[data-cmd='store']")
        self.wait_said(status, "Nothing stored on Input 5: the editing area's preferred timing is not valid.")
        self.assertEqual(len(self.js("return window.__asked")), 1)
        self.assertIn("preferred timing is not valid", self.js("return window.__asked[0]"))
        self.assertNotEqual(get(self.session, "$input/@items/IN_5/$plug/@items/1/edid/status/@props/prefFormatName"), "0x0 0Hz")
        # A yes stores it, said as asked, not as a success; the row says what it lacks.
        self.js("window.__yes = true;")
        self.click_css(row + " button[data-cmd='store']")
        wait_until(lambda: get(self.session, "$input/@items/IN_5/$plug/@items/1/edid/status/@props/prefFormatName") == "0x0 0Hz", 30, "input 5's EDID stored")
        self.wait_said(status, "Editing area stored on Input 5, as asked: its preferred timing is not valid.")
        self.assertNotIn("op-ok", self.js("return document.querySelector(arguments[0] + ' .op-said:last-child').className", status))
        self.wait_js("return document.querySelector(arguments[0] + ' td:nth-child(2)').textContent === 'no usable timing'", row)
        text = self.js("return document.querySelector(arguments[0]).textContent", row)
        self.assertNotIn("0x0", text)
        # Its longer words and the two lines above still fit at 1280x800: no
        # sideways scroll, each input's Default in sight.
        self.assertEqual(self.js("return innerWidth"), 1280)
        sideways = self.js("return [...document.querySelectorAll(arguments[0] + ' .op-scroll')].filter((b) => b.scrollWidth > b.clientWidth + 1)"
                           ".map((b) => b.getAttribute('aria-label') + ' ' + b.scrollWidth + ' > ' + b.clientWidth)", PAGE)
        self.assertEqual(sideways, [])
        cut = self.js("const box = document.querySelector(arguments[0] + ' .op-plug-list').getBoundingClientRect();"
                      "return [...document.querySelectorAll(arguments[0] + \" .op-plug-list button[data-cmd='default']\")]"
                      ".filter((b) => b.getBoundingClientRect().right > box.right).length", PAGE)
        self.assertEqual(cut, 0)
        self.screenshot("edids-no-preferred-timing", show=row)
        self.click_css(row + " button[data-cmd='default']")
        wait_until(lambda: get(self.session, "$input/@items/IN_5/$plug/@items/1/edid/status/@props/prefFormatName") != "0x0 0Hz", 30, "input 5 back to its default")

    def test_k_two_stores_at_once_each_say_their_own(self):
        # Two inputs' Store clicked one after the other, before the first is
        # answered: the line says both outcomes.
        self.open_page()
        self.pick_slot("DEFAULT_DP_4K60")
        self.click("load")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='editInfo']\").textContent.startsWith('DP 4K60')", PAGE)
        status = PAGE + " [data-role='status']"
        self.js("document.querySelector(arguments[0] + \" tr[data-input='IN_6'] button[data-cmd='store']\").click();"
                "document.querySelector(arguments[0] + \" tr[data-input='IN_7'] button[data-cmd='store']\").click();", PAGE)
        self.wait_said(status, "Editing area stored on Input 6.")
        self.wait_said(status, "Editing area stored on Input 7.")
        # The same with an area the check refuses, stored as asked: said
        # apart from a success, each on its own (not silenced by the other).
        self.js("window.confirm = () => true;")
        path = os.path.join(self.session.home, "tmp", "broken-twice.bin")
        with open(path, "wb") as f:
            f.write(b"\x00\xff\xff\xff\xff\xff\xff\x00" + bytes(248))
        self.wait_css(PAGE + " input[data-role='binFile']").send_keys(path)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='check']\").dataset.status === 'INVALID'", PAGE)
        self.js("document.querySelector(arguments[0] + \" tr[data-input='IN_6'] button[data-cmd='store']\").click();"
                "document.querySelector(arguments[0] + \" tr[data-input='IN_7'] button[data-cmd='store']\").click();", PAGE)
        for i in ("6", "7"):
            self.wait_said(status, "Editing area stored on Input %s, as asked: its EDID is not valid." % i)
        self.screenshot("edids-two-stores", show=status)
        for i in ("IN_6", "IN_7"):
            self.click_css(PAGE + " tr[data-input='%s'] button[data-cmd='default']" % i)

    def test_g_a_late_check_leaves_the_later_action_its_line(self):
        """A save whose read of the slot after its write answers late, once the operator has asked every
        user slot deleted: the line keeps saying the delete-all, not the save's check of a slot the
        delete-all emptied meanwhile ("was not saved")."""
        # A page of its own: what earlier tests' saves said stands on the line.
        self.driver.get("about:blank")
        self.open_page()
        status = PAGE + " [data-role='status']"
        self.hold_fetches(read="@items[/]13[/]status")
        self.pick_slot("DEFAULT_DP_4K60")
        self.click("load")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='editInfo']\").textContent.startsWith('DP 4K60')", PAGE)
        self.pick("target", "13")
        self.click("save")
        wait_qvp_at(self.device, "12", "EBwst", "1")
        self.wait_js("return window.__held.read.length > 0")
        self.wait_js("return !document.querySelector(arguments[0] + \" button[data-cmd='deleteAll']\").disabled", PAGE)
        self.click("deleteAll")
        self.wait_said(status, 'Every user slot deleted (the factory slots stay).')
        wait_qvp_at(self.device, "12", "EBwst", "0")
        # The save's read goes now, and finds slot 13 empty.
        self.js("window.__let('read');")
        self.wait_js("return window.__taken.read === true")
        said = self.said(status)
        self.assertIn("Every user slot deleted (the factory slots stay).", said)
        self.assertFalse([t for t in said if "slot 13" in t], said)
        # Read as a success: nothing on the line is a failure.
        self.assertEqual(self.js("return [...document.querySelector(arguments[0]).classList].filter((c) => /^op-(ok|info|error|failing)$/.test(c))",
                                 status), ["op-ok"], said)

    def test_h_a_late_failure_stands_beside_the_later_action_s_outcome(self):
        """A save whose read of the slot after its write fails late, while the operator's delete-all is
        on its way: the failure is said, naming the save, and stays beside the delete-all's outcome that
        comes after it; the operator takes it off the line once read."""
        self.open_page()
        status = PAGE + " [data-role='status']"
        self.hold_fetches(read="@items[/]13[/]status", deleteAll="edid[.]deleteAll")
        self.pick_slot("DEFAULT_DP_4K60")
        self.click("load")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='editInfo']\").textContent.startsWith('DP 4K60')", PAGE)
        self.pick("target", "13")
        self.click("save")
        self.wait_js("return window.__held.read.length > 0")
        # Delete all once the page shows a user slot written (it can do nothing before).
        self.wait_js("return !document.querySelector(arguments[0] + \" button[data-cmd='deleteAll']\").disabled", PAGE)
        self.click("deleteAll")
        self.wait_js("return window.__held.deleteAll.length > 0")
        # The save's read is refused: its failure is said, named.
        failure = "Save into slot 13 was refused by the web server: the request failed (HTTP 500)."
        self.js("window.__let('read', new Response('', { status: 500 }));")
        self.wait_said(status, failure)
        # The delete-all's answer comes next: said after it, the failure kept.
        self.js("window.__let('deleteAll');")
        self.wait_js("return window.__taken.deleteAll === true")
        wait_qvp_at(self.device, "12", "EBwst", "0")
        said = self.wait_said(status, "Every user slot deleted (the factory slots stay).")
        self.assertIn(failure, said)
        self.assertLess(said.index(failure), said.index("Every user slot deleted (the factory slots stay)."))
        self.screenshot("edids-late-failure-beside-later-outcome", show=status)
        # Read: the operator takes it off the line.
        self.click_css(status + " .op-said:nth-child(%d) .op-dismiss" % (said.index(failure) + 1))
        self.wait_js("return !document.querySelector(arguments[0]).textContent.includes(arguments[1])", status, failure)
        self.assertIn("Every user slot deleted (the factory slots stay).", self.said(status))


if __name__ == "__main__":
    main()
