// Mapping colours to the program's 16 colour indices.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "fit.h"

struct rgb {
  int red, green, blue;
};

// The colour that each index shows, derived from the program's own display_palette.
const std::array<rgb, 16>& palette_colours();

// The index whose colour is nearest to (r, g, b) by the "redmean" weighted distance,
// which tracks how different two colours look better than plain RGB distance.
int nearest_index(double r, double g, double b);

// Colour indices, rows top down: each pixel's colour over black mapped to its nearest index
// on its own, so flat colours stay flat. For icons, where a pattern at 32 x 32 is speckle.
std::vector<uint8_t> nearest_to_palette(const float_image& image);

// Colour indices, rows top down, for the colour of `image` over black. Floyd-Steinberg
// error diffusion in serpentine order spreads what each pixel cannot show to the pixels
// not yet done, so mixed colours come out as fine patterns of the nearest indices.
std::vector<uint8_t> dither_to_palette(const float_image& image);
