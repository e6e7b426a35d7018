// The length of a WAV file's sound, from its header alone: the command runner's limit for a
// cue once a player has been seen to hang.
#pragma once

// True with *ms, the sound's length rounded up to a millisecond, when `name` is a regular
// file with a RIFF WAVE header whose format chunk gives a byte rate and which has a data
// chunk (its size cut at the end of the file). Chunks are skipped by seeking, at most 64 of
// them; no sample is read.
bool wav_length_ms(const char* name, long* ms);
