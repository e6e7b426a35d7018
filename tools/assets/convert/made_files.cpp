#include "made_files.h"

#include "fit.h"
#include "formats.h"
#include "quantise.h"

std::vector<uint8_t> picture_file_bytes(const rgba_image& image) {
  float_image fitted = fit_image(image, picture_size, picture_size);
  return bmp_file(dither_to_palette(fitted), fitted.width, fitted.height);
}

std::vector<uint8_t> icon_file_bytes(const rgba_image& image) {
  image_ground ground = ground_of(image);
  // A letter drawn for the square with a pixel or so of margin (the shipped icons) keeps
  // its pixels; anything smaller is grown to fill the square.
  float_image fitted =
      fit_image(trim_margins(image, ground), icon_size, icon_size, icon_size / (icon_size - 2.0));
  if (ground.plain && !ground.transparent) {
    // What the trim left uncovered is the picture's own ground again, not a hole.
    for (size_t p = 0; p < fitted.pixels.size(); p += 4) {
      float rest = 255 - fitted.pixels[p + 3];
      fitted.pixels[p + 0] += rest * ground.red / 255;
      fitted.pixels[p + 1] += rest * ground.green / 255;
      fitted.pixels[p + 2] += rest * ground.blue / 255;
      fitted.pixels[p + 3] = 255;
    }
  }
  std::vector<uint8_t> indices = nearest_to_palette(fitted);
  std::vector<bool> transparent(indices.size());
  for (size_t p = 0; p < indices.size(); ++p) {
    transparent[p] = fitted.pixels[p * 4 + 3] < 128;
    if (transparent[p]) indices[p] = 0;  // drawn black where the mask is not used
  }
  return ico_file(indices, transparent, icon_size, icon_size);
}
