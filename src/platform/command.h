// Runs one command line and waits for it to end. The words are started directly, with no
// shell in between, so nothing in the line is interpreted. The first word names the
// program: looked up beside the running executable first, then in the absolute folders on
// PATH. Returns the program's exit status, or -1 when it could not be started (which
// returns at once).
#pragma once

// A command (a sound cue's player) that runs this long is stopped, with everything it
// started, and the program goes on as for one that ended. The shipped sounds last at most
// 1.65 s (jack.wav); the longest sound the converter and the player accept is 20.0 s, and
// the player ends at most 1 s after its sound, so a sound of any accepted length is heard
// to its end. A hung or endless player holds a cue no longer, and once one has hung, later
// cues get little more than their own sound's length (core/cue_limit.h).
constexpr int cue_time_limit_ms = 21000;

int run_command(const char* line);
