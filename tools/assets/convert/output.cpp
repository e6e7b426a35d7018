#include "output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char exists_message[] = "already exists (add --force to replace it)";

// The temporary file being written, for the signal handler to remove.
char pending[4096];
volatile sig_atomic_t have_pending = 0;

// Removes the temporary file, then ends the converter by the same signal, as it would have.
void on_signal(int signal_number) {
  if (have_pending) unlink(pending);
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void catch_signals() {
  static bool caught = false;
  if (caught) return;
  caught = true;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, signal_number);
  // A signal ignored from the start (SIGINT and SIGQUIT in a background job) stays ignored.
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction was {};
    if (sigaction(signal_number, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

// Seconds a leftover must have lain untouched: a converter locks its temporary file a few
// microseconds after making it, so only that moment needs the wait.
constexpr time_t leftover_age = 10;

bool mkstemp_suffix(const std::string& text) {
  return text.size() == 7 && text[0] == '.' && std::all_of(text.begin() + 1, text.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c));
         });
}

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
  if (temp.size() >= sizeof pending) {
    error = std::strerror(ENAMETOOLONG);
    return false;
  }
  catch_signals();
  // mkstemp fills in the name where the handler reads it, before the file exists.
  std::memcpy(pending, temp.c_str(), temp.size() + 1);
  have_pending = 1;
  int fd = mkstemp(pending);
  if (fd < 0) {
    have_pending = 0;
    error = std::strerror(errno);
    return false;
  }
  temp = pending;
  flock(fd, LOCK_EX);  // marks it as being written, for clear_leftovers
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
      have_pending = 0;
      return false;
    }
    ok = replace ? rename(temp.c_str(), path.c_str()) == 0 : link(temp.c_str(), path.c_str()) == 0;
    if (!ok) saved = errno;
  }
  if (!ok || !replace) unlink(temp.c_str());
  have_pending = 0;
  if (!ok) {
    error = saved == EEXIST ? exists_message : std::strerror(saved);
    return false;
  }
  return true;
}

void clear_leftovers(const std::string& folder, const std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = time(nullptr);
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= 7 || !mkstemp_suffix(name.substr(name.size() - 7)) ||
        std::find(names.begin(), names.end(), name.substr(0, name.size() - 7)) == names.end())
      continue;
    const std::string path = folder + "/" + name;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status;
    // Unlocked: the converter that made it is gone.
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && now - status.st_mtime >= leftover_age &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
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
