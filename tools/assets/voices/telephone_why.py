"""Compares a set's letter names with recordings of the letter names, on what could make the
telephone band with noise (listening.py) hurt one more than the other: the silence around the
speech, its length, pitch and balance inside the band; then hears the letters through that
condition with one thing changed at a time.

usage: telephone_why.py SET_DIR RECORDINGS_DIR [--hear]
SET_DIR holds a1.wav ... z1.wav; RECORDINGS_DIR the recordings named by their letter (as
check_voices.py --letters reads them). Without --hear only the measurements are printed
(seconds); with it the recognisers run too (minutes). Changes that need ffmpeg's rubberband
filter (pitch and pace after synthesis) are left to the reader.
"""
import argparse
import os
import sys

import numpy as np
from scipy.signal import welch

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_voices  # noqa: E402
import listening  # noqa: E402
import sound  # noqa: E402

R = listening.RATE
LETTERS = "abcdefghijklmnopqrstuvwxyz"
BANDS = ((0, 300), (300, 500), (500, 1000), (1000, 2000), (2000, 3400))


def frame_db(x):
    n = R // 100
    f = x[: len(x) // n * n].reshape(-1, n)
    return 20 * np.log10(np.maximum(np.sqrt((f * f).mean(1)), 1e-10))


def speech_frames(x, below=30):
    lv = frame_db(x)
    return np.nonzero(lv > lv.max() - below)[0], len(lv)


def pitch(x):
    """Median pitch of the voiced 40 ms frames, by autocorrelation (70-400 Hz)."""
    n, found = 640, []
    for i in range(0, len(x) - n, R // 100):
        f = x[i : i + n] - x[i : i + n].mean()
        if np.sqrt((f * f).mean()) < 0.01:
            continue
        ac = np.correlate(f, f, "full")[n - 1 :]
        k = R // 400 + int(np.argmax(ac[R // 400 : R // 70]))
        if ac[k] > 0.5 * ac[0]:
            found.append(R / k)
    return float(np.median(found)) if found else 0.0


def measures(x):
    active, count = speech_frames(x)
    keep = np.repeat(frame_db(x) > frame_db(x).max() - 30, R // 100)
    f, p = welch(x[: len(keep)][keep], R, nperseg=512)
    band = p[(f >= 300) & (f < 3400)].sum()
    return {
        "file s": len(x) / R,
        "before ms": 10 * active[0],
        "after ms": 10 * (count - active[-1] - 1),
        "speech ms": 10 * (active[-1] - active[0] + 1),
        "pitch Hz": pitch(x),
        **{f"{a}-{b} Hz dB": 10 * np.log10(p[(f >= a) & (f < b)].sum() / band) for a, b in BANDS},
    }


def with_silence(x, before, after):
    active, _ = speech_frames(x, 40)
    s, e = active[0] * (R // 100), (active[-1] + 1) * (R // 100)
    return np.concatenate([np.zeros(int(before * R)), x[s:e], np.zeros(int(after * R))])


CHANGES = {
    "none": lambda x: x,
    "silence 50 ms before and after": lambda x: with_silence(x, 0.05, 0.05),
    "silence 340 ms before, 50 ms after": lambda x: with_silence(x, 0.34, 0.05),
    "silence 50 ms before, 900 ms after": lambda x: with_silence(x, 0.05, 0.9),
    "silence 340 ms before, 910 ms after": lambda x: with_silence(x, 0.34, 0.91),
    "high shelf +8 dB at 3 kHz": lambda x: sound.emphasise(x, R, 8.0),
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("set_dir")
    ap.add_argument("recordings")
    ap.add_argument("--hear", action="store_true")
    args = ap.parse_args()
    recorded = {k: name for name, _, k in check_voices.letter_recordings(args.recordings)}
    both = {
        "ours": [check_voices.at_16k(*sound.read_wav(os.path.join(args.set_dir, f"{k}1.wav"))) for k in LETTERS],
        "recordings": [check_voices.read_any(os.path.join(args.recordings, recorded[k]))[0] for k in LETTERS],
    }
    for who, clips in both.items():
        m = [measures(x) for x in clips]
        print(f"{who}, medians over the letters: " + ", ".join(f"{k} {np.median([v[k] for v in m]):.2f}" for k in m[0]))
    if not args.hear:
        return
    recognisers = check_voices.Recognisers()
    for change, f in CHANGES.items():
        for who, clips in both.items():
            heard = []
            for i in range(0, len(clips), 5):  # a few at a time: Whisper's batches take memory
                heard += recognisers.hear_many([listening.hear_as("telephone+noise", f(x)) for x in clips[i : i + 5]])
            right = [sum(check_voices.verdict(h[j], k, k) == "right" for h, k in zip(heard, LETTERS)) for j in (0, 1)]
            print(f"telephone+noise, {change}, {who}: Whisper {right[0]}, wav2vec2 {right[1]}", flush=True)


if __name__ == "__main__":
    main()
