#include "fit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Catmull-Rom cubic: sharp enough for enlarged cartoon pictures, and exactly the identity
// when the size does not change.
double cubic(double t) {
  t = std::fabs(t);
  if (t < 1) return 1.5 * t * t * t - 2.5 * t * t + 1;
  if (t < 2) return -0.5 * t * t * t + 2.5 * t * t - 4 * t + 2;
  return 0;
}

struct tap_list {
  std::vector<int> first;       // first source index of each output sample
  std::vector<int> count;       // number of taps of each output sample
  std::vector<double> weights;  // count[i] weights per output sample, in order
  std::vector<int> start;       // where each output sample's weights begin
};

// Weights for resampling `from` samples to `to` samples. When shrinking, the kernel is
// widened by the shrink factor so that it averages instead of skipping samples.
tap_list make_taps(int from, int to) {
  tap_list taps;
  double scale = double(from) / to;
  double widen = std::max(1.0, scale);
  double support = 2 * widen;
  for (int i = 0; i < to; ++i) {
    double centre = (i + 0.5) * scale - 0.5;
    int lo = int(std::floor(centre - support)) + 1;
    int hi = int(std::ceil(centre + support)) - 1;
    std::vector<double> w;
    double sum = 0;
    for (int k = lo; k <= hi; ++k) {
      w.push_back(cubic((k - centre) / widen));
      sum += w.back();
    }
    taps.first.push_back(lo);
    taps.count.push_back(int(w.size()));
    taps.start.push_back(int(taps.weights.size()));
    for (double v : w) taps.weights.push_back(v / sum);
  }
  return taps;
}

// One pass along rows (horizontal) or columns; samples beyond the edge repeat the edge.
std::vector<double> resample(const std::vector<double>& src, int w, int h, int to, bool horizontal) {
  int from = horizontal ? w : h;
  tap_list taps = make_taps(from, to);
  int out_w = horizontal ? to : w, out_h = horizontal ? h : to;
  std::vector<double> out(size_t(out_w) * out_h * 4, 0.0);
  for (int y = 0; y < out_h; ++y) {
    for (int x = 0; x < out_w; ++x) {
      int i = horizontal ? x : y;
      double acc[4] = {0, 0, 0, 0};
      for (int t = 0; t < taps.count[i]; ++t) {
        int k = std::clamp(taps.first[i] + t, 0, from - 1);
        double wgt = taps.weights[taps.start[i] + t];
        const double* s = &src[(horizontal ? size_t(y) * w + k : size_t(k) * w + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += wgt * s[c];
      }
      for (int c = 0; c < 4; ++c) out[(size_t(y) * out_w + x) * 4 + c] = acc[c];
    }
  }
  return out;
}

}  // namespace

float_image fit_image(const rgba_image& image, int max_width, int max_height, double keep_below) {
  double scale = std::min(double(max_width) / image.width, double(max_height) / image.height);
  if (scale >= 1 && scale <= keep_below) scale = 1;
  int w = std::clamp(int(std::lround(image.width * scale)), 1, max_width);
  int h = std::clamp(int(std::lround(image.height * scale)), 1, max_height);

  // Premultiplied, so that transparent pixels add no colour to their neighbours.
  std::vector<double> src(size_t(image.width) * image.height * 4);
  for (size_t p = 0; p < src.size() / 4; ++p) {
    double a = image.pixels[p * 4 + 3];
    for (int c = 0; c < 3; ++c) src[p * 4 + c] = image.pixels[p * 4 + c] * a / 255.0;
    src[p * 4 + 3] = a;
  }
  std::vector<double> scaled =
      resample(resample(src, image.width, image.height, w, true), w, image.height, h, false);

  float_image out;
  out.width = max_width;
  out.height = max_height;
  out.pixels.assign(size_t(out.width) * out.height * 4, 0.0f);
  int left = (out.width - w) / 2, top = (out.height - h) / 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double* s = &scaled[(size_t(y) * w + x) * 4];
      float* d = &out.pixels[(size_t(y + top) * out.width + x + left) * 4];
      double a = std::clamp(s[3], 0.0, 255.0);
      d[3] = float(a);
      for (int c = 0; c < 3; ++c) d[c] = float(std::clamp(s[c], 0.0, a));  // overshoot is cut
    }
  }
  return out;
}

namespace {

constexpr int ground_tolerance = 24;  // per channel: JPEG noise on a plain ground
constexpr int clear_alpha = 16;       // at most this opaque counts as transparent

bool near(const uint8_t* p, const image_ground& g) {
  return std::abs(p[0] - g.red) <= ground_tolerance && std::abs(p[1] - g.green) <= ground_tolerance &&
         std::abs(p[2] - g.blue) <= ground_tolerance;
}

bool is_ground(const uint8_t* p, const image_ground& g) {
  if (p[3] <= clear_alpha) return true;
  return g.plain && !g.transparent && p[3] == 255 && near(p, g);
}

}  // namespace

image_ground ground_of(const rgba_image& image) {
  image_ground g;
  if (image.width < 1 || image.height < 1) return g;
  size_t w = size_t(image.width), h = size_t(image.height);
  const uint8_t* corners[4] = {&image.pixels[0], &image.pixels[(w - 1) * 4], &image.pixels[(h - 1) * w * 4],
                               &image.pixels[((h - 1) * w + w - 1) * 4]};
  bool clear = true;
  for (const uint8_t* c : corners) clear = clear && c[3] <= clear_alpha;
  if (clear) {
    g.plain = g.transparent = true;
    return g;
  }
  g.red = corners[0][0];
  g.green = corners[0][1];
  g.blue = corners[0][2];
  for (const uint8_t* c : corners) {
    if (c[3] != 255 || !near(c, g)) return image_ground{};
  }
  g.plain = true;
  return g;
}

rgba_image trim_margins(const rgba_image& image, const image_ground& ground) {
  if (!ground.plain) return image;
  int left = image.width, right = -1, top = image.height, bottom = -1;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (is_ground(&image.pixels[(size_t(y) * image.width + x) * 4], ground)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return image;
  rgba_image out;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  out.pixels.reserve(size_t(out.width) * out.height * 4);
  for (int y = top; y <= bottom; ++y) {
    auto row = image.pixels.begin() + long((size_t(y) * image.width + left) * 4);
    out.pixels.insert(out.pixels.end(), row, row + long(out.width) * 4);
  }
  return out;
}
