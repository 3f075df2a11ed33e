"""The Presets page against the real draxim: save a screen's preview to a
slot with a label, recall it to another screen, export two slots, download
the preset file and import it back into other slots, each checked on QVP,
and a QVP change of a slot shown in the page. The bank of 1,000 slots is
read in one answer and drawn a page of rows at a time, with no error on a
first load. The import's answer is said under its button; the slot list
is one stop of the keyboard; the slot label says the device's limit.
Each tab says its own outcomes; every bank's list says a slot's state in
words; the layer filter counts the layers the screen has."""

import json
import os
import urllib.request

from selenium.webdriver.common.keys import Keys

from operator_setup import configure_screen, get, put, qvp_at, wait_qvp_at
from webui import WebTestCase, main, wait_until

PAGE = "#page-presets"


class TestPresets(WebTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        configure_screen(cls.session, screen=1, outputs=("1",), layers=2)
        configure_screen(cls.session, screen=2, outputs=("2",), layers=2)
        # Input 4 on layer 1 of screen 1's preview (buffer B), input 5 on its program (A).
        put(cls.session, "$screen/@items/S1/$preset/@items/B/$layer/@items/1/source/@props/inputNum", "LIVE_4")
        put(cls.session, "$screen/@items/S1/$preset/@items/A/$layer/@items/1/source/@props/inputNum", "LIVE_5")

    def open_page(self):
        self.open("#/presets/screen")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " table.op-bank tr[data-slot='7']")

    def pick_slot(self, slot):
        self.click_css(PAGE + " table.op-bank tr[data-slot='%s']" % slot)
        self.wait_js("return document.querySelector(arguments[0] + ' .op-panel h3').textContent === 'Slot ' + arguments[1]", PAGE, str(slot))

    def pick(self, role, value):
        self.js("const s = document.querySelector(arguments[0] + \" select[data-role='\" + arguments[1] + \"']\");"
                "s.value = arguments[2]; s.dispatchEvent(new Event('change'));", PAGE, role, value)

    def click(self, cmd):
        self.click_css(PAGE + " button[data-cmd='%s']" % cmd)

    def test_a_save_recall_export_import(self):
        self.open_page()
        # Save screen 1's preview to slot 7 with a label.
        self.pick_slot(7)
        self.js("const f = document.querySelector(arguments[0] + \" .op-field[data-path$='presetBank/$bank/@items/7/control/@props/label'] input\");"
                "f.value = 'Opening'; f.dispatchEvent(new Event('change'));", PAGE)
        self.pick("screen", "S1")
        self.pick("mode", "PREVIEW")
        self.click("save")
        wait_qvp_at(self.device, "7", "PMval", "1")
        # The label goes with the save.
        wait_until(lambda: qvp_at(self.device, "7", "PMlab") == '"Opening"', 30, "label of slot 7")
        self.assertEqual(qvp_at(self.device, "0,1", "PIpid"), "7")
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='7'] .op-ok-text\") !== null", PAGE)
        # Slot 8: the program of screen 1.
        self.pick_slot(8)
        self.pick("mode", "PROGRAM")
        self.click("save")
        wait_qvp_at(self.device, "8", "PMval", "1")
        # Recall slot 7 to the preview of screen 2 (buffer B of S2): input 4 on its layer 1.
        self.pick_slot(7)
        self.pick("screen", "S2")
        self.pick("mode", "PREVIEW")
        self.click("recall")
        wait_qvp_at(self.device, "1,1,1", "PRinp", "4")
        wait_qvp_at(self.device, "1,1", "PIpid", "7")
        self.screenshot("presets-bank")

        # Export slots 7 and 8 and download the file.
        for slot in (7, 8):
            self.click_css(PAGE + " tr[data-slot='%s'] input[type=checkbox]" % slot)
        self.click("export")
        self.wait_js("const s = document.querySelector(arguments[0] + \" [data-role='exportStatus']\"); return s && s.dataset.status === 'DONE'", PAGE)
        href = self.wait_js("const a = document.querySelector(arguments[0] + \" a[data-role='download']\"); return a && a.href", PAGE)
        # Said once, beside the button (not again in the page's status line).
        self.assertEqual(self.driver.execute_script(
            "return document.querySelector(arguments[0]).innerText.split('Export done.').length - 1", PAGE), 1)
        with urllib.request.urlopen(href, timeout=30) as res:
            data = res.read()
        presets = json.loads(data)
        self.assertEqual([p["BankSlot"] for p in presets], [7, 8])
        self.assertEqual(presets[0]["xPEMEM_BANK_LABEL"], "Opening")
        self.screenshot("presets-export")

        # Import it back into slots 20 and 21.
        path = os.path.join(self.session.home, "tmp", "Preset-download.json")
        with open(path, "wb") as f:
            f.write(data)
        chooser = self.wait_css(PAGE + " input[data-role='importFile']")
        chooser.send_keys(path)
        # A slot ticked for the next export leaves the file chosen where it is.
        self.click_css(PAGE + " tr[data-slot='9'] input[type=checkbox]")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='selectedSlots']\").textContent.includes('7, 8, 9')", PAGE)
        self.assertEqual(self.js("return arguments[0].isConnected && arguments[0].files.length", chooser), 1)
        self.click_css(PAGE + " tr[data-slot='9'] input[type=checkbox]")
        self.click("import")
        self.wait_js("const s = document.querySelector(arguments[0] + \" [data-role='importStatus']\"); return s && s.dataset.status === 'DONE'", PAGE)
        self.assertEqual(self.driver.execute_script(
            "return document.querySelector(arguments[0]).innerText.split('File read:').length - 1", PAGE), 1)
        self.wait_css(PAGE + " .op-import-rows tr[data-row='2']")
        # A person typing row 1's target while another client sets row 2's:
        # the change shows in row 2, row 1 keeps the focus and what was typed.
        typing = self.wait_css(PAGE + " .op-import-rows tr[data-row='1'] input")
        typing.click()
        self.js("arguments[0].select()", typing)
        typing.send_keys("2")
        put(self.session, "presetBank/import/load/$bank/@items/2/@props/dstIndex", 33)
        self.wait_js("return document.querySelector(arguments[0] + \" .op-import-rows tr[data-row='2'] input\").value === '33'", PAGE)
        self.assertTrue(self.js("return document.activeElement === arguments[0]", typing))
        self.assertEqual(typing.get_attribute("value"), "2")
        self.assertEqual(self.js("return arguments[0].isConnected && arguments[0].files.length", chooser), 1)
        for row, target in (("1", "20"), ("2", "21")):
            self.js("const f = document.querySelector(arguments[0] + \" .op-import-rows tr[data-row='\" + arguments[1] + \"'] input\");"
                    "f.value = arguments[2]; f.dispatchEvent(new Event('change'));", PAGE, row, target)
            wait_until(lambda: get(self.session, "presetBank/import/load/$bank/@items/%s/@props/dstIndex" % row) == int(target), 30, "target " + target)
        self.screenshot("presets-import")
        self.click("apply")
        wait_qvp_at(self.device, "20", "PMval", "1")
        wait_qvp_at(self.device, "21", "PMval", "1")
        self.assertEqual(qvp_at(self.device, "20", "PMlab"), '"Opening"')
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='21'] .op-ok-text\") !== null", PAGE)

    def test_n_a_save_waits_for_the_edits_of_what_it_saves(self):
        """Layer 2's source changed on Screens, its request held: a Save of
        S1's preview asked meanwhile says it waits for that edit and is not
        sent; once the edit is answered the Save goes, and the slot holds
        the edit (recalled over it once undone)."""
        self.driver.get("about:blank")
        self.open("#/screens/S1")
        screens = "#page-screens"
        self.wait_css(screens + "[data-ready='true']")
        menu = screens + " select.op-source[data-layer='2']"
        self.wait_css(menu)
        # The buffer on preview now (earlier tests may have taken).
        buffer = self.js("return document.querySelector('#page-screens .op-layers').dataset.buffer")
        source = "$screen/@items/S1/$preset/@items/%s/$layer/@items/2/source/@props/inputNum" % buffer
        on_qvp = "0,%d,2" % "AB".index(buffer)
        put(self.session, source, "LIVE_1")
        self.wait_js("return document.querySelector(arguments[0]).value === 'LIVE_1'", menu)
        held = self.hold_requests("*/api/replace*", "$layer/@items/2/source/@props/inputNum")
        self.js("const s = document.querySelector(arguments[0]); s.value = 'LIVE_3'; s.dispatchEvent(new Event('change'));", menu)
        held.wait()
        # The same document: the held edit is this page's.
        self.js("location.hash = '#/presets/screen'")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " table.op-bank tr[data-slot='17']")
        self.pick_slot(17)
        self.pick("screen", "S1")
        self.pick("mode", "PREVIEW")
        self.assertEqual(qvp_at(self.device, "17", "PMval"), "0")
        self.click("save")
        line = PAGE + " .op-message"
        self.wait_said(line, "Save to slot 17 waits for Layer 2's source…")
        self.screenshot("presets-save-waits", show=line)
        self.assertEqual(qvp_at(self.device, "17", "PMval"), "0")
        held.let()
        self.wait_said(line, "Preview of S1 saved to slot 17.")
        self.assertEqual(qvp_at(self.device, "17", "PMval"), "1")
        held.close()
        # What the slot holds: the edit, recalled over it once undone.
        edited = qvp_at(self.device, on_qvp, "PRinp")
        put(self.session, source, "LIVE_1")
        self.assertNotEqual(qvp_at(self.device, on_qvp, "PRinp"), edited)
        self.click("recall")
        self.wait_said(line, "Slot 17 recalled to the preview of S1.")
        wait_qvp_at(self.device, on_qvp, "PRinp", edited)

    def test_b_refused_import_shows_message(self):
        self.open_page()
        path = os.path.join(self.session.home, "tmp", "not-presets.json")
        with open(path, "w") as f:
            f.write('{"not": "an array"}')
        self.wait_css(PAGE + " input[data-role='importFile']").send_keys(path)
        self.click("import")
        self.wait_js("const s = document.querySelector(arguments[0] + \" [data-role='importStatus']\"); return s && s.dataset.status === 'ERROR_INVALID_FILE'", PAGE)
        self.assertIn("not a preset file", self.js("return document.querySelector(arguments[0] + \" [data-role='importStatus']\").textContent", PAGE))

    def test_c_qvp_label_change_shows(self):
        self.open_page()
        self.device.send('9,"FromQvp"PMlab')
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='9'] .op-label\").textContent === 'FromQvp'", PAGE)
        # The list filter finds it by its label.
        self.js("const f = document.querySelector(arguments[0] + \" input[data-role='filter']\"); f.value = 'fromqvp';"
                "f.dispatchEvent(new Event('input'));", PAGE)
        self.wait_js("return document.querySelectorAll(arguments[0] + ' table.op-bank tbody tr').length === 1", PAGE)

    def test_d_bank_in_pages_of_rows(self):
        # A fresh load: no error, one page of rows drawn, each control named.
        self.driver.get("about:blank")
        self.open_page()
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' .op-message').textContent", PAGE), "")
        rows = PAGE + " table.op-bank tbody tr"
        self.assertEqual(self.js("return document.querySelectorAll(arguments[0]).length", rows), 50)
        self.assertLess(self.js("return document.querySelectorAll(arguments[0] + ' *').length", PAGE), 2500)
        unnamed = self.js("""return [...document.querySelectorAll(arguments[0] + ' input, ' + arguments[0] + ' select, ' + arguments[0] + ' button')]
            .filter(e => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim()).map(e => e.outerHTML.slice(0, 80))""", PAGE)
        self.assertEqual(unnamed, [])
        # The bank read in one answer (some 7 KB as the server sends it), not one a slot: on a slow
        # link fifty answers each wait their turn for one of the browser's few connections.
        bank_reads = ("return performance.getEntriesByType('resource').map(e => decodeURIComponent(e.name))"
                      ".filter(n => n.includes('/api/get?path=DeviceObject/presetBank/$bank')).map(n => n.split('path=')[1])")
        self.assertEqual(self.js(bank_reads), ["DeviceObject/presetBank/$bank/@items"])
        self.click_css(PAGE + " button[data-cmd='nextPage']")
        self.wait_css(PAGE + " table.op-bank tr[data-slot='51']")
        self.assertEqual(len(self.js(bank_reads)), 1)
        self.assertIsNone(self.js("return document.querySelector(arguments[0] + \" table.op-bank tr[data-slot='50']\")", PAGE))
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='100'] td:nth-child(4)\").textContent === 'empty'", PAGE)
        self.screenshot("presets-page-2")
        # Saved only: the slots the earlier tests saved, from every page.
        self.click_css(PAGE + " .op-check input[type=checkbox]")
        self.wait_js("return [...document.querySelectorAll(arguments[0])].map(r => r.dataset.slot).join(',') === '7,8,20,21'", rows)

    def test_e_saving_over_a_saved_slot_asks(self):
        # Slot 2 holds screen 1's program, labelled.
        put(self.session, "presetBank/$bank/@items/2/control/@props/label", "Lectern close")
        put(self.session, "presetBank/control/save/$screen/@items/S1/$preset/@items/PROGRAM/$slot/@items/2/@props/xRequest", True)
        wait_qvp_at(self.device, "2", "PMval", "1")
        preview_before = qvp_at(self.device, "0,1", "PIpid")
        self.assertNotEqual(preview_before, "2")
        self.driver.get("about:blank")
        self.open_page()
        # The questions asked, answered by window.__yes; the writes sent.
        self.js("window.__asked = []; window.__yes = false; window.confirm = (q) => { window.__asked.push(q); return window.__yes; };"
                "window.__sent = []; const f = window.fetch;"
                "window.fetch = (u, o) => { window.__sent.push(String(o && o.body || '')); return f(u, o); };")
        self.pick_slot(2)
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='2'] .op-label\").textContent === 'Lectern close'", PAGE)
        self.pick("screen", "S1")
        self.pick("mode", "PREVIEW")
        # No: nothing is written, and the page says so.
        self.click("save")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Nothing saved')", PAGE)
        self.assertEqual(self.js("return window.__asked"), ['Save over preset slot 2 ("Lectern close")? What it holds is replaced.'])
        self.assertEqual([b for b in self.js("return window.__sent") if "xRequest" in b], [])
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' .op-message').textContent", PAGE),
                         'Nothing saved: preset slot 2 ("Lectern close") keeps what it holds.')
        self.assertEqual(qvp_at(self.device, "0,1", "PIpid"), preview_before)
        self.screenshot("presets-save-over-declined")
        # Yes: the preview is saved over it.
        self.js("window.__yes = true;")
        self.click("save")
        wait_qvp_at(self.device, "0,1", "PIpid", "2")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent === 'Preview of S1 saved to slot 2.'", PAGE)
        # An empty slot is saved without a question.
        self.pick_slot(3)
        self.click("save")
        wait_qvp_at(self.device, "3", "PMval", "1")
        self.assertEqual(len(self.js("return window.__asked")), 2)
        # The other banks ask the same once their slot holds a save.
        for tab, name in (("master", "master preset 1"), ("layer", "layer memory 1"), ("mtvw", "multiviewer preset 1")):
            self.click_css(PAGE + " button[data-tab='%s']" % tab)
            self.click_css(PAGE + " tr[data-slot='1']")
            asked = len(self.js("return window.__asked"))
            self.click("save")
            self.wait_css(PAGE + " tr[data-slot='1'] .op-ok-text")
            self.assertEqual(len(self.js("return window.__asked")), asked, tab)
            self.click("save")
            self.wait_js("return window.__asked.length === arguments[0]", asked + 1)
            self.assertEqual(self.js("return window.__asked[window.__asked.length - 1]"), "Save over %s? What it holds is replaced." % name)

    def test_m_each_tab_says_its_own_and_counts_what_it_has(self):
        self.driver.get("about:blank")
        self.open_page()
        # The layer filter counts the layers screen 1 has (two), the background apart.
        filt = "presetBank/control/save/$screen/@items/S1/@props/layerFilter"
        box = PAGE + " .op-field[data-path$='%s']" % filt
        self.wait_text(box + " summary", "2 of 2 layers and the background")
        # A layer unticked: the layers the screen does not have keep what the device has.
        self.click_css(box + " input[value='2']")
        wait_until(lambda: "2" not in get(self.session, filt), 30, "layer 2 out of the filter")
        self.assertEqual([k for k in ("NATIVE", "1", "3", "128") if k in get(self.session, filt)], ["NATIVE", "1", "3", "128"])
        self.wait_text(box + " summary", "1 of 2 layers and the background")
        self.click_css(box + " button.op-button:first-of-type")
        wait_until(lambda: len(get(self.session, filt)) == 129, 30, "every layer in the filter")
        # A save said on Screen presets stays on its tab.
        self.js("window.confirm = () => true;")
        self.pick_slot(9)
        self.click("save")
        self.wait_said(PAGE + " .op-message", "Preview of S1 saved to slot 9.")
        self.click_css(PAGE + " button[data-tab='master']")
        self.wait_css(PAGE + " .op-tab-body tr[data-slot='1']")
        # Every master slot's state in words, as the screen presets say it.
        states = self.wait_js("const s = [...document.querySelectorAll(arguments[0] + ' .op-tab-body tbody tr td:nth-child(3)')]"
                              ".map((td) => td.textContent); return s.length && !s.includes('…') && s", PAGE)
        self.assertEqual(set(states) - {"saved"}, {"empty"})
        # The master preset's screens: the show's two, not every screen the device could have.
        screens = PAGE + " .op-field[data-path$='masterPresetBank/control/save/@props/screenFilter']"
        self.wait_text(screens + " summary", "2 of 2 screens of the show")
        self.assertEqual(self.js("return [...document.querySelectorAll(arguments[0] + ' input[type=checkbox]')].map((b) => b.value)", screens), ["S1", "S2"])
        self.js("document.querySelector(arguments[0] + ' details').open = true", screens)
        self.screenshot("presets-master-screens", show=screens)
        self.assertEqual(self.said(PAGE + " .op-message"), [])
        self.screenshot("presets-master-states")
        # Back on Screen presets: its past success is not said as new.
        self.click_css(PAGE + " button[data-tab='screen']")
        self.wait_css(PAGE + " table.op-bank tr[data-slot='9']")
        self.assertEqual(self.said(PAGE + " .op-message"), [])

    def saved_slot(self, n, label):
        put(self.session, "presetBank/$bank/@items/%d/control/@props/label" % n, label)
        put(self.session, "presetBank/control/save/$screen/@items/S1/$preset/@items/PROGRAM/$slot/@items/%d/@props/xRequest" % n, True)
        wait_qvp_at(self.device, str(n), "PMval", "1")

    def exported(self, slots):
        """The preset file of Slots, exported from the page."""
        for slot in slots:
            self.click_css(PAGE + " tr[data-slot='%s'] input[type=checkbox]" % slot)
        self.click("export")

        # An earlier export's link may show first: read until the file is this one.
        def done():
            href = self.wait_js("const a = document.querySelector(arguments[0] + \" a[data-role='download']\");"
                                "const s = document.querySelector(arguments[0] + \" [data-role='exportStatus']\");"
                                "return s.dataset.status === 'DONE' && a && a.href", PAGE)
            with urllib.request.urlopen(href, timeout=30) as res:
                data = res.read()
            try:
                return [p["BankSlot"] for p in json.loads(data)] == list(slots) and data
            except ValueError:  # being written
                return False
        return wait_until(done, 30, "slots %s exported" % (slots,))

    def read_back(self, data, targets):
        """Reads the preset file Data in the page, its rows aimed at Targets ({row: slot})."""
        file = os.path.join(self.session.home, "tmp", "Preset-read-back.json")
        with open(file, "wb") as f:
            f.write(data)
        self.wait_css(PAGE + " input[data-role='importFile']").send_keys(file)
        self.click("import")
        # This file's rows: those of a file read before (the device keeps
        # them) stand on the page until its read has ended.
        slots = ",".join(str(p["BankSlot"]) for p in json.loads(data))
        self.wait_js("const s = document.querySelector(arguments[0] + \" [data-role='importStatus']\");"
                     "const rows = [...document.querySelectorAll(arguments[0] + ' .op-import-rows tbody tr')];"
                     "return s && s.dataset.status === 'DONE' && rows.map((r) => r.cells[1].textContent).join(',') === arguments[1]",
                     PAGE, slots)
        for row, target in targets.items():
            self.js("const f = document.querySelector(arguments[0] + \" .op-import-rows tr[data-row='\" + arguments[1] + \"'] input\");"
                    "f.value = arguments[2]; f.dispatchEvent(new Event('change'));", PAGE, row, str(target))
            wait_until(lambda: get(self.session, "presetBank/import/load/$bank/@items/%s/@props/dstIndex" % row) == target, 30, "target %d" % target)

    def answer(self):
        return self.js("return document.querySelector(arguments[0] + \" [data-role='importAnswer']\").textContent", PAGE)

    def test_f_import_over_saved_slots_asks(self):
        # Slot 30 holds "Lectern full"; the file holds slots 31 and 32.
        for n, label in ((30, "Lectern full"), (31, "Guest and host"), (32, "Wide shot")):
            self.saved_slot(n, label)
        self.driver.get("about:blank")
        self.open_page()
        self.js("window.__asked = []; window.__yes = false; window.confirm = (q) => { window.__asked.push(q); return window.__yes; };"
                "window.__sent = []; const f = window.fetch;"
                "window.fetch = (u, o) => { window.__sent.push(String(o && o.body || '')); return f(u, o); };")
        # The file is downloaded by the export itself, without a second click.
        self.js("window.__downloads = []; HTMLAnchorElement.prototype.click = function () { window.__downloads.push(this.href); };")
        self.read_back(self.exported((31, 32)), {"1": 30, "2": 40})
        downloads = self.js("return window.__downloads")
        self.assertEqual(len(downloads), 1)
        self.assertIn("tmp_ram/Preset", downloads[0])
        # No: nothing is sent, and the page says so, under the button.
        self.js("window.__sent = [];")
        self.click("apply")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='importAnswer']\").textContent.startsWith('Nothing imported')", PAGE)
        self.assertEqual(self.js("return window.__asked"), ['Import over preset slot 30 ("Lectern full")? What it holds is replaced.'])
        self.assertEqual([b for b in self.js("return window.__sent") if "xRequest" in b], [])
        self.assertEqual(self.answer(), 'Nothing imported: preset slot 30 ("Lectern full") keeps what it holds.')
        self.assertEqual(qvp_at(self.device, "30", "PMlab"), '"Lectern full"')
        self.assertEqual(qvp_at(self.device, "40", "PMval"), "0")
        self.screenshot("presets-import-over-declined")
        # Yes: both rows are written.
        self.js("window.__yes = true;")
        self.click("apply")
        wait_qvp_at(self.device, "40", "PMval", "1")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='importAnswer']\").textContent === 'Import applied to slots 30, 40.'", PAGE)
        wait_until(lambda: qvp_at(self.device, "30", "PMlab") == '"Guest and host"', 30, "slot 30 replaced")
        self.assertEqual(qvp_at(self.device, "40", "PMlab"), '"Wide shot"')

    def test_n_a_save_another_operator_overwrote_is_no_longer_said(self):
        self.driver.get("about:blank")
        self.open_page()
        self.js("window.confirm = () => true;")
        self.pick_slot(13)
        box = self.wait_css(PAGE + " input[data-role='slotLabel']")
        self.js("arguments[0].select()", box)
        box.send_keys("From W1")
        self.click("save")
        line = PAGE + " .op-message"
        self.wait_said(line, 'Preview of S1 saved to slot 13 as "From W1".')
        # Another operator saves over it with a label of theirs.
        put(self.session, "presetBank/control/save/$screen/@items/S2/$preset/@items/PREVIEW/$slot/@items/13/@props/xRequest", True)
        put(self.session, "presetBank/$bank/@items/13/control/@props/label", "From W2")
        self.wait_said(line, 'Slot 13 changed on the device since your save: it now reads "From W2".')
        self.assertNotIn('Preview of S1 saved to slot 13 as "From W1".', self.said(line))
        self.screenshot("presets-saved-over")
        # This window's own save again: said, and not taken for another's change.
        self.js("arguments[0].select()", self.wait_css(PAGE + " input[data-role='slotLabel']"))
        self.wait_css(PAGE + " input[data-role='slotLabel']").send_keys("From W1 again")
        self.click("save")
        self.wait_said(line, 'Preview of S1 saved to slot 13 as "From W1 again".')
        self.assertEqual(self.said(line), ['Preview of S1 saved to slot 13 as "From W1 again".'])

    def test_g_a_typed_label_goes_with_the_save(self):
        self.saved_slot(50, "Lectern full")
        self.driver.get("about:blank")
        self.open_page()
        self.js("window.__asked = []; window.__yes = false; window.confirm = (q) => { window.__asked.push(q); return window.__yes; };")
        self.pick_slot(50)
        box = self.wait_css(PAGE + " input[data-role='slotLabel']")
        self.wait_js("return arguments[0].value === 'Lectern full'", box)
        self.js("arguments[0].select()", box)
        box.send_keys("Renamed look\n")
        # Another screen chosen: what was typed stays, nothing was sent.
        self.pick("screen", "S2")
        self.wait_js("return document.querySelector(arguments[0] + \" input[data-role='slotLabel']\").value === 'Renamed look'", PAGE)
        self.assertEqual(qvp_at(self.device, "50", "PMlab"), '"Lectern full"')
        self.pick("screen", "S1")
        self.click("save")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Nothing saved')", PAGE)
        self.assertEqual(self.js("return window.__asked"),
                         ['Save over preset slot 50 ("Lectern full")? What it holds is replaced, and it is labelled "Renamed look".'])
        self.assertEqual(self.js("return document.querySelector(arguments[0] + ' .op-message').textContent", PAGE),
                         'Nothing saved: preset slot 50 ("Lectern full") keeps what it holds.')
        self.assertEqual(qvp_at(self.device, "50", "PMlab"), '"Lectern full"')
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='50'] .op-label\").textContent === 'Lectern full'", PAGE)
        self.screenshot("presets-relabel-declined")
        self.js("window.__yes = true;")
        self.click("save")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent === arguments[1]",
                     PAGE, 'Preview of S1 saved to slot 50 as "Renamed look".')
        self.assertEqual(qvp_at(self.device, "50", "PMlab"), '"Renamed look"')
        # Rename alone: the label, not the look.
        box = self.wait_css(PAGE + " input[data-role='slotLabel']")
        self.js("arguments[0].select()", box)
        box.send_keys("Third name")
        self.click("rename")
        wait_until(lambda: qvp_at(self.device, "50", "PMlab") == '"Third name"', 30, "slot 50 renamed")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent === arguments[1]", PAGE, 'Slot 50 renamed "Third name".')

    def test_h_no_to_erase_says_nothing_was_erased(self):
        self.saved_slot(45, "Keep me")
        self.driver.get("about:blank")
        self.open_page()
        self.js("window.confirm = () => false;")
        self.pick_slot(45)
        # A message of an earlier action stands, then a no to Erase.
        self.click("recall")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent.startsWith('Slot 45 recalled')", PAGE)
        self.click("erase")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent === arguments[1]", PAGE,
                     'Nothing erased: preset slot 45 ("Keep me") keeps what it holds.')
        self.click("eraseAll")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent === arguments[1]", PAGE,
                     "Nothing erased: every slot keeps what it holds.")
        self.assertEqual(qvp_at(self.device, "45", "PMval"), "1")

    def test_l_a_late_refusal_stands_beside_a_later_action(self):
        """Save to slot 37 held on its way (then refused, HTTP 500): a recall
        of slot 33 and a TAKE on Screens in the same window go at once
        beside it, never behind it; the save says it waits, then its
        refusal, naming it, stands beside the operator's next actions; the
        save done again answers it, and it goes."""
        self.saved_slot(33, "Rehearsal")
        self.driver.get("about:blank")
        self.open_page()
        line = PAGE + " .op-message"
        held = self.hold_requests("*/api/replace*", "$slot/@items/37/@props/xRequest")
        self.pick_slot(37)
        self.pick("screen", "S1")
        self.pick("mode", "PREVIEW")
        self.click("save")
        held.wait()
        # TAKE on Screens, the save still held: at once.
        group = qvp_at(self.device, "0", "SGsta")
        self.js("location.hash = '#/screens/S1'")
        take = "#page-screens button[data-cmd='take']"
        self.wait_js("const b = document.querySelector(arguments[0]); return b && !b.disabled && b.offsetParent !== null", take)
        self.click_css(take)
        wait_qvp_at(self.device, "0", "SGsta", "0" if group == "1" else "1")
        self.js("location.hash = '#/presets/screen'")
        self.wait_js("return !document.getElementById('page-presets').hidden")
        # A recall too, and the save says it waits.
        self.pick_slot(33)
        self.click("recall")
        recalled = "Slot 33 recalled to the preview of S1."
        self.wait_said(line, recalled)
        self.wait_said(line, "Save to slot 37: waiting for the device…")
        self.assertEqual(len(held.held), 1)
        self.assertEqual(self.said(line), ["Save to slot 37: waiting for the device…", recalled])
        held.refuse(500)
        refused = "Save to slot 37 was refused by the web server: the request failed (HTTP 500)."
        self.wait_said(line, refused)
        self.assertEqual(qvp_at(self.device, "37", "PMval"), "0")
        # The operator goes on: the refusal stays until answered.
        self.click("recall")
        self.wait_said(line, recalled)
        self.assertEqual(self.said(line), [refused, recalled])
        self.screenshot("presets-late-refusal-beside-recall", show=line)
        held.close()
        self.pick_slot(37)
        self.click("save")
        wait_qvp_at(self.device, "37", "PMval", "1")
        self.wait_js("return document.querySelector(arguments[0]).textContent === 'Preview of S1 saved to slot 37.'", line)

    def window_size(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def test_i_the_import_answers_where_it_was_applied(self):
        """At 1280 x 720, scrolled down to Apply import: its answer shows
        there, and the file's line no longer asks for an apply once made."""
        for n, label in ((70, "Walk-in"), (71, "Keynote")):
            self.saved_slot(n, label)
        self.window_size(1280, 720)
        self.addCleanup(self.window_size, 1280, 800)
        self.driver.get("about:blank")
        self.open_page()
        self.js("window.confirm = () => true;")
        # Slots 70 and 71 on the second page of rows.
        self.click_css(PAGE + " button[data-cmd='nextPage']")
        self.wait_css(PAGE + " tr[data-slot='71']")
        self.read_back(self.exported((70, 71)), {"1": 72, "2": 73})
        apply = PAGE + " button[data-cmd='apply']"
        self.js("document.querySelector(arguments[0]).scrollIntoView({ block: 'end' })", apply)
        # Where the operator acted: the button as it stood when pressed (the
        # file's rows, and the button with them, may go once applied).
        pressed = self.js("return document.querySelector(arguments[0]).getBoundingClientRect().bottom", apply)
        self.click("apply")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='importAnswer']\").textContent === 'Import applied to slots 72, 73.'", PAGE)
        wait_qvp_at(self.device, "73", "PMval", "1")
        seen = self.js("""const a = document.querySelector(arguments[0] + " [data-role='importAnswer']").getBoundingClientRect();
            return [a.top >= 0 && a.bottom <= innerHeight, a.top];""", PAGE)
        # In sight, and no further than right under the button.
        self.assertTrue(seen[0], seen)
        self.assertLess(seen[1] - pressed, 40, (seen, pressed))
        text = self.js("return document.querySelector(arguments[0]).innerText", PAGE)
        self.assertNotIn("choose the target slots and apply", text)
        self.assertEqual(text.count("Import applied"), 1)
        self.screenshot("presets-import-applied-1280x720")
        # Another visit: the file the device holds is shown with its rows, the line asking for them true again.
        self.driver.get("about:blank")
        self.open_page()
        self.wait_js("return document.querySelector(arguments[0] + \" .op-import-rows tr[data-row='2'] input\").value === '73'", PAGE)
        self.assertEqual(self.js("return document.querySelector(arguments[0] + \" [data-role='importStatus']\").textContent", PAGE),
                         "File read: choose the target slots and apply.")

    def test_j_the_keyboard_alone(self):
        self.driver.get("about:blank")
        self.open_page()
        tab = lambda: self.driver.switch_to.active_element.send_keys(Keys.TAB)  # noqa: E731
        focused = lambda: self.js("const e = document.activeElement; return [e.tagName, e.dataset.slot || e.dataset.cmd || e.textContent.slice(0, 20)]")  # noqa: E731
        self.click_css(PAGE + " input[data-role='filter']")
        # The list is one stop: from the filter, past "saved only", its first row, then out of it.
        tab()
        tab()
        self.assertEqual(focused(), ["TR", "1"])
        tab()
        self.assertNotEqual(focused()[0], "TR")
        self.driver.switch_to.active_element.send_keys(Keys.SHIFT, Keys.TAB)
        self.assertEqual(focused(), ["TR", "1"])
        # Arrows within it; Space ticks a slot for the file, Enter chooses it.
        for _ in range(2):
            self.driver.switch_to.active_element.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(focused(), ["TR", "3"])
        self.driver.switch_to.active_element.send_keys(Keys.SPACE)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='selectedSlots']\").textContent === 'Selected slots: 3'", PAGE)
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.wait_js("return document.activeElement.textContent === 'Slot 3'")
        # The panel's controls are next: Recall within a few Tabs.
        for count in range(1, 40):
            tab()
            if focused() == ["BUTTON", "recall"]:
                break
        self.assertLess(count, 25)
        self.screenshot("presets-keyboard-recall")
        # Back in the list, the chosen slot is its stop.
        for _ in range(count + 1):
            self.driver.switch_to.active_element.send_keys(Keys.SHIFT, Keys.TAB)
            if focused()[0] == "TR":
                break
        self.assertEqual(focused(), ["TR", "3"])
        self.driver.switch_to.active_element.send_keys(Keys.SPACE)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='selectedSlots']\").textContent.startsWith('Selected slots: none')", PAGE)

    def test_k_a_long_label_and_escape(self):
        self.saved_slot(47, "Walk-in")
        self.driver.get("about:blank")
        self.open_page()
        self.pick_slot(47)
        box = self.wait_css(PAGE + " input[data-role='slotLabel']")
        self.wait_js("return arguments[0].value === 'Walk-in'", box)
        note = PAGE + " .op-field[data-path$='presetBank/$bank/@items/47/control/@props/label'] .op-field-note"
        self.assertEqual(self.js("return document.querySelector(arguments[0]).textContent", note),
                         "Up to 32 characters, sent with Save or Rename.")
        # 200 characters pasted: cut to the device's 32, and said.
        self.js("arguments[0].select()", box)
        self.js("""const box = arguments[0], text = arguments[1], data = new DataTransfer();
            data.setData('text/plain', text);
            box.dispatchEvent(new InputEvent('beforeinput', { inputType: 'insertFromPaste', dataTransfer: data, bubbles: true, cancelable: true }));
            box.value = text.slice(0, Number(box.getAttribute('maxlength')));
            box.dispatchEvent(new InputEvent('input', { inputType: 'insertFromPaste', bubbles: true }));""", box, "x" * 200)
        self.assertEqual(len(box.get_attribute("value")), 32)
        self.assertEqual(self.js("return document.querySelector(arguments[0]).textContent", note), "Cut to 32 characters: the device keeps no more.")
        # Escape takes the slot's label back; nothing was sent.
        box.send_keys(Keys.ESCAPE)
        self.wait_js("return arguments[0].value === 'Walk-in'", box)
        self.assertEqual(qvp_at(self.device, "47", "PMlab"), '"Walk-in"')
        self.assertEqual(self.js("return document.querySelector(arguments[0]).textContent", note),
                         "Up to 32 characters, sent with Save or Rename.")
        # Typed to the limit, it says so.
        self.js("arguments[0].select()", box)
        box.send_keys("y" * 40)
        self.assertEqual(box.get_attribute("value"), "y" * 32)
        self.assertEqual(self.js("return document.querySelector(arguments[0]).textContent", note), "32 characters at most: the device keeps no more.")
        self.screenshot("presets-label-limit")
        box.send_keys(Keys.ESCAPE)
        self.wait_js("return arguments[0].value === 'Walk-in'", box)


if __name__ == "__main__":
    main()
