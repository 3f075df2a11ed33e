"""The Device page against the real draxim: the cards drawn on the back
panel match the session's settings.ini, and a QVP change of the label and of
the LAN settings shows in the page. The clock and the usage counters are the
device's as they are when the page opens, at each visit and on Refresh (the
device publishes them only when asked), and the page says when it asked."""

import configparser
import datetime
import os

from operator_setup import get, qvp_at, qvp_now
from webui import SOURCE_DIR, WebTestCase, main, missing_tool_in_test, wait_until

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

    def clock_back_to_2001(self):
        """The device's clock set to 1 January 2001 (its programmed time), as its status says."""
        for code, value in (("RTsec", 0), ("RTmin", 0), ("RThou", 0), ("RTday", 1), ("RTmon", 0), ("RTyea", 2001)):
            self.device.qvp_write("%d%s" % (value, code), code)
        self.device.qvp_write("2RTreq", "RTreq")
        self.device.wait_value("RTsye", "2001")

    def clock_shown(self):
        return self.js("return document.querySelector(arguments[0] + \" [data-role='clock']\").textContent", PAGE)

    def wait_clock_now(self):
        """The page's clock within a few seconds of this computer's (the device's own)."""
        def now():
            try:
                shown = datetime.datetime.strptime(self.clock_shown(), "%d %B %Y, %H:%M:%S")
            except ValueError:
                return False
            return abs((shown - datetime.datetime.now()).total_seconds()) <= 5
        wait_until(now, 30, "the clock shown is now (%s)" % self.clock_shown())

    def test_c_the_clock_and_counters_as_they_are_now(self):
        # Started twice since delivery; its clock's status left at an old time.
        self.device.reboot()
        self.clock_back_to_2001()
        self.driver.get("about:blank")
        self.open("#/device")
        self.wait_css(PAGE + "[data-ready='true']")
        self.wait_clock_now()
        self.wait_js("return document.querySelector(arguments[0] + \" [data-counter='FROM_FACTORY']\").textContent.endsWith(', 2 starts')", PAGE)
        self.assertTrue(self.js("return document.querySelector(arguments[0] + \" [data-role='readAt']\").textContent", PAGE)
                        .startswith("Clock, usage and temperatures as the device gave them at "))
        self.screenshot("device-clock-now")
        # Another visit asks again.
        self.clock_back_to_2001()
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='clock']\").textContent.startsWith('1 January 2001')", PAGE)
        self.click_css("#frame-nav a[data-page='inputs']")
        self.wait_css("#page-inputs[data-ready='true']")
        self.click_css("#frame-nav a[data-page='device']")
        self.wait_clock_now()
        # And Refresh.
        self.clock_back_to_2001()
        self.wait_js("return document.querySelector(arguments[0] + \" [data-role='clock']\").textContent.startsWith('1 January 2001')", PAGE)
        self.click_css(PAGE + " button[data-cmd='refresh']")
        self.wait_clock_now()
        self.wait_js("return document.querySelector(arguments[0] + ' .op-message').textContent === 'Refreshed.'", PAGE)

    def test_d_usage_in_the_devices_minutes(self):
        # The counters' files as a device used 907 minutes (125 of them
        # before its last reset) keeps them, read at its next start.
        folder = os.path.join(self.session.path, "QV_INTERNAL", "DeviceCounter")

        def used_907_minutes():
            for name, key, minutes in (("DeviceCounterCurrent.ini", "DEVICE_COUNTER_TIME_TOTAL", 907),
                                       ("DeviceCounterCurrentBackup.ini", "DEVICE_COUNTER_TIME_TOTAL", 907),
                                       ("DeviceCounterReset.ini", "DEVICE_COUNTER_TIME_BEFORE_LAST_RESET", 125)):
                counters = configparser.ConfigParser()
                counters.optionxform = str
                counters.read(os.path.join(folder, name), encoding="utf-8")
                if not counters.has_section("General"):
                    counters.add_section("General")
                counters.set("General", key, str(minutes))
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    counters.write(f, space_around_delimiters=False)
        self.device.reboot(meanwhile=used_907_minutes)
        self.driver.get("about:blank")
        self.open("#/device")
        self.wait_js("const e = document.querySelector(arguments[0] + \"[data-ready='true'] [data-role='readAt']\");"
                     " return e && e.textContent.startsWith('Clock, usage and temperatures as the device gave them')", PAGE)
        shown = self.js("return Object.fromEntries([...document.querySelectorAll(arguments[0] + ' [data-counter]')]"
                        ".map(e => [e.dataset.counter, e.textContent]))", PAGE)
        for index, mode in enumerate(("FROM_LAST_START", "FROM_LAST_RESET", "FROM_FACTORY")):
            minutes = int(qvp_at(self.device, str(index), "DCtus"))
            with self.subTest(mode=mode, minutes=minutes):
                self.assertIn(": %d h %02d min running, " % (minutes // 60, minutes % 60), shown[mode])
                if mode != "FROM_LAST_START":
                    self.assertGreaterEqual(minutes, 907 - 125 if mode == "FROM_LAST_RESET" else 907)
        self.screenshot("device-usage", show=PAGE + " [data-counter='FROM_FACTORY']")

    def wait_until_api(self, path, expected):
        from webui import wait_until
        return wait_until(lambda: get(self.session, path) == expected, 30, path)


FAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"


class TestUsageCounted(WebTestCase):
    """The usage time since the last start as the device counts it: draxim's
    wall clock run 60 times faster (libfaketime, for draxim alone: a minute
    a second; its timers and its web server's clock as they are)."""

    @classmethod
    def environment(cls, session):
        if not os.path.exists(FAKETIME):
            return {}
        return {"LD_PRELOAD": FAKETIME, "FAKETIME": "+0 x60", "FAKETIME_ONLY_CMDS": "draxim",
                "FAKETIME_DONT_FAKE_MONOTONIC": "1", "DONT_FAKE_MONOTONIC": "1", "FAKETIME_NO_CACHE": "1"}

    def test_since_the_last_start_as_the_device_counts(self):
        if not os.path.exists(FAKETIME):
            missing_tool_in_test("faketime (libfaketime: the device's minutes faster)")
        self.open("#/device")
        self.wait_css(PAGE + "[data-ready='true']")

        def counted():
            """Minutes since the last start, the device asked to publish them."""
            self.device.ask("1DCrfh", "DCrfh")
            return int(qvp_now(self.session, "0", "DCtus"))
        wait_until(lambda: counted() >= 2, 60, "the device counting 2 minutes since its start")
        # The operator's Refresh: the page reads what the device publishes;
        # nothing asks it to publish again before the QVP read below.
        status = PAGE + " .op-message"
        self.click_css(PAGE + " [data-cmd='refresh']")
        self.wait_js("return document.querySelector(arguments[0]).textContent.includes('Refreshed.')", status)
        minutes = int(qvp_now(self.session, "0", "DCtus"))
        self.assertGreaterEqual(minutes, 2)
        shown = self.js("return document.querySelector(arguments[0] + \" [data-counter='FROM_LAST_START']\").textContent", PAGE)
        self.assertIn(": %d h %02d min running, " % (minutes // 60, minutes % 60), shown)


if __name__ == "__main__":
    main()
