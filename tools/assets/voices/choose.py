"""Chooses, for each sound of a set, the seed of the voice's noise with which both speech
recognisers hear it best, and writes them to SET.VOICE.seeds.tsv for speak.py.

usage: choose.py SET [--voice NAME] [--seeds N]
Seed 1 is tried first; further seeds only while Whisper hears the sound wrong, wav2vec2
does too, or either hears a letter as another letter. The voice's pace, the carrier phrase
and the texts stay as speak.py has them: a seed only picks one of the voice's own natural
variations of the same text. The first seed's results are printed too: they are the voice
as it comes, the fair figure for comparing voices.
"""
import argparse
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_voices  # noqa: E402
import manifest  # noqa: E402
import sound  # noqa: E402
import speak  # noqa: E402
import voices  # noqa: E402


def score(heard_w, heard_v, expected, letter):
    w, v = check_voices.verdict(heard_w, expected, letter), check_voices.verdict(heard_v, expected, letter)
    confused = w.startswith("WRONG:") or v.startswith("WRONG:")
    return 2 * (w == "right") + (v == "right") - 4 * confused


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
    ap.add_argument("--out", help="write the seeds of the files chosen here to this file instead")
    args = ap.parse_args()
    cfg = dict(speak.SETS[args.set])
    if args.length_scale:
        cfg["length_scale"] = args.length_scale
    if args.carrier:
        cfg["carrier"] = tuple(args.carrier)
    if args.cut:
        cfg["cut"] = args.cut
    if args.noise:
        cfg["noise"] = tuple(args.noise)
    name = args.voice or cfg["voice"]
    voice = speak.SeededVoice(voices.fetch(name))
    recognisers = check_voices.Recognisers()
    chosen = dict(speak.read_seeds(args.set, name)) if args.only and not args.out else {}
    first_right = final_right = 0
    for file, text, letter in manifest.sounds(os.path.join(speak.ASSETS, args.set)):
        if args.only and file not in args.only:
            continue
        said = args.said or speak.spoken(cfg, file, text, letter)
        best = None
        for seed in range(args.from_seed, args.from_seed + args.seeds):
            y, rate = speak.make(voice, said, cfg, seed)
            x = sound.to_pcm16(y).astype(np.float64) / 32768.0
            hw, hv = recognisers.hear(x, rate)
            s = score(hw, hv, text, letter)
            if seed == args.from_seed:
                first = check_voices.verdict(hw, text, letter) == "right"
                first_right += first
            if best is None or s > best[0]:
                best = (s, seed, hw, hv)
            if s == 3:
                break
        final_right += best[0] >= 2
        chosen[file] = best[1]
        print(f"{file}\tsaid {said!r}\tseed {args.from_seed} {'right' if first else 'wrong'}\tseed {best[1]}\tscore {best[0]}\twhisper {best[2]!r}\twav2vec2 {best[3]!r}", flush=True)
    with open(args.out or speak.seeds_path(args.set, name), "w", encoding="utf-8") as f:
        f.write(f"# {args.set} spoken by {name}: the seed of each sound, chosen by choose.py\n")
        for file, seed in chosen.items():
            f.write(f"{file}\t{seed}\n")
    print(f"{name} {args.set}: Whisper right at seed 1: {first_right}; with the chosen seeds: {final_right}")


if __name__ == "__main__":
    main()
