// The parents' corner's module-level state: which screen is up, which letter, and the line
// it says to the parent. Every variable lives for the whole run.
#pragma once
#include <cstdint>

#include "platform/parents.h"

// What the corner is doing: each has its own buttons and keys.
enum corner_mode {
  mode_letters,    // the letter bar: choose a letter
  mode_page,       // a letter's page
  mode_confirm,    // the yes/no before going back to the shipped files
  mode_recording,  // the count-in and the microphone's level bar
  mode_waiting,    // a recording made, waiting to be kept or made again
};

extern corner_mode mode;              // the screen that is up
extern int16_t shown_letter;          // 1 for the first letter of the set .. 26, 0 on the letter bar
extern letter_file recording_for;     // the sound being recorded or waiting: the word's or the letter's
extern char said[parents_line_size];  // the corner's line to the parent, empty for none
extern bool said_refusal;             // the line says what did not work (drawn in its own colour)
extern int16_t last_buttons;          // the mouse buttons at the previous pass, to see a press
