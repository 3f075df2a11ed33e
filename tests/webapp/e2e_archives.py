"""Configuration archives of the real draxim: one the device exported, given
thousands more small entries and uploaded through the web server, is
extracted whole; an export asked while the extraction runs is said in
progress at once and never named after the export before it.

The device and its web server are shared by the tests of the class.
"""

import http.client
import io
import json
import os
import subprocess
import sys
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webui  # noqa: E402

WAIT = webui.WAIT_TIMEOUT
# The device's built-in archive key and IV (the archives' format fixes them).
KEY = "cdaf835455075d21a5e93bd8c52b9ce9e9fc85cc4163b24b53660df52b0d4733"
IV = "eaa24ebe83649fabe87b7312793159d9"
# Final statuses of an extraction and of an export.
EXTRACT_DONE = ("2", "3")
EXPORT_DONE = "2"


def cipher(data, decrypt):
    """The member's cipher, as the device's archives use it."""
    args = ["openssl", "enc", "-aes-256-cbc", "-K", KEY, "-iv", IV] + (["-d"] if decrypt else [])
    return subprocess.run(args, input=data, capture_output=True, check=True).stdout


def with_entries(archive, count):
    """The device's archive at `archive` with `count` more small entries in its data set."""
    with zipfile.ZipFile(archive) as outer:
        comment = outer.comment
        (member,) = outer.infolist()
        inner = zipfile.ZipFile(io.BytesIO(cipher(outer.read(member), True)))
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_DEFLATED) as made:
        for info in inner.infolist():
            made.writestr(info, inner.read(info))
        for n in range(count):
            made.writestr("EXTRA/f%05d" % n, b"a small entry %d" % n)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as made:
        made.comment = comment
        made.writestr(zipfile.ZipInfo(member.filename, member.date_time), cipher(data.getvalue(), False))
    return out.getvalue()


class TestArchives(webui.DeviceTestCase):
    def upload(self, name, data):
        conn = http.client.HTTPConnection("127.0.0.1", self.http, timeout=WAIT)
        conn.request("POST", "/api/upload?kind=archive", body=data, headers={"X-File-Name": name})
        res = conn.getresponse()
        answer = json.loads(res.read())
        conn.close()
        self.assertEqual(res.status, 200, answer)
        return answer["path"]

    def value(self, code):
        return self.device.qvp_read(code).strip('"')

    def until_final(self, code, finals, timeout=WAIT * 10):
        return webui.wait_until(lambda: self.value(code) in finals and self.value(code) or time.sleep(0.05), timeout,
                                "%s final" % code)

    def export(self):
        """An export into the web application's folder: its file's name."""
        self.device.send('""CEpah')
        self.device.send("0CEsrc")
        self.device.send("1CEerq")
        self.until_final("CErqs", ("2", "3", "4", "5", "6", "7", "8"))
        self.assertEqual(self.value("CErqs"), EXPORT_DONE)
        return self.value("CEedn")

    def test_many_small_entries(self):
        """An archive of the device with 3,000 and 20,000 more small entries: extracted each time; an
        export asked right after the extraction's start says at once it is in progress, not the last
        export's end, and names its own file once done."""
        bundle = self.session.bundle
        first = self.export()
        self.assertTrue(os.path.isfile(os.path.join(bundle, first)), first)
        for count in (3000, 20000):
            uploaded = self.upload("many.qvc", with_entries(os.path.join(bundle, first), count))
            self.device.send('"%s"CIpat' % uploaded)
            self.device.send("0CIsrc")
            started = time.monotonic()
            asked = time.time()
            self.device.send("1CIext")
            self.device.send("1CEerq")
            # At once: in progress, or done and named after itself; never the last export's end.
            status, name = self.value("CErqs"), self.value("CEedn")
            self.assertNotEqual((status, name), (EXPORT_DONE, first))
            status = self.until_final("CIest", EXTRACT_DONE + ("4", "5", "6", "7", "8", "9", "10", "11", "12"))
            took = time.monotonic() - started
            sys.stderr.write("%d more entries: extracted (status %s) in %.2f s\n" % (count, status, took))
            self.assertIn(status, EXTRACT_DONE)
            extra = os.path.join(self.session.path, "QV_TEMP", "SERIALIZER", "IMPORT", "DATA", "EXTRA")
            self.assertEqual(len(os.listdir(extra)), count)
            self.until_final("CErqs", ("2", "3", "4", "5", "6", "7", "8"))
            self.assertEqual(self.value("CErqs"), EXPORT_DONE)
            # Its own file (the exports of a client replace each other: the name may come again).
            second = self.value("CEedn")
            self.assertGreaterEqual(os.stat(os.path.join(bundle, second)).st_mtime, asked - 0.01, second)
            first = second
            self.device.send("1CIexc")
            webui.wait_until(lambda: self.value("CIest") == "0" or time.sleep(0.05), WAIT, "the extraction cancelled")


if __name__ == "__main__":
    unittest.main(verbosity=2)
