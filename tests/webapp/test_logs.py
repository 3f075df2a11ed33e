"""The Logs page against the real draxim: export the logs from the page, see
the status end with the archive listed, download it through /files/ and list
it with `unzip -l`; mark the trace from the page and find the marker line in
the device's information trace."""

import atexit
import glob
import os
import shutil
import subprocess
import tempfile
import urllib.request

# Chromium's singleton socket ends up at <temp>/webui-XXXXXXXX/home/tmp/
# .org.chromium.Chromium.XXXXXX/SingletonSocket (70 bytes after <temp>); a
# socket path holds at most 107. A deep build folder gets a private short one.
if len(tempfile.gettempdir()) + 70 > 107:
    tempfile.tempdir = tempfile.mkdtemp(prefix="webui-logs-", dir="/tmp")
    atexit.register(shutil.rmtree, tempfile.tempdir, True)

from webui import WAIT_TIMEOUT, WebTestCase, main, wait_until  # noqa: E402

PAGE = "#page-logs"
MARKER = "**** USER MARKING ****"


class TestLogs(WebTestCase):
    def open_page(self):
        # A fresh load each time: the browser is shared by the tests.
        self.driver.get("about:blank")
        self.open("#/logs")
        self.wait_css(PAGE + "[data-ready='true']")

    def click(self, role):
        self.click_css(PAGE + " button[data-role='%s']" % role)

    def info_trace(self):
        text = ""
        for name in sorted(glob.glob(os.path.join(self.session.path, "QV_TRACES", "draxim", "*_INFO_*.log"))):
            with open(name, encoding="utf-8", errors="replace") as f:
                text += f.read()
        return text

    def test_export_and_download(self):
        self.open_page()
        self.click("export")
        self.wait_js("const m = document.querySelector(arguments[0] + \" [data-role='export-status']\");"
                     "return m.dataset.status === 'FINISH' || (m.dataset.kind === 'error' && m.textContent)",
                     PAGE, timeout=120)
        status = self.js("return document.querySelector(arguments[0] + \" [data-role='export-status']\").dataset.status",
                         PAGE)
        self.assertEqual(status, "FINISH", self.js(
            "return document.querySelector(arguments[0] + \" [data-role='export-status']\").textContent", PAGE))
        self.assertEqual(self.js("return document.querySelector(arguments[0] + \" [data-role='export-progress']\").value",
                                 PAGE), 1)
        self.screenshot("logs-export")
        href = self.js("return document.querySelector(arguments[0] + \" a[data-role='download']\").href", PAGE)
        name = href.rsplit("/", 1)[-1]
        self.assertRegex(name, r"^TRV_BackupFile_\d+_\d{2}_\d{2}_\d{4}_\d{2}_\d{2}_\d{2}\.zip$")
        with urllib.request.urlopen(href, timeout=WAIT_TIMEOUT) as res:
            data = res.read()
        with tempfile.TemporaryDirectory() as folder:
            archive = os.path.join(folder, name)
            with open(archive, "wb") as f:
                f.write(data)
            listing = subprocess.run(["unzip", "-l", archive], capture_output=True, text=True)
        self.assertEqual(listing.returncode, 0, listing.stderr)
        self.assertIn("package.ini", listing.stdout)
        self.assertIn("TRV_Logs/draxim/", listing.stdout)

    def test_mark_the_trace(self):
        self.open_page()
        before = self.info_trace().count(MARKER)
        self.click("mark")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='mark-status']\").dataset.kind === 'done'",
                     PAGE)
        self.assertIn(MARKER, self.js("return document.querySelector(arguments[0] + \" [data-role='marks']\").textContent",
                                      PAGE))
        wait_until(lambda: self.info_trace().count(MARKER) == before + 1, WAIT_TIMEOUT, "marker line in the trace")
        self.screenshot("logs-mark")

    def test_status_of_another_request(self):
        # Another client asks for an export into a folder that does not exist:
        # the page tells it, and its own export still succeeds after.
        # The device sends every change to each QVP client: earlier lines may be queued.
        self.device.send('"no/such/folder"TEpat')
        self.device.wait_value("TEpat", '"no/such/folder"')
        self.device.send("1TEreq")
        self.device.wait_value("TEsta", "3")
        for old in glob.glob(os.path.join(self.session.bundle, "exports", "logs", "*.zip")):
            os.remove(old)
        self.open_page()
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='export-status']\").dataset.status"
                     " === 'ERROR_INVALID_PATH'", PAGE)
        self.assertIn("does not exist", self.js(
            "return document.querySelector(arguments[0] + \" [data-role='export-status']\").textContent", PAGE))
        self.screenshot("logs-refused")
        self.click("export")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='export-status']\").dataset.status"
                     " === 'FINISH'", PAGE, timeout=120)
        self.assertEqual(len(glob.glob(os.path.join(self.session.bundle, "exports", "logs", "*.zip"))), 1)


if __name__ == "__main__":
    main()
