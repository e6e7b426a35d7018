// Text over the frame store: the 8x8 bitmap font and the stroked font of fonts.h.
// (x, y) is the text's top-left corner, and a text sets only its glyphs' pixels.
#include <algorithm>

#include "platform/core/drawing.h"
#include "platform/core/fonts.h"
#include "platform/core/frame.h"
#include "platform/graphics.h"

static int text_font = DEFAULT_FONT;  // settextstyle's font
static int text_size = 1;             // settextstyle's size, 1-10
// The direction is accepted but not kept: the program writes only HORIZ_DIR text, and
// VERT_DIR text is drawn horizontally.

void text_style_reset() {
  text_font = DEFAULT_FONT;
  text_size = 1;
}

void settextstyle(int font, int /*direction*/, int charsize) {
  text_font = font == SMALL_FONT ? SMALL_FONT : DEFAULT_FONT;
  text_size = std::clamp(charsize, 1, 10);
}

// The stroked font's scale per size, in 32nds of a pixel per font unit, growing with the
// size. Sizes 7 and 8 are the ones the program writes with: at 21/32 the longest
// instruction line (775 units) ends before column 600 when it starts at column 80, and at
// 23/32 the widest capital, W (ink from 2 to 22 units), fits a 23-pixel letter cell.
static constexpr int stroke_scale[10] = {8, 10, 12, 14, 16, 18, 21, 23, 26, 29};
// Pen width in pixels: a 1-pixel stroke looks thin in the larger sizes.
static constexpr int stroke_pen[10] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
// The text box starts this many font units above the tallest glyph, so that capitals sit
// a few rows below the reference row.
static constexpr int stroke_leading = 7;

static int box_top() {
  return stroke_font_top - stroke_leading;
}

// Font units to pixels at the current size, rounded half up.
static int64_t scaled(int64_t units) {
  const int64_t numerator = 2 * units * stroke_scale[text_size - 1] + 32;
  return numerator >= 0 ? numerator / 64 : -((-numerator + 63) / 64);
}

static void draw_bitmap_text(int64_t x, int64_t y, const unsigned char* text) {
  const int m = text_size;
  for (; *text && x < screen_width; text++, x += 8 * m) {
    const uint8_t* glyph = bitmap_glyphs[*text];
    for (int row = 0; row < 8; row++)
      for (int col = 0; col < 8; col++)
        if (glyph[row] & (0x80 >> col))
          fill_rect(x + col * m, y + row * m, x + col * m + m - 1, y + row * m + m - 1, drawing_colour);
  }
}

// A stroke drawn with a square pen that reaches pen - 1 pixels up and left of the line,
// which keeps the thicker strokes centred on the rounded ideal line.
static void pen_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int pen) {
  for (int dy = 0; dy < pen; dy++)
    for (int dx = 0; dx < pen; dx++) draw_line(x1 - dx, y1 - dy, x2 - dx, y2 - dy, drawing_colour);
}

static void draw_stroke_text(int64_t x, int64_t y, const unsigned char* text) {
  const int pen = stroke_pen[text_size - 1];
  const int top = box_top();
  const stroke_glyph& space = stroke_glyphs[0];
  int64_t cursor = 0;  // font units from x to the current character's box
  for (; *text && x + scaled(cursor) < screen_width; text++) {
    if (*text < stroke_first_code || *text > stroke_last_code) {
      cursor += space.right - space.left;  // no glyph: an empty space
      continue;
    }
    const stroke_glyph& glyph = stroke_glyphs[*text - stroke_first_code];
    bool down = false;
    int64_t last_x = 0, last_y = 0;
    for (int i = 0; i < glyph.count; i++) {
      const stroke_point& p = stroke_points[glyph.first + i];
      if (p.x == stroke_pen_up) {
        down = false;
        continue;
      }
      const int64_t px = x + scaled(cursor + p.x - glyph.left), py = y + scaled(p.y - top);
      if (down) pen_line(last_x, last_y, px, py, pen);
      last_x = px;
      last_y = py;
      down = true;
    }
    cursor += glyph.right - glyph.left;
  }
}

void outtextxy(int x, int y, const char* text) {
  if (!text || !drawing_allowed()) return;
  const auto* codes = reinterpret_cast<const unsigned char*>(text);
  if (text_font == SMALL_FONT)
    draw_stroke_text(x, y, codes);
  else
    draw_bitmap_text(x, y, codes);
  frame_changed = true;
}

// The height of the text box, the same for every text: 8 pixels per size for the bitmap
// font; for the stroked font the rows from the box's top to the deepest descender, both
// included.
int textheight(const char* /*text*/) {
  if (text_font == SMALL_FONT) return int(scaled(stroke_font_bottom - box_top())) + 1;
  return 8 * text_size;
}
