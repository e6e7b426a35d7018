// Little-endian fields for the files the converter writes, and the opening of an input that
// must be a plain file (a FIFO or a device would block or never end).
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

inline void put16(std::vector<uint8_t>& out, unsigned v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// A four-letter chunk name such as "RIFF".
inline void put_tag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

// Opens `path` for reading and checks that what was opened is a regular file: its descriptor,
// or -1 and why. Opened without blocking, so that a FIFO cannot hang the open itself, and
// checked on the descriptor, so that the file checked is the file read.
inline int open_regular_file(const std::string& path, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    error = "not a regular file";
    return -1;
  }
  return fd;
}
