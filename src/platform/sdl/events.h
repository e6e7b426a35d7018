// The one event pump of the window backend: host events into the key queue and the mouse
// driver model, in the order they happened.
#pragma once

// What a pump found, as bits: pointer motion, and anything else the program reads or shows
// (a key, a button, the window's state, a player's end). Neither: nothing that matters.
enum pumped_kind { pumped_motion = 1, pumped_other = 2 };

// Handles every pending event and says what there was. Closing the window ends the program
// with status 1.
int pump_events();
