// lettrino-convert run as a user runs it, on files from an independent encoder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "file_reading.h"

namespace fs = std::filesystem;

namespace {

struct run_result {
  int status;
  std::string error_text;
};

// Runs the converter with `args` (already quoted) and collects its status and stderr.
run_result convert(const std::string& args, const fs::path& scratch) {
  fs::path err = scratch / "stderr.txt";
  std::string command = std::string("'") + CONVERT_EXE + "' " + args + " 2>'" + err.string() + "'";
  int raw = std::system(command.c_str());
  auto text = read_bytes(err.string());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, std::string(text.begin(), text.end())};
}

std::string quoted(const fs::path& p) {
  return "'" + p.string() + "'";
}
std::string fixture(const char* name) {
  return quoted(fs::path(ASSETS_FIXTURES) / name);
}

class Convert : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = fs::temp_directory_path() / ("lettrino-convert-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch);
    fs::create_directories(scratch);
  }
  void TearDown() override { fs::remove_all(scratch); }

  bmp_picture picture_of(const char* fixture_name) {
    fs::path out = scratch / "out.bmp";
    run_result r = convert("picture " + fixture(fixture_name) + " " + quoted(out), scratch);
    EXPECT_EQ(r.status, 0) << r.error_text;
    bmp_picture p = parse_bmp(read_bytes(out.string()));
    EXPECT_TRUE(p.valid) << p.fault;
    return p;
  }
  fs::path scratch;
};

const int palette_rgb[16][3] = {{0, 0, 0},       {170, 0, 0},    {0, 170, 0},    {0, 170, 170},
                                {0, 0, 170},     {170, 0, 170},  {170, 85, 0},   {85, 85, 85},
                                {170, 170, 170}, {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
                                {85, 85, 255},   {255, 85, 255}, {85, 255, 255}, {255, 255, 255}};

// How often each index occurs in columns [x0, x1) and rows [y0, y1).
std::map<int, int> census(const bmp_picture& p, int x0, int x1, int y0, int y1) {
  std::map<int, int> counts;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) ++counts[p.indices[size_t(y) * p.width + x]];
  return counts;
}

TEST_F(Convert, PaletteColoursComeOutAsTheirIndicesAndMixedOnesAverageOut) {
  bmp_picture p = picture_of("flat.png");
  ASSERT_TRUE(p.valid);
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 200);
  const int top = 60;  // 200 x 80 centred in 200 x 200, black above and below
  EXPECT_EQ(census(p, 0, 200, 0, top)[0], 200 * top);
  EXPECT_EQ(census(p, 0, 200, top + 80, 200)[0], 200 * top);
  for (int i = 0; i < 16; ++i) {  // the colour table holds the program's colours, blue first
    EXPECT_EQ(p.colour_table[4 * i + 2], palette_rgb[i][0]) << "entry " << i;
    EXPECT_EQ(p.colour_table[4 * i + 1], palette_rgb[i][1]) << "entry " << i;
    EXPECT_EQ(p.colour_table[4 * i + 0], palette_rgb[i][2]) << "entry " << i;
  }
  struct region {
    int x0, x1, y0, y1, index;
  };
  for (region r : {region{0, 50, 0, 40, 1}, region{0, 50, 40, 80, 11}, region{50, 100, 0, 80, 4},
                   region{100, 150, 0, 40, 11}, region{100, 150, 40, 80, 14}}) {
    auto counts = census(p, r.x0, r.x1, top + r.y0, top + r.y1);
    EXPECT_EQ(counts[r.index], (r.x1 - r.x0) * (r.y1 - r.y0))
        << "region at column " << r.x0 << ", row " << r.y0;
  }
  // Mid grey (128) lies between two greys: the dither mixes them to the same average.
  double sum[3] = {0, 0, 0};
  auto grey = census(p, 150, 200, top, top + 80);
  for (auto [index, n] : grey)
    for (int c = 0; c < 3; ++c) sum[c] += double(palette_rgb[index][c]) * n;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(sum[c] / (50 * 80), 128, 4) << "channel " << c;
  EXPECT_GT(grey[7], 1000);
  EXPECT_GT(grey[8], 1000);
}

TEST_F(Convert, PictureIsFittedAndCentredInto200Square) {
  bmp_picture p = picture_of("tall.png");  // 30 x 60 grows to 100 x 200, centred
  ASSERT_TRUE(p.valid);
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 200);
  // Light red top half; the transparent bottom half and the sides are black.
  EXPECT_EQ(census(p, 52, 148, 0, 95)[9], 96 * 95);
  EXPECT_EQ(census(p, 52, 148, 105, 200)[0], 96 * 95);
  EXPECT_EQ(census(p, 0, 48, 0, 200)[0], 48 * 200);
  EXPECT_EQ(census(p, 152, 200, 0, 200)[0], 48 * 200);
}

TEST_F(Convert, JpegIsReadToo) {
  bmp_picture p = picture_of("green.jpg");
  ASSERT_TRUE(p.valid);
  EXPECT_EQ(p.width, 200);
  EXPECT_EQ(p.height, 200);
  EXPECT_GT(census(p, 0, 200, 0, 200)[2], 200 * 200 * 95 / 100);  // near-exact green after lossy coding
}

TEST_F(Convert, IconIs32Square4BitWithItsMask) {
  fs::path out = scratch / "x.ico";
  run_result r = convert("icon " + fixture("glyph.png") + " " + quoted(out), scratch);
  ASSERT_EQ(r.status, 0) << r.error_text;
  ico_icon icon = parse_ico(read_bytes(out.string()));
  ASSERT_TRUE(icon.valid) << icon.fault;
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      bool inside = x >= 8 && x <= 23 && y >= 4 && y <= 27;
      bool hole = x >= 12 && x <= 19 && y >= 10 && y <= 21;
      size_t at = size_t(y) * 32 + x;
      EXPECT_EQ(icon.transparent[at], !inside) << x << "," << y;
      EXPECT_EQ(icon.indices[at], inside && !hole ? 14 : 0) << x << "," << y;
    }
  }
}

// A tone between two stretches of near silence, as a recorder would write it.
void write_recording(const fs::path& path, int rate, int channels, bool floating) {
  std::vector<uint8_t> data;
  auto put = [&data](uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) data.push_back(uint8_t(v >> (8 * i)));
  };
  int frames = rate;  // 0.3 s quiet, 0.4 s of 440 Hz, 0.3 s quiet
  int bits = floating ? 32 : 16;
  std::vector<uint8_t> samples;
  for (int n = 0; n < frames; ++n) {
    double t = double(n) / rate;
    double v = (t >= 0.3 && t < 0.7) ? 0.25 * std::sin(2 * M_PI * 440 * t) : 0.00001 * ((n % 2) ? 1 : -1);
    for (int c = 0; c < channels; ++c) {
      if (floating) {
        float f = float(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) samples.push_back(uint8_t(u >> (8 * i)));
      } else {
        int16_t s = int16_t(std::lround(v * 32767));
        samples.push_back(uint8_t(s));
        samples.push_back(uint8_t(uint16_t(s) >> 8));
      }
    }
  }
  data.insert(data.end(), {'R', 'I', 'F', 'F'});
  put(4 + 8 + 16 + 8 + samples.size(), 4);
  data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4);
  put(floating ? 3 : 1, 2);
  put(channels, 2);
  put(rate, 4);
  put(uint64_t(rate) * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  data.insert(data.end(), {'d', 'a', 't', 'a'});
  put(samples.size(), 4);
  data.insert(data.end(), samples.begin(), samples.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), long(data.size()));
}

TEST_F(Convert, SoundIsTrimmedNormalisedAndStoredAs16BitMono22050) {
  struct input {
    int rate, channels;
    bool floating;
  };
  for (input in : {input{16000, 1, false}, input{44100, 2, true}}) {
    SCOPED_TRACE(std::to_string(in.rate) + " Hz, " + std::to_string(in.channels) + " channels");
    fs::path rec = scratch / "rec.wav", out = scratch / "out.wav";
    fs::remove(out);
    write_recording(rec, in.rate, in.channels, in.floating);
    run_result r = convert("sound " + quoted(rec) + " " + quoted(out), scratch);
    ASSERT_EQ(r.status, 0) << r.error_text;
    wav_sound s = parse_wav(read_bytes(out.string()));
    ASSERT_TRUE(s.valid) << s.fault;
    EXPECT_EQ(s.channels, 1);
    EXPECT_EQ(s.rate, 22050);
    EXPECT_EQ(s.bits, 16);
    // 0.4 s of tone and 50 ms kept on each side.
    EXPECT_NEAR(s.samples.size() / 22050.0, 0.5, 0.005);
    int peak = 0;
    for (int16_t v : s.samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_NEAR(peak, 29204, 30);  // -1 dB of full scale
    // The tone starts right after the kept 50 ms, not later and not earlier.
    int onset = 0;
    while (onset < int(s.samples.size()) && std::abs(s.samples[onset]) < 300) ++onset;
    EXPECT_NEAR(onset / 22050.0, 0.05, 0.003);
  }
}

TEST_F(Convert, UnreadableInputFailsWithAClearMessageAndWritesNothing) {
  fs::path dir = scratch / "a-directory";
  fs::create_directories(dir);
  struct bad {
    std::string kind, input, says;
  };
  for (const bad& b : {bad{"picture", fixture("no-such-file.png"), "No such file"},
                       bad{"picture", fixture("not-an-image.png"), "not a PNG or JPEG"},
                       bad{"icon", quoted(dir), "not a regular file"},
                       bad{"sound", fixture("flat.png"), "not a WAV file"}}) {
    fs::path out = scratch / "out.file";
    run_result r = convert(b.kind + " " + b.input + " " + quoted(out), scratch);
    EXPECT_EQ(r.status, 1) << b.input;
    EXPECT_NE(r.error_text.find(b.says), std::string::npos) << r.error_text;
    EXPECT_NE(r.error_text.find("lettrino-convert: "), std::string::npos) << r.error_text;
    EXPECT_FALSE(fs::exists(out));
  }
  EXPECT_EQ(convert("drawing " + fixture("flat.png") + " " + quoted(scratch / "x"), scratch).status, 2);
}

TEST_F(Convert, ExistingOutputIsKeptUnlessForced) {
  fs::path out = scratch / "mine.bmp";
  std::ofstream(out) << "a parent's own file";
  run_result r = convert("picture " + fixture("flat.png") + " " + quoted(out), scratch);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.error_text.find("--force"), std::string::npos) << r.error_text;
  auto kept = read_bytes(out.string());
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "a parent's own file");

  r = convert("--force picture " + fixture("flat.png") + " " + quoted(out), scratch);
  EXPECT_EQ(r.status, 0) << r.error_text;
  EXPECT_TRUE(parse_bmp(read_bytes(out.string())).valid);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch), fs::directory_iterator()),
            2);  // no temporary left
}

}  // namespace
