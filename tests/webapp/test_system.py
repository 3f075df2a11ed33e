"""The System page against the real draxim: export the configuration to a
file, download it, decrypt and unzip it with openssl and unzip as the
archive tests do, change a value on QVP, import the file back from the page
and see the value restored after the device's restart; a wrong file type
refused by the page; a factory reset in DEFAULT mode with the device back;
a QVP change of a bank label shown in the page."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest
import urllib.request
import zipfile

from operator_setup import get, put, qvp_at, wait_get
from webui import START_TIMEOUT, WebTestCase, main, wait_until

PAGE = "#page-system"
KEY = "cdaf835455075d21a5e93bd8c52b9ce9e9fc85cc4163b24b53660df52b0d4733"
IV = "eaa24ebe83649fabe87b7312793159d9"
LABEL = "$input/@items/IN_3/control/@props/label"


class TestSystem(WebTestCase):
    def open_page(self):
        self.open("#/system")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " button[data-cmd='export']")
        self.js("window.confirm = () => true;")

    def restarted(self):
        """The device left by itself (a restart request): start it again on
        the same session, as the launcher does."""
        self.device.process.wait(timeout=START_TIMEOUT)
        self.device.sock.close()
        self.device.start()

    def only(self, role, chosen):
        self.js("document.querySelectorAll(arguments[0] + \" [data-role='\" + arguments[1] + \"'] input\").forEach((b) => {"
                " if (b.checked !== arguments[2].includes(b.value)) b.click(); });", PAGE, role, chosen)

    def test_a_export_import_restart(self):
        put(self.session, LABEL, "Camera left")
        self.open_page()
        self.only("exportModules", ["GENERAL", "INPUT"])
        self.wait_css(PAGE + " button[data-cmd='export']").click()
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='exportStatus']\").dataset.status === 'DONE'", PAGE, timeout=120)
        self.js("window.scrollTo(0, 0)")
        self.screenshot("system-export")
        href = self.wait_css(PAGE + " a[data-role='download']").get_attribute("href")
        work = tempfile.mkdtemp(dir=os.path.join(self.session.home, "tmp"))
        archive = os.path.join(work, "config.qvc")
        with urllib.request.urlopen(href, timeout=60) as res, open(archive, "wb") as f:
            f.write(res.read())
        # One encrypted member; decrypted, a zip with the package description.
        members = zipfile.ZipFile(archive).namelist()
        self.assertEqual(len(members), 1)
        subprocess.run(["unzip", "-o", "-q", archive, "-d", work], check=True, timeout=60)
        inner = os.path.join(work, "inner.zip")
        subprocess.run(["openssl", "enc", "-d", "-aes-256-cbc", "-K", KEY, "-iv", IV, "-in", os.path.join(work, members[0]), "-out", inner],
                       check=True, timeout=60)
        listing = subprocess.run(["unzip", "-Z1", inner], capture_output=True, text=True, check=True, timeout=60).stdout.split()
        self.assertIn("package.json", listing)

        # Change the value, then import the archive back from the page.
        put(self.session, LABEL, "Changed")
        wait_until(lambda: qvp_at(self.device, "2", "INlab") == '"Changed"', 30, "changed label on QVP")
        self.wait_css(PAGE + " input[data-role='archiveFile']").send_keys(archive)
        self.wait_css(PAGE + " button[data-cmd='extract']").click()
        self.wait_js("const s = document.querySelector(arguments[0] + \" [data-role='extractStatus']\").dataset.status; return s === 'DONE' || s === 'DONE_VERSION_WARNING'", PAGE, timeout=120)
        self.wait_css(PAGE + " [data-role='loadModules'] input[value='INPUT']")
        self.screenshot("system-import")
        self.wait_css(PAGE + " button[data-cmd='load']").click()
        self.restarted()
        # The page sees the device go and come back, then shows it restored.
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.back === 'true'", PAGE, timeout=120)
        self.assertEqual(get(self.session, LABEL), "Camera left")
        self.assertEqual(qvp_at(self.device, "2", "INlab"), '"Camera left"')

    def test_b_refused_archive(self):
        self.open_page()
        path = os.path.join(self.session.home, "tmp", "notes.txt")
        with open(path, "w") as f:
            f.write("not an archive")
        self.wait_css(PAGE + " input[data-role='archiveFile']").send_keys(path)
        self.wait_css(PAGE + " button[data-cmd='extract']").click()
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.refused === 'page'", PAGE)

    def test_c_bank_label_from_qvp(self):
        self.open_page()
        code = "CBbla"
        self.device.send('0,"Show A"%s' % code)
        wait_until(lambda: get(self.session, "system/configuration/storage/$bank/@items/SLOT_1/control/@props/label") == "Show A", 30, "bank label")
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='SLOT_1'] input\").value === 'Show A'", PAGE)

    def test_d_factory_reset(self):
        put(self.session, LABEL, "Before reset")
        self.open_page()
        self.js("const s = document.querySelector(arguments[0] + \" select[data-role='resetMode']\"); s.value = 'DEFAULT'; s.dispatchEvent(new Event('change'));", PAGE)
        self.js("window.scrollTo(0, 0)")
        self.screenshot("system")
        self.wait_css(PAGE + " button[data-cmd='reset']").click()
        self.restarted()
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.back === 'true'", PAGE, timeout=120)
        wait_until(lambda: get(self.session, LABEL) != "Before reset", 30, "label reset")


if __name__ == "__main__":
    main()
