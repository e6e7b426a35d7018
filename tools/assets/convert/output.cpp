#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool write_output(const std::string& path, const std::vector<uint8_t>& bytes, bool replace,
                  std::string& error) {
  if (!replace && access(path.c_str(), F_OK) == 0) {
    error = "already exists (add --force to replace it)";
    return false;
  }
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  int saved = errno;
  // Ordinary permissions for a data file, not mkstemp's owner-only ones.
  bool ok = done == bytes.size() && fchmod(fd, 0644) == 0;
  if (!ok) saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok) {
    // link() refuses an existing name, so a file that appeared meanwhile is not replaced.
    ok = replace ? rename(temp.c_str(), path.c_str()) == 0 : link(temp.c_str(), path.c_str()) == 0;
    if (!ok) saved = errno;
  }
  if (!ok || !replace) unlink(temp.c_str());
  if (!ok) {
    error = saved == EEXIST ? "already exists (add --force to replace it)" : std::strerror(saved);
    return false;
  }
  return true;
}
