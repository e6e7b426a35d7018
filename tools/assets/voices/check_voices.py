"""Transcribes every sound of a letter set with two different speech recognisers and prints
what each heard, whether that is right, and each file's loudness figures.

usage: check_voices.py SET_DIR   (a folder with manifest.tsv and the sounds it names)

A letter is heard right when the transcript is the letter or one of its names ("B", "bee",
"be"); a word when the transcript is the word (spaces, hyphens and case aside, and a digit
for a number word). A letter heard as another letter is marked as such: that is the worst
fault, since the child learns the wrong name.
"""
import os
import re
import sys

import numpy as np
from scipy.signal import resample_poly
from transformers import pipeline

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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


class Recognisers:
    """Whisper and wav2vec2, each giving its normalised transcript of a sound."""

    def __init__(self):
        self.whisper = pipeline("automatic-speech-recognition", model=WHISPER, device="cpu")
        self.wav2vec2 = pipeline("automatic-speech-recognition", model=WAV2VEC2, device="cpu")

    def hear(self, x, rate):
        audio = (resample_poly(x, 16000, rate) if rate != 16000 else x).astype(np.float32)
        w = self.whisper({"raw": audio, "sampling_rate": 16000},
                         generate_kwargs={"language": "en", "task": "transcribe"})["text"]
        v = self.wav2vec2({"raw": audio, "sampling_rate": 16000})["text"]
        return normal(w), normal(v)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_voices.py SET_DIR")
    set_dir = sys.argv[1]
    entries = manifest.sounds(set_dir)
    recognisers = Recognisers()
    print(f"check-voices: {set_dir}, {len(entries)} sounds; recognisers {WHISPER} and {WAV2VEC2}")
    print()
    print("| file | says | Whisper heard | | wav2vec2 heard | | s | lead ms | tail ms | LUFS | dBTP |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    totals = {"whisper": 0, "wav2vec2": 0}
    confusions = 0
    for file, expected, letter in entries:
        x, rate = sound.read_wav(os.path.join(set_dir, file))
        heard_w, heard_v = recognisers.hear(x, rate)
        v_w, v_v = verdict(heard_w, expected, letter), verdict(heard_v, expected, letter)
        totals["whisper"] += v_w == "right"
        totals["wav2vec2"] += v_v == "right"
        confusions += v_w.startswith("WRONG:") + v_v.startswith("WRONG:")
        f = sound.figures(x, rate)
        said = f"{letter.upper()} ({expected})" if letter else expected
        print(f"| {file} | {said} | {heard_w or '(nothing)'} | {v_w} | {heard_v or '(nothing)'} | {v_v} "
              f"| {f['seconds']:.2f} | {f['lead_ms']:.0f} | {f['tail_ms']:.0f} | {f['lufs']:.1f} | {f['dbtp']:.1f} |",
              flush=True)
    n = len(entries)
    print()
    print(f"Whisper: {totals['whisper']} of {n} right; wav2vec2: {totals['wav2vec2']} of {n} right; "
          f"letters heard as another letter: {confusions}")
    sys.exit(0 if totals["whisper"] == n and confusions == 0 else 1)


if __name__ == "__main__":
    main()
