/*
 * Gathers microphone samples and decides when a recording is over. Each capture_add appends to the
 * one shared state, measures the whole blocks not yet looked at, and marks the recording done
 * after enough quiet or at the limit. Floor, voice flag and quiet count carry over between calls,
 * so capture_reset has to come before a new recording. Writing the WAV file only reads the state.
 */
#include "platform/parents/common/capture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

capture_state capture;

namespace {
constexpr double voice_above_floor = 15;  // dB over the quietest block: someone speaks
constexpr double quiet_above_floor = 8;   // dB over it: quiet again
constexpr double least_voice = -60;       // dBFS: quieter than this is never a voice

// The mean square in decibels: samples all at 0.1 give 10 * log10(0.01) = -20. Silence of pure
// zeros has no logarithm and gets -200.
double block_level(const float* samples, size_t count) {
  double energy = 0;
  for (size_t i = 0; i < count; ++i) energy += double(samples[i]) * samples[i];
  return energy > 0 ? 10 * std::log10(energy / double(count)) : -200;
}

// Low byte first, as WAV requires, whatever the host's byte order.
void put_u32(std::FILE* f, uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void put_u16(std::FILE* f, uint16_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
}  // namespace

void capture_reset() {
  capture = capture_state{};
}

void capture_add(const float* samples, size_t count) {
  size_t limit = size_t(capture_rate * capture_limit);
  // The inner min keeps the unsigned subtraction from wrapping. At most 21 * 48000 = 1008000
  // samples are held.
  count = std::min(count, limit - std::min(limit, capture.samples.size()));
  capture.samples.insert(capture.samples.end(), samples, samples + count);
  size_t block = size_t(capture_rate * capture_block);
  // 1.0 / 0.050 is 20 blocks; the added half rounds, so a quotient a hair under 20 does not become
  // 19.
  size_t quiet_limit = size_t(quiet_to_stop / capture_block + 0.5);
  // A block is 2400 samples. If 3000 have arrived, 2400 are measured and 600 wait for the next
  // call.
  for (; capture.measured + block <= capture.samples.size(); capture.measured += block) {
    double level = block_level(&capture.samples[capture.measured], block);
    capture.floor = capture.measured == 0 ? level : std::min(capture.floor, level);
    capture.level = std::max(level, -100.0);
    // With a floor of -55 dB, a block above -40 is voice and one below -47 is quiet. Levels
    // between leave the count alone, so the quiet blocks need not be adjacent; only voice resets
    // them.
    if (level > least_voice && level > capture.floor + voice_above_floor) {
      capture.voice = true;
      capture.quiet_blocks = 0;
    } else if (capture.voice && level < capture.floor + quiet_above_floor) {
      ++capture.quiet_blocks;
    }
    if (capture.voice && capture.quiet_blocks >= quiet_limit) {
      capture.done = true;
      capture.samples.resize(capture.measured + block);
      return;
    }
  }
  if (capture.samples.size() >= limit) capture.done = true;
}

double capture_seconds() {
  return double(capture.samples.size()) / capture_rate;
}

bool capture_write_wav(const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  uint32_t data = uint32_t(capture.samples.size() * 4);
  std::fwrite("RIFF", 1, 4, f);
  // The size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of the
  // data chunk's header, then the samples.
  put_u32(f, 36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put_u32(f, 16);
  put_u16(f, 3);  // IEEE float
  put_u16(f, 1);
  put_u32(f, capture_rate);
  put_u32(f, capture_rate * 4);
  put_u16(f, 4);
  put_u16(f, 32);
  std::fwrite("data", 1, 4, f);
  put_u32(f, data);
  for (float s : capture.samples) {
    uint32_t bits;
    std::memcpy(&bits, &s, 4);
    put_u32(f, bits);
  }
  return std::fclose(f) == 0;
}
