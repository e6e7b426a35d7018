#!/usr/bin/env python3
"""Assembles the web site's letters and lists (scripts/build-web.sh runs it): every letter set
given becomes letters/SET/ with two packs, one request each: "first", what the parade and
the first screens need (the icons, the letters' sounds), and "rest" (the pictures, the
words' sounds), which follows in the background. Each sound is MP3 or WAV as the table
web/sound_encoding.tsv says (tools/web/choose-sound-encoding writes it); each pack is gzipped,
with a plain copy for a browser that cannot unpack it. The page's scripts become one file,
lettrino-page.js, with the list of the sets, their languages and the packs' files; sw.js gets
the build's version, the page's files and the build's other files.

usage: make_site.py SITE SW_TEMPLATE SET_DIR...
Each SET_DIR holds a manifest.tsv (its "set" line names the set and its language)."""

import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

# How a sound can ship, by the names web/sound_encoding.tsv uses: MP3 (LAME) at the sounds'
# own rate (22.05 kHz mono) with no low-pass, or the WAV itself. At 22.05 kHz MP3 goes up to
# 160 kbit/s. tools/web/choose-sound-encoding tries them in this order for each sound and
# writes the first whose decoded sound keeps the loudness and what the recognisers hear.
LAME = ["lame", "--quiet", "-q", "0", "--resample", "22.05", "--lowpass", "-1", "--noreplaygain"]
ENCODINGS = {
    "mp3-v2": LAME + ["-V", "2"],  # VBR, about 73 kbit/s on the voices
    "mp3-v1": LAME + ["-V", "1"],
    "mp3-v0": LAME + ["-V", "0"],
    "mp3-cbr128": LAME + ["--cbr", "-b", "128"],
    "mp3-cbr160": LAME + ["--cbr", "-b", "160"],
    "wav": None,  # shipped as it is; every browser's decodeAudioData reads 16-bit PCM WAV
}
DEFAULT_ENCODING = "mp3-v2"
TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sound_encoding.tsv")
CHOOSER = "tools/web/choose-sound-encoding"
# The page's scripts, in the order they run.
PAGE_SCRIPTS = ["record.js", "languages.js", "layout.js", "files.js", "family.js", "convert/convert.js", "corner_program.js", "family_files.js", "gate.js",
                "lettrino.js"]
# The program's own first files: the icons the parade and board draw and the parade's sounds.
FIRST_KINDS = ("icon", "letter sound", "parade")


def read_manifest(folder):
    """(set name, language, [(program file name, kind)], [[letter, icon, sound, picture, word's
    sound, word]]) from a set's manifest.tsv."""
    name, language, files, letters = None, None, [], []
    with open(os.path.join(folder, "manifest.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "set":
                name, language = fields[1], fields[2]
            elif fields[0] == "parade":
                files.append((fields[1], "parade"))
            elif fields[0] == "letter":
                files += [(fields[2], "icon"), (fields[3], "letter sound"), (fields[5], "picture"),
                          (fields[6], "word sound")]
                letters.append([fields[1], fields[2], fields[3], fields[5], fields[6], fields[7]])
    if not name:
        raise SystemExit("make_site: no 'set' line in %s/manifest.tsv" % folder)
    return name, language, files, letters


def gzipped(data):
    # mtime 0 and no file name, so the same input gives the same bytes.
    return gzip.compress(data, compresslevel=9, mtime=0)


def file_digest(path):
    """The first 16 hex digits of a file's SHA-256: which recording a table row was made for."""
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()[:16]


def read_table(path):
    """{set: {file: (encoding, digest)}} from a table of set, file, encoding and the digest of
    the WAV it was chosen for; no file is an empty table."""
    table = {}
    if not os.path.exists(path):
        return table
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 4 or fields[2] not in ENCODINGS:
                raise SystemExit("make_site: %s:%d: not 'set, file, encoding, digest' with an encoding of %s: %r"
                                 % (path, number, ", ".join(ENCODINGS), line.rstrip("\n")))
            set_name, file, encoding, digest = fields
            if file in table.setdefault(set_name, {}):
                raise SystemExit("make_site: %s:%d: %s %s is listed twice" % (path, number, set_name, file))
            table[set_name][file] = (encoding, digest)
    return table


def choose_encodings(name, folder, sounds, table, warn):
    """{file: encoding} of a set's sounds from the table. A set the table does not name at all
    (another set given to the build) ships at the default setting, with a warning; a set it
    names must match it file for file, as a sound the table does not know was never checked."""
    rows = table.get(name)
    if rows is None:
        warn("make_site: warning: %s has no rows in %s: its sounds ship as %s, unchecked (run %s %s)"
             % (name, TABLE, DEFAULT_ENCODING, CHOOSER, folder))
        return {file: DEFAULT_ENCODING for file in sounds}
    missing = [file for file in sounds if file not in rows]
    extra = sorted(set(rows) - set(sounds))
    if missing or extra:
        raise SystemExit("make_site: the sound table %s does not fit the set %s (%s): %s; run %s %s"
                         % (TABLE, name, folder,
                            "; ".join(part for part in ("not in the table: " + " ".join(missing) if missing else "",
                                                        "not in the set: " + " ".join(extra) if extra else "") if part),
                            CHOOSER, name))
    stale = [file for file in sounds if rows[file][1] != file_digest(os.path.join(folder, file))]
    if stale:
        warn("make_site: warning: %d sounds of %s changed since their encoding was chosen (%s): run %s %s"
             % (len(stale), name, " ".join(stale[:5]) + (" ..." if len(stale) > 5 else ""), CHOOSER, name))
    return {file: rows[file][0] for file in sounds}


def encoded(source, encoding, work, stem):
    """The bytes of a sound as it ships."""
    if ENCODINGS[encoding] is None:
        with open(source, "rb") as f:
            return f.read()
    target = os.path.join(work, stem + "." + encoding + ".mp3")
    subprocess.run(ENCODINGS[encoding] + [source, target], check=True)
    with open(target, "rb") as f:
        return f.read()


def warn_on_stderr(text):
    print(text, file=sys.stderr)


def ship_set(site, folder, work, table, warn=warn_on_stderr):
    """Writes a set's two packs, first and rest, each gzipped and plain: the files one after
    another, in the order of their entries ([program file name, bytes])."""
    name, language, files, letters = read_manifest(folder)
    out = os.path.join(site, "letters", name)
    os.makedirs(out, exist_ok=True)
    unique = list(dict.fromkeys(program_name for program_name, _ in files))
    encodings = choose_encodings(name, folder, [n for n in unique if n.endswith(".wav")], table, warn)
    packs = {"first": [], "rest": []}
    seen = set()
    for program_name, kind in files:
        if program_name in seen:
            continue
        seen.add(program_name)
        source = os.path.join(folder, program_name)
        if program_name in encodings:
            data = encoded(source, encodings[program_name], work, name + "-" + program_name[:-4])
        else:
            with open(source, "rb") as f:
                data = f.read()
        packs["first" if kind in FIRST_KINDS else "rest"].append((program_name, data))
    listing = {"name": name, "language": language, "folder": "letters/%s/" % name, "letters": letters}
    for pack, entries in packs.items():
        data = b"".join(d for _, d in entries)
        # Named by their contents: a page of an older build, still open while a newer one is
        # installed, never gets a pack whose files it would cut in the wrong places.
        stem = "%s.%s.pack" % (pack, hashlib.sha256(data).hexdigest()[:12])
        with open(os.path.join(out, stem), "wb") as f:
            f.write(data)
        packed = gzipped(data)
        with open(os.path.join(out, stem + ".gz"), "wb") as f:
            f.write(packed)
        listing[pack] = {"url": stem + ".gz", "bytes": len(packed), "files": [[n, len(d)] for n, d in entries]}
    return listing


def main():
    site, template, folders = sys.argv[1], sys.argv[2], sys.argv[3:]
    work = tempfile.mkdtemp(prefix="lettrino-site-")
    try:
        table = read_table(TABLE)
        sets = [ship_set(site, folder, work, table) for folder in folders]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    names = [s["name"] for s in sets]
    if len(set(names)) != len(names):
        raise SystemExit("make_site: two letter sets are called the same: %s" % names)
    # The program by its contents too, as each build's loader (lettrino-web.js) fits only its own.
    with open(os.path.join(site, "lettrino-web.wasm"), "rb") as f:
        wasm = f.read()
    program = "lettrino-web.%s.wasm" % hashlib.sha256(wasm).hexdigest()[:12]
    os.rename(os.path.join(site, "lettrino-web.wasm"), os.path.join(site, program))
    with open(os.path.join(site, program + ".gz"), "wb") as f:
        f.write(gzipped(wasm))

    # The version is a digest of every file of the site.
    paths = sorted(os.path.relpath(os.path.join(d, n), site) for d, _, ns in os.walk(site) for n in ns)
    digest = hashlib.sha256()
    for path in paths:
        digest.update(path.encode() + b"\0")
        with open(os.path.join(site, path), "rb") as f:
            digest.update(f.read())
    version = digest.hexdigest()[:16]

    default = "en-US" if "en-US" in names else sorted(names)[0]
    listing = {"version": version, "default": default,
               "program": [program, program + ".gz", os.path.getsize(os.path.join(site, program + ".gz"))],
               "sets": sorted(sets, key=lambda s: s["name"])}
    # The page's scripts as one file, one request: browsers fetch the scripts at the end of a
    # page one after another on a slow link. The site's listing goes in before the page's
    # own code.
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(site, "lettrino-page.js"), "w") as f:
        for script in PAGE_SCRIPTS:
            if script == "files.js":
                f.write("// What the site holds, written by the build (web/make_site.py).\n")
                f.write("window.lettrinoFiles = %s;\n" % json.dumps(listing, separators=(",", ":")))
                continue
            with open(os.path.join(here, script)) as source:
                f.write("// ---- %s ----\n" % script)
                f.write(source.read())

    # The page's own files, which the service worker keeps; the page puts the letters and
    # the program into the same cache itself as it fetches them.
    # The converter's WebAssembly and the corner program are kept once the parents' corner
    # first uses them. The icons are the browser's own to fetch (the tab's icon, the installed app's), each by its own
    # requester, so the worker leaves them to it.
    shell = ["./"] + [p for p in paths
                      if not p.startswith(("letters/", "lettrino-web.", "lettrino-parents-web.", "convert/lettrino-convert-web",
                                            "icons/"))
                      or p == "lettrino-web.js"]
    shell.append("lettrino-page.js")
    # The rest of the build (the program, every set's packs, the corner's files): an update
    # takes the new version of each that the device's older copy holds.
    others = [p for p in paths if p not in shell and not p.startswith("icons/")]
    with open(template) as f:
        text = f.read()
    text = text.replace("@VERSION@", version).replace("@FILES@", json.dumps(shell))
    text = text.replace("@OTHER_FILES@", json.dumps(others))
    with open(os.path.join(site, "sw.js"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
