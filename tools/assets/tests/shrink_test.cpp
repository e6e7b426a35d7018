// The shrink into the load box that both converters (the desktop's and the browser's) share.
#include "shrink.h"

#include <gtest/gtest.h>

#include <random>

namespace {

rgba_image shrunk(const rgba_image& in, int box, int orientation) {
  box_shrink s(in.width, in.height, box, orientation);
  s.add_rows(in.pixels.data(), 0, in.height);
  return s.finish();
}

// A stored image whose pixel n is grey n (opaque), n counted row by row.
rgba_image numbered(int width, int height) {
  rgba_image image{width, height, {}};
  for (int n = 0; n < width * height; ++n)
    image.pixels.insert(image.pixels.end(), {uint8_t(n), uint8_t(n), uint8_t(n), 255});
  return image;
}

// Upright, as the EXIF orientation says to show it.
rgba_image turned(const rgba_image& in, int orientation) {
  const bool across = orientation >= 5;
  rgba_image out{across ? in.height : in.width, across ? in.width : in.height, {}};
  out.pixels.resize(in.pixels.size());
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const int fx = in.width - 1 - x, fy = in.height - 1 - y;
      const int u[9] = {0, x, fx, fx, x, y, fy, fy, y}, v[9] = {0, y, y, fy, fy, x, x, fx, fx};
      for (int c = 0; c < 4; ++c)
        out.pixels[(size_t(v[orientation]) * out.width + u[orientation]) * 4 + c] =
            in.pixels[(size_t(y) * in.width + x) * 4 + c];
    }
  return out;
}

std::vector<int> greys(const rgba_image& image) {
  std::vector<int> g;
  for (size_t p = 0; p < image.pixels.size(); p += 4) g.push_back(image.pixels[p]);
  return g;
}

TEST(BoxShrink, EachOrientationComesOutUprightAtItsOwnSizeWithinTheBox) {
  // Stored 3 x 2:  0 1 2 / 3 4 5. Written out by hand, as each orientation shows it.
  const struct {
    int orientation, width, height;
    std::vector<int> upright;
  } cases[] = {
      {1, 3, 2, {0, 1, 2, 3, 4, 5}}, {2, 3, 2, {2, 1, 0, 5, 4, 3}}, {3, 3, 2, {5, 4, 3, 2, 1, 0}},
      {4, 3, 2, {3, 4, 5, 0, 1, 2}}, {5, 2, 3, {0, 3, 1, 4, 2, 5}}, {6, 2, 3, {3, 0, 4, 1, 5, 2}},
      {7, 2, 3, {5, 2, 4, 1, 3, 0}}, {8, 2, 3, {2, 5, 1, 4, 0, 3}}, {0, 3, 2, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    rgba_image out = shrunk(numbered(3, 2), 8, c.orientation);
    EXPECT_EQ(out.width, c.width);
    EXPECT_EQ(out.height, c.height);
    EXPECT_EQ(greys(out), c.upright);
  }
}

TEST(BoxShrink, EachPixelIsTheMeanOfWhatItCoversWithColourWeightedByAlpha) {
  // 3 x 1 into 2 x 1: the middle pixel is split between both halves.
  rgba_image row{3, 1, {0, 0, 0, 255, 90, 90, 90, 255, 180, 180, 180, 255}};
  EXPECT_EQ(shrunk(row, 2, 1).pixels, (std::vector<uint8_t>{30, 30, 30, 255, 150, 150, 150, 255}));
  // 2 x 2 into 1 x 1: one opaque red among clear blue pixels is red at a quarter of the alpha.
  rgba_image block{2, 2, {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0}};
  EXPECT_EQ(shrunk(block, 1, 1).pixels, (std::vector<uint8_t>{255, 0, 0, 64}));
  // Half-clear green beside opaque white: the colour leans to the white by the alphas.
  rgba_image pair{2, 1, {0, 255, 0, 85, 255, 255, 255, 255}};
  EXPECT_EQ(shrunk(pair, 1, 1).pixels, (std::vector<uint8_t>{191, 255, 191, 170}));
}

TEST(BoxShrink, StoredRowsInAnyOrderGiveWhatTheUprightImageGives) {
  // What the desktop feeds (stored rows, strips, the orientation) and what a browser feeds (the
  // decoder's upright pixels in one go) must come out the same to the last bit.
  std::mt19937 noise(5);
  rgba_image stored{61, 37, {}};
  for (int i = 0; i < 61 * 37 * 4; ++i) stored.pixels.push_back(uint8_t(noise()));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    SCOPED_TRACE(orientation);
    const rgba_image want = shrunk(turned(stored, orientation), 16, 1);
    box_shrink strips(stored.width, stored.height, 16, orientation);
    for (int top = stored.height - 1; top >= 0; top -= 5) {
      const int first = std::max(0, top - 4);
      strips.add_rows(&stored.pixels[size_t(first) * stored.width * 4], first, top - first + 1);
    }
    const rgba_image got = strips.finish();
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.pixels, want.pixels);
    EXPECT_EQ(std::max(got.width, got.height), 16);
  }
}

}  // namespace
