// The sound file: its chunks walked with reads at their offsets (nothing of the sound itself
// is read to learn its layout) and its header checked for a format the player can play; then
// only the chunks the players need are read: the format, the fact chunk and the sound data.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plany.h"

namespace {

constexpr int kMaxChunks = 1000;           // chunks looked at before the data chunk
constexpr uint32_t kMaxFormatSize = 1024;  // an extensible or an ADPCM header is tens of bytes
constexpr uint32_t kMaxFactSize = 64;      // the fact chunk holds one 4-byte count

// The encodings SDL's loader decodes (WAVE_FORMAT_* numbers) with the sample sizes they come
// in; the sound server's player takes the integer and float ones as they are.
bool known_encoding(uint16_t format, uint16_t bits) {
  switch (format) {
    case 1:  // integer PCM
      return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case 3:  // IEEE float
      return bits == 32;
    case 2:     // Microsoft ADPCM
    case 0x11:  // IMA ADPCM
      return bits == 4;
    case 6:  // A-law
    case 7:  // mu-law
      return bits == 8;
  }
  return false;
}

// Why a format chunk's numbers cannot be a sound to play, or empty.
const char* impossible_format(const wav_layout& wav) {
  if (wav.channels == 0 || wav.bits == 0) return "no channels or no sample size";
  if (wav.channels > kMaxChannels) return "more than 32 channels";
  if (wav.rate < kMinRate || wav.rate > kMaxRate) return "the sample rate is outside 8000-192000 Hz";
  if (!known_encoding(wav.format, wav.bits)) return "an encoding or sample size the player does not decode";
  const bool plain = wav.format == 1 || wav.format == 3 || wav.format == 6 || wav.format == 7;
  if (plain && wav.block != wav.channels * (wav.bits / 8)) return "the frame size does not match the format";
  if (!plain && wav.block == 0) return "no block size";
  return "";
}

bool read_at(int fd, uint64_t offset, void* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = pread(fd, static_cast<char*>(buffer) + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Empty when the layout is fit to play, else why not.
const char* check_layout(int fd, uint64_t file_size, wav_layout* wav) {
  uint8_t head[12];
  if (!read_at(fd, 0, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return "not a WAV file";
  bool have_format = false;
  uint64_t at = 12;
  for (int chunk = 0; chunk < kMaxChunks; ++chunk) {
    uint8_t header[8];
    if (!read_at(fd, at, header, sizeof header)) return "no sound data";
    uint64_t size = le32(header + 4);
    uint64_t body = at + 8;
    if (std::memcmp(header, "data", 4) == 0) {
      if (!have_format) return "no format before the sound data";
      if (body + size > file_size) return "the sound data runs past the end of the file";
      if (size * (wav->bits == 8 ? 2 : 1) > kMaxDataBytes) return "more sound data than a cue of 20 s holds";
      wav->data_size = size;
      wav->data_start = body;
      wav->data_end = body + size;
      return "";
    }
    if (body + size > file_size) return "a chunk runs past the end of the file";
    if (std::memcmp(header, "fmt ", 4) == 0) {
      uint8_t format[26];
      if (size < 16 || !read_at(fd, body, format, size < sizeof format ? 16 : sizeof format))
        return "a short format chunk";
      if (size > kMaxFormatSize) return "a format chunk larger than any format needs";
      wav->format_at = at;
      wav->format_size = static_cast<uint32_t>(size);
      wav->format = le16(format);
      // An extensible header names its sample format in the first two bytes of its GUID.
      if (wav->format == 0xFFFE) wav->format = size >= sizeof format ? le16(format + 24) : 0;
      wav->channels = le16(format + 2);
      wav->rate = le32(format + 4);
      wav->block = le16(format + 12);
      wav->bits = le16(format + 14);
      if (const char* why = impossible_format(*wav); *why) return why;
      have_format = true;
    }
    if (std::memcmp(header, "fact", 4) == 0 && size <= kMaxFactSize) {
      wav->fact_at = at;
      wav->fact_size = static_cast<uint32_t>(size);
    }
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return "too many chunks before the sound data";
}

}  // namespace

int fail(int status, const char* what, const char* name, const char* detail) {
  if (detail && !*detail) detail = nullptr;
  if (name)
    std::fprintf(stderr, "plany: %s: %s%s%s\n", name, what, detail ? ": " : "", detail ? detail : "");
  else
    std::fprintf(stderr, "plany: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
  return status;
}

double seconds_of(uint64_t bytes, unsigned channels, unsigned bits, unsigned rate) {
  return static_cast<double>(bytes) * 8 / (static_cast<double>(channels) * bits * rate);
}

// Opened non-blocking and checked to be a regular file first, so a FIFO or a device given by
// mistake is refused instead of hanging the caller.
int read_sound_file(const char* name, sound_file* sound) {
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(kNoFile, "cannot open", name, std::strerror(errno));
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return fail(kNoFile, "not a regular file", name, nullptr);
  }
  wav_layout& wav = sound->wav;
  const char* unfit = check_layout(fd, static_cast<uint64_t>(st.st_size), &wav);
  if (!*unfit && seconds_of(wav.data_size, wav.channels, wav.bits, wav.rate) > kMaxSeconds)
    unfit = "the sound is longer than 20 s";
  if (*unfit) {
    close(fd);
    return fail(kNotWav, "not a playable WAV file", name, unfit);
  }
  // A WAV of the chunks the players need, read from their places in the file.
  std::vector<uint8_t>& bytes = sound->bytes;
  const uint32_t format_bytes = 8 + wav.format_size + (wav.format_size & 1);
  const uint32_t fact_bytes = wav.fact_size ? 8 + wav.fact_size + (wav.fact_size & 1) : 0;
  const uint64_t head = 12 + format_bytes + fact_bytes + 8;
  bytes.assign(static_cast<size_t>(head + wav.data_size), 0);
  std::memcpy(bytes.data(), "RIFFxxxxWAVE", 12);
  put32(bytes.data() + 4, static_cast<uint32_t>(bytes.size() - 8));
  bool ok = read_at(fd, wav.format_at, bytes.data() + 12, 8 + wav.format_size);
  if (ok && fact_bytes) ok = read_at(fd, wav.fact_at, bytes.data() + 12 + format_bytes, 8 + wav.fact_size);
  std::memcpy(bytes.data() + head - 8, "data", 4);
  put32(bytes.data() + head - 4, static_cast<uint32_t>(wav.data_size));
  size_t got = 0;
  while (ok && got < wav.data_size) {
    ssize_t n =
        pread(fd, bytes.data() + head + got, wav.data_size - got, static_cast<off_t>(wav.data_start + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;  // shrank while reading: play what is there
    got += static_cast<size_t>(n);
  }
  const int err = errno;
  close(fd);
  if (!ok) return fail(kNoFile, "cannot read", name, std::strerror(err));
  bytes.resize(static_cast<size_t>(head + got));
  wav.data_start = head;
  wav.data_end = head + wav.data_size;
  return 0;
}
