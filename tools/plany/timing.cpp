/*
 * Writes time-stamped marks to stderr when the environment asks.
 */
#include "timing.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>

void mark(const char* what) {
  // Looked up once, at the first call; even an empty value turns marks on.
  static const bool on = std::getenv("PLANY_TIMING") != nullptr;
  if (!on) return;
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::fprintf(stderr, "plany-timing: %lld %s\n", static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec,
               what);
}
