// Scaling an image into the frame the program draws it in.
#pragma once
#include "image.h"

// Colour with alpha already applied (so it is the colour over black), and alpha, both 0..255.
struct float_image {
  int width = 0;
  int height = 0;
  std::vector<float> pixels;  // width * height * 4: premultiplied red, green, blue, alpha
};

// Scales `image` with its aspect kept, as large as fits into max_width x max_height,
// then places it centred on a transparent canvas. With `round_width_to_8` the canvas is
// only as wide as the scaled image rounded up to a multiple of 8 (the renderers' row
// unit); otherwise the canvas is the full frame.
float_image fit_image(const rgba_image& image, int max_width, int max_height, bool round_width_to_8);
