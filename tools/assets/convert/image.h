// Images as the converter handles them: 8-bit RGBA, rows top down, no padding.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct rgba_image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes: red, green, blue, alpha
};

// Reads a PNG or JPEG file (told apart by their signatures). On failure returns false
// and puts a one-line reason in `error`.
bool read_image(const std::string& path, rgba_image& image, std::string& error);
