"""The Device page against the real draxim: the cards drawn on the back
panel match the session's settings.ini, and a QVP change of the label and of
the LAN settings shows in the page."""

import configparser
import os

from operator_setup import get
from webui import SOURCE_DIR, WebTestCase, main

PAGE = "#page-device"


def literals(name):
    with open(os.path.join(SOURCE_DIR, "catalogue", "data", "enumerations.tsv"), encoding="utf-8") as f:
        for line in f:
            cells = line.rstrip("\n").split("\t")
            if len(cells) > 4 and cells[1] == name:
                return cells[4].split(",")
    raise KeyError(name)


class TestDevice(WebTestCase):
    def test_a_back_panel_matches_settings(self):
        self.open("#/device")
        self.wait_css(PAGE + "[data-ready='true']")
        settings = configparser.ConfigParser()
        settings.optionxform = str
        with open(os.path.join(self.session.path, "settings.ini"), encoding="utf-8") as f:
            settings.read_string("[General]\n" + f.read())
        card_types = literals("ENUM_CARD_TYPE")
        febe_types = literals("ENUM_CARD_FEBE_TYPE")
        drawn = self.js("return Object.fromEntries([...document.querySelectorAll(arguments[0] + ' .op-slot')]"
                        ".map(g => [g.dataset.card, [g.dataset.type, g.dataset.febe0, g.dataset.febe1]]))", PAGE)
        self.assertEqual(len(drawn), len(literals("ENUM_CARD")))
        checked = 0
        for slot, (card, febe0, febe1) in drawn.items():
            if not settings.has_section(slot):
                continue
            code = settings.getint(slot, "CARD_TYPE")
            if code == 0:
                self.assertEqual(card, "NONE", slot)
                continue
            self.assertEqual(card, card_types[code], slot)
            for key, shown in (("CARD_FEBE_TYPE_0", febe0), ("CARD_FEBE_TYPE_1", febe1)):
                febe = settings.getint(slot, key)
                if febe:
                    self.assertEqual(shown, febe_types[febe], "%s %s" % (slot, key))
            checked += 1
        self.assertGreaterEqual(checked, 10)
        self.screenshot("device")

    def test_a_versions_not_known_are_not_shown(self):
        self.open("#/device")
        self.wait_css(PAGE + "[data-ready='true']")
        text = self.wait_js("const e = document.querySelector(arguments[0] + \" [data-role='versions']\"); return e && e.textContent", PAGE)
        self.assertTrue(text.startswith("Software "), text)
        for unknown in (" 0", "—", "…"):
            self.assertNotIn(unknown, text)
        cards = self.js("return [...document.querySelectorAll(arguments[0] + \" [aria-label='Versions of the cards'] td:nth-child(2)\")].map(t => t.textContent)", PAGE)
        self.assertTrue(cards)
        self.assertEqual([t for t in cards if ": 0" in t or not t], [])
        self.screenshot("device-versions", show=PAGE + " [data-role='versions']")

    def test_b_qvp_changes_show(self):
        self.open("#/device")
        self.wait_css(PAGE + "[data-ready='true']")
        self.device.qvp_write('"RIGGING"DVlab', "DVlab")
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='identity'] b\").textContent === 'RIGGING'", PAGE)
        self.device.qvp_write('"CASTREL"DVlab', "DVlab")
        # The simulated LAN: a DHCP switch written in the page is read back through the API.
        box = PAGE + " .op-field[data-path='DeviceObject/system/network/ipv4/control/@props/enableDhcp'] input"
        self.click_css(box)
        self.assertIs(self.wait_until_api("system/network/ipv4/control/@props/enableDhcp", True), True)

    def wait_until_api(self, path, expected):
        from webui import wait_until
        return wait_until(lambda: get(self.session, path) == expected, 30, path)


if __name__ == "__main__":
    main()
