// Runs one command line and waits for it to end. The words are started directly, with no
// shell in between, so nothing in the line is interpreted. The first word names the
// program: looked up beside the running executable first, then in the absolute folders on
// PATH. Returns the program's exit status, or -1 when it could not be started (which
// returns at once).
#pragma once

// A command (a sound cue's player) that runs this long is stopped, with everything it
// started, and the program goes on as for one that ended. The longest shipped sound lasts
// 1.65 s; a hung or endless player must not hold a lesson for longer.
constexpr int cue_time_limit_ms = 20000;

int run_command(const char* line);
