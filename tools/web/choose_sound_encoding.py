"""Chooses, sound by sound, how the web site ships a letter set's sounds, and writes the table
the site build reads (web/sound_encoding.tsv: set, file, encoding, digest of the WAV).

Each sound is encoded with the site's default MP3 setting, decoded back (ffmpeg, at its own
rate, as floats) and judged against the WAV by the loudness meter and by both recognisers of
check_voices.py (Whisper small and wav2vec2, on clean audio). Where the result changes, the
next setting of make_site.CANDIDATES is tried; a sound that none keeps ships as its WAV.

What "changes" means. wav2vec2 gives another answer on some sounds even for a change nobody
can hear, so every sound is also heard after INAUDIBLE changes (a gain of -0.009 to -0.026 dB
with dither, by sox), and the WAV's result is what the WAV and those changes give. For each
recogniser a decoded sound changes the result when
  - it is not heard right, while the WAV and every inaudible change of it were, or
  - it is heard as another letter (a letter's name as another name, a word as a word of
    another letter's sound) while neither the WAV nor any inaudible change of it was;
and for the meter when its integrated loudness is more than MAX_LUFS_CHANGE from the WAV's
or its true peak above sound.MAX_TRUE_PEAK.

usage: choose_sound_encoding.py [--table FILE] [--inaudible N] SET_DIR...
Prints a table per set and a summary, and rewrites the table's rows of the sets given
(other sets' rows are kept).
"""
import argparse
import concurrent.futures
import multiprocessing
import os
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "assets", "voices"))
sys.path.insert(0, os.path.join(ROOT, "web"))
import check_voices  # noqa: E402
import make_site  # noqa: E402
import manifest  # noqa: E402
import sound  # noqa: E402

# The settings tried, in order: the default first, then higher VBR quality, then CBR.
CANDIDATES = ["mp3-v2", "mp3-v1", "mp3-v0", "mp3-cbr128", "mp3-cbr160"]
# sox gains of the inaudible changes, each followed by sox's dither to 16 bits.
INAUDIBLE_GAINS = ["0.999", "0.998", "0.997"]
MAX_LUFS_CHANGE = 0.2
# Whisper pads every clip to 30 s and searches with beams: a batch of 12 took 8 GB, and
# larger batches are no faster per clip.
BATCH = 4
JUDGES = ("Whisper", "wav2vec2")


def outcome(heard, expected, letter):
    """'right', 'other' (heard as another letter or another letter's word) or 'wrong'."""
    v = check_voices.verdict(heard, expected, letter)
    if v == "right":
        return "right"
    if v.startswith("WRONG") or (not letter and check_voices.another_letters_word(heard, expected)):
        return "other"
    return "wrong"


def changed(reference, decoded):
    """Whether a decoded sound's outcome changes what one recogniser gives on the WAV and its
    inaudible changes (reference, a list of outcomes)."""
    if decoded != "right" and all(r == "right" for r in reference):
        return True
    return decoded == "other" and "other" not in reference


def decode(path):
    """(float samples, rate) of an encoded file, as a browser gets them: at its own rate."""
    rate = int(subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                               "stream=sample_rate", "-of", "csv=p=0", path],
                              check=True, capture_output=True, text=True).stdout.strip())
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-ac", "1", "-f", "f32le", "-"],
                         check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype="<f4").astype(np.float64), rate


class Hearing:
    """Each recogniser of check_voices.py over many clips, in batches, counting the clips."""

    def __init__(self):
        self.recognisers = check_voices.Recognisers()
        self.clips = [0, 0]

    def hear(self, k, sounds):
        """Recogniser k's transcripts (0 Whisper, 1 wav2vec2) of [(samples, rate)]."""
        clips = [check_voices.at_16k(x, rate) for x, rate in sounds]
        hear = (self.recognisers.hear_whisper, self.recognisers.hear_wav2vec2)[k]
        self.clips[k] += len(clips)
        heard = []
        for i in range(0, len(clips), BATCH):
            heard += hear(clips[i : i + BATCH])
        return heard


def judge_set(folder, hearing, inaudible, work, say):
    """How each sound of a set ships: [(file, says, tries, encoding, bytes)], tries being
    [(encoding, why it was refused or '')]; and per recogniser, of the sounds whose WAV it
    heard, how many and how many of those an inaudible change gave another outcome."""
    entries = manifest.sounds(folder)
    n = len(entries)
    wavs = [sound.read_wav(os.path.join(folder, f)) for f, _, _ in entries]
    variants = [[] for _ in entries]  # each sound's inaudible changes
    for gain in INAUDIBLE_GAINS[:inaudible]:
        for i, (f, _, _) in enumerate(entries):
            out = os.path.join(work, "inaudible-%s-%s" % (gain, f))
            subprocess.run(["sox", "-R", os.path.join(folder, f), out, "vol", gain, "dither"], check=True)
            variants[i].append(sound.read_wav(out))
    loudness = [sound.loudness(x, rate) for x, rate in wavs]
    # reference[k][i]: recogniser k's outcomes on sound i's WAV and its inaudible changes.
    # Whisper, which costs 60 times as much, hears them only for the sounds that need them:
    # a decoded sound that it hears right changes nothing, whatever it heard on the WAV.
    reference = [{}, {}]

    def refer(k, indices):
        indices = [i for i in indices if i not in reference[k]]
        if not indices:
            return
        heard = hearing.hear(k, [c for i in indices for c in [wavs[i]] + variants[i]])
        for j, i in enumerate(indices):
            got = heard[j * (inaudible + 1) : (j + 1) * (inaudible + 1)]
            reference[k][i] = [outcome(h, entries[i][1], entries[i][2]) for h in got]

    refer(1, range(n))
    tries = [[] for _ in entries]
    chosen = [None] * n
    pending = list(range(n))
    for encoding in CANDIDATES:
        if not pending:
            break
        say("%s: %s for %d sounds" % (os.path.basename(folder), encoding, len(pending)))
        decoded, size, why = {}, {}, {}
        for i in pending:
            f = entries[i][0]
            path = os.path.join(work, "%s.%s.mp3" % (f[:-4], encoding))
            subprocess.run(make_site.ENCODINGS[encoding] + [os.path.join(folder, f), path], check=True)
            size[i] = os.path.getsize(path)
            decoded[i] = decode(path)
            lufs, peak = sound.loudness(*decoded[i])
            why[i] = []
            if abs(lufs - loudness[i][0]) > MAX_LUFS_CHANGE:
                why[i].append("%+.2f LU" % (lufs - loudness[i][0]))
            if peak > sound.MAX_TRUE_PEAK:
                why[i].append("%.2f dBTP" % peak)
        # The cheap judges first: a sound they refuse needs no Whisper for this setting.
        for k in (1, 0):
            ask = [i for i in pending if not why[i]]
            if not ask:
                continue
            heard = dict(zip(ask, hearing.hear(k, [decoded[i] for i in ask])))
            got = {i: outcome(heard[i], entries[i][1], entries[i][2]) for i in ask}
            refer(k, [i for i in ask if got[i] != "right"])
            for i in ask:
                if got[i] != "right" and changed(reference[k][i], got[i]):
                    why[i].append("%s: %s" % (JUDGES[k], heard[i] or "(nothing)"))
        still = []
        for i in pending:
            tries[i].append((encoding, ", ".join(why[i])))
            if why[i]:
                still.append(i)
            else:
                chosen[i] = (encoding, size[i])
        pending = still
    for i in pending:
        chosen[i] = ("wav", os.path.getsize(os.path.join(folder, entries[i][0])))
    rows = [(entries[i][0], entries[i][1], tries[i]) + chosen[i] for i in range(n)]
    flips = [(len(reference[k]), sum(any(r != refs[0] for r in refs[1:]) for refs in reference[k].values()))
             for k in range(2)]
    return rows, flips


def judge_one(job):
    """judge_set for one set in a process of its own, with its own recognisers."""
    folder, inaudible = job
    with tempfile.TemporaryDirectory(prefix="lettrino-encoding-") as work:
        hearing = Hearing()
        rows, flips = judge_set(folder, hearing, inaudible, work, lambda text: print(text, file=sys.stderr, flush=True))
    return rows, flips, hearing.clips


def write_table(path, results):
    """Rewrites the table with the rows of the sets judged, keeping the other sets' rows."""
    kept = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            kept = [line for line in f if line.strip() and not line.startswith("#")
                    and line.split("\t")[0] not in results]
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write("# How the web site ships each sound: set, file, encoding (web/make_site.py's ENCODINGS),\n"
                "# and the first 16 hex digits of the SHA-256 of the WAV it was chosen for.\n"
                "# Written by tools/web/choose-sound-encoding; docs/web.md says how it chooses.\n")
        lines = kept + ["%s\t%s\t%s\t%s\n" % (name, file, encoding, digest)
                        for name, rows in results.items() for file, encoding, digest in rows]
        f.writelines(sorted(lines))
    os.replace(path + ".new", path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("sets", nargs="+", metavar="SET_DIR")
    ap.add_argument("--table", default=make_site.TABLE)
    ap.add_argument("--inaudible", type=int, default=len(INAUDIBLE_GAINS), choices=range(1, len(INAUDIBLE_GAINS) + 1),
                    help="how many inaudible changes of each sound are heard (default: all)")
    ap.add_argument("--jobs", type=int, default=1, help="sets judged at once, each in a process of its own")
    args = ap.parse_args()
    named = [(make_site.read_manifest(folder)[0], folder) for folder in args.sets]
    started = time.monotonic()
    jobs = [(folder, args.inaudible) for _, folder in named]
    if args.jobs > 1 and len(jobs) > 1:
        context = multiprocessing.get_context("spawn")
        with concurrent.futures.ProcessPoolExecutor(min(args.jobs, len(jobs)), mp_context=context) as pool:
            judged = list(pool.map(judge_one, jobs))
    else:
        judged = [judge_one(job) for job in jobs]
    results, summary, clips = {}, [], [0, 0]
    for (name, folder), (rows, flips, heard) in zip(named, judged):
        clips = [a + b for a, b in zip(clips, heard)]
        print("## %s (%s)\n" % (name, folder))
        print("| file | says | " + " | ".join(CANDIDATES) + " | ships as | bytes |")
        print("|---|---|" + "---|" * len(CANDIDATES) + "---|---|")
        for file, says, tries, encoding, size in rows:
            cells = [dict(tries).get(c) for c in CANDIDATES]
            cells = ["" if c is None else (c or "kept") for c in cells]
            print("| %s | %s | %s | %s | %d |" % (file, says, " | ".join(cells), encoding, size))
        counts = {}
        for row in rows:
            counts[row[3]] = counts.get(row[3], 0) + 1
        summary.append((name, len(rows), flips, counts, sum(r[4] for r in rows)))
        results[name] = [(r[0], r[3], make_site.file_digest(os.path.join(folder, r[0]))) for r in rows]
        print()
    print("| set | sounds | inaudible changes (%d of each WAV) giving another outcome: Whisper · wav2vec2 "
          "| ships as | bytes |" % args.inaudible)
    print("|---|---|---|---|---|")
    for name, n, flips, counts, size in summary:
        print("| %s | %d | %s | %s | %d |" % (name, n, " · ".join("%d of %d" % (f, m) for m, f in flips),
                                             ", ".join("%s %d" % (e, c) for e, c in sorted(counts.items())), size))
    write_table(args.table, results)
    print("\nWhisper heard %d clips, wav2vec2 %d, in %.0f s; wrote %s"
          % (clips[0], clips[1], time.monotonic() - started, args.table))


if __name__ == "__main__":
    main()
