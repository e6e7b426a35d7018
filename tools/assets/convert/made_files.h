// From a decoded image to the bytes of the program's picture or icon file: the steps the
// converter takes after reading a file, shared by the command line, the parents' corner
// (through it) and the web site's WebAssembly build, so the same pixels give the same bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "image.h"

constexpr int picture_size = 200;  // the ring's free middle is 200 pixels square; a multiple of 8
constexpr int icon_size = 32;
constexpr int picture_load_box = 4 * picture_size;  // enough detail for a good shrink
constexpr int icon_load_box = 512;                  // enough for the margin trim to find the letter

// A picture: scaled into its square and dithered to the 16 colours, as a 4-bit BMP.
std::vector<uint8_t> picture_file_bytes(const rgba_image& image);

// An icon: its margins trimmed, grown to fill the square, each pixel its nearest colour, the
// transparent ones in the mask, as a one-image ICO.
std::vector<uint8_t> icon_file_bytes(const rgba_image& image);
