// Every shipped letter set holds every file that the lessons and the parade name, in a form
// the program draws and plays as it is, and its manifest says which file is which word.
#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "file_reading.h"
#include "lessons/lesson_table.h"

namespace {

// The shipped sets, and the rate of the voice each is spoken with.
struct letter_set {
  const char* name;
  int rate;
};
const letter_set sets[] = {
    {"en-US", 22050},
    {"en-GB", 22050},
};

// SHIPPED_ASSETS is the en-US folder; the sets lie side by side.
std::string shipped(const std::string& set, const std::string& name) {
  return std::string(SHIPPED_ASSETS) + "/../" + set + "/" + name;
}

// "plany a1.wav" -> "a1.wav"
std::string cue_file(const char* cue) {
  std::string s(cue);
  return s.substr(s.find(' ') + 1);
}

std::vector<std::string> sound_files() {
  std::vector<std::string> names = {"and.wav"};
  for (const lesson_row& row : lesson_table) {
    names.push_back(cue_file(row.letter_cue));
    names.push_back(cue_file(row.word_cue));
  }
  return names;
}

// Pixels that are not black: an empty picture or icon (a glyph the font lacks) has none.
size_t lit_pixels(const std::vector<uint8_t>& indices) {
  size_t n = 0;
  for (uint8_t v : indices) n += v != 0;
  return n;
}

// The manifest's lines, split at tabs, comments left out.
std::vector<std::vector<std::string>> manifest_lines(const std::string& set) {
  std::ifstream in(shipped(set, "manifest.tsv"));
  std::vector<std::vector<std::string>> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    std::string field;
    while (std::getline(ss, field, '\t')) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

TEST(ShippedAssets, IconsAre32Square4BitWithMask) {
  for (const letter_set& set : sets) {
    for (const lesson_row& row : lesson_table) {
      std::string name = std::string(set.name) + "/" + row.icon_file;
      ico_icon icon = parse_ico(read_bytes(shipped(set.name, row.icon_file)));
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
}

TEST(ShippedAssets, PicturesFitTheRingsMiddleAsUncompressed4BitBmp) {
  for (const letter_set& set : sets) {
    for (const lesson_row& row : lesson_table) {
      std::string name = std::string(set.name) + "/" + row.picture_file;
      bmp_picture p = parse_bmp(read_bytes(shipped(set.name, row.picture_file)));
      ASSERT_TRUE(p.valid) << name << ": " << p.fault;
      EXPECT_LE(p.width, 200) << name;
      EXPECT_LE(p.height, 200) << name;
      EXPECT_EQ(p.width % 8, 0) << name;
      EXPECT_GT(lit_pixels(p.indices), size_t(p.width) * p.height / 5) << name;
    }
  }
}

// 16-bit mono PCM at the voice's own rate, trimmed short, not clipped, and with headroom: a
// true peak at most 1 dB under full scale means every sample is too (29204 of 32767).
TEST(ShippedAssets, SoundsArePcm16BitMonoShortWithHeadroom) {
  std::vector<std::string> names = sound_files();
  ASSERT_EQ(names.size(), 53u);
  for (const letter_set& set : sets) {
    for (const std::string& file : names) {
      std::string name = std::string(set.name) + "/" + file;
      wav_sound s = parse_wav(read_bytes(shipped(set.name, file)));
      ASSERT_TRUE(s.valid) << name << ": " << s.fault;
      EXPECT_EQ(s.channels, 1) << name;
      EXPECT_EQ(s.rate, set.rate) << name;
      ASSERT_EQ(s.bits, 16) << name;
      double seconds = double(s.samples.size()) / s.rate;
      EXPECT_LT(seconds, 2.0) << name;  // the longest, en-GB "xylophone" with its silence, is 1.70 s
      EXPECT_GT(seconds, 0.4) << name << " is too short to have a loudness";
      int peak = 0;
      for (int16_t v : s.samples) peak = std::max(peak, std::abs(int(v)));
      EXPECT_LE(peak, 29204) << name << " peaks above -1 dBFS";
      EXPECT_GT(peak, 3000) << name << " is nearly silent";
      // The ends are the kept silence: quiet, not cut in the middle of a sound.
      size_t edge = size_t(0.03 * s.rate);
      for (size_t k = 0; k < edge; ++k) {
        ASSERT_LT(std::abs(int(s.samples[k])), peak / 100 + 1) << name << " starts loud at sample " << k;
        ASSERT_LT(std::abs(int(s.samples[s.samples.size() - 1 - k])), peak / 100 + 1)
            << name << " ends loud " << k << " samples before the end";
      }
    }
  }
}

// Every sound at the same integrated loudness, so that no letter or word is louder than the
// next, with its true peak (between the samples) at most 1 dB under full scale. A longer
// silence around the speech lowers the loudness of the same speech, so it must be levelled
// with the silence in place.
TEST(ShippedAssets, SoundsAreLevelledToMinus18Lufs) {
  for (const letter_set& set : sets) {
    for (const std::string& file : sound_files()) {
      std::string name = std::string(set.name) + "/" + file;
      wav_sound s = parse_wav(read_bytes(shipped(set.name, file)));
      ASSERT_TRUE(s.valid) << name << ": " << s.fault;
      std::vector<float> x(s.samples.begin(), s.samples.end());
      for (float& v : x) v /= 32768.0f;
      ebur128_state* meter = ebur128_init(1, unsigned(s.rate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
      ASSERT_NE(meter, nullptr);
      ebur128_add_frames_float(meter, x.data(), x.size());
      double lufs = 0, peak = 0;
      bool measured = ebur128_loudness_global(meter, &lufs) == EBUR128_SUCCESS &&
                      ebur128_true_peak(meter, 0, &peak) == EBUR128_SUCCESS;
      ebur128_destroy(&meter);
      ASSERT_TRUE(measured) << name;
      EXPECT_NEAR(lufs, -18.0, 0.1) << name;
      EXPECT_LE(20 * std::log10(std::max(peak, 1e-10)), -1.0) << name;
    }
  }
}

// A sound that jumps from digital silence to speech level in a few samples clicks, and a
// click at the onset is heard as a consonant (an "ee" as "bee"). So the speech fades in
// where the leading silence ends and fades out where the trailing silence begins: its first
// and last quarter of a millisecond stay 40 dB under full scale.
TEST(ShippedAssets, SoundsFadeInAndOutOfTheirSilence) {
  const int quiet = 327;  // -40 dBFS of 32768
  for (const letter_set& set : sets) {
    for (const std::string& file : sound_files()) {
      std::string name = std::string(set.name) + "/" + file;
      wav_sound s = parse_wav(read_bytes(shipped(set.name, file)));
      ASSERT_TRUE(s.valid && s.bits == 16 && !s.samples.empty()) << name << ": " << s.fault;
      const std::vector<int16_t>& v = s.samples;
      size_t first = 0, last = v.size() - 1;
      while (first < v.size() && v[first] == 0) ++first;
      while (last > first && v[last] == 0) --last;
      ASSERT_LT(first, last) << name << " is silent";
      size_t span = size_t(std::ceil(0.00025 * s.rate));
      int onset = 0, ending = 0;
      for (size_t k = 0; k < span; ++k) {
        onset = std::max(onset, std::abs(int(v[first + k])));
        ending = std::max(ending, std::abs(int(v[last - k])));
      }
      EXPECT_LE(onset, quiet) << name << " steps up to " << onset << " at sample " << first;
      EXPECT_LE(ending, quiet) << name << " steps down from " << ending << " at sample " << last;
    }
  }
}

// The manifest names each letter's files as the lessons do, and says which set it is.
TEST(ShippedAssets, ManifestNamesTheLessonsFilesInOrder) {
  for (const letter_set& set : sets) {
    auto lines = manifest_lines(set.name);
    ASSERT_FALSE(lines.empty()) << set.name;
    std::map<std::string, std::vector<std::string>> letters;
    bool named = false, parade = false;
    for (const auto& f : lines) {
      if (f[0] == "set") named = f.size() >= 2 && f[1] == set.name;
      if (f[0] == "parade") parade = f.size() == 3 && f[1] == "and.wav" && f[2] == "and";
      if (f[0] == "letter") {
        ASSERT_EQ(f.size(), 8u) << set.name << ": letter " << f[1];
        letters[f[1]] = f;
      }
    }
    EXPECT_TRUE(named) << set.name;
    EXPECT_TRUE(parade) << set.name;
    ASSERT_EQ(letters.size(), 26u) << set.name;
    for (int k = 0; k < letter_count; ++k) {
      const lesson_row& row = lesson_table[k];
      const auto& f = letters[std::string(1, char('a' + k))];
      ASSERT_EQ(f.size(), 8u) << set.name << ": no letter " << char('a' + k);
      EXPECT_EQ(f[2], row.icon_file) << set.name;
      EXPECT_EQ(f[3], cue_file(row.letter_cue)) << set.name;
      EXPECT_EQ(f[5], row.picture_file) << set.name;
      EXPECT_EQ(f[6], cue_file(row.word_cue)) << set.name;
      EXPECT_FALSE(f[4].empty() || f[7].empty()) << set.name << ": letter " << f[1];
    }
  }
}

// What British speech says differently: the letter Z, the ladybird, and Y's word (British
// speech calls yarn "wool", so its Y is a yo-yo, with a picture of its own under the file
// name the lessons read); the other words, the letter names, the icons and the other
// pictures are the same.
TEST(ShippedAssets, BritishSetDiffersOnlyInWhatBritishSpeechSaysDifferently) {
  std::map<std::string, std::string> us, gb;
  for (const auto& f : manifest_lines("en-US"))
    if (f[0] == "letter") us[f[1]] = f[4] + "|" + f[7];
  for (const auto& f : manifest_lines("en-GB"))
    if (f[0] == "letter") gb[f[1]] = f[4] + "|" + f[7];
  const std::map<std::string, std::string> british = {
      {"l", "el|ladybird"}, {"y", "why|yo-yo"}, {"z", "zed|zebra"}};
  const std::set<std::string> own_pictures = {"yarn.bmp"};
  ASSERT_EQ(gb.size(), 26u);
  for (const auto& [letter, said] : gb) {
    auto b = british.find(letter);
    EXPECT_EQ(said, b != british.end() ? b->second : us[letter]) << "letter " << letter;
  }
  for (const lesson_row& row : lesson_table) {
    EXPECT_EQ(read_bytes(shipped("en-US", row.icon_file)), read_bytes(shipped("en-GB", row.icon_file)))
        << row.icon_file;
    bool same =
        read_bytes(shipped("en-US", row.picture_file)) == read_bytes(shipped("en-GB", row.picture_file));
    EXPECT_EQ(same, !own_pictures.count(row.picture_file)) << row.picture_file;
  }
}

}  // namespace
