#!/usr/bin/python3
"""Draws a contact sheet of a letter set: each letter's icon, picture and word, as the files
are stored (16 colours, at their own size), so anyone can look at the whole set at once.

Usage: contact-sheet.py SET_DIR OUT.png [OTHER_SET_DIR ...]
Words that another set says differently are shown under the first set's word, and pictures
that another set has of its own get a cell of their own after the first set's letters.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
COLUMNS = 7
CELL_W, CELL_H = 216, 280
PICTURE = 200


def letters(set_dir):
    """[(letter, icon file, picture file, word)] from the set's manifest."""
    rows = []
    with open(os.path.join(set_dir, "manifest.tsv"), encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "letter":
                rows.append((fields[1], fields[2], fields[5], fields[7]))
    return rows


def cell(sheet, font, k, set_dir, icon, picture, label, word):
    """Draws one letter's picture, icon, file name and word in cell k of the sheet."""
    d = ImageDraw.Draw(sheet)
    x, y = (k % COLUMNS) * CELL_W + 8, (k // COLUMNS) * CELL_H + 8
    d.rectangle((x, y, x + PICTURE - 1, y + PICTURE - 1), fill=(0, 0, 0))
    pic = Image.open(os.path.join(set_dir, picture)).convert("RGB")
    sheet.paste(pic, (x + (PICTURE - pic.width) // 2, y + (PICTURE - pic.height) // 2))
    ico = Image.open(os.path.join(set_dir, icon)).convert("RGBA")
    sheet.paste(ico, (x, y + PICTURE + 6), ico)
    d.text((x + 40, y + PICTURE + 4), label, font=font, fill=(200, 200, 200))
    d.text((x + 40, y + PICTURE + 22), word, font=font, fill=(255, 255, 255))
    return d, x, y


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: contact-sheet.py SET_DIR OUT.png [OTHER_SET_DIR ...]")
    set_dir, out = sys.argv[1], sys.argv[2]
    rows = letters(set_dir)
    others = []  # (set name, {letter: word}, [own pictures: (dir, icon, picture, word)])
    for other in sys.argv[3:]:
        theirs = letters(other)
        mine = dict((r[0], r[2]) for r in rows)
        own = [(other,) + r[1:] for r in theirs
               if read_bytes(os.path.join(other, r[2])) != read_bytes(os.path.join(set_dir, mine[r[0]]))]
        others.append((os.path.basename(os.path.normpath(other)), dict((r[0], r[3]) for r in theirs), own))
    extra = [(name,) + o for name, _words, own in others for o in own]
    font = ImageFont.truetype(FONT, 15)
    lines = (len(rows) + len(extra) + COLUMNS - 1) // COLUMNS
    sheet = Image.new("RGB", (COLUMNS * CELL_W, lines * CELL_H), (40, 40, 40))
    for k, (letter, icon, picture, word) in enumerate(rows):
        d, x, y = cell(sheet, font, k, set_dir, icon, picture, picture, word)
        for name, words, _own in others:
            if words.get(letter, word) != word:
                d.text((x + 40, y + PICTURE + 40), f"{name}: {words[letter]}", font=font, fill=(255, 255, 85))
    for k, (name, other, icon, picture, word) in enumerate(extra, len(rows)):
        d, x, y = cell(sheet, font, k, other, icon, picture, f"{name} {picture}", word)
        d.text((x + 40, y + PICTURE + 40), f"{name}'s own picture", font=font, fill=(255, 255, 85))
    sheet.save(out, optimize=True)


if __name__ == "__main__":
    main()
