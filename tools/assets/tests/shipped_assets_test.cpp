// Every file that the lessons and the parade name is shipped, in a form the program draws
// and plays as it is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "file_reading.h"

namespace {

// The words of the 26 lessons: picture file stem and word sound stem.
struct word_files {
  const char* picture;
  const char* sound;
};
const word_files words[26] = {
    {"apple", "apple"},
    {"ball", "ball"},
    {"cat", "cat"},
    {"duck", "duck"},
    {"elefant", "elefant"},
    {"fish", "fish"},
    {"go", "go"},
    {"house", "house"},
    {"insect", "insect"},
    {"jack", "jack"},
    {"kite", "kite"},
    {"ladybug", "ladybug"},
    {"moon", "moon"},
    {"nine", "nine"},
    {"owl", "owl"},
    {"pencil", "pencil"},
    {"quarter", "quarter"},
    {"rabbit", "rabbit"},
    {"scissors", "scissors"},
    {"turtle", "turtle"},
    {"umbrella", "umbrella"},
    {"vaccumer", "vaccum"},
    {"whale", "whale"},
    {"xylo", "xylo"},
    {"yarn", "yarn"},
    {"zebra", "zebra"},
};

std::string shipped(const std::string& name) {
  return std::string(SHIPPED_ASSETS) + "/" + name;
}

// Pixels that are not black: an empty picture or icon (a glyph the font lacks) has none.
size_t lit_pixels(const std::vector<uint8_t>& indices) {
  size_t n = 0;
  for (uint8_t v : indices) n += v != 0;
  return n;
}

TEST(ShippedAssets, IconsAre32Square4BitWithMask) {
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    std::string name = std::string(1, letter) + "1.ico";
    ico_icon icon = parse_ico(read_bytes(shipped(name)));
    ASSERT_TRUE(icon.valid) << name << ": " << icon.fault;
    EXPECT_EQ(icon.width, 32) << name;
    EXPECT_EQ(icon.height, 32) << name;
    EXPECT_GT(lit_pixels(icon.indices), 100u) << name;
    // Transparent pixels are stored black, so a renderer that ignores the mask agrees.
    for (size_t p = 0; p < icon.indices.size(); ++p) {
      if (icon.transparent[p]) {
        ASSERT_EQ(icon.indices[p], 0) << name << " pixel " << p;
      }
    }
  }
}

TEST(ShippedAssets, PicturesFitTheRingsMiddleAsUncompressed4BitBmp) {
  for (const word_files& w : words) {
    std::string name = std::string(w.picture) + ".bmp";
    bmp_picture p = parse_bmp(read_bytes(shipped(name)));
    ASSERT_TRUE(p.valid) << name << ": " << p.fault;
    EXPECT_LE(p.width, 200) << name;
    EXPECT_LE(p.height, 200) << name;
    EXPECT_EQ(p.width % 8, 0) << name;
    EXPECT_GT(lit_pixels(p.indices), size_t(p.width) * p.height / 5) << name;
  }
}

TEST(ShippedAssets, SoundsArePcm16BitMono22050ShortAndUnclipped) {
  std::vector<std::string> names = {"and.wav"};
  for (char letter = 'a'; letter <= 'z'; ++letter) names.push_back(std::string(1, letter) + "1.wav");
  for (const word_files& w : words) names.push_back(std::string(w.sound) + ".wav");
  ASSERT_EQ(names.size(), 53u);
  for (const std::string& name : names) {
    wav_sound s = parse_wav(read_bytes(shipped(name)));
    ASSERT_TRUE(s.valid) << name << ": " << s.fault;
    EXPECT_EQ(s.channels, 1) << name;
    EXPECT_EQ(s.rate, 22050) << name;
    ASSERT_EQ(s.bits, 16) << name;
    double seconds = s.samples.size() / 22050.0;
    EXPECT_LT(seconds, 1.5) << name;
    EXPECT_GT(seconds, 0.15) << name;
    int peak = 0;
    for (int16_t v : s.samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_LT(peak, 32767) << name << " has clipped samples";
    EXPECT_NEAR(peak, 29204, 30) << name << " is not at the common peak";
  }
}

}  // namespace
