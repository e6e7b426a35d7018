#include "shrink.h"

#include <algorithm>

namespace {

// The upright size's longer side becomes `box`, the other side in proportion, rounded.
void shrunk_size(int width, int height, int box, int& out_width, int& out_height) {
  if (width <= box && height <= box) {
    out_width = width;
    out_height = height;
  } else if (width >= height) {
    out_width = box;
    out_height = int(std::max<int64_t>(1, (int64_t(height) * box + width / 2) / width));
  } else {
    out_height = box;
    out_width = int(std::max<int64_t>(1, (int64_t(width) * box + height / 2) / height));
  }
}

}  // namespace

// With the source's `from` pixels laid end to end as `to` units each and the output's `to`
// pixels as `from` units each, both rows span from * to units, and a source pixel overlaps at
// most two output pixels by whole units.
box_shrink::taps box_shrink::make_taps(int from, int to) {
  taps t;
  t.first.resize(size_t(from));
  t.weight.resize(size_t(from));
  for (int u = 0; u < from; ++u) {
    const int64_t start = int64_t(u) * to;
    const int j = int(start / from);
    t.first[size_t(u)] = j;
    t.weight[size_t(u)] = uint32_t(std::min(start + to, int64_t(j + 1) * from) - start);
  }
  return t;
}

box_shrink::box_shrink(int width, int height, int box, int orientation)
    : width_(width), height_(height), orientation_(orientation >= 1 && orientation <= 8 ? orientation : 1) {
  const bool turned = orientation_ >= 5;  // stored on its side: rows become columns
  upright_width_ = turned ? height : width;
  upright_height_ = turned ? width : height;
  shrunk_size(upright_width_, upright_height_, box, out_width_, out_height_);
  across_ = make_taps(upright_width_, out_width_);
  down_ = make_taps(upright_height_, out_height_);
  sums_.assign(size_t(out_width_) * size_t(out_height_) * 4, 0);
}

void box_shrink::add_rows(const uint8_t* rgba, int first, int rows) {
  // Where stored (x, y) stands upright: orientations 5 to 8 swap the axes, and each axis may
  // run backwards.
  static constexpr bool flip_x[9] = {false, false, true, true, false, false, false, true, true};
  static constexpr bool flip_y[9] = {false, false, false, true, true, false, true, true, false};
  const bool turned = orientation_ >= 5;
  const bool back_x = flip_x[orientation_], back_y = flip_y[orientation_];
  const uint32_t to_x = uint32_t(out_width_), to_y = uint32_t(out_height_);
  for (int y = std::max(first, 0); y < std::min(first + rows, height_); ++y) {
    const uint8_t* row = rgba + size_t(y - first) * size_t(width_) * 4;
    const int sy = back_y ? height_ - 1 - y : y;
    for (int x = 0; x < width_; ++x) {
      const uint8_t* p = row + size_t(x) * 4;
      if (p[3] == 0) continue;
      const int sx = back_x ? width_ - 1 - x : x;
      const int u = turned ? sy : sx, v = turned ? sx : sy;
      const int i = across_.first[size_t(u)], j = down_.first[size_t(v)];
      const uint32_t wx[2] = {across_.weight[size_t(u)], to_x - across_.weight[size_t(u)]};
      const uint32_t wy[2] = {down_.weight[size_t(v)], to_y - down_.weight[size_t(v)]};
      const uint64_t a = p[3], r = uint64_t(p[0]) * a, g = uint64_t(p[1]) * a, b = uint64_t(p[2]) * a;
      for (int dy = 0; dy < 2; ++dy) {
        if (wy[dy] == 0) continue;
        for (int dx = 0; dx < 2; ++dx) {
          if (wx[dx] == 0) continue;
          const uint64_t w = uint64_t(wx[dx]) * wy[dy];
          uint64_t* s = &sums_[(size_t(j + dy) * size_t(out_width_) + size_t(i + dx)) * 4];
          s[0] += w * a;
          s[1] += w * r;
          s[2] += w * g;
          s[3] += w * b;
        }
      }
    }
  }
}

rgba_image box_shrink::finish() const {
  rgba_image out;
  out.width = out_width_;
  out.height = out_height_;
  out.pixels.resize(sums_.size());
  // Each output pixel's weights add up to the upright source's pixel count.
  const uint64_t whole = uint64_t(upright_width_) * uint64_t(upright_height_);
  for (size_t p = 0; p < sums_.size(); p += 4) {
    const uint64_t a = sums_[p];
    out.pixels[p + 3] = uint8_t((a + whole / 2) / whole);
    for (int c = 0; c < 3; ++c)
      out.pixels[p + size_t(c)] =
          a ? uint8_t(std::min<uint64_t>(255, (sums_[p + 1 + size_t(c)] + a / 2) / a)) : 0;
  }
  return out;
}
