"""The converter's code compiled to WebAssembly (the site's convert/) against the desktop's
lettrino-convert: the same photo, icon drawing and recording give the same bytes of BMP, ICO
and WAV in headless Chromium, where the browser decodes the input (createImageBitmap,
decodeAudioData) and the converter's own C++ makes the file.

Needs LETTRINO_SITE (the built site), LETTRINO_CONVERT (the desktop converter) and
LETTRINO_ARTIFACTS (where the inputs and both outputs are left)."""

import base64
import math
import os
import random
import struct
import subprocess
import sys
import unittest
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import browser
    from browser import wait_for
    from PIL import Image, ImageDraw
except ImportError as missing:  # python3-selenium or python3-pil: skipped, as ctest's 77 says
    print("skipped: %s" % missing)
    sys.exit(77)

SITE = os.environ.get("LETTRINO_SITE", "")
CONVERT = os.environ.get("LETTRINO_CONVERT", "")
ARTIFACTS = os.environ.get("LETTRINO_ARTIFACTS", "/tmp/lettrino-web-artifacts")


def photo(path):
    """An opaque photo-like image: gradients and shapes in colours between the 16."""
    image = Image.new("RGB", (360, 270))
    pixels = image.load()
    for y in range(270):
        for x in range(360):
            pixels[x, y] = (x * 255 // 359, y * 255 // 269, (x + y) * 255 // 628)
    draw = ImageDraw.Draw(image)
    draw.ellipse((60, 40, 220, 200), fill=(200, 120, 40))
    draw.rectangle((230, 150, 330, 250), fill=(30, 160, 90))
    image.save(path)


def drawing(path):
    """An icon's drawing: a letter-like shape on a transparent ground with a wide margin."""
    image = Image.new("RGBA", (120, 120), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    draw.rectangle((30, 20, 90, 100), fill=(255, 85, 85, 255))
    draw.rectangle((45, 40, 75, 80), fill=(0, 0, 0, 0))
    draw.ellipse((50, 85, 70, 105), fill=(85, 85, 255, 255))
    image.save(path)


def recording(path, rate=48000):
    """A voice-like sound between stretches of faint noise, 16-bit mono."""
    noise = random.Random(7)
    samples = []
    for i in range(int(rate * 1.8)):
        t = i / rate
        level = noise.uniform(-0.002, 0.002)
        if 0.5 <= t < 1.3:
            envelope = math.sin(math.pi * (t - 0.5) / 0.8)
            level += 0.3 * envelope * (math.sin(2 * math.pi * 180 * t) + 0.5 * math.sin(2 * math.pi * 540 * t)
                                       + 0.25 * math.sin(2 * math.pi * 1300 * t))
        samples.append(max(-32768, min(32767, round(level * 32767))))
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(struct.pack("<%dh" % len(samples), *samples))


class Converter(unittest.TestCase):
    def setUp(self):
        self.server = browser.SiteServer(SITE)
        self.addCleanup(self.server.stop)
        self.page = browser.Page()
        self.addCleanup(self.page.close)
        self.page.open(self.server.url)
        self.folder = os.path.join(ARTIFACTS, "convert")
        os.makedirs(self.folder, exist_ok=True)

    def desktop(self, command, source, out):
        path = os.path.join(self.folder, out)
        if os.path.exists(path):
            os.remove(path)
        subprocess.run([CONVERT, command, source, path], check=True, capture_output=True, timeout=60)
        with open(path, "rb") as f:
            return f.read()

    def in_browser(self, call, source):
        with open(source, "rb") as f:
            data = base64.b64encode(f.read()).decode()
        result = self.page.driver.execute_async_script("""
            const [call, data, done] = arguments;
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            const made = call === 'voice'
              ? lettrinoConvert.samplesOf(bytes).then((s) => lettrinoConvert.voice(s.samples, s.rate))
              : lettrinoConvert[call](new Blob([bytes]));
            made.then((out) => { let s = ''; for (const b of out) s += String.fromCharCode(b); done(btoa(s)); },
                      (e) => done('failed: ' + e.message));""", call, data)
        self.assertFalse(result.startswith("failed"), result)
        return base64.b64decode(result)

    def test_the_same_bytes_as_the_desktop(self):
        cases = [  # what the browser calls, the desktop's command, the input, its maker, the file
            ("picture", "picture", "photo.png", photo, "picture.bmp"),
            ("icon", "icon", "drawing.png", drawing, "icon.ico"),
            ("voice", "sound", "recording.wav", recording, "sound.wav"),
        ]
        for call, command, name, make, out in cases:
            with self.subTest(call):
                source = os.path.join(self.folder, name)
                make(source)
                want = self.desktop(command, source, out)
                got = self.in_browser(call, source)
                with open(os.path.join(self.folder, "web-" + out), "wb") as f:
                    f.write(got)
                self.assertGreater(len(want), 100)
                self.assertEqual(len(got), len(want), "%s: %d bytes, the desktop's %d" % (call, len(got), len(want)))
                differ = [i for i in range(len(want)) if got[i] != want[i]]
                self.assertEqual(differ[:10], [], "%s: %d bytes differ" % (call, len(differ)))

    def test_a_reason_for_what_is_not_a_voice(self):
        # Silence has no voice in it: the converter's own reason, as the desktop gives it.
        got = self.page.driver.execute_async_script("""
            const done = arguments[0];
            lettrinoConvert.voice(new Float32Array(48000), 48000).then(() => done('made a file'),
              (e) => done(e.message));""")
        self.assertNotEqual(got, "made a file")
        self.assertTrue(got, "no reason")
        wait_for("no errors", lambda: self.page.record("errors") == [])


if __name__ == "__main__":
    for tool in (browser.CHROMIUM, browser.CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            print("skipped: no %s (chromium, chromium-driver)" % tool)
            sys.exit(77)
    if not SITE or not os.path.isfile(os.path.join(SITE, "convert", "lettrino-convert-web.wasm")):
        print("skipped: the site in %s has no converter (scripts/build-web.sh)" % SITE)
        sys.exit(77)
    if not CONVERT or not os.access(CONVERT, os.X_OK):
        print("skipped: no desktop converter (LETTRINO_CONVERT)")
        sys.exit(77)
    unittest.main(verbosity=2)
