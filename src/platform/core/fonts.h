// The two fonts of the text calls, as tables that fontgen generates at build time from
// the 8x8 console font and the Hershey simplex font.
#pragma once
#include <cstdint>

// DEFAULT_FONT: 8 rows of 8 pixels per Latin-1 code, bit 7 the leftmost pixel.
// Codes the console font has no glyph for (controls among them) are blank.
extern const uint8_t bitmap_glyphs[256][8];

// SMALL_FONT: polylines in font units, y growing downwards, baseline at y = 9.
constexpr int8_t stroke_pen_up = -128;  // as a point's x: lift the pen before the next point
struct stroke_point {
  int8_t x, y;
};
struct stroke_glyph {
  int8_t left, right;  // the character's box; the advance is right - left
  uint16_t first;      // index of its first point in stroke_points
  uint16_t count;      // its points, pen lifts included
};
constexpr int stroke_first_code = 32;
constexpr int stroke_last_code = 126;
extern const stroke_glyph stroke_glyphs[stroke_last_code - stroke_first_code + 1];
extern const stroke_point stroke_points[];
extern const int stroke_font_top;     // highest point of any glyph
extern const int stroke_font_bottom;  // lowest point of any glyph (the deepest descender)
