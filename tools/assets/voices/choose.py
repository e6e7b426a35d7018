"""Chooses, for each sound of a set, the seed of the voice's noise with which both speech
recognisers hear it best across the listening conditions (listening.py), and writes them to
SET.VOICE.seeds.tsv for speak.py.

usage: choose.py SET [--voice NAME] [--seeds N] [--conditions LIST]
Each rendering is heard clean and under every condition; under each, Whisper right counts
2, wav2vec2 right 1, and a letter heard as another letter (or a word as a word of another
letter's sound) by either takes 4 off. Seed 1 is tried first; further seeds only while the
sum falls short of every condition heard right by both. The voice's pace, the carrier phrase
and the texts stay as speak.py has them unless given here: a seed only picks one of the
voice's own natural variations of the same text. The first seed's results are printed too:
they are the voice as it comes, the fair figure for comparing voices.
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_voices  # noqa: E402
import listening  # noqa: E402
import manifest  # noqa: E402
import sound  # noqa: E402
import speak  # noqa: E402
import voices  # noqa: E402


def score(heard_w, heard_v, expected, letter):
    w, v = check_voices.verdict(heard_w, expected, letter), check_voices.verdict(heard_v, expected, letter)
    confused = w.startswith("WRONG:") or v.startswith("WRONG:")
    if not letter:
        confused = any(check_voices.another_letters_word(h, expected) for h in (heard_w, heard_v))
    return 2 * (w == "right") + (v == "right") - 4 * confused


def score_under(heard, expected, letter):
    """The sum of score over the conditions heard."""
    return sum(score(w, v, expected, letter) for w, v in heard.values())


def good_enough(heard, expected, letter):
    """Whisper right under every condition, and neither recogniser hearing another letter
    (or another letter's word) under any: wav2vec2, which spells what it hears without a
    dictionary, seldom gets every condition right even for a human speaker."""
    return all(score(w, v, expected, letter) >= 2 for w, v in heard.values())


# What --variants tries besides the sound's present choice, each with the seeds asked for:
# the letter said on its own rather than cut from the carrier, a slower pace, calmer
# synthesis noise, and a lift of the high frequencies for small loudspeakers.
VARIANTS = (
    ("alone", {"carrier": ("", "."), "cut": "phoneme"}),
    ("slower", {"length_scale": 1.5}),
    ("calmer", {"noise": (0.333, 0.333)}),
    ("emphasis", {"emphasis": 4.0}),
    # Tried only when named: a broad lift of the presence band alone (sound.presence), and
    # the in-band balance (sound.balance), gentle and less gentle.
    ("presence", {"presence": 4.0}),
    ("peak", {"balance": (3.0, 0.0)}),
    ("balance", {"balance": (3.0, -3.0)}),
    ("brighter", {"balance": (3.0, -3.0), "emphasis": 4.0}),
    ("shelf8", {"emphasis": 8.0}),
)
DEFAULT_VARIANTS = ("alone", "slower", "calmer", "emphasis")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("set")
    ap.add_argument("--voice")
    ap.add_argument("--seeds", type=int, default=8)
    ap.add_argument("--only", nargs="+", help="choose these files again, keep the others' seeds")
    ap.add_argument("--from-seed", type=int, default=1)
    ap.add_argument("--said", help="with one --only file: try this text for it")
    ap.add_argument("--length-scale", type=float, help="with --only: try this pace")
    ap.add_argument("--carrier", nargs=2, help="with --only: try this carrier (before, after)")
    ap.add_argument("--cut", choices=["phoneme", "pause"], help="with --only: try this cut (see speak.py)")
    ap.add_argument("--noise", nargs=2, type=float, help="with --only: try these noise scales (noise, noise_w)")
    ap.add_argument("--emphasis", type=float, help="with --only: try this high-frequency lift in dB")
    ap.add_argument("--presence", type=float, help="with --only: try this presence emphasis in dB")
    ap.add_argument("--balance", nargs=2, type=float, help="with --only: try this in-band balance (peak, low dB)")
    ap.add_argument("--edge", nargs=2, type=float, help="with --only: try this silence before and after (seconds)")
    ap.add_argument("--conditions", default=",".join(listening.CONDITIONS),
                    help="comma-separated listening conditions to choose under")
    ap.add_argument("--letters", action="store_true", help="only the letters' sounds")
    ap.add_argument("--variants", nargs="?", const=",".join(DEFAULT_VARIANTS),
                    help="try the present choice, then these of VARIANTS (comma-separated; DEFAULT_VARIANTS if none "
                         "is named), and keep the best")
    ap.add_argument("--same-seed", action="store_true",
                    help="with --variants: speak each variant with the present choice's seed, not --seeds")
    ap.add_argument("--try-all", action="store_true",
                    help="with --variants: try every variant, even after one is good enough")
    ap.add_argument("--out", help="write the seeds of the files chosen here to this file instead")
    args = ap.parse_args()
    cfg = dict(speak.SETS[args.set])
    # What is tried here instead of what the seeds file or the set has.
    given = {}
    if args.length_scale:
        given["length_scale"] = args.length_scale
    if args.carrier:
        given["carrier"] = tuple(args.carrier)
    if args.cut:
        given["cut"] = args.cut
    if args.noise:
        given["noise"] = tuple(args.noise)
    if args.emphasis is not None:
        given["emphasis"] = args.emphasis
    if args.presence is not None:
        given["presence"] = args.presence
    if args.edge:
        given["edge"] = tuple(args.edge)
    if args.balance:
        given["balance"] = tuple(args.balance)
    conditions = args.conditions.split(",")
    perfect = 3 * len(conditions)
    name = args.voice or cfg["voice"]
    voice = speak.SeededVoice(voices.fetch(name))
    recognisers = check_voices.Recognisers()
    previous = speak.read_choices(args.set, name)
    chosen = dict(previous) if (args.only or args.letters) and not args.out else {}
    first_right = final_right = 0
    for file, text, letter in manifest.sounds(os.path.join(speak.ASSETS, args.set)):
        if (args.only and file not in args.only) or (args.letters and not letter):
            continue
        said = args.said or speak.spoken(cfg, file, text, letter)
        seed_now, own = previous.get(file, (args.from_seed, {}))
        own = dict(own, **given)
        seeds = range(args.from_seed, args.from_seed + args.seeds)
        if args.same_seed:
            seeds = [seed_now]
        if args.variants:
            wanted = args.variants.split(",")
            tries = [("present", seed_now, own)] + [(v, seed, dict(own, **change))
                                                    for v, change in VARIANTS if v in wanted
                                                    for seed in seeds]
        else:
            tries = [("given", seed, own) for seed in seeds]
        best = None
        for k, (how, seed, try_own) in enumerate(tries):
            y, rate = speak.make(voice, said, dict(cfg, **try_own), seed)
            x = sound.to_pcm16(y).astype(np.float64) / 32768.0
            heard = recognisers.hear_under(x, rate, conditions)
            s = score_under(heard, text, letter)
            print(f"  {file}\t{how} seed {seed}\tscore {s}\t"
                  + "; ".join(f"{c}: {w!r} {v!r}" for c, (w, v) in heard.items()), flush=True)
            if k == 0:
                first = s
                first_right += s == perfect
            if best is None or s > best[0]:
                best = (s, seed, heard, try_own, how)
            if s == perfect or (args.variants and not args.try_all and good_enough(heard, text, letter)):
                break
        final_right += best[0] == perfect
        chosen[file] = (best[1], best[3])
        heard = "; ".join(f"{c}: {w!r} {v!r}" for c, (w, v) in best[2].items())
        print(f"{file}\tsaid {said!r}\tfirst score {first}\t{best[4]} seed {best[1]}\tscore {best[0]} of {perfect}"
              f"\t{heard}", flush=True)
    speak.write_choices(args.out or speak.seeds_path(args.set, name), args.set, name, chosen)
    print(f"{name} {args.set}: heard right by both under every condition at seed {args.from_seed}: {first_right}; "
          f"with the chosen seeds: {final_right}")


if __name__ == "__main__":
    main()
