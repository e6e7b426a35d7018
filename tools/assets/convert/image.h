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

// Reads any image the loader knows (PNG, JPEG, GIF, BMP, TIFF, WebP, SVG, HEIC, ...), turned
// upright by its EXIF orientation and in sRGB whatever its colour space (CMYK too). A raster
// image is decoded a strip of rows at a time and shrunk to fit into `box` x `box` pixels
// (box_shrink, as the browser's converter shrinks it), so even a huge photo takes little
// memory; a smaller one keeps its size, a drawing (SVG) is drawn at the box's size. A truncated or damaged
// file is an error. On failure returns false and puts a one-line reason in `error`.
bool read_image(const std::string& path, int box, rgba_image& image, std::string& error);
