// The fonts as fontgen reads them, before they are written out as C++ tables.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// 8x8 bitmap glyphs by Latin-1 code; a code the font has no glyph for is all zero.
using bitmap_font = std::array<std::array<uint8_t, 8>, 256>;

// Reads a gzip-compressed PSF1 font of 8x8 glyphs with a unicode table.
// Throws std::runtime_error with a message on a bad or unreadable file.
bitmap_font read_psf(const std::string& path);

struct stroke_vertex {
  int x, y;
  bool pen_up;  // lift the pen before this point
};
struct stroke_char {
  int left, right;  // horizontal extent of the character box
  std::vector<stroke_vertex> points;
};

// Reads a Hershey .jhf file that holds the characters 32 to 126 in order (and
// possibly more after them, which are dropped).
std::vector<stroke_char> read_jhf(const std::string& path);
