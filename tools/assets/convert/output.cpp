#include "output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char exists_message[] = "already exists (add --force to replace it)";

// False with a reason when `path` exists and must not be replaced.
bool may_replace(const std::string& path, bool replace, std::string& error) {
  struct stat entry;
  if (lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return true;
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(entry.st_mode)) {
    error = "exists and is not a regular file; it is never replaced";
    return false;
  }
  if (!replace) {
    error = exists_message;
    return false;
  }
  return true;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool write_output(const std::string& path, const std::vector<uint8_t>& bytes, bool replace,
                  std::string& error) {
  if (!may_replace(path, replace, error)) return false;
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  // Ordinary permissions for a data file, not mkstemp's owner-only ones.
  bool ok = write_all(fd, bytes) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok) {
    // Checked again just before the move, which narrows the time for a swap to nothing a
    // user can hit. link() refuses an existing name, so without `replace` a file that
    // appeared meanwhile is kept.
    if (replace && !may_replace(path, replace, error)) {
      unlink(temp.c_str());
      return false;
    }
    ok = replace ? rename(temp.c_str(), path.c_str()) == 0 : link(temp.c_str(), path.c_str()) == 0;
    if (!ok) saved = errno;
  }
  if (!ok || !replace) unlink(temp.c_str());
  if (!ok) {
    error = saved == EEXIST ? exists_message : std::strerror(saved);
    return false;
  }
  return true;
}

bool make_folders(const std::string& folder, std::string& error) {
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      error = part + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat entry;
  if (stat(folder.c_str(), &entry) != 0 || !S_ISDIR(entry.st_mode)) {
    error = folder + ": not a folder";
    return false;
  }
  return true;
}
