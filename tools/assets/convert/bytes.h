// Little-endian fields for the files the converter writes, and the check that an input is a
// plain file (a FIFO or a device would block or never end).
#pragma once
#include <sys/stat.h>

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

// True with the file's size when `path` names a regular file; otherwise false and why.
inline bool regular_file(const std::string& path, uint64_t& size, std::string& error) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    error = "not a regular file";
    return false;
  }
  size = uint64_t(status.st_size);
  return true;
}
