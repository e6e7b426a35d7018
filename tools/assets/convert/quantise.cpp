#include "quantise.h"

#include <algorithm>

#include "pictures/display_palette.h"

const std::array<rgb, 16>& palette_colours() {
  // rgbRGB: primary (2/3) red, green, blue in bits 2, 1, 0; secondary (1/3) in 5, 4, 3.
  static const std::array<rgb, 16> colours = [] {
    std::array<rgb, 16> out{};
    for (int i = 0; i < 16; ++i) {
      int v = display_palette.colors[i];
      auto level = [v](int primary, int secondary) {
        return 85 * (2 * (v >> primary & 1) + (v >> secondary & 1));
      };
      out[i] = {level(2, 5), level(1, 4), level(0, 3)};
    }
    return out;
  }();
  return colours;
}

int nearest_index(double r, double g, double b) {
  int best = 0;
  double best_distance = 1e300;
  for (int i = 0; i < 16; ++i) {
    const rgb& p = palette_colours()[i];
    double mean = (r + p.red) / 2;
    double dr = r - p.red, dg = g - p.green, db = b - p.blue;
    double d = (2 + mean / 256) * dr * dr + 4 * dg * dg + (2 + (255 - mean) / 256) * db * db;
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return best;
}

std::vector<uint8_t> nearest_to_palette(const float_image& image) {
  std::vector<uint8_t> indices(size_t(image.width) * image.height);
  for (size_t p = 0; p < indices.size(); ++p) {
    const float* c = &image.pixels[p * 4];
    indices[p] = uint8_t(nearest_index(c[0], c[1], c[2]));
  }
  return indices;
}

std::vector<uint8_t> dither_to_palette(const float_image& image) {
  int w = image.width, h = image.height;
  std::vector<double> colour(size_t(w) * h * 3);
  for (size_t p = 0; p < colour.size() / 3; ++p) {
    for (int c = 0; c < 3; ++c) colour[p * 3 + c] = image.pixels[p * 4 + c];
  }
  std::vector<uint8_t> indices(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    bool forward = y % 2 == 0;
    for (int n = 0; n < w; ++n) {
      int x = forward ? n : w - 1 - n;
      int ahead = forward ? 1 : -1;
      double* here = &colour[(size_t(y) * w + x) * 3];
      // Clamped so that a long run of one unreachable colour cannot pile up error forever.
      for (int c = 0; c < 3; ++c) here[c] = std::clamp(here[c], 0.0, 255.0);
      int index = nearest_index(here[0], here[1], here[2]);
      indices[size_t(y) * w + x] = uint8_t(index);
      const rgb& chosen = palette_colours()[index];
      double error[3] = {here[0] - chosen.red, here[1] - chosen.green, here[2] - chosen.blue};
      auto spread = [&](int dx, int dy, double share) {
        int tx = x + dx, ty = y + dy;
        if (tx < 0 || tx >= w || ty >= h) return;
        double* there = &colour[(size_t(ty) * w + tx) * 3];
        for (int c = 0; c < 3; ++c) there[c] += error[c] * share;
      };
      spread(ahead, 0, 7.0 / 16);
      spread(-ahead, 1, 3.0 / 16);
      spread(0, 1, 5.0 / 16);
      spread(ahead, 1, 1.0 / 16);
    }
  }
  return indices;
}
