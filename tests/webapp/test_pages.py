"""Every page in turn in one browser, as a person goes through the
navigation: the explorer first, then each page by its link. Exactly one page
is displayed at a time, and each page is kept as a screenshot at 1280x800
and 1920x1080. The operator's pages (every tab of them) show labels, not the
device's literals, addresses and dates as people write them, and no protocol
name."""

import json
import os
import re

from operator_setup import show_ready
from webui import WEBAPP_DIST, WebTestCase, main

# The pages displayed (not hidden by the frame, not of zero size).
SHOWN = """return [...document.querySelectorAll('#frame-main > .page')]
    .filter(p => getComputedStyle(p).display !== 'none' && p.getBoundingClientRect().height > 0)
    .map(p => p.dataset.page);"""


# Everything of a page a person reads: its text, its options, titles,
# accessible names and the text of its drawings.
PAGE_TEXT = """const page = document.getElementById('page-' + arguments[0]);
    const out = [page.innerText];
    for (const o of page.querySelectorAll('option')) out.push(o.textContent);
    for (const e of page.querySelectorAll('[title], [aria-label], img[alt]')) out.push(e.title || '', e.getAttribute('aria-label') || '', e.alt || '');
    for (const e of page.querySelectorAll('svg text')) out.push(e.textContent);
    return out.join('\\n');"""

# Raw literals that read as words, shown as they are.
WORDS = {"SWXGAPB", "SWXGAP", "WSXGAP", "SXGAP"}


def raw_literals():
    """The device's literals (enumerations and dimension labels) an operator
    must never read as they stand: joined words, rates, long capitals."""
    with open(os.path.join(WEBAPP_DIST, "schema.json"), encoding="utf-8") as f:
        schema = json.load(f)
    found = set()
    for item in schema["items"].values():
        found.update(item.get("literals") or item.get("keys") or [])
    for dim in schema["dimensions"].values():
        found.update(dim.get("labels") or [])
    return {x for x in found if ("_" in x or re.fullmatch(r"\d+HZ|[A-Z]{6,}", x)) and x not in WORDS}


# Texts no operator page shows: an address as a list, a date with the month's
# literal, a protocol's name or a variable's code.
FORBIDDEN = [r"\[\d+,\s*\d+,\s*\d+,\s*\d+\]", r"\b\d{4}-[A-Z]{3,}", r"\bQV[PJ]\b", r"\(QV[PJ] [A-Za-z]+\)",
             # One spelling: "colour".
             r"(?i)\bcolor"]


# What does not fit in a view: a field's name cut, an empty band under the
# tabs, a panel that scrolls inside a page that scrolls too.
LAYOUT_FAULTS = """const page = document.getElementById('page-' + arguments[0]);
    const faults = [];
    for (const n of page.querySelectorAll('.op-field-name')) {
        if (n.offsetParent !== null && n.scrollWidth > n.clientWidth + 1) faults.push('cut: ' + n.textContent);
    }
    const tabs = page.querySelector('.op-tabs');
    if (tabs) {
        const below = [...page.querySelectorAll('*')].filter(e => e.offsetParent !== null && !tabs.contains(e) && e !== tabs
            && e.getBoundingClientRect().top >= tabs.getBoundingClientRect().bottom - 1 && e.getBoundingClientRect().height > 0)
            .map(e => e.getBoundingClientRect().top);
        const gap = below.length ? Math.min(...below) - tabs.getBoundingClientRect().bottom : 0;
        if (gap > 16) faults.push('band of ' + Math.round(gap) + ' px under the tabs');
    }
    const pageScrolls = page.scrollHeight > page.clientHeight + 1;
    for (const p of page.querySelectorAll('.op-side, .op-tall')) {
        if (pageScrolls && p.offsetParent !== null && p.scrollHeight > p.clientHeight + 1
            && p.getBoundingClientRect().bottom > page.getBoundingClientRect().bottom + 1) faults.push('a panel cut by the page');
    }
    if (page.scrollWidth > page.clientWidth + 1) faults.push('wider than the window');
    return faults.slice(0, 6);"""


# What a person cannot use in a small view: a header above a fifth of the
# height, a navigation entry out of sight, a page (or the explorer's item
# pane, its page) that scrolls sideways, a table wider than its area (a
# column out of sight), a control of no size or covered where it is: each
# control that is rendered is scrolled into view and the point at its
# centre must be the control, within it, or a label that sets it. Scrolls
# are put back.
UNREACHABLE = """const page = document.getElementById('page-' + arguments[0]);
    const faults = [];
    const header = document.getElementById('frame-header').getBoundingClientRect().height;
    if (header > innerHeight / 5 + 0.5) faults.push('header ' + Math.round(header) + ' of ' + innerHeight + ' px');
    const nav = document.getElementById('frame-nav').getBoundingClientRect();
    for (const a of document.querySelectorAll('#frame-nav a')) {
        const r = a.getBoundingClientRect();
        if (r.left < Math.max(0, nav.left) - 1 || r.right > Math.min(innerWidth, nav.right) + 1 || r.bottom > nav.bottom + 1) faults.push('navigation entry out of sight: ' + a.textContent);
    }
    for (const t of page.querySelectorAll('table')) {
        if (!t.checkVisibility() || !t.parentElement) continue;
        if (t.getBoundingClientRect().width > t.parentElement.clientWidth + 1) faults.push('a column out of sight: ' + (t.className || 'table') + ' ' + Math.round(t.getBoundingClientRect().width) + ' > ' + t.parentElement.clientWidth);
    }
    for (const pane of [document.scrollingElement, page, ...page.querySelectorAll('.detail')]) {
        if (pane.scrollWidth > pane.clientWidth + 1) faults.push('scrolls sideways: ' + (pane.className || pane.tagName) + ' ' + pane.scrollWidth + ' > ' + pane.clientWidth);
    }
    const controls = [...page.querySelectorAll('button, input, select, textarea, a[href], [tabindex]:not([tabindex="-1"])')]
        .filter((e) => e.checkVisibility({ visibilityProperty: true }) && !e.closest('.op-hidden'));
    for (const e of controls) {
        e.scrollIntoView({ block: 'center', inline: 'center' });
        const r = e.getBoundingClientRect();
        const name = (e.dataset.cmd || e.getAttribute('aria-label') || e.textContent || e.name || '').trim().slice(0, 30) + ' <' + e.tagName.toLowerCase() + '>';
        if (r.width < 2 || r.height < 2) { faults.push('no size: ' + name); continue; }
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        const label = hit && hit.closest('label');
        if (!hit || !(e.contains(hit) || (label && (label.contains(e) || label.control === e)))) {
            faults.push('covered: ' + name + ' by ' + (hit ? hit.tagName.toLowerCase() + '.' + hit.className + ' ' + (hit.textContent || '').trim().slice(0, 20) : 'nothing'));
        }
    }
    for (const e of [page, ...page.querySelectorAll('*')]) { if (e.scrollTop || e.scrollLeft) { e.scrollTop = 0; e.scrollLeft = 0; } }
    return { controls: controls.length, faults: faults.slice(0, 8) };"""


# The lines of a page that say what actions came to (app/outcomes.js):
# those that are no live region from the start ("silent"), and the page's
# first shown, marked data-probe.
OUTCOME_LINES = """const page = document.getElementById('page-' + arguments[0]);
    const lines = [...page.querySelectorAll('.op-message, .status-line, .logs-message, .op-field-said, .op-outcomes')];
    const silent = lines.filter((l) => l.getAttribute('role') !== 'status' && !l.getAttribute('aria-live'))
        .map((l) => l.className + ' ' + (l.dataset.role || l.dataset.status || ''));
    const probe = lines.find((l) => !l.matches('.op-field-said') && l.parentElement.checkVisibility());
    if (probe) probe.dataset.probe = '';
    return { lines: lines.length, silent: silent.slice(0, 6), probe: !!probe };"""

# A refusal of the device said on the marked line, as a page's action says it.
PROBE = """const done = arguments[arguments.length - 1];
    Promise.all([import('/app/outcomes.js'), import('/app/device.js')]).then(([o, d]) => o.act(document.querySelector('[data-probe]'),
        'A check of the line', () => { throw new d.DeviceError(400, { error: [{ code: 'E13', message: 'value out of range' }] }); }))
      .then(() => done(document.querySelector('[data-probe]').textContent), (e) => done(String(e)));"""


# The unit each family of variables is shown in, by the variable's name:
# (pattern, unit, scale), the scale "whole" for a percentage of the
# variable's whole range (its maximum shows as 100 %); no unit for a family
# the device gives none. Every number with a unit is in a family.
UNIT_FAMILIES = [
    # A layer's crops (of the layer, of its mask, of the mask's picture): one
    # fraction of the source each, 0-65535 the whole.
    (r"^xPE_(CROP|CROP_MASK|MASK_CROP)_(TOP|BOTTOM|LEFT|RIGHT)$", "%", "whole"),
    # An input's and a still slot's crops: pixels of the picture.
    (r"^x(SET|STILL_SLOT_SET)_CROP_(TOP|BOTTOM|LEFT|RIGHT)(_STATUS)?$", "px", 1),
    (r"^xKEYER_GRAB_(TOP|BOTTOM|LEFT|RIGHT)$", None, None),
    (r"^x(PE|SCREENLAYER|PE_BORDER_EDGE|PE_BORDER_SHADOW)_OPACITY$|^xTIMER_(TEXT|BACKGROUND)_ALPHA$", "%", "whole"),
    (r"^xPE_(POS|SIZE)[HV]$|^xPE_BORDER_EDGE_SIZE_[HV]$|^xPE_BORDER_SHADOW_POS_[HV]$|^xPE_BEZIER_PT[12]_POS[HV]$", "px", 1),
    (r"^xMTVW_(BANK_)?WIDGET_(STATUS_)?(POS|SIZE)[HV]$", "px", 1),
    # Test patterns' cells and boxes.
    (r"^x(IN|OUT|MONITORING)_PATTERN_(CHECKERBOARD|CROSSHATCH|GRID_CUSTOM)_[HV]$|^xSCREEN_PATTERN_(CHECK|CROSS|GRID)_[HV]$"
     r"|^xSCREEN_PATTERN_GEO_ID_OUTLINE_(WIDTH|HEIGHT)$", "px", 1),
    (r"^x(OUT|MONITORING|SCREEN)_STATUS_SIZE_[HV]$|^xSCREEN_FREE_SIZE_CUSTOM_[HV]$", "px", 1),
    # Where outputs, their slices and the screens' cells lie, and their sizes.
    (r"^xOUT_SLICE_AOI_CUSTOM_(POS|WIDTH)_[HV]$|^xOUT_SLICE_FREE_CUSTOM_POS_[HV]$|^xOUT_(SLICE_)?AOI_STATUS_((SCREEN|OUTPUT)_)?(POS|SIZE)_[HV]$"
     r"|^x(OUT_SLICE_GRID|SCREEN_GRID)_STATUS_CELL_(POS|SIZE)_[HV]$|^xSCREEN_FREE_OUT_POS_[HV]$", "px", 1),
    (r"^xSTILL_FILE_IMAGE_(WIDTH|HEIGHT)$", "px", 1),
    # Take times in tenths of a second, shown in seconds.
    (r"^xSCREENAUXGROUP_TAKE_(UP|DOWN)_TIME$", "s", 0.1),
    (r"^xTIMER_(COUNTDOWN_DURATION|CURRENTTIME_TIME_OFFSET)$", "s", 1),
    # A layer's opening and closing starts, ends and ratio: parts of the take.
    (r"^xPE_((OPENING|CLOSING)_(START|END)_OFFSET|OPENING_CLOSING_RATIO)$", "% of take", 100 / 65535),
]


class TestPages(WebTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A device as the demo session has it: the pages show a show.
        show_ready(cls.session)

    def pages(self):
        return self.js("return [...document.querySelectorAll('#frame-nav a')].map(a => a.dataset.page)")

    def visit(self, page):
        """Clicks the page's link and waits for it to show the device's values."""
        self.click_css("#frame-nav a[data-page='%s']" % page)
        self.wait_js("return location.hash.startsWith(arguments[0])", "#/" + page)
        self.wait_ready(page)

    def wait_ready(self, page):
        self.wait_js("const p = document.getElementById('page-' + arguments[0]);"
                     " return p.dataset.ready === 'true' || !!p.querySelector('[data-ready=\"true\"]')", page)

    def alone(self, page):
        """The page in a document of its own: the pages visited before stay
        mounted, and axe walks the whole document (a page alone is a third
        of the work of them all)."""
        self.driver.get("about:blank")
        self.open("#/" + page)
        self.wait_ready(page)

    def test_one_page_at_a_time_after_the_explorer(self):
        # A document of its own: the one an earlier test left would only change
        # its address, its reads (and the Device page's asks at each visit) counted.
        self.driver.get("about:blank")
        self.open("#/explorer/DeviceObject/system/@props")
        self.wait_css("#page-explorer .detail[data-ready='true']")
        self.assertEqual(self.js(SHOWN), ["explorer"])
        self.assertEqual(self.axe("body"), [])
        pages = self.pages()
        self.assertGreaterEqual(len(pages), 13)
        for page in [p for p in pages if p != "explorer"] + ["explorer"]:
            with self.subTest(page=page):
                self.visit(page)
                self.assertEqual(self.js(SHOWN), [page])
                self.screenshot("page-%s-1280x800" % page)
        # Across every page of this load, each path was read once (alone or
        # among the paths of a read of several), the schema too; the
        # document's first reads (its first read of several) once more, as
        # the event stream that names them is registered.
        asked = self.js("return performance.getEntriesByType('resource').map(e => new URL(e.name))"
                        ".flatMap(u => u.pathname === '/api/schema' ? [['schema']] : u.pathname === '/api/get' ? [u.searchParams.getAll('path')] : [])")
        first = next(paths for paths in asked if len(paths) > 1)
        reads = [p for paths in asked for p in paths]
        twice = sorted({r for r in reads if reads.count(r) > (2 if r in first else 1)})
        self.assertEqual(twice, [])
        self.assertGreater(len(reads), 50)

    def test_every_page_at_1920x1080(self):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 1920, "height": 1080, "deviceScaleFactor": 1, "mobile": False})
        try:
            self.open("")
            for page in self.pages():
                with self.subTest(page=page):
                    self.visit(page)
                    self.assertEqual(self.js(SHOWN), [page])
                    self.screenshot("page-%s-1920x1080" % page)
        finally:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})

    def test_every_outcome_line_is_announced(self):
        """On every page each line that says outcomes (the page's, its
        sections', its fields' and rows') is a live region from the start,
        a polite status, in the accessibility tree while it says nothing
        yet; a refusal said there is an alert and its × is named: as the
        browser's accessibility tree tells a screen reader."""
        self.driver.get("about:blank")
        self.open("")
        faults, checked = {}, 0
        for page in self.pages():
            self.visit(page)
            empty = self.accessible("#page-%s .op-message:empty" % page)
            checked += len(empty)
            if any(x["ignored"] or x["role"] != "status" for x in empty):
                faults[page + " (empty lines)"] = empty
            found = self.js(OUTCOME_LINES, page)
            if found["silent"] or not found["probe"]:
                faults[page] = found
                self.js("document.querySelectorAll('[data-probe]').forEach((l) => l.removeAttribute('data-probe'))")
                continue
            said = self.driver.execute_async_script(PROBE, page)
            line = self.accessible("[data-probe]")
            alerts = self.accessible("[data-probe] > .op-said")
            names = [b["name"] for b in self.accessible("[data-probe] .op-dismiss")]
            self.click_css("[data-probe] .op-dismiss")
            self.js("document.querySelector('[data-probe]').removeAttribute('data-probe')")
            got = ([(x["role"], x["live"]) for x in line], [(x["role"], x["live"]) for x in alerts], names)
            if got != ([("status", "polite")], [("alert", "assertive")], ["Take it off the line"]):
                faults[page] = {"said": said, "line": line, "alerts": alerts, "names": names}
        self.assertGreaterEqual(len(self.pages()), 13)
        self.assertGreater(checked, 13)
        self.maxDiff = None
        self.assertEqual(faults, {}, "%d of %d pages announce their outcomes" % (len(self.pages()) - len(faults), len(self.pages())))

    def test_every_view_at_1280_reads_well(self):
        """Every operator page and tab at 1280x800: labels, not literals;
        no critical or serious accessibility fault; a layout that fits."""
        raw = raw_literals()
        self.assertIn("YUV_ITU709_444", raw)
        self.open("")
        faults, access, layout = {}, {}, {}
        self.assertEqual(self.js("return innerWidth"), 1280)
        # The navigation keeps one row.
        self.assertEqual(self.js("return new Set([...document.querySelectorAll('#frame-nav a')].map(a => a.offsetTop)).size"), 1)
        for page in [p for p in self.pages() if p != "explorer"]:
            self.alone(page)
            for tab in self.tabs(page):
                if tab:
                    self.show_tab(page, tab)
                text = self.js(PAGE_TEXT, page)
                bad = sorted({w for w in re.findall(r"[A-Za-z0-9_]+", text) if w in raw})
                bad += [m for pattern in FORBIDDEN for m in re.findall(pattern, text)]
                if bad:
                    faults["%s/%s" % (page, tab or "")] = bad[:12]
                # And no critical or serious accessibility fault (axe-core).
                broken = self.axe("body")
                if broken:
                    access["%s/%s" % (page, tab or "")] = broken
                misfit = self.js(LAYOUT_FAULTS, page)
                if misfit:
                    layout["%s/%s" % (page, tab or "")] = misfit
        self.assertEqual(faults, {})
        self.assertEqual(access, {})
        self.assertEqual(layout, {})
        # A field that flashes at a change stays readable at the flash's
        # brightest (the animation held at its start while axe looks).
        self.visit("presets")
        flashed = self.js("const fields = [...document.querySelectorAll('#page-presets .op-field')];"
                          "fields.forEach(f => f.classList.add('op-flash'));"
                          "document.getAnimations().forEach(a => { a.pause(); a.currentTime = 0; });"
                          "return fields.length")
        self.assertGreater(flashed, 0)
        self.assertEqual(self.axe("#page-presets"), [])
        self.js("document.getAnimations().forEach(a => a.finish());"
                "document.querySelectorAll('.op-flash').forEach(f => f.classList.remove('op-flash'))")

    def tabs(self, page):
        """The page's tabs (or its library buttons) by name, [None] for none."""
        return self.js("return [...document.querySelectorAll('#page-' + arguments[0] + ' .op-tab, #page-' + arguments[0] + ' button[data-lib]')]"
                       ".map(t => t.dataset.tab || t.dataset.lib)", page) or [None]

    def show_tab(self, page, tab):
        selector = "#page-%s .op-tab[data-tab='%s'], #page-%s button[data-lib='%s']" % (page, tab, page, tab)
        self.click_css(selector)
        self.wait_js("return document.querySelector(arguments[0]).matches('.op-active, .op-primary')", selector)

    def test_every_view_usable_at_200_percent_and_1024x768(self):
        """1280x800 at 200 % zoom (640x400 of the page's pixels, kept as
        screenshots) and 1024x768: every page and tab with its header within
        a fifth of the height, every navigation entry in sight, no sideways
        scroll of the page, no table column out of sight in its area, and
        every control it draws reachable and not covered; the Explorer also at
        1024x768 zoomed to 200 % (512x384)."""
        faults, counted = {}, {}
        try:
            for width, height, scale, pages in ((640, 400, 2, None), (1024, 768, 1, None), (512, 384, 2, ["explorer"])):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                            {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})
                self.driver.get("about:blank")
                self.open("")
                self.assertEqual(self.js("return [innerWidth, devicePixelRatio]"), [width, scale])
                for page in pages or self.pages():
                    self.visit(page)
                    for tab in self.tabs(page):
                        if tab:
                            self.show_tab(page, tab)
                        view = "%dx%d %s/%s" % (width, height, page, tab or "")
                        found = self.js(UNREACHABLE, page)
                        counted[view] = found["controls"]
                        if found["faults"]:
                            faults[view] = found["faults"]
                        if scale == 2:
                            self.screenshot("zoom200-%s%s%s" % ("" if width == 640 else "%dx%d-" % (width, height),
                                                                page, "-" + tab if tab else ""))
        finally:
            self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": 1280, "height": 800, "deviceScaleFactor": 1, "mobile": False})
        self.maxDiff = None
        self.assertEqual(faults, {})
        # The check saw the pages' controls: the EDID bank's rows, the presets' filters.
        self.assertGreater(counted["640x400 edids/"], 100)
        self.assertGreater(counted["640x400 presets/screen"], 100)

    def test_rows_chosen_from_the_keyboard(self):
        # A row a click chooses takes the focus and Enter chooses it.
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.keys import Keys
        self.open("#/inputs")
        self.wait_css("#page-inputs[data-ready='true'] tr[data-input='IN_3']")
        self.click_css("#page-inputs .op-tab[data-tab='settings']")
        self.js("document.querySelector(\"#page-inputs tr[data-input='IN_3']\").focus()")
        self.assertEqual(self.js("return document.activeElement.dataset.input"), "IN_3")
        ActionChains(self.driver).send_keys(Keys.ENTER).perform()
        self.wait_js("return document.querySelector('#page-inputs .op-tabs + h3').textContent.startsWith('Input 3')")
        # The keyboard goes on from the chosen row, its focus seen.
        self.wait_js("return document.activeElement.dataset.input === 'IN_3'")
        self.assertNotEqual(self.js("return getComputedStyle(document.activeElement).outlineStyle"), "none")
        # Also when the table is drawn again later, by a change from the device.
        label = "DeviceObject/$input/@items/IN_3/control/@props/label"
        self.assertEqual(self.api("POST", "/api/replace", {"path": label, "value": "Desk"})[0], 200)
        self.addCleanup(self.api, "POST", "/api/replace", {"path": label, "value": ""})
        self.wait_js("return document.querySelector(\"#page-inputs tr[data-input='IN_3']\").textContent.includes('Desk')")
        self.wait_js("return document.activeElement.dataset.input === 'IN_3'")

    def test_every_number_shows_the_unit_of_its_variable(self):
        # Every leaf of the schema, with the unit and scale the pages' fields
        # give it (the page's own module) and how its limits read.
        self.open("")
        leaves = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all([import('/app/labels.js'), import('/app/forms.js'), fetch('/api/schema').then(r => r.json())])
              .then(([L, F, schema]) => done(Object.entries(schema.items).filter(([, e]) => e.kind === 'leaf').map(([key, e]) => {
                const unit = L.unitOf(key, e);
                return { key, variable: e.variable, number: /WORD|BYTE|FLOAT/.test(e.type || '') && !e.itemType, unit: unit && unit[0], scale: unit && unit[1],
                  max: e.max === undefined ? null : F.valueText(e, e.max, unit), range: F.rangeText(e, unit) };
              })), (e) => done(String(e)));""")
        self.assertIsInstance(leaves, list, leaves)
        faults, seen = [], set()
        for leaf in leaves:
            if not leaf["number"]:
                if leaf["unit"] is not None:
                    faults.append("%s (%s): a unit on what is not a number" % (leaf["variable"], leaf["key"]))
                continue
            family = next((f for f in UNIT_FAMILIES if re.search(f[0], leaf["variable"] or "")), None)
            unit, scale = (family[1], family[2]) if family else (None, None)
            if family:
                seen.add(family[0])
            got = (leaf["unit"], leaf["scale"])
            if scale == "whole":
                ok = leaf["unit"] == "%" and leaf["max"] == "100 %"
            elif unit is None:
                ok = leaf["unit"] is None
            else:
                ok = got[0] == unit and abs((got[1] or 0) - scale) < 1e-9
            if not ok:
                faults.append("%s (%s): %r, max %r; wanted %s %s" % (leaf["variable"], leaf["key"], got, leaf["max"], unit, scale))
        self.assertEqual(faults, [])
        self.assertEqual(sorted(f[0] for f in UNIT_FAMILIES if f[0] not in seen), [])
        by_variable = {leaf["variable"]: leaf for leaf in leaves}
        # The limits as the operator reads them.
        self.assertEqual(by_variable["xPE_OPACITY"]["range"], "0-100 %")
        self.assertEqual(by_variable["xPE_CROP_TOP"]["range"], "0-100 %")
        self.assertEqual(by_variable["xPE_POSH"]["range"], "-131072 to 131072 px")
        self.assertEqual(by_variable["xSCREENAUXGROUP_TAKE_UP_TIME"]["range"], "0-300 s")

    def test_every_literal_has_a_label(self):
        # The label table gives every literal of the schema a label that is
        # not the literal itself (the raw ones), in the page's own module.
        self.open("")
        result = self.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            Promise.all([import('/app/labels.js'), fetch('/api/schema').then(r => r.json())]).then(([L, schema]) => {
              const bad = [];
              const seen = new Set();
              for (const item of Object.values(schema.items)) {
                if (!item.literals || seen.has(item.enum)) continue;
                seen.add(item.enum);
                for (const lit of item.literals) {
                  const label = L.literalLabel(item.enum, lit);
                  if (/_/.test(label) || (/_|^\\d+HZ$/.test(lit) && label === lit)) bad.push(item.enum + ' ' + lit + ' -> ' + label);
                }
              }
              done({ bad, count: seen.size });
            }, (e) => done({ error: String(e) }));""")
        self.assertNotIn("error", result)
        self.assertGreater(result["count"], 150)
        self.assertEqual(result["bad"], [])


if __name__ == "__main__":
    main()
