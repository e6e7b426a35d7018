// Soak run: many lessons in a row on the headless stand, through the same road as a click
// (the pointer held down over one letter cell after another, one poll per lesson), with the
// shipped files and a silent player (the stand answers every cue itself). The process's open
// descriptors and resident memory after the first 100 lessons must equal those at the end.
//
//   lettrino-soak [LESSONS] [DATA_FOLDER]     (default 10000 lessons, the shipped assets)
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/pointer.h"
#include "pictures/display_palette.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "screens/board.h"

namespace {

struct usage {
  int descriptors;
  long rss_kib;
};

int open_descriptors() {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int n = 0;
  while (const dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++n;
  closedir(dir);
  return n - 1;  // the listing's own descriptor
}

long status_kib(const char* field) {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  char line[256];
  long kib = -1;
  const size_t length = std::strlen(field);
  while (std::fgets(line, sizeof line, status))
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') kib = std::atol(line + length + 1);
  std::fclose(status);
  return kib;
}

usage measure() {
  return {open_descriptors(), status_kib("VmRSS")};
}

}  // namespace

int main(int argc, char** argv) {
  const long lessons = argc > 1 ? std::atol(argv[1]) : 10000;
  const char* folder = argc > 2 ? argv[2] : ASSETS_DIR;
  const long settle = 100;
  if (lessons <= settle) {
    std::fprintf(stderr, "soak: run more than %ld lessons\n", settle);
    return 2;
  }
  if (chdir(folder) != 0) {
    std::fprintf(stderr, "soak: cannot enter %s\n", folder);
    return 2;
  }

  // One held-down poll per lesson, A to Z and round again; the script is made whole first, so
  // its memory is in place before the first measurement.
  std::string script;
  for (long i = 0; i < lessons; ++i) script += "mouse 1 " + std::to_string(24 * (i % 26) + 12) + " 470\n";
  headless_reset();
  std::string error;
  if (!headless_load_script(script, &error)) {
    std::fprintf(stderr, "soak: %s\n", error.c_str());
    return 2;
  }
  script.clear();
  script.shrink_to_fit();

  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  setallpalette(&display_palette);
  draw_board();
  set_pointer(pointer_shape, pointer_hot_x, pointer_hot_y);

  usage after_settle{};
  const auto start = std::chrono::steady_clock::now();
  for (long i = 1; i <= lessons; ++i) {
    poll_mouse();
    // The stand logs every open and cue for the tests; the soak looks at the program, not at that log.
    headless_clear_trace();
    if (i == settle) after_settle = measure();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const usage at_end = measure();

  std::printf("soak: %ld lessons in %.2f s (%.1f us a lesson)\n", lessons, seconds, 1e6 * seconds / lessons);
  std::printf("soak: open descriptors after %ld lessons %d, at the end %d\n", settle,
              after_settle.descriptors, at_end.descriptors);
  std::printf("soak: resident memory after %ld lessons %ld KiB, at the end %ld KiB (peak %ld KiB)\n", settle,
              after_settle.rss_kib, at_end.rss_kib, status_kib("VmHWM"));
  const bool steady = after_settle.descriptors >= 0 && after_settle.rss_kib > 0 &&
                      at_end.descriptors == after_settle.descriptors &&
                      at_end.rss_kib == after_settle.rss_kib;
  std::printf("soak: %s\n", steady ? "steady" : "GREW");
  return steady ? 0 : 1;
}
