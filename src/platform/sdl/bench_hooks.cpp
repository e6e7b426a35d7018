#include "platform/sdl/bench_hooks.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool first_frame_reported;
double window_made_ms = -1;

long long clock_ns(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

const char* first_frame_request() {
  const char* value = std::getenv("LETTRINO_BENCH_FIRST_FRAME");
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Milliseconds since the launch time in `request`, or since the process started; -1 when
// neither can be read.
double ms_since_start(const char* request) {
  long long launched_ns = std::atoll(request);
  if (launched_ns > 1000000000000000LL) return double(clock_ns(CLOCK_REALTIME) - launched_ns) / 1e6;
  FILE* stat = std::fopen("/proc/self/stat", "r");
  if (stat == nullptr) return -1;
  // Field 22 is the start time in clock ticks since boot; the name in field 2 may hold
  // spaces, so fields are counted from its closing parenthesis.
  char text[1024];
  size_t n = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  text[n] = '\0';
  const char* p = std::strrchr(text, ')');
  unsigned long long start_ticks = 0;
  if (p == nullptr ||
      std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                  &start_ticks) != 1) {
    return -1;
  }
  double start_s = double(start_ticks) / double(sysconf(_SC_CLK_TCK));
  return (double(clock_ns(CLOCK_BOOTTIME)) / 1e9 - start_s) * 1000.0;
}
}  // namespace

void bench_window_made() {
  if (const char* request = first_frame_request()) window_made_ms = ms_since_start(request);
}

void bench_frame_shown(bool drawn) {
  bench_note(drawn ? "frame" : "pointer", "");
  if (first_frame_reported) return;
  first_frame_reported = true;
  const char* request = first_frame_request();
  if (request == nullptr) return;
  std::fprintf(stderr, "lettrino: first frame %.1f ms after start (the window was made at %.1f ms)\n",
               ms_since_start(request), window_made_ms);
}

bool bench_events_enabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("LETTRINO_BENCH_EVENTS");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  }();
  return enabled;
}

void bench_note(const char* what, const char* detail) {
  if (!bench_events_enabled()) return;
  std::fprintf(stderr, "lettrino-bench: %s %lld %lld %s\n", what, clock_ns(CLOCK_REALTIME),
               clock_ns(CLOCK_MONOTONIC), detail);
}
