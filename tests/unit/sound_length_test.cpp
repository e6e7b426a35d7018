// The length of a sound from its WAV header, which limits a cue once a player has hung:
// real headers, chunks in any order, and headers that lie or end early.
#include "platform/core/sound_length.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../program/bytes.h"

namespace {

namespace fs = std::filesystem;

std::string chunk(const std::string& id, const std::string& body, uint32_t claimed = UINT32_MAX) {
  std::string bytes = id;
  append32(bytes, claimed == UINT32_MAX ? uint32_t(body.size()) : claimed);
  bytes += body;
  if (body.size() % 2 == 1) bytes += '\0';  // chunks are padded to an even size
  return bytes;
}

std::string format(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t byte_rate = UINT32_MAX) {
  std::string body;
  append16(body, 1);
  append16(body, channels);
  append32(body, rate);
  append32(body, byte_rate == UINT32_MAX ? rate * channels * bits / 8 : byte_rate);
  append16(body, uint16_t(channels * bits / 8));
  append16(body, bits);
  return chunk("fmt ", body);
}

std::string riff(const std::string& chunks) {
  std::string bytes = "RIFF";
  append32(bytes, uint32_t(4 + chunks.size()));
  return bytes + "WAVE" + chunks;
}

TEST(WavLength, FromTheHeaderAloneWhateverTheChunksAround) {
  const std::string fmt_mono = format(22050, 1, 16);  // 44100 bytes a second
  const std::string second(44100, '\x01');
  struct Case {
    const char* what;
    std::string bytes;
    long ms;  // -1: no length
  };
  const Case cases[] = {
      {"one second", riff(fmt_mono + chunk("data", second)), 1000},
      {"stereo 48 kHz, 24 bits, 0.25 s", riff(format(48000, 2, 24) + chunk("data", std::string(72000, 'x'))),
       250},
      {"rounded up to the next millisecond", riff(fmt_mono + chunk("data", std::string(45, 'x'))), 2},
      {"a LIST chunk and an odd-sized one before fmt",
       riff(chunk("LIST", std::string(1000, 'l')) + chunk("junk", "abc") + fmt_mono + chunk("data", second)),
       1000},
      {"data before fmt", riff(chunk("data", second) + fmt_mono), 1000},
      {"a data size past the end of the file is cut there",
       riff(fmt_mono + chunk("data", std::string(22050, 'x'), 0xFFFFFFF0)), 500},
      {"a byte rate of 0 comes from rate and block size",
       riff(format(22050, 1, 16, 0) + chunk("data", second)), 1000},
      {"no data chunk", riff(fmt_mono), -1},
      {"no fmt chunk", riff(chunk("data", second)), -1},
      {"a fmt chunk too short", riff(chunk("fmt ", "abcd") + chunk("data", second)), -1},
      {"no rate at all", riff(format(0, 1, 16) + chunk("data", second)), -1},
      {"a LIST chunk claiming 4 GiB", riff(chunk("LIST", "", 0xFFFFFFF0) + fmt_mono + chunk("data", second)),
       -1},
      {"not RIFF", "RIFX" + riff(fmt_mono).substr(4), -1},
      {"cut inside the header", riff(fmt_mono).substr(0, 20), -1},
      {"empty", "", -1},
  };
  const fs::path file = fs::temp_directory_path() / ("sound_length_" + std::to_string(getpid()) + ".wav");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary) << c.bytes;
    long ms = -1;
    EXPECT_EQ(wav_length_ms(file.c_str(), &ms), c.ms >= 0);
    if (c.ms >= 0) {
      EXPECT_EQ(ms, c.ms);
    }
  }
  fs::remove(file);
}

TEST(WavLength, OnlyRegularFilesAndNeverBlocking) {
  const fs::path dir = fs::temp_directory_path() / ("sound_length_" + std::to_string(getpid()));
  fs::create_directories(dir);
  ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
  long ms = -1;
  EXPECT_FALSE(wav_length_ms((dir / "fifo.wav").c_str(), &ms));  // returns: no writer is awaited
  EXPECT_FALSE(wav_length_ms(dir.c_str(), &ms));
  EXPECT_FALSE(wav_length_ms((dir / "missing.wav").c_str(), &ms));
  EXPECT_TRUE(wav_length_ms(ASSETS_DIR "/jack.wav", &ms));
  EXPECT_GT(ms, 1600);
  EXPECT_LT(ms, 1700);
  fs::remove_all(dir);
}

}  // namespace
