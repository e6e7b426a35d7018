// Measuring points for the benchmark scripts, kept out of the window code, which calls
// them at two places: when the window has been made, and after every push to the screen.
// Both cost one test of a flag unless a benchmark asked for figures:
// - LETTRINO_BENCH_FIRST_FRAME (bench/startup_bench.sh): the time from the start of the
//   process to the first picture on the screen goes to standard error, once. A value that
//   is a launch time (nanoseconds since the epoch, from `date +%s%N`) is measured from
//   exactly; any other value from the process start time in /proc (10 ms steps).
// - LETTRINO_BENCH_EVENTS (bench/press_to_pixels.sh, bench/parade_overhead.sh): one line per
//   noted moment goes to standard error, "lettrino-bench: WHAT REALTIME_NS MONOTONIC_NS
//   DETAIL", so a script can line them up with its own clock.
#pragma once

void bench_window_made();
// After a push: `drawn` when it carried new content ("frame"), else only the pointer.
void bench_frame_shown(bool drawn);

bool bench_events_enabled();
void bench_note(const char* what, const char* detail);
