"""Speaks every sound of a letter set with its Piper voice, then trims, levels and writes it.

usage: speak.py SET OUTDIR [--voice NAME] [--manifest DIR]
The texts are the manifest's (assets/SET/manifest.tsv), except where SETS below gives the
synthesiser another spelling of the same speech. Each sound's seed is read from
SET.VOICE.seeds.tsv beside this file.
"""
import argparse
import os
import sys

import numpy as np
import onnxruntime
from piper import PiperVoice, SynthesisConfig

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import manifest  # noqa: E402
import sound  # noqa: E402
import voices  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, "..", "..", "..", "assets")

# Per set: the voice; how much slower than the voice's own pace (slower is clearer for small
# children, and keeps every sound above the 0.4 s that a loudness measurement needs); the
# carrier phrase each text is spoken in; and texts for the synthesiser where the manifest's
# spelling would be read otherwise. A letter is given to the synthesiser as the capital
# letter, which its phonemiser reads as the letter's name.
SETS = {
    # The voice's phonemiser reads some words the British way; three are given as American
    # speech says them, which the recognisers heard better: "zebra" /ˈziːbɹə/ for /ˈzɛbɹə/
    # (its /z/ was heard as /s/, /d/ or /t/), "ladybug" with the /i/ of "lady" for /ɪ/ (heard
    # as "played a bug"), and "question mark" with the /ɹ/ of "mark" (heard as "question
    # more" through a telephone band).
    "en-US": {"voice": "en_US-ljspeech-medium", "length_scale": 1.2, "carrier": ("And now: ", "."),
              "spoken": {"z1.wav": "zee", "zebra.wav": "[[zˈiːbɹə]]", "ladybug.wav": "[[lˈeɪdibˌʌɡ]]",
                         "quarter.wav": "[[kwˈɛstʃən mˈɑːɹk]]"}},
    # Raw phonemes in [[ ]]: a doubled z lengthens the buzz of "zed", which otherwise came out
    # so short that Whisper heard "said"; a doubled v does the same for "vee" (heard as "bye
    # gay" or "fee"). The phonemiser reads "scissors" with an /s/ in the middle (Whisper heard
    # "this is"), so it gets its /z/; "owl" is given as the two-syllable /ˈaʊəl/ of British
    # speech (the one-syllable word was heard as "L"). R is said with the /ɹ/ that Scottish and
    # West Country speech keep: the southern /ɑː/ alone is heard as "ah". "duck" is given a
    # short /ɜ/ (the quality of the vowel of "nurse" without its length): with the voice's own
    # /ʌ/ Whisper heard "dark" with every rendering. The phonemiser drops punctuation that
    # follows a [[ ]] text, so its full stop is given inside: without one the voice ends the
    # sentence on the word and says almost nothing of it (0.2 s, 30 to 50 dB under full scale).
    # "vacuum cleaner" starts with a doubled v too: with a single one wav2vec2 heard its first
    # sound as d, b or f. "zebra" is said with the long /iː/ that some British speakers use too:
    # with /ɛ/ both judges heard its /z/ as /s/ ("sabra", "separate") with every rendering.
    # "xylophone" gets a doubled z (wav2vec2 heard its first sound as d, f or t), "turtle" a
    # doubled t (heard as "careful" and "happy").
    "en-GB": {"voice": "en_GB-cori-high", "length_scale": 1.2, "carrier": ("And now: ", "."),
              "spoken": {"z1.wav": "[[zzˈɛd]]", "v1.wav": "[[vvˈiː]]", "scissors.wav": "[[sˈɪzəz]]",
                         "owl.wav": "[[ˈaʊəl]]", "r1.wav": "[[ˈɑːɹ]]",
                         "duck.wav": "[[dˈɜk.]]", "vaccum.wav": "[[vvˈakjuːm klˈiːnə.]]",
                         "zebra.wav": "[[zˈiːbɹə.]]", "xylo.wav": "[[zzˈaɪləfˌəʊn.]]",
                         "turtle.wav": "[[ttˈɜːtəl.]]"}},
}

# The voice adds random noise to its pitch and timing, which makes it sound natural. The
# noise comes from onnxruntime's generator, seeded before each session is made, so each
# sound's seed (SET.VOICE.seeds.tsv, chosen by choose.py) gives the same samples every run.
DEFAULT_SEED = 1
PUNCTUATION = set(",.:;!?")
SHORTEST = 0.42  # seconds, trimmed: a loudness needs one 0.4 s block
SLOWER = 0.1  # length scale added for a sound that comes out shorter than that
LEAD_SECONDS = 0.02  # of the pause before the text, kept for the fade-in to lie on


def spoken_in_carrier(voice, text, carrier, syn, cut="phoneme", lead=None):
    """The samples of text said inside the carrier phrase. The voice says a lone short word
    badly (its training speech is whole sentences), so the text is spoken after a lead-in and
    cut out where the lead-in ends: at the text's first phoneme ("phoneme"), or where the
    lead-in's last punctuation mark ends, keeping the pause after it ("pause"). The voice's
    alignment often puts most of a word's first fricative in that pause (the /z/ of "zee"
    starts some 100 ms before its aligned start), and the trim takes off the silence.
    A lead-in without punctuation ("The letter is ") ends at its last word boundary: the
    phonemiser marks each space between words, and "pause" then keeps that boundary.
    The phoneme cut starts lead seconds (LEAD_SECONDS unless given) early, in the pause
    before the text (never before the lead-in's last spoken sound ends): the fade-in then
    lies on that pause, and the burst that starts a "dee" is kept whole instead of faded."""
    lead = LEAD_SECONDS if lead is None else lead
    prefix, suffix = carrier
    prefix = prefix.format(w=text)
    chunks = list(voice.synthesize(prefix + text + suffix, syn, include_alignments=True))
    if len(chunks) != 1 or not chunks[0].phoneme_alignments:
        raise ValueError("no phoneme alignment from the voice")
    chunk = chunks[0]
    # The marks that end the lead-in: its punctuation, or else the spaces between its words.
    by_words = not any(ch in PUNCTUATION for ch in prefix)
    ends = {" "} if by_words else PUNCTUATION
    marks = len(prefix.split()) if by_words else sum(ch in PUNCTUATION for ch in prefix)
    pos, start, seen, spoken_end = 0, None, 0, 0
    for a in chunk.phoneme_alignments:
        pos += int(a.num_samples)
        if start is None and seen < marks and a.phoneme not in PUNCTUATION | {" "}:
            spoken_end = pos
        if a.phoneme in ends:
            seen += 1
            if cut == "pause" and seen == marks and start is None:
                start = pos - int(a.num_samples) if by_words else pos
        if seen == marks and start is None and a.phoneme not in PUNCTUATION | {" "}:
            start = pos - int(a.num_samples)
            if cut == "phoneme" and marks:
                start = max(spoken_end, start - int(voice.config.sample_rate * lead))
    if start is None:
        raise ValueError("text not found in the carrier's alignment")
    return chunk.audio_float_array[start:]


class SeededVoice:
    """The voice, patched once to report its phoneme alignment; each seed gets a fresh
    onnxruntime session made after seeding, so its noise is the seed's."""

    def __init__(self, model):
        import onnx
        from piper.patch_voice_with_alignment import add_alignment_output

        self.voice = PiperVoice.load(model)
        graph = onnx.load(model)
        add_alignment_output(graph)
        self.patched = graph.SerializeToString()
        self.rate = self.voice.config.sample_rate

    def seeded(self, seed):
        onnxruntime.set_seed(seed)
        self.voice.session = onnxruntime.InferenceSession(self.patched, providers=["CPUExecutionProvider"])
        return self.voice


def make(voice, text, cfg, seed):
    """(The finished sound of text: spoken, trimmed and levelled, slower where needed; rate)."""
    length_scale = cfg["length_scale"]
    rate = voice.rate
    while True:
        seeded = voice.seeded(seed)
        syn = SynthesisConfig(length_scale=length_scale, normalize_audio=False, **noise_settings(cfg))
        said = spoken_in_carrier(seeded, text, cfg["carrier"], syn, cfg.get("cut", "phoneme"), cfg.get("lead"))
        lifted = sound.emphasise(said, rate, cfg.get("emphasis", 0.0))
        lifted = sound.balance(sound.presence(lifted, rate, cfg.get("presence", 0.0)), rate, cfg.get("balance"))
        y = sound.trim(lifted, rate)
        if len(y) >= SHORTEST * rate or length_scale > 2:
            try:
                y = sound.level(y, rate)
            except ValueError as e:
                if len(y) >= SHORTEST * rate:
                    raise
                # Not a fault of the meter: the voice spoke next to nothing, however slow.
                raise ValueError(f"{e}: still {len(y) / rate:.2f} s at pace {length_scale}, peaking at "
                                 f"{20 * np.log10(max(np.abs(y).max(), 1e-10)):.0f} dBFS; a text in [[ ]] "
                                 "loses the carrier's closing punctuation, and the voice then ends "
                                 "without saying it: give the punctuation inside the brackets") from e
            if "edge" in cfg:
                # Levelled again with its silence: the loudness's 400 ms blocks that reach
                # into the silence count too, so the same speech measures lower padded.
                y = sound.level(sound.pad(y, rate, *cfg["edge"]), rate)
            return y, rate
        length_scale = round(length_scale + SLOWER, 2)


def noise_settings(cfg):
    """The voice's noise scales where a sound has its own ("noise" NOISE/NOISE_W); without
    them the voice's own from its model config."""
    if "noise" not in cfg:
        return {}
    noise, noise_w = cfg["noise"]
    return {"noise_scale": noise, "noise_w_scale": noise_w}


def spoken(cfg, file, text, letter):
    """What the synthesiser is given for a sound of the manifest."""
    return cfg["spoken"].get(file, letter.upper() if letter else text)


def seeds_path(set_name, voice_name):
    return os.path.join(HERE, f"{set_name}.{voice_name}.seeds.tsv")


def read_seeds(set_name, voice_name):
    """{file: seed} chosen for the set's voice; sounds not listed use DEFAULT_SEED."""
    return {file: seed for file, (seed, _pace) in read_choices(set_name, voice_name).items()}


# The seeds file's columns after the file's name and seed, each "-" where the sound takes
# what the set has: (key, how it is read, how it is written).
def _read_pair(field):
    """"A/B" in a seeds column: two numbers."""
    return tuple(float(n) for n in field.split("/"))


def _write_pair(values):
    return "/".join(str(n) for n in values)


OWN_COLUMNS = (
    ("length_scale", float, str),
    ("carrier", lambda f: tuple(f.split("|")), "|".join),
    ("cut", str, str),
    ("noise", _read_pair, _write_pair),
    ("emphasis", float, str),
    ("lead", float, str),
    ("edge", _read_pair, _write_pair),
    ("presence", float, str),
    ("balance", _read_pair, _write_pair),
)


def read_choices(set_name, voice_name):
    """{file: (seed, overrides)}: a third column may give the sound its own length scale,
    a fourth its own carrier ("before|after"), a fifth its own cut ("pause", see
    spoken_in_carrier), a sixth its own noise scales ("NOISE/NOISE_W"), a seventh its own
    high-frequency emphasis in dB (sound.emphasise), an eighth its own lead of the
    phoneme cut in seconds (spoken_in_carrier), a ninth its own silence before and
    after the speech ("BEFORE/AFTER" in seconds, sound.pad), a tenth its own presence
    emphasis in dB (sound.presence) and an eleventh its own balance inside the telephone
    band ("PEAK/LOW" in dB, sound.balance), where the set's did not give a sound
    the recognisers heard right ("-" leaves one as the set has it)."""
    seeds = {}
    path = seeds_path(set_name, voice_name)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    fields = line.rstrip("\n").split("\t")
                    own = {}
                    for (key, parse, _), field in zip(OWN_COLUMNS, fields[2:]):
                        if field != "-":
                            own[key] = parse(field)
                    seeds[fields[0]] = (int(fields[1]), own)
    return seeds


def write_choices(path, set_name, voice_name, choices):
    """Writes {file: (seed, overrides)} in the form read_choices reads."""
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"# {set_name} spoken by {voice_name}: file, seed, and a pace, carrier, cut, noise scales, high-frequency emphasis, "
                "lead, silence, presence emphasis and in-band balance of its own where it has one (choose.py, speak.py)\n")
        for file, (seed, own) in choices.items():
            fields = [file, str(seed)] + [write(own[key]) if key in own else "-" for key, _, write in OWN_COLUMNS]
            while fields[-1] == "-":
                fields.pop()
            f.write("\t".join(fields) + "\n")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("set")
    ap.add_argument("outdir")
    ap.add_argument("--voice", help="another voice than the set's, to compare voices")
    ap.add_argument("--manifest", help="folder of the manifest.tsv (default assets/SET)")
    args = ap.parse_args()
    cfg = SETS[args.set]
    name = args.voice or cfg["voice"]
    voice = SeededVoice(voices.fetch(name))
    choices = read_choices(args.set, name)
    os.makedirs(args.outdir, exist_ok=True)
    failed = 0
    for file, text, letter in manifest.sounds(args.manifest or os.path.join(ASSETS, args.set)):
        said = spoken(cfg, file, text, letter)
        try:
            seed, own = choices.get(file, (DEFAULT_SEED, {}))
            y, rate = make(voice, said, dict(cfg, **own), seed)
        except ValueError as e:
            print(f"speak.py: {file} ({said!r}): {e}", file=sys.stderr)
            failed += 1
            continue
        sound.write_wav(os.path.join(args.outdir, file), sound.to_pcm16(y), rate)
    if failed:
        sys.exit(f"speak.py: {failed} sounds not written")


if __name__ == "__main__":
    main()
