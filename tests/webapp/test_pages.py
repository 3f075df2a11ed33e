"""Every page in turn in one browser, as a person goes through the
navigation: the explorer first, then each page by its link. Exactly one page
is displayed at a time, and each page is kept as a screenshot at 1280x800
and 1920x1080."""

from webui import WebTestCase, main

# The pages displayed (not hidden by the frame, not of zero size).
SHOWN = """return [...document.querySelectorAll('#frame-main > .page')]
    .filter(p => getComputedStyle(p).display !== 'none' && p.getBoundingClientRect().height > 0)
    .map(p => p.dataset.page);"""


class TestPages(WebTestCase):
    def pages(self):
        return self.js("return [...document.querySelectorAll('#frame-nav a')].map(a => a.dataset.page)")

    def visit(self, page):
        """Clicks the page's link and waits for it to show the device's values."""
        self.click_css("#frame-nav a[data-page='%s']" % page)
        self.wait_js("return location.hash.startsWith(arguments[0])", "#/" + page)
        self.wait_js("const p = document.getElementById('page-' + arguments[0]);"
                     " return p.dataset.ready === 'true' || !!p.querySelector('[data-ready=\"true\"]')", page)

    def test_one_page_at_a_time_after_the_explorer(self):
        self.open("#/explorer/DeviceObject/system/@props")
        self.wait_css("#page-explorer .detail[data-ready='true']")
        self.assertEqual(self.js(SHOWN), ["explorer"])
        pages = self.pages()
        self.assertGreaterEqual(len(pages), 13)
        for page in [p for p in pages if p != "explorer"] + ["explorer"]:
            with self.subTest(page=page):
                self.visit(page)
                self.assertEqual(self.js(SHOWN), [page])
                self.screenshot("page-%s-1280x800" % page)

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


if __name__ == "__main__":
    main()
