"""The configuration page against the real draxim: an export to a file is
downloaded, decrypted and unzipped with openssl and unzip, a value changed on
QVP comes back after the file is imported through the page and the device has
restarted; a bank slot filled from the page reads back on QVP; a refused
upload leaves the device as it was; a DEFAULT factory reset runs to its end.
An archive read whose end the page's lost event stream missed is shown once
the stream is back.
The restart question says when the start-up master preset is empty and
closes on Escape; at 1280 x 720 the start-up fields sit under their names
and the bank's header row never stands over its rows."""

import json
import os
import subprocess
import tempfile
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from filepages import fetch, restarted
from looks import TEXT_CONTRAST, ax_node
from operator_setup import get, put, wait_get
from webui import WebTestCase, main, wait_until, START_TIMEOUT

# The test's own archive key (key then IV), given to the device in its settings.
KEY = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff"
IV = "0f0e0d0c0b0a09080706050403020100"
EXTRACT_STATUS = "system/configuration/backup/import/extract/status/@props/status"


class TestConfig(WebTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Restart once with the test's archive key.
        cls.device.stop()
        with open(os.path.join(cls.session.path, "settings.ini"), "a", encoding="utf-8") as f:
            f.write("\n[CONFIG_ARCHIVE]\nARCHIVE_KEY=%s%s\n" % (KEY, IV))
        cls.device.start()
        cls.work = tempfile.TemporaryDirectory(dir=os.path.join(cls.session.home, "tmp"))

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()
        super().tearDownClass()

    def status(self, name):
        return self.js("return document.querySelector('[data-status=\"%s\"]').textContent" % name)

    def wait_slot(self, code, value):
        """Bank slot 2 (index 1) reads `value` on QVP."""
        wait_until(lambda: self.device.ask("1," + code, code) == "%s1,%s" % (code, value) or time.sleep(0.05),
                   30, "%s of slot 2 reads %s" % (code, value))

    def export(self):
        """Presses "Export" and waits for the page to say the export's end:
        the device's export (every module, the logs for a file) takes tens
        of seconds on a busy machine, given the bound of the device's long
        operations; what the page shows then is the caller's check."""
        self.click_css("button[data-action='export']")
        self.wait_js("return document.querySelector('[data-status=\"export\"]').textContent !== 'Exporting…'",
                     timeout=START_TIMEOUT)

    def read_archive_on_the_device(self):
        """Presses "Read archive" and waits for the device's read to end:
        seconds of unpacking and parsing, many more on a busy machine, given
        the bound of the device's long operations; what the page shows of
        its end is the caller's check."""
        self.assertFalse(get(self.session, EXTRACT_STATUS).startswith("DONE"), "an archive read before this one")
        self.click_css("button[data-action='extract']")
        self.wait_archive_read()

    def wait_archive_read(self):
        """The device's archive read asked for has ended."""
        wait_until(lambda: get(self.session, EXTRACT_STATUS).startswith("DONE") or time.sleep(0.05), START_TIMEOUT,
                   "the device's archive read")

    def open_page(self):
        self.driver.get("about:blank")
        self.open("#/config")
        self.wait_js("return document.getElementById('page-config').dataset.ready === 'true'")

    def test_export_file_and_import_it_back(self):
        self.open_page()
        before = self.device.qvp_read("CTbri")
        changed = "11" if before != "11" else "12"
        # The device puts the logs in every export to a file: the page shows
        # the Logs module so (ticked, not to be unticked) and says it; for a
        # bank slot it is the operator's choice, and nothing is said.
        logs = "[data-modules='export'] input[value='LOGS']"
        state = ("const b = document.querySelector(arguments[0]); const n = document.querySelector(\"[data-role='logsNote']\");"
                 "return [b.checked, b.disabled, !n.hidden && n.textContent];")
        self.assertEqual(self.js(state, logs), [True, True, "An export to a file always carries the logs."])
        self.screenshot("config-export-logs")
        for destination, expected in (("SLOT_1", [False, False, False]), ("EXTERNAL", [True, True, "An export to a file always carries the logs."])):
            self.js("const s = document.querySelector(\"select[name='export-destination']\"); s.value = arguments[0];"
                    "s.dispatchEvent(new Event('change'));", destination)
            self.assertEqual(self.js(state, logs), expected)
        self.export()
        link = self.wait_css("a[data-download='export']:not([hidden])")
        self.wait_js("return document.querySelector('[data-progress=\"export\"]').dataset.value === '100'")
        self.assertEqual(self.status("export"), "Export done.")
        self.screenshot("config-export")
        name = link.get_attribute("download")
        self.assertTrue(name.endswith(".qvc"), name)
        archive = os.path.join(self.work.name, name)
        with open(archive, "wb") as f:
            f.write(fetch(link.get_attribute("href")))

        # The archive: one encrypted member, a zip once decrypted.
        members = subprocess.run(["unzip", "-Z1", archive], capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual(len(members), 1, members)
        opened = os.path.join(self.work.name, "opened")
        subprocess.run(["unzip", "-o", "-q", archive, "-d", opened], check=True)
        inner = os.path.join(self.work.name, "inner.zip")
        subprocess.run(["openssl", "enc", "-d", "-aes-256-cbc", "-K", KEY, "-iv", IV,
                        "-in", os.path.join(opened, members[0]), "-out", inner], check=True)
        listing = subprocess.run(["unzip", "-Z1", inner], capture_output=True, text=True, check=True).stdout
        self.assertIn("package.json", listing)

        # Changed on QVP, then the file imported through the page.
        self.device.qvp_write(changed + "CTbri", "CTbri")
        self.device.wait_value("CTbri", changed)
        self.driver.find_element(By.CSS_SELECTOR, "input[name='import-file']").send_keys(archive)
        self.read_archive_on_the_device()
        self.wait_js("return !document.querySelector('.load-area').hidden")
        self.assertIn("Archive read", self.status("extract"))
        versions = self.js("return document.querySelector('[data-versions]').textContent")
        self.assertTrue(versions.startswith("Archive version "), versions)
        self.assertNotRegex(versions, r"\b0\)|variables 0")
        self.assertTrue(self.js("return document.querySelector('[data-modules=\"import\"] input[value=\"FRONTPANEL\"]').checked"))
        # Before the load the page says what an archive does not restore, with
        # the device's start-up mode of the screens.
        self.wait_js("return document.querySelector(\"[data-role='screensNote']\").textContent.includes('now \"Blank\"')")
        self.assertIn("does not hold what the screens show", self.js("return document.querySelector(\"[data-role='screensNote']\").textContent"))
        self.screenshot("config-import-extracted")
        self.js("window.seen = []; const b = document.getElementById('frame-down');"
                "new MutationObserver(() => { if (!b.hidden) window.seen.push(b.textContent); })"
                ".observe(b, { attributes: true, childList: true, subtree: true, characterData: true });")
        self.click_css("button[data-action='load']")
        self.wait_js("return document.querySelector('[data-status=\"load\"]').textContent.includes('restart')")
        self.assertEqual(restarted(self.device), 1)
        # The restart that ends the load is said as a restart.
        self.wait_js("return window.seen.length > 0", timeout=START_TIMEOUT)
        self.assertTrue(all(t.startswith("The device is restarting.") for t in self.js("return window.seen")), self.js("return window.seen"))
        self.wait_js("return document.querySelector('[data-status=\"load\"]').textContent.includes('is back')",
                     timeout=START_TIMEOUT)
        self.assertEqual(self.device.qvp_read("CTbri"), before)

    def delete_both(self):
        """Whether "Delete both" is disabled, and the reason said beside it."""
        return self.js("const n = document.querySelector(\"[data-why='bank-delete-all']\");"
                       " return [document.querySelector(\"button[data-action='bank-delete-all']\").disabled, n.hidden ? '' : n.textContent]")

    def test_export_waits_for_the_edits_before_it(self):
        """A setting changed on the Device page, its request held: an export
        asked meanwhile says it waits for it and asks nothing of the device
        until the edit is answered; then it goes and is done."""
        self.driver.get("about:blank")
        self.open("#/device")
        zone = "#page-device .op-field[data-path$='system/rtc/cmd/@props/timeZone'] select"
        self.wait_css(zone)
        held = self.hold_requests("*/api/replace*", "system/rtc/cmd/@props/timeZone")
        self.js("const s = document.querySelector(arguments[0]);"
                "s.value = [...s.options].map((o) => o.value).find((v) => v !== s.value); s.dispatchEvent(new Event('change'));", zone)
        held.wait()
        self.js("""window.sentWrites = [];
            const send = window.fetch;
            window.fetch = (url, options) => {
              if (String(url).includes('/api/replace')) window.sentWrites.push(JSON.parse(options.body).path);
              return send(url, options);
            };""")
        self.js("location.hash = '#/config'")
        self.wait_js("return document.getElementById('page-config').dataset.ready === 'true'")
        self.js("const s = document.querySelector(\"select[name='export-destination']\"); s.value = 'SLOT_1';"
                "s.dispatchEvent(new Event('change'));")
        self.click_css("button[data-action='export']")
        self.wait_js("return document.querySelector('[data-status=\"export\"]').textContent.startsWith('Export waits for ')")
        self.screenshot("config-export-waits")
        self.assertFalse(any(p.endswith("export/cmd/@props/xRequest") for p in self.js("return window.sentWrites")))
        held.let()
        self.wait_js("return window.sentWrites.some((p) => p.endsWith('export/cmd/@props/xRequest'))")
        self.wait_js("return !/^(Exporting…|Export waits for )/.test(document.querySelector('[data-status=\"export\"]').textContent)",
                     timeout=START_TIMEOUT)
        self.assertEqual(self.status("export"), "Export done.")
        held.close()

    def test_bank_slot_from_page_and_qvp(self):
        self.open_page()
        label = self.wait_css("input[data-slot-label='SLOT_2']")
        label.clear()
        label.send_keys("evening show\n")
        self.wait_slot("CBbla", '"evening show"')
        self.js("const s = document.querySelector(\"select[name='export-destination']\"); s.value = 'SLOT_2';")
        self.export()
        self.wait_text("td[data-slot-status='SLOT_2']", "Valid")
        self.wait_slot("CBsta", "1")
        self.wait_js("return !document.querySelector(\"button[data-action='bank-delete-all']\").disabled")
        self.assertEqual(self.delete_both(), [False, ""])
        self.assertTrue(self.js("return document.querySelector(\"tr[data-slot='SLOT_2'] td:nth-child(4)\").textContent.length > 0"))
        # The slot's archive downloaded as it stands, and read back from the slot.
        self.click_css("button[data-action='bank-download-SLOT_2']")
        self.wait_js("return document.querySelector(\"[data-status='bank']\").textContent.startsWith('Slot archive ready: ')")
        name = self.status("bank").replace("Slot archive ready: ", "")
        self.assertTrue(name.endswith(".qvc"), name)
        copy = os.path.join(self.work.name, "slot-" + name)
        with open(copy, "wb") as f:
            f.write(fetch(self.base + "files/" + name))
        self.assertEqual(len(subprocess.run(["unzip", "-Z1", copy], capture_output=True, text=True,
                                            check=True).stdout.split()), 1)
        self.js("document.querySelector(\"select[name='import-source']\").value = 'SLOT_2';")
        self.read_archive_on_the_device()
        self.wait_js("return !document.querySelector('.load-area').hidden")
        self.assertFalse(self.js("return document.querySelector('[data-modules=\"import\"] input[value=\"LOGS\"]').checked"))
        self.click_css("button[data-action='extract-cancel']")
        self.wait_js("return document.querySelector('.load-area').hidden")
        # A label written on QVP shows in the page.
        self.device.qvp_write('1,"late"CBbla', "CBbla")
        self.wait_text("input[data-slot-label='SLOT_2']", "late")
        self.screenshot("config")
        # Deleted after the confirmation.
        self.click_css("button[data-action='bank-delete-SLOT_2']")
        self.click_css("button[data-confirm='bank-delete-SLOT_2']")
        self.wait_text("td[data-slot-status='SLOT_2']", "Empty")
        self.wait_slot("CBsta", "0")
        # Both slots empty: "Delete both" can do nothing, and says why.
        if self.js("return document.querySelector(\"td[data-slot-status='SLOT_1']\").dataset.value") != "EMPTY":
            self.click_css("button[data-action='bank-delete-SLOT_1']")
            self.click_css("button[data-confirm='bank-delete-SLOT_1']")
            self.wait_text("td[data-slot-status='SLOT_1']", "Empty")
        self.wait_js("return document.querySelector(\"button[data-action='bank-delete-all']\").disabled")
        self.assertEqual(self.delete_both(), [True, "Both slots are empty."])
        # Told apart from an enabled button (3:1 at least), and why it cannot
        # act is its description, as it is for an empty slot's buttons.
        apart, readable = self.js(TEXT_CONTRAST, "button[data-action='bank-delete-all']")
        self.assertGreaterEqual(apart, 3)
        self.assertGreaterEqual(readable, 2.5)
        for button, why in (("bank-delete-all", "Both slots are empty."), ("bank-download-SLOT_2", "Slot 2 is empty.")):
            props, description = ax_node(self.driver, "button[data-action='%s']" % button)
            self.assertEqual((props.get("disabled"), description), (True, why), button)
        self.screenshot("config-both-slots-empty", show="button[data-action='bank-delete-all']")

    def test_load_disabled_while_an_archive_is_read_again(self):
        """An archive read, then read again from another client: "Load into
        the device" cannot be pressed until the new read is done."""
        self.open_page()
        self.js("const s = document.querySelector(\"select[name='export-destination']\"); s.value = 'SLOT_1';")
        self.export()
        self.wait_text("td[data-slot-status='SLOT_1']", "Valid")
        self.js("document.querySelector(\"select[name='import-source']\").value = 'SLOT_1';")
        self.read_archive_on_the_device()
        self.wait_js("return !document.querySelector('.load-area').hidden"
                     " && !document.querySelector(\"button[data-action='load']\").disabled")
        # What the button was each time the read's line changed.
        self.js("window.seen = []; const line = document.querySelector('[data-status=\"extract\"]');"
                "new MutationObserver(() => window.seen.push([line.textContent, document.querySelector(\"button[data-action='load']\").disabled]))"
                ".observe(line, { childList: true, characterData: true, subtree: true, attributes: true });")
        put(self.session, "system/configuration/backup/import/extract/cmd/@props/source", "BANK")
        put(self.session, "system/configuration/backup/import/extract/cmd/@props/slot", "SLOT_1")
        put(self.session, "system/configuration/backup/import/extract/cmd/@props/xRequest", True)
        # The request is taken: the status the device now reads is this read's.
        self.wait_archive_read()
        self.wait_js("return window.seen.some(([t]) => t.startsWith('Archive read'))")
        reading = [disabled for text, disabled in self.js("return window.seen") if text == "Reading the archive…"]
        self.assertTrue(reading and all(reading), self.js("return window.seen"))
        self.wait_js("return !document.querySelector(\"button[data-action='load']\").disabled")
        self.click_css("button[data-action='extract-cancel']")
        self.wait_js("return document.querySelector('.load-area').hidden")

    def test_archive_read_while_the_stream_was_lost_is_shown(self):
        """The page's event stream loses the end of the archive read it
        asked for: read anew once the stream is back, the page shows the
        read archive and its load area, not "Reading the archive…"."""
        # The page's own stream (no shared worker), which the test can cut:
        # while `holding`, its changes are lost, as on a stream the server
        # dropped; `drop` breaks it, and the page's stream asks for it anew.
        script = """
            window.SharedWorker = undefined;
            const realFetch = window.fetch.bind(window);
            const cut = window.__stream = { holding: false, sources: new Set() };
            window.fetch = async (input, init) => {
              const res = await realFetch(input, init);
              if (!String(input).includes('/api/events') || !res.body) return res;
              const reader = res.body.getReader();
              const decoder = new TextDecoder();
              const encoder = new TextEncoder();
              let text = '';
              const entry = { cut: () => {} };
              const gone = () => { cut.sources.delete(entry); reader.cancel().catch(() => {}); };
              const body = new ReadableStream({
                start(controller) {
                  entry.cut = () => { gone(); controller.error(new TypeError('cut')); };
                  cut.sources.add(entry);
                },
                async pull(controller) {
                  for (;;) {
                    const { done, value } = await reader.read().catch(() => ({ done: true, value: undefined }));
                    if (!cut.sources.has(entry)) return;
                    if (done) { gone(); controller.close(); return; }
                    text += decoder.decode(value, { stream: true });
                    const end = text.lastIndexOf('\\n\\n');
                    if (end < 0) continue;
                    const events = text.slice(0, end + 2).split(/(?<=\\n\\n)/);
                    text = text.slice(end + 2);
                    const kept = events.filter((e) => !(cut.holding && e.startsWith('event: change\\n'))).join('');
                    if (kept) { controller.enqueue(encoder.encode(kept)); return; }
                  }
                },
                cancel() { gone(); },
              });
              return new Response(body, { status: res.status, headers: res.headers });
            };
            cut.drop = () => {
              for (const s of [...cut.sources]) s.cut();
              cut.holding = false;
            };"""
        added = self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        self.addCleanup(self.driver.execute_cdp_cmd, "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": added["identifier"]})
        self.open_page()
        self.assertTrue(self.js("return window.__stream.sources.size > 0"))
        self.js("const s = document.querySelector(\"select[name='export-destination']\"); s.value = 'SLOT_1';")
        self.export()
        self.wait_text("td[data-slot-status='SLOT_1']", "Valid")
        self.js("window.__stream.holding = true;"
                "document.querySelector(\"select[name='import-source']\").value = 'SLOT_1';")
        self.read_archive_on_the_device()
        # The end did not reach the page.
        self.assertEqual(self.status("extract"), "Reading the archive…")
        self.assertTrue(self.js("return document.querySelector('.load-area').hidden"))
        self.js("window.__stream.drop()")
        self.wait_js("return !document.querySelector('.load-area').hidden"
                     " && !document.querySelector(\"button[data-action='load']\").disabled")
        self.assertIn("Archive read", self.status("extract"))
        self.screenshot("config-archive-read-after-lost-stream")
        self.click_css("button[data-action='extract-cancel']")
        self.wait_js("return document.querySelector('.load-area').hidden")

    def test_hardware_information_file(self):
        self.open_page()
        self.click_css("button[data-action='hardware']")
        link = self.wait_css("a[data-download='hardware']:not([hidden])")
        self.assertEqual(self.status("hardware"), "Hardware information written.")
        info = json.loads(fetch(link.get_attribute("href")))
        self.assertIsInstance(info, dict)
        self.assertTrue(link.get_attribute("download").endswith(".json"))

    def test_refused_upload_leaves_device_unchanged(self):
        self.open_page()
        import_path = "/api/get?path=DeviceObject/system/configuration/backup/import/extract/cmd/@props/path"
        cases = [
            # file name, content, message expected, refused by the page (device untouched)
            ("notes.txt", "not an archive", r"\.qvc", True),
            ("fake.qvc", "not an archive either", "damaged|not a configuration archive", False),
        ]
        for name, content, message, by_page in cases:
            with self.subTest(name=name):
                before = self.api("GET", import_path)[1]
                path = os.path.join(self.work.name, name)
                with open(path, "w") as f:
                    f.write(content)
                self.js("document.querySelector('[data-status=\"extract\"]').textContent = '';")
                self.driver.find_element(By.CSS_SELECTOR, "input[name='import-file']").send_keys(path)
                self.click_css("button[data-action='extract']")
                self.wait_js("const e = document.querySelector('[data-status=\"extract\"]');"
                             "return e.dataset.tone === 'error' && new RegExp(arguments[0]).test(e.textContent)", message)
                self.assertTrue(self.js("return document.querySelector('.load-area').hidden"))
                if by_page:
                    self.assertEqual(self.api("GET", import_path)[1], before)
        # Nothing kept on the device was touched.
        self.wait_slot("CBsta", "0")

    def test_reboot_asks_first(self):
        self.open_page()
        # Shut down, then cancelled: nothing is sent.
        self.click_css("button[data-action='shutdown']")
        self.click_css("button[data-cancel='shutdown']")
        self.wait_css("button[data-action='shutdown']:not([hidden])")
        self.assertEqual(self.device.qvp_read("SYrdy"), "1")
        self.assertIsNone(self.device.process.poll())
        # The question says what the start-up mode does to the program.
        question = "button[data-action='reboot'] + .confirm .question"
        self.click_css("button[data-action='reboot']")
        self.wait_text(question, 'Restart the device now? Its start-up mode is "Blank": the screens start empty '
                       '(the program goes black). Change it under "Start-up" on this page.')
        self.click_css("button[data-cancel='reboot']")
        # Changed on this page and Reboot clicked at once: the question names
        # the mode just chosen, which the device then has.
        mode = "[data-path$='masterPresetBank/control/startup/@props/mode'] select"
        self.wait_css(mode)
        self.js("const s = document.querySelector(arguments[0]); s.value = 'STATE_BEFORE_SHUTDOWN';"
                "s.dispatchEvent(new Event('change'));"
                "document.querySelector(\"button[data-action='reboot']\").click();", mode)
        self.wait_text(question, 'Restart the device now? Its start-up mode is "As before the shutdown": the screens start '
                       'as they are now (the program is kept). Change it under "Start-up" on this page.')
        self.assertEqual(self.api("GET", "/api/get?path=DeviceObject/masterPresetBank/control/startup/@props/mode")[1]["value"],
                         "STATE_BEFORE_SHUTDOWN")
        self.screenshot("config-reboot-question", show="button[data-confirm='reboot']")
        # Reboot, confirmed: the device restarts and the page follows it.
        self.click_css("button[data-confirm='reboot']")
        self.assertEqual(restarted(self.device), 1)
        self.wait_text("[data-status='power']", "The device is back.", timeout=START_TIMEOUT)
        self.wait_js("return document.querySelector('[data-device-state]').dataset.state === 'up'")
        self.wait_js("return document.querySelector(arguments[0]).value === 'STATE_BEFORE_SHUTDOWN'", mode)
        put(self.session, "masterPresetBank/control/startup/@props/mode", "BLANK")

    def test_reboot_question_names_an_empty_master_preset_and_escape_closes_it(self):
        put(self.session, "masterPresetBank/control/startup/@props/mode", "DEFAULT_MASTERMEM")
        put(self.session, "masterPresetBank/control/startup/@props/bankSlot", 3)
        self.addCleanup(put, self.session, "masterPresetBank/control/startup/@props/bankSlot", 1)
        self.addCleanup(put, self.session, "masterPresetBank/control/startup/@props/mode", "BLANK")
        self.open_page()
        question = "button[data-action='reboot'] + .confirm .question"
        asked = ('Restart the device now? Its start-up mode is "The default master preset": the screens start with '
                 'master preset %s. Change it under "Start-up" on this page.')
        for saved, effect in ((False, "3, which is empty (the program goes black)"),
                              (True, "3 (what the program shows now is replaced)")):
            with self.subTest(saved=saved):
                if saved:
                    put(self.session, "masterPresetBank/control/save/$slot/@items/3/@props/xRequest", True)
                    wait_get(self.session, "masterPresetBank/$bank/@items/3/status/@props/isValid", True)
                self.click_css("button[data-action='reboot']")
                self.wait_text(question, asked % effect)
                # The focus on Cancel; Escape closes the question, the focus back on Reboot.
                self.assertEqual(self.js("return document.activeElement.dataset.cancel"), "reboot")
                if not saved:
                    self.screenshot("config-reboot-empty-master-preset", show="button[data-confirm='reboot']")
                self.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
                self.wait_js("return document.querySelector(\"button[data-action='reboot'] + .confirm\").hidden")
                self.assertEqual(self.js("return document.activeElement.dataset.action"), "reboot")
        self.assertEqual(self.device.qvp_read("SYrdy"), "1")
        self.assertIsNone(self.device.process.poll())
        put(self.session, "masterPresetBank/$bank/@items/3/control/@props/xDelete", True)

    def test_layout_at_1280x720(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.setDeviceMetricsOverride",
                        {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})
        # The operator's pages' style sheet too, as after a visit of Screens.
        self.driver.get("about:blank")
        self.open("#/screens")
        self.wait_js("return document.getElementById('page-screens').dataset.ready === 'true'")
        self.click_css("#frame-nav a[data-page='config']")
        self.wait_js("return document.getElementById('page-config').dataset.ready === 'true'")
        # Each start-up field right under its name (the words, not their box).
        gaps = self.js("""return [...document.querySelectorAll('#page-config .startup .op-field')].map((f) => {
            const words = document.createRange();
            words.selectNodeContents(f.querySelector('.op-field-name'));
            return f.querySelector('select, input').getBoundingClientRect().top - words.getBoundingClientRect().bottom; })""")
        self.assertEqual(len(gaps), 2)
        self.assertTrue(all(0 <= g <= 8 for g in gaps), gaps)
        self.screenshot("config-startup-1280x720", show="#page-config .startup")
        # The page scrolled past the bank's header: it goes up with its rows.
        rows = self.js("""const page = document.getElementById('page-config'), table = page.querySelector('table.bank');
            page.scrollTop += table.getBoundingClientRect().top - page.getBoundingClientRect().top + 12;
            const head = table.querySelector('th').getBoundingClientRect(), first = table.querySelector('tbody tr').getBoundingClientRect();
            return [head.bottom, first.top];""")
        self.assertLessEqual(rows[0], rows[1] + 0.5, rows)
        self.screenshot("config-bank-scrolled")

    def test_zz_factory_reset_default(self):
        self.open_page()
        self.device.qvp_write("13CTbri", "CTbri")
        self.device.wait_value("CTbri", "13")
        self.click_css("button[data-action='reset']")
        self.wait_css("button[data-confirm='reset']:not([hidden])")
        self.screenshot("config-reset-confirm", show="button[data-confirm='reset']")
        self.click_css("button[data-confirm='reset']")
        self.wait_js("return document.querySelector('[data-status=\"reset\"]').textContent.length > 0")
        # The reset ends with the device's own restart.
        self.assertEqual(restarted(self.device), 1)
        self.wait_text("[data-status='reset']", "Reset done: the device is back.", timeout=START_TIMEOUT)
        self.assertEqual(self.device.qvp_read("SYrdy"), "1")
        self.assertNotEqual(self.device.qvp_read("CTbri"), "13")


if __name__ == "__main__":
    main()
