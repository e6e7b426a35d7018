// Marks on stderr where the player's time goes (CLOCK_MONOTONIC nanoseconds and a word), in
// a build configured with -DPLANY_TIMING=ON and run with PLANY_TIMING set; nothing otherwise.
#pragma once

#ifdef PLANY_TIMING
void mark(const char* what);
#else
inline void mark(const char*) {}
#endif
