#include "platform/console.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace {
// Set up before main runs, as a console is there before a DOS program starts:
// - a standard stream that was closed is opened on /dev/null, so that no file the program
//   opens later takes its number and receives console text;
// - a console whose reader has gone (a broken pipe) must not end the program: its texts
//   are only the start-up status, so writing them may simply fail.
struct console_setup {
  console_setup() {
    for (int fd = 0; fd <= 2; ++fd)
      if (fcntl(fd, F_GETFD) == -1) {
        int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
          dup2(null_fd, fd);
          close(null_fd);
        }
      }
    signal(SIGPIPE, SIG_IGN);
  }
} const console_ready;
}  // namespace

int console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int written = std::vprintf(format, args);
  va_end(args);
  // Unbuffered like a console: the text is out before anything else happens.
  std::fflush(stdout);
  return written;
}
