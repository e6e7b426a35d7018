// What a sound player leaves behind, whatever it did with sessions and process groups. A
// process that a player started with setsid (or in a group of its own) is out of reach of
// the kill of the player's group. So the program makes itself its players' child subreaper:
// such a process, once its own parent has ended, is re-parented to the program instead of
// to init, and when a cue is over every child of the program that is not one it had before
// any player ran is that cue's leftover. Those are killed (with their process groups) and
// reaped, round after round, as their own children come to the program in turn.
#pragma once
#include <sys/types.h>

// Once, before the first player starts: the program becomes a child subreaper, and the
// children it has now (none of a player's) are left alone from then on.
void adopt_player_orphans();

// Kills and reaps every child left by players, except `keep` (the running player's leader,
// which its runner reaps for its status; 0 for none), until none is left or `limit_ms` have
// passed. Async-signal-safe: the ending signals' handlers call it.
void stop_player_leftovers(pid_t keep, int limit_ms);
