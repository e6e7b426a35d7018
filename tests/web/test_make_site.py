"""The site build's table of how each sound ships (web/sound_encoding.tsv): each sound as its
row says, the WAV byte for byte or MP3 from lame; a table that does not fit a set it names
stops the build with the files that differ; a set it does not name, or sounds changed since
their rows were written, ship with a warning. Runs web/make_site.py's own functions on a
small set of its own; needs lame."""

import os
import shutil
import struct
import sys
import tempfile
import unittest
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "web"))
import make_site  # noqa: E402

if not shutil.which("lame"):
    print("skipped: no lame")
    sys.exit(77)

MANIFEST = """# a small set
set\tzz-ZZ\tTest
parade\tand.wav\tand
letter\ta\ta1.ico\ta1.wav\tay\tapple.bmp\tapple.wav\tapple
letter\tb\tb1.ico\tb1.wav\tbee\tball.bmp\tball.wav\tball
"""
SOUNDS = ["and.wav", "a1.wav", "apple.wav", "b1.wav", "ball.wav"]


def write_tone(path, hz, seconds=0.6, rate=22050):
    """A 16-bit mono WAV of a tone: enough for lame, different for each file."""
    import math

    frames = b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * hz * i / rate)))
                      for i in range(int(seconds * rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


class SoundTable(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="lettrino-make-site-")
        self.addCleanup(shutil.rmtree, self.dir)
        self.set = os.path.join(self.dir, "zz-ZZ")
        os.makedirs(self.set)
        with open(os.path.join(self.set, "manifest.tsv"), "w") as f:
            f.write(MANIFEST)
        for n, name in enumerate(SOUNDS):
            write_tone(os.path.join(self.set, name), 220 + 110 * n)
        for name in ["a1.ico", "b1.ico", "apple.bmp", "ball.bmp"]:
            with open(os.path.join(self.set, name), "wb") as f:
                f.write(name.encode() * 10)
        self.site = os.path.join(self.dir, "site")
        self.work = os.path.join(self.dir, "work")
        os.makedirs(self.work)
        self.warnings = []

    def table(self, rows):
        """A table file of rows (set, file, encoding, digest or None for the file's own)."""
        path = os.path.join(self.dir, "sound_encoding.tsv")
        with open(path, "w") as f:
            f.write("# set, file, encoding, digest\n")
            for set_name, file, encoding, digest in rows:
                if digest is None:
                    digest = make_site.file_digest(os.path.join(self.set, file))
                f.write("\t".join([set_name, file, encoding, digest]) + "\n")
        return path

    def ship(self, rows):
        return make_site.ship_set(self.site, self.set, self.work, make_site.read_table(self.table(rows)),
                                  warn=self.warnings.append)

    def shipped(self, listing):
        """{program file name: bytes} from the set's plain packs."""
        files = {}
        for pack in ("first", "rest"):
            with open(os.path.join(self.site, "letters", "zz-ZZ", listing[pack]["url"][: -len(".gz")]), "rb") as f:
                data = f.read()
            at = 0
            for name, length in listing[pack]["files"]:
                files[name] = data[at : at + length]
                at += length
        return files

    def test_each_sound_ships_as_its_row_says(self):
        chosen = {"and.wav": "mp3-v2", "a1.wav": "wav", "apple.wav": "mp3-cbr160", "b1.wav": "mp3-v0",
                  "ball.wav": "wav"}
        files = self.shipped(self.ship([("zz-ZZ", f, e, None) for f, e in chosen.items()]))
        self.assertEqual(self.warnings, [])
        self.assertEqual(set(files), set(SOUNDS) | {"a1.ico", "b1.ico", "apple.bmp", "ball.bmp"})
        for name, encoding in chosen.items():
            with open(os.path.join(self.set, name), "rb") as f:
                wav = f.read()
            if encoding == "wav":
                self.assertEqual(files[name], wav, name)
            else:
                # lame's VBR and CBR files open with a Xing/Info frame: an MPEG frame's sync.
                self.assertEqual(files[name][:2], b"\xff\xf3", "%s is not MPEG-2 layer III" % name)
                self.assertLess(len(files[name]), len(wav), name)
        # CBR 160 kbit/s at 22.05 kHz: 0.6 s is about 12 KB, far more than the VBR ones.
        self.assertGreater(len(files["apple.wav"]), 10000)
        self.assertLess(len(files["and.wav"]), 8000)

    def test_a_table_that_does_not_fit_a_set_it_names_stops_the_build(self):
        full = [("zz-ZZ", f, "mp3-v2", None) for f in SOUNDS]
        cases = [  # rows, what the error names
            (full[:2] + full[3:], "not in the table: apple.wav"),
            (full + [("zz-ZZ", "zebra.wav", "wav", "0" * 16)], "not in the set: zebra.wav"),
            (full[1:] + [("zz-ZZ", "yak.wav", "wav", "0" * 16)], "not in the table: and.wav; not in the set: yak.wav"),
        ]
        for rows, named in cases:
            with self.subTest(named=named):
                with self.assertRaises(SystemExit) as stop:
                    self.ship(rows)
                self.assertIn(named, str(stop.exception))
                self.assertIn("choose-sound-encoding zz-ZZ", str(stop.exception))
        for line in ["zz-ZZ\tand.wav\tmp3-v9\t0123456789abcdef", "zz-ZZ\tand.wav\twav",
                     "zz-ZZ\tand.wav\twav\t0\nzz-ZZ\tand.wav\tmp3-v2\t0"]:
            with self.subTest(line=line):
                path = os.path.join(self.dir, "bad.tsv")
                with open(path, "w") as f:
                    f.write(line + "\n")
                with self.assertRaises(SystemExit) as stop:
                    make_site.read_table(path)
                self.assertIn("bad.tsv:", str(stop.exception))

    def test_an_unnamed_set_and_changed_sounds_ship_with_a_warning(self):
        files = self.shipped(self.ship([("en-US", "and.wav", "wav", None)]))
        self.assertEqual(len(self.warnings), 1)
        self.assertIn("zz-ZZ has no rows", self.warnings[0])
        self.assertTrue(all(files[name][:2] == b"\xff\xf3" for name in SOUNDS), "every sound at the default MP3")

        del self.warnings[:]
        rows = [("zz-ZZ", f, "wav", "0123456789abcdef" if f in ("a1.wav", "b1.wav") else None) for f in SOUNDS]
        files = self.shipped(self.ship(rows))
        self.assertEqual(len(self.warnings), 1)
        self.assertIn("2 sounds of zz-ZZ changed", self.warnings[0])
        self.assertIn("a1.wav b1.wav", self.warnings[0])
        self.assertTrue(all(files[name][:4] == b"RIFF" for name in SOUNDS), "the table's choice still holds")


if __name__ == "__main__":
    unittest.main()
