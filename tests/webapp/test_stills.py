"""The Stills page against the real draxim: upload a picture (it lands in
the library on QVP and its thumbnail shows), export it and download the
same bytes, erase it; a wrong file type and a too big file refused by the
page before sending, a damaged picture refused by the device with its
message, gone at the next file's outcome; a QVP change of a still slot shown in the page; an input's
snapshot taken into a still slot, its status read on QVP; a file that is no
picture by its content refused by the page, as an empty one, nothing sent."""

import base64
import os
import struct
import urllib.request
import zlib

from operator_setup import qvp_at, wait_qvp_at
from webui import WebTestCase, main, wait_until

PAGE = "#page-stills"


def png(width, height, rgb=(200, 60, 30)):
    """A small valid PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


class TestStills(WebTestCase):
    def open_page(self):
        self.open("#/stills")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_css(PAGE + " table.op-table tr[data-slot='1']")
        self.js("window.confirm = () => true;")

    def write(self, name, data):
        path = os.path.join(self.session.home, "tmp", name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def send_file(self, path):
        self.wait_css(PAGE + " input[data-role='file']").send_keys(path)

    def status(self):
        return self.js("return document.querySelector(arguments[0] + \" [data-role='status']\").textContent", PAGE)

    def test_a_upload_export_erase(self):
        self.open_page()
        data = png(320, 180)
        self.send_file(self.write("red-card.png", data))
        wait_qvp_at(self.device, "1", "SLval", "1", timeout=60)
        # The server gives uploads a unique prefix.
        self.assertTrue(qvp_at(self.device, "1", "SLfil").endswith('red-card.png"'))
        self.assertEqual(qvp_at(self.device, "1", "SLiwd"), "320")
        # The thumbnail shows, loaded from the device's thumbnail folder.
        self.wait_js("const i = document.querySelector(arguments[0] + \" .op-thumb[data-still='1'] img\");"
                     "return i !== null && i.complete && i.naturalWidth > 0", PAGE, timeout=60)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.result === 'FINISH'", PAGE)
        self.screenshot("stills-library")
        # A layer shows a still slot: the card puts the still into the chosen one.
        self.assertIn("put a still in a slot", self.js("return document.querySelector(arguments[0] + \" [data-role='drop']\").textContent", PAGE))
        self.click_css(PAGE + " .op-thumb[data-still='1'] button[data-cmd='toSlot']")
        wait_qvp_at(self.device, "0", "STmod", "1")
        self.assertEqual(qvp_at(self.device, "0", "STsrc"), "1")
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='1']\").textContent.includes('library still 1')", PAGE)

        # Export it and download the same picture.
        self.click_css(PAGE + " .op-thumb[data-still='1'] button[data-cmd='export']")
        href = self.wait_css(PAGE + " a[data-role='download'][data-still='1']", timeout=60).get_attribute("href")
        with urllib.request.urlopen(href, timeout=30) as res:
            self.assertEqual(res.read(), data)

        # Erase it: gone on QVP and from the page.
        self.click_css(PAGE + " .op-thumb[data-still='1'] button[data-cmd='erase']")
        wait_qvp_at(self.device, "1", "SLval", "0")
        self.wait_js("return document.querySelector(arguments[0] + \" .op-thumb[data-still='1']\") === null", PAGE)
        self.wait_js("return document.querySelector(arguments[0] + \" a[data-role='download']\") === null", PAGE)

        # Two stills, then erase the whole library.
        self.send_file(self.write("blue.png", png(64, 32, (20, 40, 200))))
        wait_qvp_at(self.device, "1", "SLval", "1", timeout=60)
        self.send_file(self.write("green.png", png(32, 64, (20, 200, 40))))
        wait_qvp_at(self.device, "2", "SLval", "1", timeout=60)
        self.wait_css(PAGE + " .op-thumb[data-still='2']")
        self.click_css(PAGE + " button[data-cmd='eraseAll']")
        wait_qvp_at(self.device, "1", "SLval", "0")
        wait_qvp_at(self.device, "2", "SLval", "0")
        self.wait_js("return document.querySelector(arguments[0] + ' .op-thumb[data-still]') === null", PAGE)

    def test_b_refused_files(self):
        self.open_page()
        # Not a picture type the device takes: refused by the page, nothing sent.
        self.send_file(self.write("notes.txt", b"hello"))
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").dataset.refused === 'page'", PAGE)
        self.assertIn("not a picture the device takes", self.status())
        # Bigger than the device's maximum file size.
        big = os.path.join(self.session.home, "tmp", "huge.png")
        with open(big, "wb") as f:
            f.write(png(4, 4))
            f.truncate(39321600 + 1)
        self.send_file(big)
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='status']\").textContent.includes('too big')", PAGE)
        self.assertEqual(qvp_at(self.device, "1", "SLval"), "0")
        # A damaged picture goes to the device, which refuses it with its reason.
        self.send_file(self.write("damaged.png", png(64, 64)[:60]))
        self.wait_js("const r = document.querySelector(arguments[0] + \" [data-role='status']\").dataset.result;"
                     "return r !== undefined && r.startsWith('ERROR_')", PAGE, timeout=60)
        self.assertIn("Import of damaged.png failed: the picture file is damaged.", self.status())
        self.screenshot("stills-refused")
        self.assertEqual(qvp_at(self.device, "1", "SLval"), "0")
        # One file's failure goes at the next outcome of another file: the
        # line says the latest file's, not a failure above later successes.
        line = PAGE + " [data-role='status']"
        self.send_file(self.write("after.png", png(16, 16)))
        self.wait_said(line, "Still imported: after.png.", timeout=60)
        self.assertEqual(self.said(line), ["Still imported: after.png."])
        self.send_file(self.write("words.png", (b"not a picture at all\n" * 70)[:1400]))
        self.wait_said(line, '"words.png" is not a picture: it begins as none of JPEG, PNG, GIF, TIFF does.')
        self.assertEqual(self.said(line), ['"words.png" is not a picture: it begins as none of JPEG, PNG, GIF, TIFF does.'])
        # A file the page refuses is such an outcome too.
        self.send_file(self.write("notes2.txt", b"hello"))
        self.wait_said(line, '"notes2.txt" is not a picture the device takes', start=True)
        self.assertEqual(len(self.said(line)), 1, self.said(line))

    def test_f_no_picture_after_two_imports(self):
        """A file whose content is no picture, sent after a PNG and a JPEG:
        refused by the page as at once as an empty one, nothing uploaded."""
        self.open_page()
        line = PAGE + " [data-role='status']"
        jpeg = base64.b64decode(self.js(
            "const c = document.createElement('canvas'); c.width = 48; c.height = 32; const g = c.getContext('2d');"
            "g.fillStyle = '#3a6'; g.fillRect(0, 0, 48, 32); return c.toDataURL('image/jpeg', 0.9).split(',')[1];"))
        uploads = "return performance.getEntriesByType('resource').filter((e) => e.name.includes('/api/upload')).length"
        before = self.js(uploads)
        for name, data in (("first.png", png(40, 30)), ("second.jpg", jpeg)):
            self.send_file(self.write(name, data))
            self.wait_said(line, "Still imported: %s." % name, timeout=60)
        sent = self.js(uploads)
        self.assertEqual(sent, before + 2)
        text = (b"this is text, not a picture\n" * 60)[:1400]
        cases = (("not-a-picture.png", text, '"not-a-picture.png" is not a picture: it begins as none of JPEG, PNG, GIF, TIFF does.'),
                 ("not-a-picture.jpg", text, '"not-a-picture.jpg" is not a picture: it begins as none of JPEG, PNG, GIF, TIFF does.'),
                 ("empty.png", b"", '"empty.png" is empty: it holds no picture.'))
        for name, data, said in cases:
            with self.subTest(name):
                self.send_file(self.write(name, data))
                self.wait_said(line, said)
                self.assertEqual(self.js("return document.querySelector(arguments[0]).dataset.refused", line), "page")
                self.assertEqual(self.js(uploads), sent)
        self.screenshot("stills-no-picture")
        # A JPEG named .png is a picture the device reads from its content.
        self.send_file(self.write("jpeg-named.png", jpeg))
        self.wait_said(line, "Still imported: jpeg-named.png.", timeout=60)

    def test_g_a_reload_mid_edit_asks_first(self):
        # A slot's label typed and not sent: the window's unload is called
        # off (the browser then asks before a reload or a close; WebDriver
        # answers such a question itself, so the event is sent here).
        self.driver.get("about:blank")
        self.open_page()
        field = PAGE + " .op-field[data-path$='$still/@items/1/control/@props/label'] input"
        unload = "const e = new Event('beforeunload', { cancelable: true }); window.dispatchEvent(e); return e.defaultPrevented"
        self.assertFalse(self.js(unload))
        before = qvp_at(self.device, "0", "STlab")
        box = self.wait_css(field)
        box.click()
        self.js("arguments[0].select()", box)
        box.send_keys("Half typed")
        self.assertTrue(self.js(unload))
        self.assertEqual(self.js("return document.querySelector(arguments[0]).value", field), "Half typed")
        self.assertEqual(qvp_at(self.device, "0", "STlab"), before)
        # Once dropped (Escape), nothing holds the window.
        box.send_keys("\ue00c")
        self.wait_js("return document.querySelector(arguments[0]).value !== 'Half typed'", field)
        self.assertFalse(self.js(unload))

    def test_d_stream_snapshot(self):
        self.open_page()
        card = PAGE + " .op-snapshots .op-thumb[data-input='IN_2']"
        # Off from QVP: the page follows.
        self.device.send("1,0SNine")
        self.wait_css(card + " .op-snapshot-off")
        # On from the page: read on QVP, and the device's picture shows.
        self.click_css(card + " input[type=checkbox]")
        wait_qvp_at(self.device, "1", "SNine", "1")
        self.wait_js("const i = document.querySelector(arguments[0] + ' img'); return i !== null && i.complete && i.naturalWidth > 0", card, timeout=30)
        self.screenshot("stills-snapshots", show=PAGE + " .op-snapshots")
        # A picture the device has: reloaded as it changes; none is asked of
        # an input the device does not have (input 30 has no card).
        self.wait_js("return Number(document.querySelector(arguments[0] + ' img').dataset.loaded || 0) >= 3", card, timeout=30)
        asked = self.js("return performance.getEntriesByType('resource').filter(e => e.name.includes('/Inputs/IN_30.png')).length")
        self.assertEqual(asked, 0)
        self.assertIn("no input", self.js("return document.querySelector(arguments[0]).textContent",
                                          PAGE + " .op-snapshots .op-thumb[data-input='IN_30']"))

    def test_c_qvp_slot_change_shows(self):
        self.open_page()
        self.device.send('0,"Logo"STlab')
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='1'] td:nth-child(2)\").textContent === 'Logo'", PAGE)
        # And the page writes a slot's label.
        self.js("const f = document.querySelector(arguments[0] + \" .op-field[data-path$='$still/@items/1/control/@props/label'] input\");"
                "f.value = 'Sponsor'; f.dispatchEvent(new Event('change'));", PAGE)
        wait_until(lambda: qvp_at(self.device, "0", "STlab") == '"Sponsor"', 30, "label of still slot 1")

    def test_e_snapshot_into_slot(self):
        self.open_page()
        self.device.send("1,1SNine")
        wait_qvp_at(self.device, "1", "SNine", "1")
        self.click_css(PAGE + " table.op-table tr[data-slot='5']")
        self.wait_css(PAGE + " table.op-table tr.op-active[data-slot='5']")
        self.js("const s = document.querySelector(arguments[0] + \" select[data-role='snapshotInput']\");"
                "s.value = 'IN_2'; s.dispatchEvent(new Event('change'));", PAGE)
        self.click_css(PAGE + " button[data-cmd='snapshot']")
        self.wait_said(PAGE + " [data-role='status']", "Snapshot of Input 2 in still slot 5", start=True, timeout=60)
        # Slot 5 shows the library still made of the snapshot, as the device reports it.
        wait_qvp_at(self.device, "4", "STmod", "1")
        still = qvp_at(self.device, "4", "STsrc")
        self.assertEqual(qvp_at(self.device, still, "SLval"), "1")
        self.assertTrue(qvp_at(self.device, still, "SLfil").endswith('snapshot-IN_2.png"'))
        wait_qvp_at(self.device, "4", "SSsva", "1")
        self.wait_js("return document.querySelector(arguments[0] + \" tr[data-slot='5']\").textContent.includes('still ' + arguments[1])", PAGE, still)
        self.js("window.scrollTo(0, 0);")
        self.screenshot("stills-snapshot-slot")
        # The snapshot shows what the input shows (its colour bars, from its
        # own: input 2 starts at the yellow one), with its real size.
        card = PAGE + " .op-thumb[data-still='%s']" % still
        self.wait_js("const i = document.querySelector(arguments[0] + ' img'); return i !== null && i.complete && i.naturalWidth > 0", card)
        pixels = self.js("""const i = document.querySelector(arguments[0] + ' img'); const c = document.createElement('canvas');
            c.width = i.naturalWidth; c.height = i.naturalHeight; const g = c.getContext('2d'); g.drawImage(i, 0, 0);
            const at = (x, y) => Array.from(g.getImageData(Math.floor(x * c.width), Math.floor(y * c.height), 1, 1).data.slice(0, 3));
            return [at(0.05, 0.3), at(0.2, 0.3), at(0.5, 0.9)];""", card)
        for (got, wanted) in zip(pixels, ((191, 191, 0), (0, 191, 191), (16, 20, 24))):
            self.assertTrue(all(abs(a - b) <= 12 for a, b in zip(got, wanted)), (pixels, wanted))
        size = self.js("return document.querySelector(arguments[0] + ' .op-muted').textContent", card)
        self.assertRegex(size, r"^\d+ × \d+ px · [1-9]\d* (B|KiB) · ")
        self.screenshot("stills-snapshot-bars", show=card)


if __name__ == "__main__":
    main()
