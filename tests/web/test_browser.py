"""Lettrino's web site in headless Chromium, one run through every screen: the tap to start,
the parade's 27 cues in order, the title and its key, the board, a mouse click on C and a
finger's tap on M each running their lesson, keys 1 and 2, ESC to the play-again screen and
a second run from there; then, with the server stopped, a reload that still starts, a tap
that passes the title and the right button that ends the run; and a browser without a
canvas, whose start-up failure shows the program's message. Every
picture is compared pixel for pixel with what the headless stand draws for the same input.

Needs LETTRINO_SITE (the built site), LETTRINO_HEADLESS (the headless stand),
LETTRINO_LETTERS (the letter set) and LETTRINO_ARTIFACTS (where snaps and screenshots go)."""

import os
import re
import shutil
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
LETTERS = os.environ.get("LETTRINO_LETTERS", "")
ARTIFACTS = os.environ.get("LETTRINO_ARTIFACTS", "/tmp/lettrino-web-artifacts")

PARADE = ["%s1.wav" % c for c in "abcdefghijklmnopqrstuvwxy"] + ["and.wav", "z1.wav"]

# The same input for the headless stand; each snap is what the canvas must show there.
REFERENCE_SCRIPT = """
mouse 0 560 200
snap @title.png
key 32
mouse 0 560 200
snap @board.png pointer
mouse 0 {c} {y}
mouse 1 {c} {y}
mouse 0 {c} {y}
snap @lesson-c.png pointer
mouse 0 {m} {y}
mouse 1 {m} {y}
mouse 0 {m} {y}
snap @lesson-m.png
mouse 4 560 200
key 49
mouse 4 560 200
mouse 4 560 200
snap @hidden.png pointer
key 50
mouse 4 560 200
mouse 4 560 200
snap @shown.png pointer
mouse 0 560 200
key 27
mouse 0 560 200
""".format(c=cell_x(3), m=cell_x(13), y=CELL_Y)


def setUpModule():
    for name, value in [("LETTRINO_SITE", SITE), ("LETTRINO_HEADLESS", HEADLESS), ("LETTRINO_LETTERS", LETTERS)]:
        if not value:
            raise unittest.SkipTest(name + " is not set")
    os.makedirs(ARTIFACTS, exist_ok=True)
    browser.headless_snaps(HEADLESS, LETTERS, REFERENCE_SCRIPT, ARTIFACTS)


def snap(name):
    return os.path.join(ARTIFACTS, name)


def next_version(site, to):
    """A copy of the site as its next build would be: a new version, and the program and
    the packs under new digest names (their contents as before). Returns (old version, new
    version, {old path: new path} of the renamed files)."""
    shutil.rmtree(to, ignore_errors=True)
    shutil.copytree(site, to)
    with open(os.path.join(to, "sw.js")) as f:
        old = re.search(r"const version = '([0-9a-f]+)'", f.read()).group(1)
    changes = {old: old[::-1]}
    renamed = {}
    for folder, _, names in os.walk(to):
        for name in names:
            digest = re.search(r"\.([0-9a-f]{12})\.", name)
            if not digest:
                continue
            changes[digest.group(1)] = digest.group(1)[::-1]
            new = name.replace(digest.group(1), digest.group(1)[::-1])
            os.rename(os.path.join(folder, name), os.path.join(folder, new))
            renamed[os.path.relpath(os.path.join(folder, name), to)] = os.path.relpath(os.path.join(folder, new), to)
    for script in ("sw.js", "lettrino-page.js"):
        with open(os.path.join(to, script)) as f:
            text = f.read()
        for before, after in changes.items():
            text = text.replace(before, after)
        with open(os.path.join(to, script), "w") as f:
            f.write(text)
    return old, old[::-1], renamed


class WebRun(unittest.TestCase):
    def setUp(self):
        self.server = browser.SiteServer(SITE)
        self.page = browser.Page()
        self.addCleanup(self.page.close)
        self.addCleanup(self.server.stop)

    def lesson_cues(self, before):
        cues = self.page.wait_cues(before + 2, run=1)
        return [c["name"] for c in cues[before:]]

    def test_a_whole_run(self):
        page = self.page
        page.open(self.server.url)
        self.assertTrue(page.js("return !document.getElementById('start').hidden"), "no tap-to-start screen")
        self.assertEqual(page.js("return document.getElementById('bar').getAttribute('aria-valuenow')"), "100")
        self.assertEqual(page.cues(), [], "a cue before the tap")
        page.driver.save_screenshot(snap("web-start.png"))

        # The tap starts the parade: its 27 cues in order, each played to its end.
        page.tap_page()
        cues = page.wait_cues(27, run=1)
        page.wait_idle("key")
        self.assertEqual([c["name"] for c in cues], PARADE)
        self.assertEqual({c["how"] for c in cues}, {"ended"})
        for c in cues:
            self.assertGreater(c["end"] - c["start"], 300, "%s did not play" % c["name"])

        # The title waits for its key; the pointer rests over the picture meanwhile.
        page.move_to(560, 200)
        page.expect_canvas(snap("title.png"), "title")
        page.key("space")
        page.wait_idle("mouse")
        page.expect_canvas(snap("board.png"), "board")

        # A mouse click on C runs its lesson once.
        page.click_at(cell_x(3), CELL_Y)
        self.assertEqual(self.lesson_cues(27), ["c1.wav", "cat.wav"])
        page.wait_idle("mouse")
        page.expect_canvas(snap("lesson-c.png"), "lesson C")
        page.driver.save_screenshot(snap("web-lesson-c.png"))

        # A finger's first touch on M selects it and runs its lesson; no pointer for a finger.
        page.tap_at(cell_x(13), CELL_Y)
        self.assertEqual(self.lesson_cues(29), ["m1.wav", "moon.wav"])
        page.wait_idle("mouse")
        page.expect_canvas(snap("lesson-m.png"), "lesson M by touch")

        # Keys 1 and 2 hide and show the pointer (seen while the middle button is held, since
        # a poll with no button down shows it again).
        page.move_to(560, 200)
        page.press_button(560, 200, "middle")
        page.key("1")
        page.expect_canvas(snap("hidden.png"), "pointer hidden by 1")
        page.key("2")
        page.expect_canvas(snap("shown.png"), "pointer shown by 2")
        page.release_button(560, 200, "middle")
        self.assertEqual([c["name"] for c in page.cues(run=1)][31:], [], "the middle button or the keys ran a lesson")

        # ESC leaves the play-again screen, with the program's exit status reported.
        page.key("escape")
        wait_for("the play-again screen", lambda: page.state() == "ended")
        self.assertEqual(page.record("status"), 1)
        self.assertTrue(page.js("return !document.getElementById('again').hidden"))
        self.assertEqual(page.record("errors"), [])

        # A tap there starts a fresh run, parade first.
        page.tap_page()
        wait_for("the second run's first cue", lambda: page.cues(run=2))
        self.assertEqual(page.cues(run=2)[0]["name"], "a1.wav")

    def test_the_right_button_ends_and_offline_reload_starts(self):
        page = self.page
        page.open(self.server.url)
        # The offline copy is complete once the service worker is active and controls the page.
        page.driver.execute_async_script(
            "const done = arguments[0]; navigator.serviceWorker.ready.then(() => done(true));")
        page.driver.get(self.server.url)
        wait_for("the service worker to control the page",
                 lambda: page.js("return !!navigator.serviceWorker.controller"))
        self.server.stop()

        page.driver.refresh()
        wait_for("the start screen offline", lambda: page.state() in ("start", "failed"), 30)
        self.assertEqual(page.state(), "start", page.record("errors"))
        page.tap_page()
        page.wait_cues(27, run=1)
        page.wait_idle("key")
        # A tablet has no keyboard: a finger's tap passes the title, as a key there, and no
        # press of it reaches the board (over Z's cell it would run Z's lesson at once).
        page.tap_at(cell_x(26), CELL_Y)
        page.wait_idle("mouse")
        self.assertEqual(len(page.cues(run=1)), 27, "the tap at the title ran a lesson")
        # Offline the lesson's files still come: the cues play to their ends.
        page.click_at(cell_x(26), CELL_Y)
        cues = page.wait_cues(29, run=1)
        self.assertEqual([c["name"] for c in cues[27:]], ["z1.wav", "zebra.wav"])
        self.assertEqual({c["how"] for c in cues}, {"ended"})
        page.wait_idle("mouse")
        page.click_at(300, 200, "right")
        wait_for("the play-again screen", lambda: page.state() == "ended")
        self.assertEqual(page.record("status"), 1)

    def test_an_update_cut_short_keeps_the_old_version_offline(self):
        """Version 1 is seen; version 2 is deployed, and its update is cut short (a pack of it
        fails to come) before the device goes offline: the device starts offline with version
        1 and all its letters. Online again the update completes, and offline version 2 starts."""
        page = self.page
        page.open(self.server.url)
        page.wait_offline_copy()
        wait_for("the whole set", lambda: page.record("setLoaded") == "en-US", 30)
        page.driver.get(self.server.url)
        wait_for("the service worker to control the page",
                 lambda: page.js("return !!navigator.serviceWorker.controller"))
        page.wait_start()
        first, second, renamed = next_version(SITE, os.path.join(ARTIFACTS, "site-2"))
        rest = [new for old, new in renamed.items() if new.startswith("letters/en-US/rest.") and new.endswith(".gz")]
        self.assertEqual(len(rest), 1, renamed)

        def visit(version):
            page.driver.refresh()
            wait_for("the start screen", lambda: page.state() in ("start", "failed"), 30)
            self.assertEqual(page.state(), "start", page.record("errors"))
            self.assertEqual(page.js("return lettrinoFiles.version"), version)
            wait_for("the whole set", lambda: page.record("setLoaded") == "en-US", 30)

        def copies():
            return page.driver.execute_async_script("const done = arguments[0]; caches.keys().then(done);")

        def installing():
            return page.driver.execute_async_script(
                "const done = arguments[0]; navigator.serviceWorker.getRegistration()"
                ".then((r) => done(!!(r.installing || r.waiting)));")

        # The visit finds version 2, whose worker installs until the pack it cannot have.
        self.server.deploy(os.path.join(ARTIFACTS, "site-2"))
        self.server.refuse(rest)
        visit(first)  # the old version's page, from the offline copy
        wait_for("the new version's install to ask for its packs",
                 lambda: [r for r in self.server.requests if r["path"] == "/" + rest[0]])
        wait_for("the new version's install to end", lambda: not installing())
        self.assertIn("lettrino-" + first, copies())
        self.server.offline(True)
        visit(first)

        # Online again, the next visit completes the update; offline, version 2 starts.
        self.server.offline(False)
        self.server.refuse([])
        visit(first)
        wait_for("version 2's copy in place of version 1's", lambda: copies() == ["lettrino-" + second], 30)
        self.server.offline(True)
        visit(second)
        page.tap_page()
        page.wait_cues(27, run=1, timeout=90)
        self.assertEqual(page.record("errors"), [])

    def test_no_canvas_shows_the_message_and_waits_for_a_key(self):
        # A browser that cannot draw on a canvas: the graphics start-up fails, and the
        # console's lines, which a terminal would show, are on the page until a key.
        page = self.page
        page.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                    {"source": "HTMLCanvasElement.prototype.getContext = () => null;"})
        page.open(self.server.url)
        page.tap_page()
        wait_for("the message screen", lambda: page.state() == "text")
        message = page.js("return document.getElementById('console').textContent")
        self.assertEqual(message.splitlines(), [
            "-1InitGraph> Cannot open the graphics screen: this browser cannot draw on a canvas",
            "InitGraph> Press any key to halt."])
        self.assertEqual(page.cues(), [])
        page.key("space")
        wait_for("the play-again screen", lambda: page.state() == "ended")
        self.assertEqual(page.record("status"), 1)
        self.assertIn("InitGraph> Cannot open", page.js("return document.getElementById('last-words').textContent"))


if __name__ == "__main__":
    for tool in (browser.CHROMIUM, browser.CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            print("skipped: no %s (chromium, chromium-driver)" % tool)
            sys.exit(77)
    if SITE and not os.path.isfile(os.path.join(SITE, "index.html")):
        print("skipped: no web site in %s (scripts/build-web.sh)" % SITE)
        sys.exit(77)
    unittest.main(verbosity=2)
