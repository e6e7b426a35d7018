#!/usr/bin/python3
"""Draws the RGBA images that lettrino-convert turns into the shipped icons and pictures.

Usage: render.py OUTDIR. Writes OUTDIR/icons/a.png .. z.png (32 x 32, transparent ground)
and OUTDIR/pictures/<name>.png. Colour quantisation and the file formats are left to
lettrino-convert, so the program's palette is defined in one place only.
"""
import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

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
    ("insect", "\U0001F41D", True),
    ("kite", "\U0001FA81", False),
    ("ladybug", "\U0001F41E", True),
    ("moon", "\U0001F319", False),
    ("nine", "9\uFE0F\u20E3", False),
    ("owl", "\U0001F989", False),
    ("pencil", "\u270F\uFE0F", False),
    ("rabbit", "\U0001F407", False),
    ("scissors", "\u2702\uFE0F", False),
    ("turtle", "\U0001F422", False),
    ("umbrella", "\u2602\uFE0F", False),
    ("whale", "\U0001F433", False),
    ("yarn", "\U0001F9F6", False),
    ("zebra", "\U0001F993", True),
]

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
    c = Canvas()
    c.rect((14, 8, 86, 176), DARK_GREY, outline=LIGHT_GREY, width=3, radius=14)
    c.rect((42, 176, 58, 198), LIGHT_GREY)
    for y, lit in ((42, False), (92, False), (142, True)):
        if lit:
            c.ellipse((50 - 30, y - 30, 50 + 30, y + 30), GREEN)
            c.ellipse((50 - 24, y - 24, 50 + 24, y + 24), LIGHT_GREEN)
            c.ellipse((50 - 14, y - 16, 50 - 2, y - 4), WHITE)
        else:
            c.ellipse((50 - 23, y - 23, 50 + 23, y + 23), BLACK, outline=LIGHT_GREY, width=2)
    c.text((146, 112), "GO", 60, LIGHT_GREEN, stroke=2, stroke_fill=GREEN)
    return c.done()


def quarter():
    c = Canvas()
    c.ellipse((4, 4, 196, 196), LIGHT_GREY, outline=WHITE, width=3)
    for k in range(120):  # the reeded edge
        a = 2 * math.pi * k / 120
        c.line([(100 + 90 * math.cos(a), 100 + 90 * math.sin(a)), (100 + 96 * math.cos(a), 100 + 96 * math.sin(a))],
               DARK_GREY, 1)
    c.ellipse((22, 22, 178, 178), None, outline=DARK_GREY, width=2)
    c.ellipse((30, 26, 170, 174), (200, 200, 200))
    c.text((100, 56), "LIBERTY", 20, DARK_GREY)
    c.text((100, 108), "25\u00A2", 58, WHITE, stroke=2, stroke_fill=DARK_GREY)
    c.text((100, 156), "QUARTER", 18, DARK_GREY)
    return c.done()


def jack_in_the_box():
    c = Canvas()
    # The box, its open lid to the left, a crank on the right.
    c.rect((44, 118, 156, 196), RED, outline=YELLOW, width=4)
    c.polygon([(86, 108), (118, 108), (126, 150), (78, 150)], YELLOW)
    c.polygon([(44, 118), (4, 70), (14, 62), (54, 110)], RED)  # the lid, swung open
    c.line([(44, 118), (4, 70), (14, 62), (54, 110)], YELLOW, 3)
    c.line([(156, 150), (176, 150), (176, 132)], LIGHT_GREY, 5)
    c.ellipse((170, 124, 184, 138), LIGHT_GREY)
    # The spring.
    pts = [(100 + (16 if k % 2 else -16), 116 - 8 * k) for k in range(8)]
    c.line(pts, LIGHT_GREY, 5)
    # The clown's head: face, hair, hat, eyes, nose, smile.
    c.ellipse((54, 20, 146, 70), LIGHT_CYAN)  # collar
    c.ellipse((64, 24, 136, 92), (255, 220, 170))
    c.ellipse((54, 34, 76, 60), LIGHT_GREEN)
    c.ellipse((124, 34, 146, 60), LIGHT_GREEN)
    c.polygon([(70, 30), (130, 30), (100, 0)], LIGHT_MAGENTA)
    c.ellipse((94, -6, 106, 6), YELLOW)
    c.ellipse((82, 44, 92, 56), BLACK)
    c.ellipse((108, 44, 118, 56), BLACK)
    c.ellipse((92, 54, 108, 70), RED)
    c.d.arc(c.s((80, 56, 120, 86)), 20, 160, fill=RED, width=4 * SS)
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
    c.ellipse((6, 104, 126, 186), LIGHT_RED, outline=RED, width=3)
    c.ellipse((24, 112, 96, 146), (255, 170, 170))
    c.rect((36, 92, 80, 104), LIGHT_GREY, outline=WHITE, width=1, radius=5)
    for x in (26, 92):
        c.ellipse((x - 14, 168, x + 14, 196), DARK_GREY, outline=LIGHT_GREY, width=3)
        c.ellipse((x - 5, 177, x + 5, 187), LIGHT_GREY)
    return c.done()


DRAWN = [
    ("go", traffic_light),
    ("quarter", quarter),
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


if __name__ == "__main__":
    main()
