// Inside the platform: the player that run_command is waiting for, so that every way the
// program ends can stop it, and everything it started, first.
#pragma once
#include <sys/types.h>

// run_command with its own limit in place of cue_time_limit_ms (tests use short ones).
int run_command_within(const char* line, int limit_ms);

// Stops the running player's process group: SIGTERM, a short grace for the leader to end,
// then SIGKILL for whatever is left. Does not reap; the program is about to end.
void stop_running_command();

// The process group of the running player (its leader's pid), 0 when none runs.
pid_t running_command_group();

// SIGKILL to the running player's group at once. Async-signal-safe: the signal handlers
// and the exit hook call it.
void kill_running_command_now();

// True once kill_running_command_now has begun: the program is ending. A thread that
// watches the player must then not touch the window library, which may be gone (Xlib ends
// the program from whichever thread meets a lost display, and a second exit would cut the
// first one's clean-up short).
bool command_runner_ending();
