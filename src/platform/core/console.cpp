#include "platform/console.h"

#include <cstdarg>
#include <cstdio>

int console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int written = std::vprintf(format, args);
  va_end(args);
  // Unbuffered like a console: the text is out before anything else happens.
  std::fflush(stdout);
  return written;
}
