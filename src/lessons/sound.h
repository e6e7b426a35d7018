// Runs one sound cue ("plany a1.wav") and returns when it has ended. A cue that cannot
// sound (no player, no file) returns at once; the caller goes on either way.
#pragma once

void play_sound(const char* cue);
