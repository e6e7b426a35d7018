"""The parents' corner of the web site (the desktop corner's own screens on the canvas), end to
end in headless Chromium: through the gate, a photo given to the picture input and the word's
sound recorded from Chromium's fake microphone (fed from a prepared WAV), each screen
compared with the headless stand's corner; then a run whose lesson for C shows the new
picture (pixel for pixel what the headless stand draws with the desktop converter's file of
the same photo) and plays the family's sound; an export from the bar beside the corner, back
to the shipped files and the shipped lesson; a fresh profile, the import and the same lesson
as the first. Throughout, no request has a body and none goes to another origin.

Needs LETTRINO_SITE (the built site, with its converter), LETTRINO_HEADLESS, LETTRINO_CONVERT
(the desktop converter), LETTRINO_LETTERS (assets/en-US) and LETTRINO_ARTIFACTS; the corner
program's case also LETTRINO_PARENTS_HEADLESS."""

import base64
import io
import os
import shutil
import subprocess
import sys
import tarfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import browser
    from browser import CELL_Y, cell_x, wait_for
    import test_convert
except ImportError as missing:  # python3-selenium or python3-pil: skipped, as ctest's 77 says
    print("skipped: %s" % missing)
    sys.exit(77)

SITE = os.environ.get("LETTRINO_SITE", "")
HEADLESS = os.environ.get("LETTRINO_HEADLESS", "")
CONVERT = os.environ.get("LETTRINO_CONVERT", "")
LETTERS = os.environ.get("LETTRINO_LETTERS", "")
PARENTS_HEADLESS = os.environ.get("LETTRINO_PARENTS_HEADLESS", "")
ARTIFACTS = os.environ.get("LETTRINO_ARTIFACTS", "/tmp/lettrino-web-artifacts")

LESSON_C = """
mouse 0 560 200
key 32
mouse 0 {c} {y}
mouse 1 {c} {y}
mouse 0 {c} {y}
mouse 0 560 200
snap @{name} pointer
mouse 0 560 200
key 27
mouse 0 560 200
"""


# The corner program on the headless stand: C, then P with the photo; W with the recording,
# Enter; R and Y; a text file, then the photo dropped onto the page; back to the letters and out. A pass of its loop per mouse line; the stand's
# microphone gives 50 ms a pass.
CORNER_C = """
mouse 0 560 200
key 99
mouse 0 560 200
snap @page.png pointer
key 112
mouse 0 560 200
snap @picture.png pointer
key 119
{passes}
key 13
mouse 0 560 200
snap @kept.png pointer
key 114
mouse 0 560 200
key 121
mouse 0 560 200
snap @shipped.png pointer
drop {notes}
mouse 0 560 200
snap @refused.png pointer
drop {photo}
mouse 0 560 200
snap @dropped.png pointer
key 27
mouse 0 560 200
key 27
mouse 0 560 200
""".replace("{passes}", "mouse 0 560 200\n" * 400)


# The same with the chooser closed: P says that nothing was chosen.
CORNER_CLOSED = """
mouse 0 560 200
key 99
mouse 0 560 200
key 112
mouse 0 560 200
snap @closed.png pointer
key 27
mouse 0 560 200
key 27
mouse 0 560 200
"""


# The letter bar and the page of C, with the family's files already there.
CORNER_OWN = """
mouse 0 560 200
snap @letters.png pointer
key 99
mouse 0 560 200
snap @page.png pointer
key 27
mouse 0 560 200
key 27
mouse 0 560 200
"""


def corner_snaps(script, chooser, microphone, folder, snaps, export=None):
    """The headless stand's corner on `script`, with the family's folder empty (or holding
    the files of the tar `export`) and the chooser answering `chooser` ("": closed); `snaps`
    are the names it must make."""
    family = os.path.join(folder, "family")
    shutil.rmtree(family, ignore_errors=True)
    os.makedirs(family)
    if export:
        subprocess.run(["tar", "-xf", export, "-C", family], check=True)
    with open(os.path.join(folder, "script.txt"), "w") as f:
        f.write(script.replace("@", folder + "/"))
    env = dict(os.environ, LETTRINO_SET_DIR=os.path.abspath(LETTERS), LETTRINO_LETTERS=family,
               LETTRINO_CONVERT=CONVERT, LETTRINO_TEST_CHOOSER=chooser, LETTRINO_TEST_MICROPHONE=microphone,
               LETTRINO_SCRIPT=os.path.join(folder, "script.txt"), LETTRINO_TRACE=os.path.join(folder, "trace.txt"))
    done = subprocess.run([PARENTS_HEADLESS], cwd=folder, env=env, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("the headless corner ended with %d: %s" % (done.returncode, done.stderr))
    for name in snaps:
        if not os.path.isfile(os.path.join(folder, name + ".png")):
            raise AssertionError("the headless corner made no %s.png" % name)


def fake_microphone(path):
    """A voice and then quiet long enough for the corner to stop on silence; Chromium loops it."""
    test_convert.recording(path, rate=48000)
    with open(path, "rb") as f:
        data = bytearray(f.read())
    quiet = bytes(2 * 48000 * 2)  # two more seconds of silence
    size = int.from_bytes(data[40:44], "little") + len(quiet)
    data[40:44] = size.to_bytes(4, "little")
    data[4:8] = (len(data) - 8 + len(quiet)).to_bytes(4, "little")
    with open(path, "wb") as f:
        f.write(bytes(data) + quiet)


class Corner(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = os.path.join(ARTIFACTS, "corner")
        os.makedirs(cls.folder, exist_ok=True)
        cls.photo = os.path.join(cls.folder, "photo.png")
        test_convert.photo(cls.photo)
        cls.microphone = os.path.join(cls.folder, "microphone.wav")
        fake_microphone(cls.microphone)
        # What the lesson must show: the shipped set with the desktop converter's picture.
        own = os.path.join(cls.folder, "own-letters")
        shutil.rmtree(own, ignore_errors=True)
        shutil.copytree(LETTERS, own)
        subprocess.run([CONVERT, "--force", "picture", cls.photo, os.path.join(own, "cat.bmp")], check=True,
                       capture_output=True, timeout=60)
        snaps = os.path.join(cls.folder, "own")
        os.makedirs(snaps, exist_ok=True)
        browser.headless_snaps(HEADLESS, own, LESSON_C.format(c=cell_x(3), y=CELL_Y, name="lesson.png"), snaps)
        cls.own_lesson = os.path.join(snaps, "lesson.png")
        snaps = os.path.join(cls.folder, "shipped")
        os.makedirs(snaps, exist_ok=True)
        browser.headless_snaps(HEADLESS, LETTERS, LESSON_C.format(c=cell_x(3), y=CELL_Y, name="lesson.png"), snaps)
        cls.shipped_lesson = os.path.join(snaps, "lesson.png")

    def setUp(self):
        self.server = browser.SiteServer(SITE)
        self.addCleanup(self.server.stop)

    def page(self, query=""):
        page = browser.Page(arguments=["--use-fake-device-for-media-stream", "--use-fake-ui-for-media-stream",
                                       "--use-file-for-fake-audio-capture=" + self.microphone])
        self.addCleanup(page.close)
        page.open(self.server.url + query)
        return page

    def through_the_gate(self, page, opened="running corner"):
        x, y = page.js("const r = document.getElementById('grown-ups').getBoundingClientRect();"
                       "return [r.x + r.width / 2, r.y + r.height / 2]")
        # A short press is not enough, nor a wrong answer.
        page.mouse("mousePressed", x, y, "left", 1)
        time.sleep(0.5)
        page.mouse("mouseReleased", x, y, "left", 0)
        self.assertEqual(page.state(), "start")
        for answer_right in (False, True):
            page.mouse("mousePressed", x, y, "left", 1)
            wait_for("the gate's question", lambda: page.state() == "gate")
            page.mouse("mouseReleased", x, y, "left", 0)
            a, b = [int(n) for n in page.js("return document.getElementById('gate-question').textContent").split("+")]
            page.driver.find_element("id", "gate-answer").send_keys(str(a + b + (0 if answer_right else 1)) + "\n")
            wait_for("the gate's answer", lambda: page.state() in ("start", opened))
            self.assertEqual(page.state(), opened if answer_right else "start")
        self.assertEqual(page.record("runs"), 0, "the gate started a run")

    def files_status(self, page, until):
        return wait_for("the bar to say '%s'" % until, lambda: until in page.js(
            "return document.getElementById('files-status').textContent"), 30)

    def stored(self, page):
        return page.driver.execute_async_script(
            "const done = arguments[0]; lettrinoFamily.all().then((f) => done(Object.keys(f).sort()));")

    def end_corner(self, page):
        """Esc on the page of a letter, then on the letter bar: the corner ends as it should."""
        page.key("escape")
        page.key("escape")
        page.wait_start()
        self.assertEqual(page.record("status"), 0)

    def lesson_c(self, page, run, want, family):
        page.skip_to_board(run=run)
        page.click_at(cell_x(3), CELL_Y)
        cues = page.wait_cues(29, run=run)[27:]
        self.assertEqual([c["name"] for c in cues], ["c1.wav", "cat.wav"])
        self.assertEqual([c.get("family") for c in cues], [False, family])
        self.assertEqual({c["how"] for c in cues}, {"ended"})
        page.wait_idle("mouse")
        page.move_to(560, 200)
        page.expect_canvas(want, "the lesson for C")
        page.key("escape")
        wait_for("the play-again screen", lambda: page.state() == "ended")

    def no_body_nor_other_origin(self, page):
        self.assertEqual({r["method"] for r in self.server.requests}, {"GET"})
        self.assertEqual([r["path"] for r in self.server.requests if r["body"]], [])
        origin = self.server.url.rstrip("/")
        self.assertEqual([u for u in page.resources() if not u.startswith((origin + "/", "data:", "blob:"))], [])

    def test_the_corner_program_from_the_gate_to_the_lesson_and_back(self):
        """The desktop corner's screens on the canvas, pixel for pixel the headless stand's:
        C, the picture input closed, a picture from it, W from the fake microphone and Enter; the lesson
        shows the family's picture and plays its sound; R (a finger's tap) and Y bring the shipped
        files back (the shipped lesson itself is the other test's); a text file dropped onto the
        canvas is refused, a photo becomes the picture."""
        if not PARENTS_HEADLESS:
            self.skipTest("LETTRINO_PARENTS_HEADLESS is not set")
        self.corner = os.path.join(self.folder, "corner-program")
        os.makedirs(self.corner, exist_ok=True)
        notes = os.path.join(self.corner, "notes.txt")
        with open(notes, "w") as f:
            f.write("Not a picture\n")
        corner_snaps(CORNER_C.replace("{photo}", self.photo).replace("{notes}", notes), self.photo,
                     self.microphone, self.corner, ("page", "picture", "kept", "shipped", "refused", "dropped"))
        closed = os.path.join(self.corner, "closed")
        os.makedirs(closed, exist_ok=True)
        corner_snaps(CORNER_CLOSED, "", self.microphone, closed, ("closed",))
        page = self.page()
        self.through_the_gate(page)
        page.wait_idle("mouse")
        page.move_to(560, 200)
        page.key("c")
        page.expect_canvas(os.path.join(self.corner, "page.png"), "the page of C")
        # Headless Chromium closes a file chooser at once, as a parent may close it.
        page.key("p")
        page.expect_canvas(os.path.join(closed, "closed.png"), "the page of C with the chooser closed")
        # From here on the chooser is answered by the test, as the parent would answer it.
        page.driver.execute_cdp_cmd("Page.enable", {})
        page.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
        page.key("p")
        wait_for("the picture input", lambda: page.js("return !!document.getElementById('corner-photo').onchange"))
        page.driver.find_element("id", "corner-photo").send_keys(self.photo)
        page.expect_canvas(os.path.join(self.corner, "picture.png"), "the page of C with the photo", 30)
        page.key("w")
        wait_for("the recording's playback", lambda: [s for s in page.record("cornerSounds")
                                                      if s["name"] == "waiting-cat.wav"], 40)
        page.key("enter")
        page.expect_canvas(os.path.join(self.corner, "kept.png"), "the page of C with the kept recording", 30)
        self.assertEqual(self.stored(page), ["cat.bmp", "cat.wav"])
        self.end_corner(page)
        page.tap_page()
        self.lesson_c(page, 1, self.own_lesson, True)

        # Back to the shipped files, through the corner again.
        page.driver.refresh()
        page.wait_start()
        self.through_the_gate(page)
        page.wait_idle("mouse")
        page.move_to(560, 200)
        page.key("c")
        page.wait_idle("mouse")
        page.tap_at(540, 245)  # a finger on the page's "Shipped files" button
        page.key("y")
        page.move_to(560, 200)
        page.expect_canvas(os.path.join(self.corner, "shipped.png"), "the page of C back to shipped", 30)
        self.assertEqual(self.stored(page), [])
        # A file that is no picture is refused in the desktop's words; then the photo.
        for dropped, snap in ((notes, "refused.png"), (self.photo, "dropped.png")):
            with open(dropped, "rb") as f:
                data = base64.b64encode(f.read()).decode()
            page.js("const bytes = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0));"
                    "const data = new DataTransfer(); data.items.add(new File([bytes], 'dropped'));"
                    "document.getElementById('screen').dispatchEvent("
                    "new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true}))", data)
            page.expect_canvas(os.path.join(self.corner, snap), "the page of C after a drop (%s)" % snap, 30)
        self.end_corner(page)
        self.no_body_nor_other_origin(page)
        self.assertEqual(page.record("errors"), [])

    def make_c(self, page):
        """C, P with the photo, W from the fake microphone and Enter: the family's cat.bmp and cat.wav."""
        page.wait_idle("mouse")
        page.move_to(560, 200)
        page.key("c")
        page.driver.execute_cdp_cmd("Page.enable", {})
        page.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
        page.key("p")
        wait_for("the picture input", lambda: page.js("return !!document.getElementById('corner-photo').onchange"))
        page.driver.find_element("id", "corner-photo").send_keys(self.photo)
        wait_for("the family's picture", lambda: self.stored(page) == ["cat.bmp"], 30)
        page.key("w")
        wait_for("the recording's playback", lambda: [s for s in page.record("cornerSounds")
                                                      if s["name"] == "waiting-cat.wav"], 40)
        page.key("enter")
        wait_for("the family's sound", lambda: self.stored(page) == ["cat.bmp", "cat.wav"], 30)

    def bar_beside_the_picture(self, page):
        """The bar of the family's files, its controls whole, and nothing of the page over the
        corner's picture, at the sizes of desktops, tablets and phones."""
        for width, height in ((1280, 960), (1024, 768), (390, 844), (844, 390)):
            for touch in (False, True):
                where = "%dx%d %s" % (width, height, "touch" if touch else "mouse")
                page.emulate(width, height, touch)
                facts = page.layout_facts()
                box, bar = facts["box"], facts["bar"]
                self.assertEqual((facts["covered"], facts["over"], facts["hint"]), ([], [], None), where)
                self.assertIsNotNone(bar, where)
                self.assertAlmostEqual(box["width"] / box["height"], 4 / 3, delta=0.01, msg=where)
                self.assertGreaterEqual(max(box["width"] / width, box["height"] / height), 0.85, where)
                for control in facts["controls"] + [box]:
                    self.assertTrue(control["left"] >= 0 and control["top"] >= 0 and control["right"] <= width
                                    and control["bottom"] <= height, "%s: %s outside the window" % (where, control))
                for control in facts["controls"]:
                    self.assertTrue(control["width"] > 0 and control["left"] >= bar["left"]
                                    and control["right"] <= bar["right"] and control["top"] >= bar["top"]
                                    and control["bottom"] <= bar["bottom"], "%s: %s outside the bar" % (where, control))
                page.driver.save_screenshot(os.path.join(self.folder, "corner-%dx%d-%s.png" % (
                    width, height, "touch" if touch else "mouse")))
        page.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})
        page.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})

    def test_the_bar_from_the_keyboard(self):
        """Tab and Shift+Tab go from the picture to the bar's two buttons and back, each
        visibly focused; Enter and Space press the focused one and Esc leaves it, the focus
        back on the picture each time, and none of these keys reaches the corner. With
        nothing stored the export says so and gives no file; an import that names a file
        twice keeps its last copy."""
        downloads = os.path.join(self.folder, "keyboard-downloads")
        shutil.rmtree(downloads, ignore_errors=True)
        os.makedirs(downloads)
        picture = os.path.join(self.folder, "own-letters", "cat.bmp")
        with open(picture, "rb") as f:
            want = f.read()
        export = os.path.join(self.folder, "twice.tar")
        with tarfile.open(export, "w", format=tarfile.USTAR_FORMAT) as tar:
            for data in (b"an older copy", want):
                entry = tarfile.TarInfo("cat.bmp")
                entry.size = len(data)
                tar.addfile(entry, io.BytesIO(data))
        family = os.path.join(self.folder, "keyboard-family.tar")
        with tarfile.open(family, "w", format=tarfile.USTAR_FORMAT) as tar:
            tar.add(picture, "cat.bmp")
        shipped, own = os.path.join(self.folder, "keyboard-shipped"), os.path.join(self.folder, "keyboard-own")
        for folder, files in ((shipped, None), (own, family)):
            os.makedirs(folder, exist_ok=True)
            corner_snaps(CORNER_OWN, "", self.microphone, folder, ("page",), files)

        page = self.page()
        page.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        page.driver.execute_cdp_cmd("Page.enable", {})
        page.driver.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
        self.through_the_gate(page)
        page.wait_idle("mouse")
        page.move_to(560, 200)
        page.key("c")
        page.expect_canvas(os.path.join(shipped, "page.png"), "the page of C", 10)
        sounds = len(page.record("cornerSounds"))

        def focused():
            return page.js("return document.activeElement.id")

        for shift, expected in ((False, "files-export"), (False, "files-import"), (False, "screen"),
                                (True, "files-import"), (True, "files-export"), (True, "screen"),
                                (False, "files-export")):
            page.key("tab", shift)
            self.assertEqual(focused(), expected, "after %sTab" % ("Shift+" if shift else ""))
            if expected != "screen":
                self.assertTrue(page.js("const e = document.activeElement; return e.tagName === 'BUTTON' &&"
                                        " e.matches(':focus-visible') && getComputedStyle(e).outlineStyle !== 'none'"))
        page.key("enter")
        self.files_status(page, "There is nothing to export yet")
        self.assertEqual(focused(), "screen")
        self.assertEqual(os.listdir(downloads), [])

        page.js("window.chosen = 0; document.getElementById('files-import-file').addEventListener("
                "'click', () => { window.chosen += 1; })")
        page.key("tab", True)
        page.key("space")
        wait_for("the import's file chooser", lambda: page.js("return window.chosen") == 1)
        self.assertEqual(focused(), "screen")
        page.driver.find_element("id", "files-import-file").send_keys(export)
        self.files_status(page, "Imported 1 file")
        self.assertEqual(page.driver.execute_async_script(
            "const done = arguments[0]; lettrinoFamily.all().then((f) => done(Object.keys(f).map((k) => [k, [...f[k]]])));"),
            [["cat.bmp", list(want)]])

        page.key("tab")
        page.key("escape")
        self.assertEqual(focused(), "screen")
        # Still on the page of C, now with the family's picture; nothing played.
        page.expect_canvas(os.path.join(own, "page.png"), "the page of C after the import", 10)
        self.assertEqual(len(page.record("cornerSounds")), sounds)
        self.assertEqual(page.state(), "running corner")
        self.no_body_nor_other_origin(page)
        self.assertEqual(page.record("errors"), [])

    def test_an_export_imported_on_another_device(self):
        """The bar's export gives one tar of the family's files; back to the shipped files, the
        shipped lesson; in a fresh profile the bar's import gives the family's lesson."""
        downloads = os.path.join(self.folder, "downloads")
        shutil.rmtree(downloads, ignore_errors=True)
        os.makedirs(downloads)
        page = self.page()
        page.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        self.through_the_gate(page)
        self.make_c(page)
        page.driver.find_element("id", "files-export").click()
        self.files_status(page, "Saved lettrino-letters.tar")
        export = os.path.join(downloads, "lettrino-letters.tar")
        wait_for("the exported file", lambda: os.listdir(downloads) == ["lettrino-letters.tar"], 30)
        listed = subprocess.run(["tar", "-tf", export], capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual(sorted(listed), ["cat.bmp", "cat.wav"])
        # Back to the shipped files (R, Y on the page of C): the shipped lesson.
        page.key("r")
        page.key("y")
        wait_for("the shipped files", lambda: self.stored(page) == [], 30)
        self.end_corner(page)
        page.tap_page()
        self.lesson_c(page, 1, self.shipped_lesson, False)
        self.no_body_nor_other_origin(page)
        self.assertEqual(page.record("errors"), [])
        page.close()

        own = os.path.join(self.folder, "corner-own")
        os.makedirs(own, exist_ok=True)
        corner_snaps(CORNER_OWN, "", self.microphone, own, ("letters", "page"), export)
        other = self.page()
        self.through_the_gate(other)
        other.wait_idle("mouse")
        other.move_to(560, 200)
        other.driver.find_element("id", "files-import-file").send_keys(export)
        self.files_status(other, "Imported 2 files")
        self.assertEqual(self.stored(other), ["cat.bmp", "cat.wav"])
        # The letter bar that was showing lists C at once, and C's page has the family's picture.
        other.expect_canvas(os.path.join(own, "letters.png"), "the letter bar after the import", 10)
        other.key("c")
        other.expect_canvas(os.path.join(own, "page.png"), "the page of C after the import", 10)
        other.key("escape")
        self.bar_beside_the_picture(other)
        other.wait_idle("mouse")
        other.key("escape")  # on the letter bar: the corner ends
        other.wait_start()
        self.assertEqual(other.record("status"), 0)
        other.tap_page()
        self.lesson_c(other, 1, self.own_lesson, True)
        self.no_body_nor_other_origin(other)
        self.assertEqual(other.record("errors"), [])


def main():
    for tool in (browser.CHROMIUM, browser.CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            print("skipped: no %s (chromium, chromium-driver)" % tool)
            sys.exit(77)
    if not SITE or not os.path.isfile(os.path.join(SITE, "convert", "lettrino-convert-web.wasm")):
        print("skipped: the site in %s has no converter (scripts/build-web.sh)" % SITE)
        sys.exit(77)
    for name, value in [("LETTRINO_HEADLESS", HEADLESS), ("LETTRINO_CONVERT", CONVERT), ("LETTRINO_LETTERS", LETTERS)]:
        if not value:
            print("skipped: %s is not set" % name)
            sys.exit(77)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
