// The one event pump of the window backend: host events into the key queue and the mouse
// driver model, in the order they happened.
#pragma once

// Handles every pending event; true when there was at least one. Closing the window ends
// the program with status 1.
bool pump_events();
