#!/usr/bin/env python3
"""Assembles the web site's letters and lists (scripts/build-web.sh runs it): every letter set
given becomes letters/SET/ with two packs, one request each: "first", what the parade and
the first screens need (the icons, the letters' sounds), and "rest" (the pictures, the
words' sounds), which follows in the background. Sounds are MP3; each pack is gzipped,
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

# VBR at the sounds' own rate (22.05 kHz mono), no low-pass: each sound decoded back keeps its
# integrated loudness within 0.1 LU and its true peak below -1 dBTP, and Whisper hears every
# en-US sound as in the WAV (two en-GB words of 53 otherwise, as at every MP3 rate tried).
# -V 8, and CBR at this size, low-pass the voice: 0.6-0.8 LU less, and letters misheard.
LAME = ["lame", "--quiet", "-V", "2", "-q", "0", "--resample", "22.05", "--lowpass", "-1", "--noreplaygain"]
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


def ship_set(site, folder, work):
    """Writes a set's two packs, first and rest, each gzipped and plain: the files one after
    another, in the order of their entries ([program file name, bytes])."""
    name, language, files, letters = read_manifest(folder)
    out = os.path.join(site, "letters", name)
    os.makedirs(out, exist_ok=True)
    packs = {"first": [], "rest": []}
    seen = set()
    for program_name, kind in files:
        if program_name in seen:
            continue
        seen.add(program_name)
        source = os.path.join(folder, program_name)
        if program_name.endswith(".wav"):
            encoded = os.path.join(work, name + "-" + program_name[:-4] + ".mp3")
            subprocess.run(LAME + [source, encoded], check=True)
            source = encoded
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
        sets = [ship_set(site, folder, work) for folder in folders]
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
