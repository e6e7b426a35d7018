// The keyboard as a BIOS-like byte queue: characters as their codes, extended keys as 0
// followed by the scan code. Keys typed while the program is busy wait in the queue.
#pragma once

bool key_waiting();  // never blocks
int read_key();      // waits for one byte; no echo, no line editing

// The bytes the programs act on.
constexpr int key_escape = 27;    // ends the program at the key prompt and in the main loop
constexpr int key_digit_1 = '1';  // hides the pointer in the main loop
constexpr int key_digit_2 = '2';  // shows it again
constexpr int key_enter = 13;     // keeps a recording in the parents' corner
