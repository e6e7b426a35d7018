// How long a cue may run before its player is stopped. A cue gets cue_time_limit_ms until
// one has run into its limit; the player is then taken to hang (a sound server that stopped
// answering, a player stuck on every sound), and each later cue may run for its sound's own
// length, read from the WAV header, and a short margin. A player that hangs on every cue so
// costs one full limit and little more than the sounds' own lengths after it.
#pragma once
#include <string>
#include <vector>

// Once a player has hung: how long a healthy one may take beyond its sound (its start-up and
// the sound server's latency take well under a tenth of a second; a player being stopped
// gets a grace of 0.2 s more), and the length assumed for a sound whose header cannot be read.
constexpr int after_hang_margin_ms = 300;
constexpr int unknown_sound_ms = 1000;

// The limit for the cue whose words are `words` (the player, then its sound file).
int cue_limit_ms(const std::vector<std::string>& words);
// A cue ran into its limit and was stopped.
void note_cue_hung();
