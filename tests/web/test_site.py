"""The web site around the program, in headless Chromium: which letter set a browser's
languages choose and the chooser that changes it for the device; the page's controls and
touch hints beside the picture, never over it, at window sizes of desktops, tablets and
phones; and a first visit over a slow link: its bytes up to the board, its time to "Tap to
start", each file fetched once, no request with a body and none to another origin.

Needs LETTRINO_SITE (the built site, with the en-US and en-GB sets), LETTRINO_HEADLESS (the
headless stand), LETTRINO_ASSETS (the checkout's assets/) and LETTRINO_ARTIFACTS."""

import collections
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import browser
    from browser import CELL_Y, cell_x, wait_for
except ImportError as missing:  # python3-selenium or python3-pil: skipped, as ctest's 77 says
    print("skipped: %s" % missing)
    sys.exit(77)

SITE = os.environ.get("LETTRINO_SITE", "")
HEADLESS = os.environ.get("LETTRINO_HEADLESS", "")
ASSETS = os.environ.get("LETTRINO_ASSETS", "")
ARTIFACTS = os.environ.get("LETTRINO_ARTIFACTS", "/tmp/lettrino-web-artifacts")

# A finger's tap on Y in en-GB: its picture is a yo-yo, en-US's is yarn.
GB_SCRIPT = """
mouse 0 560 200
key 32
mouse 0 {y} {row}
mouse 1 {y} {row}
mouse 0 {y} {row}
snap @gb-lesson-y.png
mouse 0 560 200
key 27
mouse 0 560 200
""".format(y=cell_x(25), row=CELL_Y)

# A first visit up to the board on 1.6 Mbit/s with 150 ms latency.
BUDGET_BYTES = 1_200_000
BUDGET_START_MS = 3000


def setUpModule():
    for name, value in [("LETTRINO_SITE", SITE), ("LETTRINO_HEADLESS", HEADLESS), ("LETTRINO_ASSETS", ASSETS)]:
        if not value:
            raise unittest.SkipTest(name + " is not set")
    os.makedirs(ARTIFACTS, exist_ok=True)


def letter_sets(requests):
    """The letter sets whose files the server was asked for."""
    return {r["path"].split("/")[2] for r in requests if r["path"].startswith("/letters/")}


class Site(unittest.TestCase):
    def setUp(self):
        self.server = browser.SiteServer(SITE)
        self.addCleanup(self.server.stop)

    def page(self, **options):
        page = browser.Page(**options)
        self.addCleanup(page.close)
        return page


class Languages(Site):
    def test_the_rule_for_the_browsers_languages(self):
        page = self.page()
        page.open(self.server.url)
        sets = ["en-GB", "en-US"]
        cases = [  # navigator.languages, the sets there are, the set chosen
            (["en-GB"], sets, "en-GB"),
            (["en-IE"], sets, "en-GB"),
            (["en-AU", "en"], sets, "en-GB"),
            (["en-NZ"], sets, "en-GB"),
            (["en_GB"], sets, "en-GB"),
            (["EN-gb"], sets, "en-GB"),
            (["en-Latn-GB"], sets, "en-GB"),
            (["en-US"], sets, "en-US"),
            (["en-CA", "en-GB"], sets, "en-US"),
            (["en"], sets, "en-US"),
            (["fr-FR", "en-GB"], sets, "en-GB"),
            (["fr-FR"], sets, "en-US"),
            ([], sets, "en-US"),
            (["de-AT", "en-GB"], sets + ["de-DE"], "de-DE"),
            (["de-AT"], sets + ["de"], "de"),
            (["pt-BR"], sets + ["pt-PT", "pt-BR"], "pt-BR"),
        ]
        for languages, names, want in cases:
            got = page.js("return lettrinoChooseSet(arguments[0], arguments[1], 'en-US')", languages, names)
            self.assertEqual(got, want, "languages %s, sets %s" % (languages, names))

    def test_the_browsers_language_loads_its_set(self):
        for lang, accept, want in [("en-GB", None, "en-GB"), ("en-US", "en-AU,en", "en-GB"),
                                   ("en-US", "en-CA,en", "en-US"), ("fr-FR", "fr-FR,fr", "en-US")]:
            with self.subTest(lang=lang, accept=accept):
                del self.server.requests[:]
                page = browser.Page(lang=lang, accept_languages=accept)
                try:
                    page.open(self.server.url)
                    self.assertEqual(page.record("set"), want)
                    self.assertEqual(page.js("return document.getElementById('set').value"), want)
                    wait_for("the whole set", lambda: page.record("setLoaded") == want)
                    self.assertEqual(letter_sets(self.server.requests), {want})
                finally:
                    page.close()

    def test_the_chooser_changes_the_set_and_the_device_remembers_it(self):
        browser.headless_snaps(HEADLESS, os.path.join(ASSETS, "en-GB"), GB_SCRIPT, ARTIFACTS)
        page = self.page()
        page.open(self.server.url)
        self.assertEqual(page.record("set"), "en-US")
        labels = page.js("return [...document.querySelectorAll('#set option')].map((o) => o.textContent)")
        self.assertEqual(labels, ["English (United Kingdom)", "English (United States)"])
        self.assertTrue(page.js("return !document.getElementById('chooser').hidden"))

        # A tap on the chooser is not the tap that starts.
        chooser = page.driver.find_element("id", "set")
        x, y = page.js("const r = arguments[0].getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]",
                       chooser)
        page.mouse("mousePressed", x, y, "left", 1)
        page.mouse("mouseReleased", x, y, "left", 0)
        page.key("escape")  # closes the open list
        self.assertEqual(page.record("runs"), 0, "the chooser started a run")
        page.js("const s = document.getElementById('set'); s.value = 'en-GB'; s.dispatchEvent(new Event('change'))")
        wait_for("the en-GB set", lambda: page.record("set") == "en-GB" and page.state() == "start")

        # The device remembers it: a reload loads en-GB and nothing of en-US.
        wait_for("the whole set", lambda: page.record("setLoaded") == "en-GB")
        del self.server.requests[:]
        page.driver.refresh()
        page.wait_start()
        self.assertEqual(page.record("set"), "en-GB")
        self.assertNotIn("en-US", letter_sets(self.server.requests))

        # Its lesson for Y shows the yo-yo and says the set's words.
        page.skip_to_board()
        page.tap_at(cell_x(25), CELL_Y)
        cues = page.wait_cues(29, run=1)
        self.assertEqual([c["name"] for c in cues[27:]], ["y1.wav", "yarn.wav"])
        page.wait_idle("mouse")
        page.expect_canvas(os.path.join(ARTIFACTS, "gb-lesson-y.png"), "en-GB's lesson for Y")
        self.assertEqual(page.record("errors"), [])


class Layout(Site):
    SIZES = [(1280, 960), (1024, 768), (390, 844), (844, 390)]

    def check_layout(self, page, width, height, touch, hint):
        where = "%dx%d %s" % (width, height, "touch" if touch else "mouse")
        page.emulate(width, height, touch)
        facts = page.layout_facts()
        self.assertEqual((facts["width"], facts["height"], facts["coarse"]), (width, height, touch), where)
        box = facts["box"]
        self.assertEqual(facts["covered"], [], where)
        self.assertEqual(facts["over"], [], where)
        self.assertTrue(box["left"] >= 0 and box["top"] >= 0 and box["right"] <= width and box["bottom"] <= height,
                        "%s: picture %s outside the window" % (where, box))
        self.assertAlmostEqual(box["width"] / box["height"], 4 / 3, delta=0.01, msg=where)
        # As large as the window allows, less the hint's strip on a touch device.
        self.assertGreaterEqual(max(box["width"] / width, box["height"] / height), 0.85 if touch else 0.99, where)
        self.assertEqual(facts["hint"], hint if touch else None, where)
        self.assertEqual(facts["turn"], touch and height > width, where)
        self.assertIsNone(facts["bar"], where)

    def test_nothing_covers_the_picture(self):
        page = self.page(width=1300, height=1000)
        page.open(self.server.url)
        page.tap_page()
        page.wait_cues(27, run=1, timeout=90)
        page.wait_idle("key")
        for width, height in self.SIZES:
            for touch in (False, True):
                self.check_layout(page, width, height, touch, "Tap the picture to go on")
        page.driver.save_screenshot(os.path.join(ARTIFACTS, "web-phone-title.png"))
        # A finger's tap on the picture passes the title there as anywhere.
        page.tap_at(320, 240)
        page.wait_idle("mouse")
        for width, height in self.SIZES:
            for touch in (True, False):
                self.check_layout(page, width, height, touch, "Tap a letter")
        self.assertEqual(page.record("errors"), [])


class FirstVisit(Site):
    def first_visit(self):
        page = browser.Page()
        page.throttle(150, 1_600_000)
        page.open(self.server.url)
        return page, page.record("startShownAt")

    def test_a_first_visit_on_a_slow_link(self):
        # The time is mostly the emulated link's, but the page's own work (compiling the
        # program, decoding the sounds) slows on a busy machine: the best of up to three
        # fresh visits is held to the budget.
        times = []
        for _ in range(3):
            page, start_ms = self.first_visit()
            times.append(start_ms)
            if start_ms < BUDGET_START_MS or len(times) == 3:
                break
            page.close()
            del self.server.requests[:]
        self.addCleanup(page.close)
        self.assertLess(min(times), BUDGET_START_MS, "Tap to start after %s ms" % ", ".join("%.0f" % t for t in times))

        # Up to the board; the rest of the set comes during the parade.
        page.skip_to_board()
        sent = sum(r["sent"] for r in self.server.requests)
        self.assertLessEqual(sent, BUDGET_BYTES, "%d bytes up to the board" % sent)
        self.assertEqual(page.record("setLoaded"), "en-US")

        # A lesson and the end of the run, then the offline copy is made.
        page.click_at(cell_x(3), CELL_Y)
        self.assertEqual([c["name"] for c in page.wait_cues(29, run=1)[27:]], ["c1.wav", "cat.wav"])
        page.wait_idle("mouse")
        page.key("escape")
        wait_for("the play-again screen", lambda: page.state() == "ended")
        page.wait_offline_copy()
        kept = wait_for("the offline copy's files", lambda: page.driver.execute_async_script(
            "const done = arguments[0]; caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n)"
            ".then((c) => c.keys())))).then((lists) => done(lists.flat().map((r) => new URL(r.url).pathname)))"))
        listing = page.js("return lettrinoFiles")
        us = [s for s in listing["sets"] if s["name"] == "en-US"][0]
        for path in ["/", "/lettrino-web.js", "/" + listing["program"][1], "/lettrino-page.js",
                     "/letters/en-US/" + us["first"]["url"], "/letters/en-US/" + us["rest"]["url"]]:
            self.assertIn(path, kept)

        paths = collections.Counter(r["path"] for r in self.server.requests)
        self.assertEqual([p for p, n in paths.items() if n > 1], [], "fetched more than once")
        self.assertEqual({r["method"] for r in self.server.requests}, {"GET"})
        self.assertEqual([r["path"] for r in self.server.requests if r["body"]], [], "requests with a body")
        origin = self.server.url.rstrip("/")
        others = [u for u in page.resources() if not (u.startswith(origin + "/") or u.startswith(("data:", "blob:")))]
        self.assertEqual(others, [], "requests to another origin")
        self.assertEqual(page.record("errors"), [])
        print("first visit: Tap to start after %.0f ms, %d bytes up to the board, %d requests"
              % (times[-1], sent, len(self.server.requests)))


if __name__ == "__main__":
    for tool in (browser.CHROMIUM, browser.CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            print("skipped: no %s (chromium, chromium-driver)" % tool)
            sys.exit(77)
    if SITE and not os.path.isfile(os.path.join(SITE, "index.html")):
        print("skipped: no web site in %s (scripts/build-web.sh)" % SITE)
        sys.exit(77)
    unittest.main(verbosity=2)
