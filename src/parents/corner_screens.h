// The corner's screens, drawn in the child's program's 640 x 480, 16-colour picture: the
// letter bar where the board has it, and a letter's page with its icons and picture where
// its lesson puts them.
#pragma once
#include <cstdint>

// A button: a box with its key on the left and what it does beside it. A click on it is
// the same as its key.
struct corner_button {
  int16_t left, top;    // the box's top-left corner; all are button_width x button_height
  const char* key_cap;  // the key shown: "P", "Space", "Esc"
  const char* label;    // what it does
  uint8_t key;          // the key byte it stands for
};
constexpr int16_t button_width = 180;
constexpr int16_t button_height = 24;

// Places and colours of the corner's texts.
constexpr int16_t title_row = 20;
constexpr int16_t said_row = 352;   // the corner's line to the parent
constexpr int16_t hint_row = 368;   // what to do next
constexpr int16_t meter_row = 384;  // the microphone's level bar
constexpr int text_colour = 15;
constexpr int key_colour = 14;
constexpr int own_colour = 10;     // a file of the family's
constexpr int shipped_colour = 8;  // a shipped file
constexpr int refusal_colour = 9;  // what did not work
constexpr int prompt_colour = 11;  // a question or a count

// The buttons of the current mode, and how many.
const corner_button* mode_buttons(int* count);
// The button under a point, nullptr when none.
const corner_button* button_at(int16_t column, int16_t row);

void draw_corner();  // the whole screen of the current mode
void draw_said();    // only the corner's line and its hint, after it changed
void draw_meter(int count_in, double level, double seconds);  // the count-in or the level bar
