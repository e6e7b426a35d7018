"""Reads a letter set's manifest.tsv: which sound says what."""
import os


def sounds(set_dir):
    """[(file name, what it says, letter or None)] for every sound of the set, in the
    manifest's order: the parade sound, then each letter's name and its word."""
    out = []
    with open(os.path.join(set_dir, "manifest.tsv"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if fields[0] == "parade":
                out.append((fields[1], fields[2], None))
            elif fields[0] == "letter":
                letter, _icon, name_sound, name, _picture, word_sound, word = fields[1:8]
                out.append((name_sound, name, letter))
                out.append((word_sound, word, None))
    return out
