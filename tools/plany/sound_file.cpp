// The sound file: its chunks walked with reads at their offsets (nothing of the sound itself
// is read to learn its layout), then the file read up to the end of its sound data.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "plany.h"

namespace {

constexpr int kMaxChunks = 1000;  // chunks looked at before the data chunk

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
      wav->format = le16(format);
      // An extensible header names its sample format in the first two bytes of its GUID.
      if (wav->format == 0xFFFE) wav->format = size >= sizeof format ? le16(format + 24) : 0;
      wav->channels = le16(format + 2);
      wav->rate = le32(format + 4);
      wav->block = le16(format + 12);
      wav->bits = le16(format + 14);
      if (wav->channels == 0 || wav->bits == 0) return "no channels or no sample size";
      if (wav->rate < kMinRate || wav->rate > kMaxRate) return "the sample rate is outside 8000-192000 Hz";
      have_format = true;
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
  if (!*unfit && wav.data_end > INT32_MAX) unfit = "too large for a WAV file";  // beyond SDL's loader
  if (*unfit) {
    close(fd);
    return fail(kNotWav, "not a playable WAV file", name, unfit);
  }
  std::vector<uint8_t>& bytes = sound->bytes;
  bytes.resize(static_cast<size_t>(wav.data_end));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int err = errno;
      close(fd);
      return fail(kNoFile, "cannot read", name, std::strerror(err));
    }
    if (n == 0) break;  // shrank while reading: play what is there
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  close(fd);
  return 0;
}
