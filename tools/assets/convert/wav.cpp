#include "wav.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "bytes.h"

namespace {

// An hour at 48 kHz in stereo float is far more than any spoken word needs.
constexpr size_t max_file_bytes = size_t(1) << 30;

double sample_at(const uint8_t* p, int bits, bool floating) {
  if (floating) {
    if (bits == 32) {
      float f;
      uint32_t u = get32(p);
      std::memcpy(&f, &u, 4);
      return f;
    }
    double d;
    uint64_t u = get32(p) | uint64_t(get32(p + 4)) << 32;
    std::memcpy(&d, &u, 8);
    return d;
  }
  switch (bits) {
    case 8:
      return (p[0] - 128) / 128.0;
    case 16:
      return int16_t(get16(p)) / 32768.0;
    case 24:
      return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) / 2147483648.0;
    default:
      return int32_t(get32(p)) / 2147483648.0;
  }
}

}  // namespace

bool read_wav(const std::string& path, recording& sound, std::string& error) {
  uint64_t file_size = 0;
  if (!regular_file(path, file_size, error)) return false;
  if (file_size > max_file_bytes) {
    error = "file too large";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) {
    error = std::strerror(errno);
    return false;
  }
  const uint8_t* file = bytes.data();
  size_t size = bytes.size();
  if (size < 12 || std::memcmp(file, "RIFF", 4) != 0 || std::memcmp(file + 8, "WAVE", 4) != 0) {
    error = "not a WAV file";
    return false;
  }
  int format = 0, channels = 0, rate = 0, bits = 0, block = 0;
  const uint8_t* data = nullptr;
  size_t data_size = 0;
  for (size_t at = 12; at + 8 <= size;) {
    uint32_t length = get32(file + at + 4);
    size_t body = at + 8;
    size_t available = std::min<size_t>(length, size - body);  // recorders that stop early leave a long size
    if (std::memcmp(file + at, "fmt ", 4) == 0 && available >= 16) {
      format = int(get16(file + body));
      channels = int(get16(file + body + 2));
      rate = int(get32(file + body + 4));
      block = int(get16(file + body + 12));
      bits = int(get16(file + body + 14));
      if (format == 0xFFFE && available >= 26) format = int(get16(file + body + 24));  // the sub-format
    } else if (std::memcmp(file + at, "data", 4) == 0) {
      data = file + body;
      data_size = available;
    }
    at = body + available + (length & 1);
  }
  bool floating = format == 3;
  bool known = (format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
               (floating && (bits == 32 || bits == 64));
  if (!known || channels < 1 || rate < 1000 || rate > 768000 || block != channels * bits / 8) {
    error = "unsupported WAV format (want PCM or floating point, 8 to 64 bits)";
    return false;
  }
  if (!data) {
    error = "WAV file has no sound data";
    return false;
  }
  size_t frames = data_size / size_t(block);
  sound.rate = rate;
  sound.samples.assign(frames, 0.0);
  for (size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (int c = 0; c < channels; ++c) sum += sample_at(data + f * block + c * bits / 8, bits, floating);
    sound.samples[f] = sum / channels;
  }
  return true;
}

std::vector<uint8_t> wav_file(const std::vector<int16_t>& samples, int rate) {
  uint32_t data_bytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> out;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put32(out, 36 + data_bytes);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(out, 16);
  put16(out, 1);  // PCM
  put16(out, 1);  // mono
  put32(out, uint32_t(rate));
  put32(out, uint32_t(rate) * 2);
  put16(out, 2);   // bytes per frame
  put16(out, 16);  // bits
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put32(out, data_bytes);
  for (int16_t s : samples) put16(out, uint16_t(s));
  return out;
}
