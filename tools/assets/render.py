#!/usr/bin/python3
"""Draws the RGBA images that lettrino-convert turns into the shipped icons and pictures.

Usage: render.py OUTDIR. Writes OUTDIR/icons/a.png .. z.png (32 x 32, transparent ground),
OUTDIR/pictures/<name>.png (every set's) and OUTDIR/SET/pictures/<name>.png (a set's own
picture, which takes the place of the shared one in that set). Colour quantisation and the
file formats are left to lettrino-convert, so the program's palette is defined in one place
only.
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
EMOJI_FONT = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf"
EMOJI_STRIKE = 109  # the only size at which the font's colour bitmaps load

# The colours the program can show (its display palette), for drawing in exact palette
# colours so that flat areas come out without dither noise.
BLACK = (0, 0, 0)
RED = (170, 0, 0)
GREEN = (0, 170, 0)
CYAN = (0, 170, 170)
BLUE = (0, 0, 170)
MAGENTA = (170, 0, 170)
BROWN = (170, 85, 0)
DARK_GREY = (85, 85, 85)
LIGHT_GREY = (170, 170, 170)
LIGHT_RED = (255, 85, 85)
LIGHT_GREEN = (85, 255, 85)
YELLOW = (255, 255, 85)
LIGHT_BLUE = (85, 85, 255)
LIGHT_MAGENTA = (255, 85, 255)
LIGHT_CYAN = (85, 255, 255)
WHITE = (255, 255, 255)

# Letter colours in turn: only bright ones, which stand out on the black ground.
ICON_COLOURS = [LIGHT_RED, YELLOW, LIGHT_GREEN, LIGHT_CYAN, LIGHT_BLUE, LIGHT_MAGENTA]

# Pictures taken from the emoji font: name, code points, and whether the subject has dark
# edges that would melt into the black ground (those get a grey outline).
EMOJI = [
    ("apple", "\U0001F34E", False),
    ("ball", "\u26BD", True),
    ("cat", "\U0001F408", False),
    ("duck", "\U0001F986", False),
    ("elefant", "\U0001F418", False),
    ("fish", "\U0001F41F", False),
    ("house", "\U0001F3E0", False),
    ("kite", "\U0001FA81", False),
    ("ladybug", "\U0001F41E", True),
    ("moon", "\U0001F319", False),
    ("owl", "\U0001F989", False),
    ("pencil", "\u270F\uFE0F", False),
    # Q's word is "question mark", a thing both American and British children name so:
    # the coin the file's name recalls is a quarter only to an American child, and "coin"
    # or "money" to the others, words of C and M. The file keeps the name the lessons read.
    ("quarter", "\u2753", True),
    ("rabbit", "\U0001F407", False),
    ("scissors", "\u2702\uFE0F", False),
    ("turtle", "\U0001F422", False),
    ("umbrella", "\u2602\uFE0F", False),
    ("whale", "\U0001F433", False),
    ("zebra", "\U0001F993", True),
]

# A set's own pictures, where its word for the pictured thing needs another picture: British
# speech calls yarn "wool", which cannot be Y's word, so en-GB's Y is a yo-yo. The file keeps
# the name the lessons read.
SET_EMOJI = {
    "en-GB": [("yarn", "\U0001FA80", False)],
}

SIZE = 200  # pictures are drawn at the size the program shows them
SS = 4  # supersampling for smooth edges in the drawn pictures


def icon(letter, colour):
    """An upper-case letter, 28 rows high (squeezed to 30 columns where wider), crisp
    one-bit edges, with a one-pixel black outline, centred on a transparent 32 x 32."""
    big = ImageFont.truetype(BOLD_FONT, 400)
    mask = Image.new("L", (600, 600), 0)
    ImageDraw.Draw(mask).text((50, 50), letter, font=big, fill=255)
    mask = mask.crop(mask.getbbox())
    height = 28
    width = min(30, max(1, round(mask.width * height / mask.height)))
    small = mask.resize((width, height), Image.BOX).point(lambda v: 255 if v >= 128 else 0)
    fill = Image.new("L", (32, 32), 0)
    fill.paste(small, ((32 - width) // 2, (32 - height) // 2))
    outline = fill.filter(ImageFilter.MaxFilter(3))
    out = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    out.paste(Image.new("RGBA", (32, 32), BLACK + (255,)), (0, 0), outline)
    out.paste(Image.new("RGBA", (32, 32), colour + (255,)), (0, 0), fill)
    return out


def emoji(text, outline):
    font = ImageFont.truetype(EMOJI_FONT, EMOJI_STRIKE)
    im = Image.new("RGBA", (160, 160), (0, 0, 0, 0))
    ImageDraw.Draw(im).text((0, 0), text, font=font, embedded_color=True)
    box = im.getbbox()
    if box is None:
        sys.exit(f"render.py: the emoji font has no glyph for {text!r}")
    im = im.crop((box[0] - 3, box[1] - 3, box[2] + 3, box[3] + 3))
    if outline:
        # A grey rim, two pixels wide at the shown size, around the whole subject.
        alpha = im.getchannel("A").point(lambda v: 255 if v >= 64 else 0)
        rim = alpha.filter(ImageFilter.MaxFilter(3))
        under = Image.new("RGBA", im.size, (0, 0, 0, 0))
        under.paste(Image.new("RGBA", im.size, LIGHT_GREY + (255,)), (0, 0), rim)
        im = Image.alpha_composite(under, im)
    return im


class Canvas:
    """A black picture drawn at SS times the size, in picture coordinates."""

    def __init__(self):
        self.im = Image.new("RGBA", (SIZE * SS, SIZE * SS), BLACK + (255,))
        self.d = ImageDraw.Draw(self.im)

    def s(self, pts):
        """Scales a box (x0, y0, x1, y1) or a list of (x, y) points to the drawing size."""
        if pts and isinstance(pts[0], tuple):
            return [(x * SS, y * SS) for x, y in pts]
        return [v * SS for v in pts]

    def rect(self, box, fill, outline=None, width=0, radius=0):
        self.d.rounded_rectangle(self.s(box), radius=radius * SS, fill=fill, outline=outline, width=width * SS)

    def ellipse(self, box, fill, outline=None, width=0):
        self.d.ellipse(self.s(box), fill=fill, outline=outline, width=width * SS)

    def polygon(self, pts, fill, outline=None):
        self.d.polygon(self.s(pts), fill=fill, outline=outline)

    def line(self, pts, fill, width):
        self.d.line(self.s(pts), fill=fill, width=width * SS, joint="curve")

    def text(self, centre, text, size, fill, stroke=0, stroke_fill=None):
        font = ImageFont.truetype(BOLD_FONT, size * SS)
        self.d.text(
            (centre[0] * SS, centre[1] * SS), text, font=font, fill=fill, anchor="mm",
            stroke_width=stroke * SS, stroke_fill=stroke_fill,
        )

    def done(self):
        return self.im.resize((SIZE, SIZE), Image.LANCZOS)


def traffic_light():
    """A traffic light showing green: its red and amber lamps dark but still coloured, so
    it reads as a traffic light at once, and the green one lit and shining. Green means go;
    no written word, as the child cannot read it."""
    c = Canvas()
    y = 140
    for k in range(16):  # the light it gives, in rays that show beside and below the housing
        a = 2 * math.pi * k / 16
        c.line([(100 + 40 * math.cos(a), y + 40 * math.sin(a)), (100 + 68 * math.cos(a), y + 68 * math.sin(a))],
               LIGHT_GREEN, 4)
    c.rect((58, 4, 142, 178), DARK_GREY, outline=LIGHT_GREY, width=3, radius=16)
    c.rect((92, 178, 108, 200), LIGHT_GREY)
    for ly, dark in ((34, (110, 0, 0)), (84, (110, 80, 0))):
        c.ellipse((100 - 26, ly - 26, 100 + 26, ly + 26), dark, outline=BLACK, width=2)
    c.ellipse((100 - 32, y - 32, 100 + 32, y + 32), GREEN)
    c.ellipse((100 - 27, y - 27, 100 + 27, y + 27), LIGHT_GREEN)
    c.ellipse((100 - 16, y - 18, 100 - 3, y - 5), WHITE)
    return c.done()


def nine():
    """The numeral 9 with nine dots beside it in threes, as on a die or a counting card:
    a child who does not know the numeral yet counts nine. (A 9 on a key would be named
    "key" or "button", the words of K and B.)"""
    c = Canvas()
    c.text((62, 100), "9", 150, YELLOW, stroke=3, stroke_fill=BROWN)
    colours = [LIGHT_RED, LIGHT_GREEN, LIGHT_CYAN]
    for row in range(3):
        for col in range(3):
            x, y = 134 + col * 24, 52 + row * 48
            c.ellipse((x - 10, y - 10, x + 10, y + 10), colours[row])
    return c.done()


def jack_in_the_box():
    c = Canvas()
    # The box seen from the front and a little from above: front face, right side and the
    # open top, whose dark inside the spring comes out of.
    front = (84, 122, 164, 196)
    top = [(84, 122), (164, 122), (180, 106), (100, 106)]
    side = [(164, 122), (180, 106), (180, 180), (164, 196)]
    c.polygon(side, RED)
    c.line(side + [side[0]], YELLOW, 3)
    c.rect(front, RED, outline=YELLOW, width=3)
    c.polygon(top, BLACK)
    c.line(top + [top[0]], YELLOW, 3)
    # A star on the front, so the face reads as the toy's painted side.
    star = [(124 + (18 if k % 2 == 0 else 8) * math.sin(k * math.pi / 5),
             160 - (18 if k % 2 == 0 else 8) * math.cos(k * math.pi / 5)) for k in range(10)]
    c.polygon(star, YELLOW)
    # The lid, the same size as the top and hinged on its left edge, swung open to the left:
    # its outside face with the same yellow edge as the box, and its thickness below it.
    hinge_front, hinge_back = (84, 122), (100, 106)
    out = (-70, -38)  # where the lid's free edge is, seen from the hinge
    lid = [hinge_front, hinge_back, (hinge_back[0] + out[0], hinge_back[1] + out[1]),
           (hinge_front[0] + out[0], hinge_front[1] + out[1])]
    edge = [lid[0], lid[3], (lid[3][0], lid[3][1] + 7), (lid[0][0], lid[0][1] + 7)]
    c.polygon(edge, YELLOW)
    c.polygon(lid, RED)
    c.line(lid + [lid[0]], YELLOW, 3)
    # The crank on the right side.
    c.line([(180, 150), (192, 150), (192, 134)], LIGHT_GREY, 4)
    c.ellipse((187, 126, 197, 136), LIGHT_GREY)
    # The spring, from the box's opening up to the clown.
    pts = [(134 + (14 if k % 2 else -14) * (0 < k < 7), 114 - 8 * k) for k in range(8)]
    c.line(pts, LIGHT_GREY, 5)
    # The clown: ruff, white face, green hair, pointed hat, eyes, nose and smile.
    x = 140
    c.ellipse((x - 44, 50, x + 44, 80), LIGHT_CYAN)
    c.ellipse((x - 32, 16, x + 32, 74), WHITE)
    c.ellipse((x - 44, 26, x - 24, 50), LIGHT_GREEN)
    c.ellipse((x + 24, 26, x + 44, 50), LIGHT_GREEN)
    c.polygon([(x - 26, 22), (x + 26, 22), (x, -4)], LIGHT_MAGENTA)
    c.ellipse((x - 6, -8, x + 6, 4), YELLOW)
    c.ellipse((x - 16, 34, x - 6, 46), BLACK)
    c.ellipse((x + 6, 34, x + 16, 46), BLACK)
    c.ellipse((x - 7, 44, x + 7, 58), RED)
    c.d.arc(c.s((x - 18, 44, x + 18, 68)), 20, 160, fill=RED, width=3 * SS)
    return c.done()


def xylophone():
    c = Canvas()
    colours = [LIGHT_RED, BROWN, YELLOW, LIGHT_GREEN, LIGHT_CYAN, LIGHT_BLUE, LIGHT_MAGENTA, RED]
    colours[1] = (255, 170, 0)  # orange: mixed from the palette by the dither
    # Two frame rails, wide at the left.
    c.polygon([(8, 56), (192, 84), (192, 92), (8, 68)], BROWN)
    c.polygon([(8, 148), (192, 124), (192, 132), (8, 160)], BROWN)
    for k, colour in enumerate(colours):
        x = 14 + k * 22
        top, bottom = 44 + k * 5, 172 - k * 5
        c.rect((x, top, x + 17, bottom), colour, outline=WHITE, width=1, radius=3)
        c.ellipse((x + 6, top + 16, x + 11, top + 21), DARK_GREY)
        c.ellipse((x + 6, bottom - 21, x + 11, bottom - 16), DARK_GREY)
    # Two mallets crossing in front.
    for start, end in (((60, 198), (120, 120)), ((150, 198), (96, 128))):
        c.line([start, end], LIGHT_GREY, 4)
        c.ellipse((end[0] - 10, end[1] - 10, end[0] + 10, end[1] + 10), WHITE, outline=DARK_GREY, width=1)
    return c.done()


def bezier(p0, p1, p2, steps=24):
    """Points along a quadratic Bezier curve."""
    out = []
    for k in range(steps + 1):
        t = k / steps
        out.append(tuple((1 - t) ** 2 * a + 2 * (1 - t) * t * b + t * t * c for a, b, c in zip(p0, p1, p2)))
    return out


def vacuum_cleaner():
    c = Canvas()
    # Floor nozzle at the right and the wand up to its handle.
    c.rect((122, 174, 196, 192), LIGHT_GREY, outline=WHITE, width=2, radius=6)
    c.line([(152, 176), (140, 46)], LIGHT_GREY, 8)
    c.rect((128, 24, 152, 50), DARK_GREY, outline=LIGHT_GREY, width=2, radius=5)
    # The hose arcs from the canister's front up to the handle.
    c.line(bezier((100, 118), (78, 4), (132, 40)), LIGHT_BLUE, 10)
    for x, y in bezier((100, 118), (78, 4), (132, 40), 10)[1:-1]:  # ribs
        c.ellipse((x - 6, y - 6, x + 6, y + 6), None, outline=BLUE, width=1)
    # The canister: body, lid, handle, wheels.
    # Only palette colours: the body light red, the domed lid on its top red with a white
    # rim, so the lid reads as a part of its own.
    c.ellipse((6, 104, 126, 186), LIGHT_RED, outline=RED, width=3)
    c.d.chord(c.s((22, 102, 104, 150)), 180, 360, fill=RED, outline=WHITE, width=2 * SS)
    c.rect((42, 94, 84, 106), LIGHT_GREY, outline=WHITE, width=1, radius=5)
    for x in (26, 92):
        c.ellipse((x - 14, 168, x + 14, 196), DARK_GREY, outline=LIGHT_GREY, width=3)
        c.ellipse((x - 5, 177, x + 5, 187), LIGHT_GREY)
    return c.done()


def insects():
    """Four different insects together, so that no single insect's own name (a bee would
    be "bee", the name of B) is what the picture teaches."""
    parts = [emoji(t, True) for t in ("\U0001F41C", "\U0001F98B", "\U0001FAB2", "\U0001F997")]
    cell = max(max(p.width, p.height) for p in parts)
    out = Image.new("RGBA", (2 * cell, 2 * cell), (0, 0, 0, 0))
    for k, p in enumerate(parts):
        x, y = (k % 2) * cell + (cell - p.width) // 2, (k // 2) * cell + (cell - p.height) // 2
        out.alpha_composite(p, (x, y))
    return out


def knitting():
    """The ball of yarn with two knitting needles stuck in it, so that it reads as yarn and
    not as a ball (B's word)."""
    ball = emoji("\U0001F9F6", False)
    k = 4  # drawn at four times the size for smooth needles
    w, h = ball.width + 60, ball.height + 40
    im = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    im.alpha_composite(ball.resize((ball.width * k, ball.height * k), Image.LANCZOS), (30 * k, 40 * k))
    d = ImageDraw.Draw(im)
    cx, cy = 30 + ball.width / 2, 40 + ball.height / 2
    for dx in (-1, 1):
        tip = (cx + dx * 10, cy + 4)
        end = (cx + dx * (ball.width / 2 + 22), cy - ball.height / 2 - 30)
        pts = [(tip[0] * k, tip[1] * k), (end[0] * k, end[1] * k)]
        d.line(pts, fill=DARK_GREY + (255,), width=9 * k // 2)
        d.line(pts, fill=LIGHT_GREY + (255,), width=5 * k // 2)
        r = 6 * k
        d.ellipse((end[0] * k - r, end[1] * k - r, end[0] * k + r, end[1] * k + r),
                  fill=YELLOW + (255,), outline=BROWN + (255,), width=k)
    return im.resize((w, h), Image.LANCZOS)


DRAWN = [
    ("go", traffic_light),
    ("nine", nine),
    ("jack", jack_in_the_box),
    ("xylo", xylophone),
    ("vaccumer", vacuum_cleaner),
]


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: render.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "icons"), exist_ok=True)
    os.makedirs(os.path.join(out, "pictures"), exist_ok=True)
    for k in range(26):
        letter = chr(ord("A") + k)
        icon(letter, ICON_COLOURS[k % len(ICON_COLOURS)]).save(os.path.join(out, "icons", letter.lower() + ".png"))
    for name, text, outline in EMOJI:
        emoji(text, outline).save(os.path.join(out, "pictures", name + ".png"))
    for name, draw in DRAWN:
        draw().save(os.path.join(out, "pictures", name + ".png"))
    # Composed from emoji: dithered like the other emoji pictures.
    insects().save(os.path.join(out, "pictures", "insect.png"))
    knitting().save(os.path.join(out, "pictures", "yarn.png"))
    for set_name, pictures in SET_EMOJI.items():
        os.makedirs(os.path.join(out, set_name, "pictures"), exist_ok=True)
        for name, text, outline in pictures:
            emoji(text, outline).save(os.path.join(out, set_name, "pictures", name + ".png"))


if __name__ == "__main__":
    main()
