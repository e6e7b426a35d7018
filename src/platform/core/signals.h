// The signals that end the program from outside (SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2): each stops the running sound player's whole process group and ends the program
// with status 1, as closing the window does. The handlers do only async-signal-safe work, so
// they act even while the program is stuck in the window library (a display that accepted
// the connection and never answers).
#pragma once
#include <signal.h>

// Installs the handlers. Called before the window library starts: it leaves handlers that
// are already set alone, so none of its own (which turn the signal into an event that
// nobody reads until the window is up) is ever in place.
void install_end_signal_handlers();

// The set of those signals, for blocking them around a player's start.
void end_signal_set(sigset_t* set);
