// Scaling an image into the frame the program draws it in.
#pragma once
#include "image.h"

// Colour with alpha already applied (so it is the colour over black), and alpha, both 0..255.
struct float_image {
  int width = 0;
  int height = 0;
  std::vector<float> pixels;  // width * height * 4: premultiplied red, green, blue, alpha
};

// Scales `image` with its aspect kept, as large as fits into width x height, and centres
// it on a transparent canvas of exactly that size. The renderers place a picture by its
// top-left corner, so the full-size canvas is what centres it in the space it is shown in.
// A growth of at most `keep_below` (1 or more) is not made: the image is only centred, as
// a resampling that small would only blur an image already drawn for the size.
float_image fit_image(const rgba_image& image, int width, int height, double keep_below = 1);

// The ground an image stands on: transparent, or one plain opaque colour that all four corners
// share. `plain` is false when the image has neither.
struct image_ground {
  bool plain = false;
  bool transparent = false;
  uint8_t red = 0, green = 0, blue = 0;
};
image_ground ground_of(const rgba_image& image);

// The image cut down to the smallest rectangle that holds every pixel not of its ground, so
// that what it shows fills the frame it is fitted into. Unchanged when there is no ground or
// nothing stands on it.
rgba_image trim_margins(const rgba_image& image, const image_ground& ground);
