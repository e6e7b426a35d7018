"""The converter's code compiled to WebAssembly (the site's convert/) against the desktop's
lettrino-convert: the same photo, icon drawing and recording give the same bytes of BMP, ICO
and WAV in headless Chromium, where the browser decodes the input (ImageDecoder or
createImageBitmap, decodeAudioData) and the converter's own C++ makes the file: photos
larger than the load box, turned by EXIF or semi-transparent, in each format both decode,
and lossless recordings at any rate; lossy recordings come out within a step of a sample.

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


def big_photo(path, size=(2400, 1800)):
    """A photo larger than both load boxes, with detail finer than its shrink keeps."""
    width, height = size
    image = Image.new("RGB", size)
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = (x * 255 // (width - 1), y * 255 // (height - 1), 255 * ((x // 3 + y // 5) & 1))
    draw = ImageDraw.Draw(image)
    draw.ellipse((width // 6, height // 7, width // 2, height // 2), fill=(200, 120, 40))
    image.save(path)


def big_jpeg(path):
    """The large photo as a JPEG, as a phone's camera gives it."""
    big_photo(path + ".png")
    Image.open(path + ".png").save(path, quality=90)


def turned_jpeg(path):
    """A JPEG stored on its side with the EXIF orientation "rotate 90 degrees clockwise"."""
    big_photo(path + ".png", (1200, 900))
    exif = Image.Exif()
    exif[0x0112] = 6
    Image.open(path + ".png").save(path, quality=90, exif=exif)


def translucent(path, size=(300, 240)):
    """Colours at every opacity, from nearly clear to opaque, on a clear ground."""
    width, height = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    pixels = image.load()
    for y in range(20, height - 20):
        for x in range(20, width - 20):
            pixels[x, y] = ((x * 7) & 255, (y * 5) & 255, (x * y) & 255, (x + 2 * y) % 256)
    image.save(path)


def big_translucent(path):
    translucent(path, (1700, 1300))


def turned_translucent(path):
    """Semi-transparent and stored transposed (EXIF orientation 5: turned and mirrored)."""
    translucent(path + ".png", (300, 200))
    exif = Image.Exif()
    exif[0x0112] = 5
    Image.open(path + ".png").save(path, exif=exif)


def saved_as(make, **options):
    """A maker of the image `make` makes, saved in the format of the name it is given."""
    def save(path):
        make(path + ".png")
        image = Image.open(path + ".png")
        image.convert("RGB").save(path) if path.endswith(".bmp") else image.save(path, **options)
    return save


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


def encoded(command, rate=48000, channels=1, bits=16):
    """A maker of the recording in another format: `command` turns in.wav into the file."""
    def make(path):
        wav = path + ".wav"
        recording(wav, rate)
        if channels != 1 or bits != 16:
            subprocess.run(["sox", wav, "-c", str(channels), "-b", str(bits), wav + ".wav"], check=True)
            os.replace(wav + ".wav", wav)
        subprocess.run(command.format(wav=wav, out=path), shell=True, check=True, capture_output=True)
    return make


def samples_of(wav_bytes):
    """The 16-bit samples of one of the converter's WAV files (a 44-byte header)."""
    return struct.unpack("<%dh" % ((len(wav_bytes) - 44) // 2), wav_bytes[44:])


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

    def both(self, call, command, name, make, out):
        """The desktop's file and the browser's of the same input, the latter left beside."""
        source = os.path.join(self.folder, name)
        make(source)
        want = self.desktop(command, source, out)
        got = self.in_browser(call, source)
        with open(os.path.join(self.folder, "web-" + out), "wb") as f:
            f.write(got)
        self.assertGreater(len(want), 100)
        return want, got

    def test_the_same_bytes_as_the_desktop(self):
        s = "sound"
        cases = [  # what the browser calls, the desktop's command, the input, its maker, the file
            ("picture", "picture", "photo.png", photo, "picture.bmp"),
            ("icon", "icon", "drawing.png", drawing, "icon.ico"),
            ("voice", s, "recording.wav", recording, "sound.wav"),
            # Larger than the load boxes (800 and 512 pixels), shrunk before they are fitted.
            ("picture", "picture", "big.png", big_photo, "big-picture.bmp"),
            ("icon", "icon", "big.png", big_photo, "big-icon.ico"),
            ("picture", "picture", "big.jpg", big_jpeg, "big-jpeg.bmp"),
            ("picture", "picture", "turned.jpg", turned_jpeg, "turned.bmp"),
            # Semi-transparent pixels, which a canvas would keep premultiplied.
            ("picture", "picture", "translucent.png", translucent, "translucent.bmp"),
            ("icon", "icon", "translucent.png", translucent, "translucent.ico"),
            ("icon", "icon", "big-translucent.png", big_translucent, "big-translucent.ico"),
            ("picture", "picture", "turned.png", turned_translucent, "turned-translucent.bmp"),
            # The other formats both sides decode.
            ("picture", "picture", "t.webp", saved_as(translucent, lossless=True), "webp.bmp"),
            ("picture", "picture", "l.webp", saved_as(translucent, quality=80), "lossy-webp.bmp"),
            ("icon", "icon", "t.gif", saved_as(translucent), "gif.ico"),
            ("picture", "picture", "t.bmp", saved_as(photo), "bmp.bmp"),
            # Lossless recordings that are not 16-bit WAV, at rates other than the microphone's.
            ("voice", s, "a.flac", encoded("flac -s -f {wav} -o {out}", 44100, 2), "flac.wav"),
            ("voice", s, "b.flac", encoded("flac -s -f {wav} -o {out}", 48000, 1, 24), "flac24.wav"),
            ("voice", s, "c.wav", encoded("sox {wav} -b 24 {out}", 32000, 2), "wav24.wav"),
            ("voice", s, "g.wav", encoded("sox {wav} -b 8 {out}", 22050), "wav8.wav"),
        ]
        for call, command, name, make, out in cases:
            with self.subTest(name=name, call=call):
                want, got = self.both(call, command, name, make, out)
                self.assertEqual(len(got), len(want), "%s: %d bytes, the desktop's %d" % (name, len(got), len(want)))
                differ = [i for i in range(len(want)) if got[i] != want[i]]
                self.assertEqual(differ[:10], [], "%s: %d bytes differ" % (name, len(differ)))

    def test_lossy_recordings_come_out_close(self):
        # Different decoders of a lossy format may differ in the last bits of a sample; what the
        # converter makes of them must still be the same voice, trimmed and levelled alike.
        cases = [  # the input, its maker, the desktop's file
            ("d.ogg", encoded("oggenc -Q {wav} -o {out}", 44100), "vorbis.wav"),
            ("e.mp3", encoded("lame --quiet -V 2 {wav} {out}", 44100), "mp3.wav"),
            ("f.opus", encoded("opusenc --quiet {wav} {out}", 48000), "opus.wav"),
        ]
        for name, make, out in cases:
            with self.subTest(name=name):
                want, got = self.both("voice", "sound", name, make, out)
                a, b = samples_of(want), samples_of(got)
                self.assertEqual(len(b), len(a), "%s: %d samples, the desktop's %d" % (name, len(b), len(a)))
                worst = max(abs(x - y) for x, y in zip(a, b))
                same = sum(x == y for x, y in zip(a, b))
                print("%s: %d of %d samples the same, the largest difference %d" % (name, same, len(a), worst))
                # Measured: at most one step of 32768, in 0.1% of the samples or fewer.
                self.assertLessEqual(worst, 2, name)
                self.assertGreater(same, 0.99 * len(a), name)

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
