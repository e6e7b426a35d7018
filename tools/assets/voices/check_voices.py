"""Transcribes every sound of a letter set with two different speech recognisers, clean and
under the listening conditions of listening.py, and prints what each heard, whether that is
right, each file's loudness figures and a summary per condition.

usage: check_voices.py SET_DIR          (a folder with manifest.tsv and the sounds it names)
       check_voices.py --letters DIR    (recordings of the letter names, one a file named
                                         by its letter: a.wav, B.ogg, ...; any format
                                         ffmpeg reads), for comparing with other recordings
       --conditions clean,room,...      only these conditions

A letter is heard right when the transcript is the letter or one of its names ("B", "bee",
"be"); a word when the transcript is the word (spaces, hyphens and case aside, and a digit
for a number word). A letter heard as another letter is marked as such (‼X): that is the
worst fault, since the child learns the wrong name. A word heard as a word that starts with
another letter's sound ("ball" as "Paul") is marked the same way, with that sound.
Exits 0 only when, on clean audio, Whisper hears every sound right and neither recogniser
hears a letter as another letter.
"""
import argparse
import os
import re
import subprocess
import sys

import numpy as np
from scipy.signal import resample_poly
from transformers import pipeline

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import listening  # noqa: E402
import manifest  # noqa: E402
import sound  # noqa: E402

WHISPER = "openai/whisper-small"
WAV2VEC2 = "facebook/wav2vec2-base-960h"

# How each letter's name is written down, in American and British English.
NAMES = {
    "a": ["a", "ay"], "b": ["b", "bee", "be"], "c": ["c", "see", "sea"], "d": ["d", "dee"],
    "e": ["e", "ee"], "f": ["f", "ef", "eff"], "g": ["g", "gee"], "h": ["h", "aitch", "haitch"],
    "i": ["i", "eye", "aye"], "j": ["j", "jay"], "k": ["k", "kay"], "l": ["l", "el", "ell"],
    "m": ["m", "em"], "n": ["n", "en"], "o": ["o", "oh", "owe"], "p": ["p", "pee", "pea"],
    "q": ["q", "cue", "queue"], "r": ["r", "are", "ar"], "s": ["s", "ess", "es"],
    "t": ["t", "tee", "tea"], "u": ["u", "you", "ewe"], "v": ["v", "vee"],
    "w": ["w", "double you", "double u"], "x": ["x", "ex"], "y": ["y", "why"],
    "z": ["z", "zee", "zed"],
}
DIGITS = {"0": "zero", "1": "one", "2": "two", "3": "three", "4": "four", "5": "five",
          "6": "six", "7": "seven", "8": "eight", "9": "nine"}


def normal(text):
    """Lower case, punctuation and hyphens as spaces, single spaces, digits as words."""
    text = re.sub(r"[^a-z0-9' ]+", " ", text.lower().replace("-", " "))
    words = [DIGITS.get(w, w) for w in text.replace("'", "").split()]
    return " ".join(words)


def letter_heard(heard):
    """The letter a transcript names, or None."""
    for letter, names in NAMES.items():
        if heard in names:
            return letter
    return None


def verdict(heard, expected, letter):
    if letter:
        named = letter_heard(heard)
        if named == letter:
            return "right"
        return f"WRONG: {named.upper()}" if named else "wrong"
    return "right" if heard.replace(" ", "") == normal(expected).replace(" ", "") else "wrong"


# Spellings whose first sound is not their first letter's own.
ONSET_SPELLINGS = (("ph", "f"), ("wh", "w"), ("kn", "n"), ("wr", "r"), ("gn", "n"), ("ps", "s"),
                   ("qu", "k"), ("ch", "ch"), ("sh", "sh"), ("th", "th"))
# The sounds that are some letter's own (the first sound of its words); "ch", "sh" and "th"
# are none, and a vowel's sound cannot be told from spelling alone.
LETTER_SOUNDS = set("bdfghjklmnprstvwyz")


def onset(word):
    """The first sound of a written word, as far as its spelling tells it: a consonant by
    the letter whose sound it is ("k" for "cat", "kite" and "quarter", "z" for
    "xylophone"), "vowel", or None for an empty transcript."""
    w = word.replace(" ", "")
    if not w:
        return None
    for spelling, first in ONSET_SPELLINGS:
        if w.startswith(spelling):
            return first
    c = w[0]
    if c == "c":
        return "s" if w[1:2] in ("e", "i", "y") else "k"
    if c == "q":
        return "k"
    if c == "x":
        return "z"
    if c in "aeiou" or c.isdigit():
        return "vowel"
    return c


def another_letters_word(heard, expected):
    """Whether a word was heard as one that starts with another letter's sound."""
    if not heard or heard.replace(" ", "") == normal(expected).replace(" ", ""):
        return False
    a, b = onset(heard), onset(normal(expected))
    if a == b or a is None:
        return False
    return a in LETTER_SOUNDS or (a == "vowel") != (b == "vowel")


class Recognisers:
    """Whisper and wav2vec2, each giving its normalised transcript of a sound."""

    def __init__(self):
        import torch

        torch.set_num_threads(int(os.environ.get("OMP_NUM_THREADS", "4")))
        self.whisper = pipeline("automatic-speech-recognition", model=WHISPER, device="cpu")
        self.wav2vec2 = pipeline("automatic-speech-recognition", model=WAV2VEC2, device="cpu")

    @staticmethod
    def inputs(clips):
        # Each pipeline takes the arrays out of the dictionaries it is given: a fresh list each.
        return [{"raw": c.astype(np.float32), "sampling_rate": listening.RATE} for c in clips]

    def hear_whisper(self, clips):
        """[Whisper's transcript] of clips at listening.RATE."""
        # A letter or a word is a few tokens: the cap only cuts short a transcript that has
        # run on into repetition, which is wrong either way, and saves the time it takes.
        w = self.whisper(self.inputs(clips), batch_size=len(clips),
                         generate_kwargs={"language": "en", "task": "transcribe", "max_new_tokens": 16})
        return [normal(a["text"]) for a in w]

    def hear_wav2vec2(self, clips):
        """[wav2vec2's transcript] of clips at listening.RATE."""
        return [normal(b["text"]) for b in self.wav2vec2(self.inputs(clips))]

    def hear_many(self, clips):
        """[(Whisper's, wav2vec2's transcript)] of clips at listening.RATE."""
        return list(zip(self.hear_whisper(clips), self.hear_wav2vec2(clips)))

    def hear(self, x, rate):
        """(Whisper's, wav2vec2's transcript) of the clean sound."""
        return self.hear_many([at_16k(x, rate)])[0]

    def hear_under(self, x, rate, conditions):
        """{condition: (Whisper's, wav2vec2's transcript)} of the sound under each condition."""
        clean = at_16k(x, rate)
        heard = self.hear_many([listening.hear_as(c, clean) for c in conditions])
        return dict(zip(conditions, heard))


def at_16k(x, rate):
    return (resample_poly(x, listening.RATE, rate) if rate != listening.RATE else x).astype(np.float64)


def read_any(path):
    """(samples, rate) of any sound file ffmpeg reads, as mono at listening.RATE."""
    if path.endswith(".wav"):
        try:
            return sound.read_wav(path)
        except Exception:  # not 16-bit mono: let ffmpeg read it
            pass
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-ar", str(listening.RATE),
                          "-f", "f32le", "-"], check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<f4").astype(np.float64), listening.RATE


def letter_recordings(folder):
    """[(file, name, letter)] of a folder of letter recordings named by their letter."""
    found = {}
    for name in sorted(os.listdir(folder)):
        stem = os.path.splitext(name)[0].lower()
        if len(stem) == 1 and stem in NAMES:
            found.setdefault(stem, name)
    return [(found[k], NAMES[k][0], k) for k in sorted(found)]


MARK = {"right": "✓", "wrong": "✗"}


def cell(heard, v):
    return f"{heard or '(nothing)'} {MARK.get(v, '‼' + v[len('WRONG: '):] if v.startswith('WRONG') else v)}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("folder")
    ap.add_argument("--letters", action="store_true", help="FOLDER holds recordings named by their letter")
    ap.add_argument("--conditions", default=",".join(listening.CONDITIONS),
                    help="comma-separated, of: " + ", ".join(listening.CONDITIONS))
    args = ap.parse_args()
    conditions = args.conditions.split(",")
    for c in conditions:
        if c not in listening.CONDITIONS:
            sys.exit(f"check_voices.py: no listening condition {c!r}")
    entries = letter_recordings(args.folder) if args.letters else manifest.sounds(args.folder)
    if not entries:
        sys.exit(f"check_voices.py: no sounds in {args.folder}")
    recognisers = Recognisers()
    print(f"check-voices: {args.folder}, {len(entries)} sounds; recognisers {WHISPER} and {WAV2VEC2}; "
          f"conditions {', '.join(conditions)} (listening.py)")
    print()
    print("| file | says | " + " | ".join(f"{c}: Whisper · wav2vec2" for c in conditions)
          + " | s | lead ms | tail ms | LUFS | dBTP |")
    print("|---|---|" + "---|" * len(conditions) + "---|---|---|---|---|")
    names = ("whisper", "wav2vec2")
    tally = {c: {"letters": [0, 0], "words": [0, 0], "confused": [], "other_word": []} for c in conditions}
    n_letters = n_words = 0
    for file, expected, letter in entries:
        x, rate = read_any(os.path.join(args.folder, file))
        heard = recognisers.hear_under(x, rate, conditions)
        n_letters += bool(letter)
        n_words += not letter
        cells = []
        for c in conditions:
            row = tally[c]
            parts = []
            for k, h in enumerate(heard[c]):
                v = verdict(h, expected, letter)
                row["letters" if letter else "words"][k] += v == "right"
                if v.startswith("WRONG:"):
                    row["confused"].append(f"{letter.upper()} as {v[7:]} ({names[k]})")
                if not letter and another_letters_word(h, expected):
                    v = "WRONG: " + onset(h)
                    row["other_word"].append(f"{expected} as \"{h}\" ({names[k]})")
                parts.append(cell(h, v))
            cells.append(" · ".join(parts))
        said = f"{letter.upper()} ({expected})" if letter else expected
        if args.letters:
            figures = "| | | | | |"
        else:
            f = sound.figures(x, rate)
            figures = (f"| {f['seconds']:.2f} | {f['lead_ms']:.0f} | {f['tail_ms']:.0f} | {f['lufs']:.1f} "
                       f"| {f['dbtp']:.1f} |")
        print(f"| {file} | {said} | " + " | ".join(cells) + " " + figures, flush=True)
    print()
    print(f"| condition | letters right, Whisper · wav2vec2 (of {n_letters}) | letters heard as another letter "
          f"| words right, Whisper · wav2vec2 (of {n_words}) | words heard as a word of another letter's sound |")
    print("|---|---|---|---|---|")
    for c in conditions:
        t = tally[c]
        print(f"| {c} | {t['letters'][0]} · {t['letters'][1]} | {len(t['confused'])}: {', '.join(t['confused']) or '—'} "
              f"| {t['words'][0]} · {t['words'][1]} | {len(t['other_word'])}: {', '.join(t['other_word']) or '—'} |")
    clean = tally.get("clean")
    ok = clean is None or (clean["letters"][0] == n_letters and clean["words"][0] == n_words and not clean["confused"])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
