#include "platform/core/sound_length.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int most_chunks = 64;  // a real file has a handful; more is not a sound header

uint32_t le32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char* p) {
  return uint16_t(p[0] | p[1] << 8);
}

bool read_exactly(int fd, unsigned char* into, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = read(fd, into + got, size - got);
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

bool length_of(int fd, uint64_t file_size, long* ms) {
  unsigned char head[12];
  if (!read_exactly(fd, head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return false;
  uint64_t at = sizeof head;
  uint64_t byte_rate = 0, data_size = 0;
  bool have_format = false, have_data = false;
  for (int chunk = 0; chunk < most_chunks && !(have_format && have_data); ++chunk) {
    unsigned char header[8];
    if (at + 8 > file_size || !read_exactly(fd, header, sizeof header)) break;
    at += 8;
    const uint64_t size = le32(header + 4);
    if (std::memcmp(header, "fmt ", 4) == 0 && size >= 16) {
      unsigned char format[16];
      if (!read_exactly(fd, format, sizeof format)) return false;
      const uint64_t rate = le32(format + 4), block = le16(format + 12);
      byte_rate = le32(format + 8);
      if (byte_rate == 0) byte_rate = rate * block;
      have_format = true;
      if (lseek(fd, off_t(size - 16 + (size & 1)), SEEK_CUR) < 0) return false;
    } else {
      if (std::memcmp(header, "data", 4) == 0) {
        // A size past the end of the file (a stream's placeholder, a cut file) ends there.
        data_size = size < file_size - at ? size : file_size - at;
        have_data = true;
      }
      if (lseek(fd, off_t(size + (size & 1)), SEEK_CUR) < 0) return false;
    }
    at += size + (size & 1);
  }
  if (!have_format || !have_data || byte_rate == 0) return false;
  *ms = long((data_size * 1000 + byte_rate - 1) / byte_rate);
  return true;
}

}  // namespace

bool wav_length_ms(const char* name, long* ms) {
  // O_NONBLOCK: a FIFO named like a sound must not hang the program; only regular files count.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && length_of(fd, uint64_t(info.st_size), ms);
  close(fd);
  return ok;
}
