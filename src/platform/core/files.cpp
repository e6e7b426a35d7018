#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/backend.h"

FILE* open_data_file(const char* name, uint64_t* size) {
  backend_trace("open %s", name);
  // O_NONBLOCK so that a FIFO named like an image cannot hang the program in open();
  // anything but a regular file is then refused.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return nullptr;
  }
  FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    close(fd);
    return nullptr;
  }
  *size = static_cast<uint64_t>(info.st_size);
  return stream;
}
