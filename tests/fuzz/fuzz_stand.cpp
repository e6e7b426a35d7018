#include "fuzz_stand.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/frame.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "read_counter.h"
#include "shared/shared.h"

namespace {
int input_fd = -1;         // the memfd holding the current input
char input_path[64];       // /proc/self/fd/N: opened by the renderer through the ordinary path
int free_descriptor = -1;  // the lowest free descriptor after start-up; a leak would take it

int lowest_free_descriptor() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd;
}
}  // namespace

void fuzz_require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void fuzz_stand_start() {
  if (input_fd >= 0) return;
  headless_reset();
  fuzz_require(headless_load_script(""), "empty script");
  headless_set_free_memory(4294967295u);
  int16_t driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  fuzz_require(graphresult() == grOk, "initgraph");
  input_fd = memfd_create("fuzz-image", MFD_CLOEXEC);
  fuzz_require(input_fd >= 0, "memfd_create");
  std::snprintf(input_path, sizeof input_path, "/proc/self/fd/%d", input_fd);
  free_descriptor = lowest_free_descriptor();
}

void fuzz_stand_load(const uint8_t* data, size_t size) {
  fuzz_require(ftruncate(input_fd, 0) == 0, "ftruncate");
  size_t written = 0;
  while (written < size) {
    const ssize_t n = pwrite(input_fd, data + written, size - written, static_cast<off_t>(written));
    fuzz_require(n > 0, "pwrite");
    written += static_cast<size_t>(n);
  }
  image_name = input_path;
  std::memset(frame_store, 0, sizeof frame_store);
  std::memset(frame_palette, 0, sizeof frame_palette);
  std::memset(&image_reads, 0, sizeof image_reads);
  headless_clear_trace();  // the stand logs every open; keep its memory flat over millions of runs
}

void fuzz_stand_check(size_t size) {
  fuzz_require(image_stream == nullptr, "image_stream left open");
  fuzz_require(lowest_free_descriptor() == free_descriptor, "a file descriptor was left open");
  fuzz_require(image_reads.ends == 0,
               "a read met the end of the file: reads must be tested against its size");
  fuzz_require(image_reads.backward == 0, "a seek moved backwards or failed");
  fuzz_require(image_reads.bytes + image_reads.skipped <= size,
               "read or passed more bytes than the file holds");
  fuzz_require(image_reads.plots_outside == 0, "plotted outside image_clip or the screen");
  const screen_area& clip = image_clip;
  fuzz_require(image_reads.plots <= size_t(clip.right - clip.left + 1) * size_t(clip.bottom - clip.top + 1),
               "plotted more pixels than the clip holds");
}

bool fuzz_ink_outside(int left, int top, int right, int bottom) {
  static const uint8_t blank[screen_width] = {};
  auto inked = [](const uint8_t* from, int count) {
    return count > 0 && std::memcmp(from, blank, count) != 0;
  };
  for (int y = 0; y < screen_height; ++y) {
    const uint8_t* row = frame_store[y];
    if (y < top || y > bottom) {
      if (inked(row, screen_width)) return true;
    } else if (inked(row, left) || inked(row + right + 1, screen_width - right - 1)) {
      return true;
    }
  }
  return false;
}
